// What the Bible book list shows for a query: the books that pass the name-or-number filter,
// split by testament, the reference candidates, the chip and the "No results" line, and what
// Enter opens.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/bible_reference.h"
#include "models/bible.h"
#include "widgets/reference_suggestions_model.h"

namespace cv {

class ContentRepository;

// The query trimmed of surrounding white space and lower-cased (Unicode-aware).
std::u16string bookFilterNeedle(std::u16string_view query);

// Whether `book` passes for an already made needle: always for an empty needle; else when its
// English, Shona or Ndebele name, lower-cased, contains the needle, or its number in decimal
// equals it exactly. All three names are tried whatever language the list shows.
bool bookPassesFilter(const BibleBook& book, std::u16string_view needle);

struct BibleScreenView {
  bool showChip = false;   // two or more available versions
  bool noResults = false;  // no book passes and the query gives no candidate: nothing else shows
  std::vector<RefMatch> candidates;  // parseBibleReference of the raw query
  // Numbers of the passing books in book-number order; a testament with none has no header.
  std::vector<int> oldTestament;
  std::vector<int> newTestament;
};

BibleScreenView bibleScreenView(std::span<const BibleBook> books, std::size_t versionCount,
                                std::u16string_view query);

// What Enter opens: the one candidate of `text`; nothing with none or several.
std::optional<RefMatch> bibleScreenSubmit(std::span<const BibleBook> books, std::u16string_view text);

// The list's names language: that of the primary version when it is available, else English.
BookNameLanguage bibleScreenNamesLanguage(const ContentRepository& repo, std::string_view primaryKey);

}  // namespace cv
