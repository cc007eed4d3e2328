// The Strong's occurrences screen's pure parts.
#include "screens/bible/strongs_occurrences_model.h"

#include <algorithm>

#include "l10n.h"
#include "platform/text.h"

namespace cv {

// Turns index and Bible data into the strings, headings and bold ranges of an occurrence list,
// touching no widget and changing nothing it is given. Missing data gives a fallback value in
// place of an error, so a row can still be built for a book or verse that is not there.
std::string occurrencesCountLine(std::size_t count) {
  return L::get("strongsOccurrences") + " \u00b7 " + std::to_string(count);
}

std::u16string occurrenceBookName(std::span<const BibleBook> books, int bookNumber, BookNameLanguage language) {
  for (const BibleBook& b : books) {
    if (b.number() != bookNumber) continue;
    const std::u16string& name = bookName(b, language);
    if (!name.empty()) return name;
    // A listed book without a name in this language also ends at the number, so book 43 gives "43"
    // and its reference reads "43 3:16".
    break;
  }
  return text::toU16(std::to_string(bookNumber));
}

bool occurrenceStartsBook(std::span<const StrongsVerse> verses, std::size_t i) {
  // Only neighbours are compared, so the verses must be grouped by book or a book gets a second
  // heading.
  return i == 0 || (i < verses.size() && verses[i - 1].book != verses[i].book);
}

std::u16string occurrenceReference(std::span<const BibleBook> books, const StrongsVerse& v,
                                   BookNameLanguage language) {
  return occurrenceBookName(books, v.book, language) + u" " + text::toU16(std::to_string(v.chapter)) + u":" +
         text::toU16(std::to_string(v.verse));
}

const std::u16string& occurrenceVerseText(const Bible& bible, const StrongsVerse& v) {
  // Static, so the returned reference stays valid after the call.
  static const std::u16string kEmpty;
  const auto& verses = bible.chapter(v.book, v.chapter);
  if (v.verse < 1 || static_cast<std::size_t>(v.verse) > verses.size()) return kEmpty;
  return verses[static_cast<std::size_t>(v.verse - 1)];
}

std::vector<TextRange> occurrenceEmphasis(const StrongsIndex& index, int codeIndex, const StrongsVerse& v) {
  std::vector<TextRange> out;
  for (const TaggedRange& r : index.spansFor(v.book, v.chapter, v.verse)) {
    if (r.id == codeIndex) out.push_back({r.start, r.end});
  }
  return out;
}

int strongsCodeIndex(const StrongsIndex& index, std::string_view code) {
  const auto& codes = index.codes();
  const auto it = std::find(codes.begin(), codes.end(), code);
  return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

}  // namespace cv
