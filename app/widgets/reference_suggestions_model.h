// The go-to-reference card of the search screens: a parsed reference resolved against the
// verse counts in memory, the rows it shows, and the verse the reader opens at.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/bible_reference.h"
#include "models/bible.h"

namespace cv {

// The verse count of a chapter among the Bibles in memory, 0 when none of them has it.
using VerseCountFn = std::function<int(int book, int chapter)>;

struct ResolvedRef {
  bool clamped = false;
  std::optional<int> endVerse;
  std::optional<int> verse;
  bool operator==(const ResolvedRef&) const = default;
};

// The reference's verse (and end verse) moved into the chapter when its count is known; an
// end at or below the verse is dropped. `clamped` when the chapter or the verse moved.
ResolvedRef resolveRef(const VerseCountFn& verseCount, const RefMatch& m);

// The verse the reader opens at for `m`: none (the top of the chapter) for verse 1 or none.
std::optional<int> openVerseFor(const VerseCountFn& verseCount, const RefMatch& m);

enum class BookNameLanguage { english, shona, ndebele };

// By the primary version key: "sn" Shona, "nd" Ndebele, anything else English; a key that is
// not among `available` counts as "kjv".
BookNameLanguage bookNameLanguage(std::string_view primaryKey,
                                  std::span<const std::string> available);
const std::u16string& bookName(const BibleBook& book, BookNameLanguage language);

struct ReferenceSuggestionsView {
  enum class Kind { nothing, notFound, card };
  struct Row {
    RefMatch match;        // what tapping the row opens
    std::u16string label;  // "John 3:16": name, chapter and the resolved verse, no end verse
    bool clamped = false;  // shows the "refClamped" line
  };
  Kind kind = Kind::nothing;
  std::string headerKey;  // "goToReference" for one row, "refAmbiguous" for several
  std::vector<Row> rows;
};

// What the card shows for the field's text and its candidates: nothing for a blank text; the
// not-found line (when asked for) for a text shaped like a reference that matched no book;
// otherwise one row per candidate, in order.
ReferenceSuggestionsView referenceSuggestionsView(const std::vector<RefMatch>& matches,
                                                  std::u16string_view query, bool showNotFound,
                                                  BookNameLanguage language,
                                                  const VerseCountFn& verseCount);

}  // namespace cv
