// The book list's filter, view and submit rule.
#include "screens/bible/bible_screen_model.h"

#include <string>

#include "data/repository.h"
#include "platform/text.h"

namespace cv {

// Turns the typed query into what the book list shows and what Enter opens, from the arguments
// alone. bibleScreenView gives the raw query to the reference parser, and makes one trimmed,
// lower-cased needle that it tries on each book. bibleScreenSubmit runs the same parser again, so
// Enter agrees with the candidates shown.
std::u16string bookFilterNeedle(std::u16string_view query) { return text::toLower(text::trim(query)); }

bool bookPassesFilter(const BibleBook& book, std::u16string_view needle) {
  if (needle.empty()) return true;
  for (const std::u16string* name : {&book.nameEn(), &book.nameSn(), &book.nameNd()}) {
    if (text::toLower(*name).find(needle) != std::u16string::npos) return true;
  }
  // The number must match whole: "1" finds book 1 but not book 10, and "01" finds no book by
  // number.
  return text::toU16(std::to_string(book.number())) == needle;
}

BibleScreenView bibleScreenView(std::span<const BibleBook> books, std::size_t versionCount,
                                std::u16string_view query) {
  BibleScreenView view;
  view.showChip = versionCount >= 2;
  view.candidates = parseBibleReference(books, query);
  const std::u16string needle = bookFilterNeedle(query);
  for (const BibleBook& book : books) {
    if (!bookPassesFilter(book, needle)) continue;
    (book.testament() == "N" ? view.newTestament : view.oldTestament).push_back(book.number());
  }
  // The candidates count too: a query with chapter and verse can fail the name filter for every
  // book and still name a passage.
  view.noResults = view.oldTestament.empty() && view.newTestament.empty() && view.candidates.empty();
  return view;
}

std::optional<RefMatch> bibleScreenSubmit(std::span<const BibleBook> books, std::u16string_view text) {
  std::vector<RefMatch> matches = parseBibleReference(books, text);
  if (matches.size() != 1) return std::nullopt;
  return std::move(matches.front());
}

BookNameLanguage bibleScreenNamesLanguage(const ContentRepository& repo, std::string_view primaryKey) {
  std::vector<std::string> keys;
  for (const BibleVersion& v : repo.versions()) keys.push_back(v.key());
  return bookNameLanguage(primaryKey, keys);
}

}  // namespace cv
