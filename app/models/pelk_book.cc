// Readers, word counts and reading times of the library book models.
#include "models/pelk_book.h"

#include "models/model_reads.h"
#include "platform/text.h"

namespace cv {

using models_detail::optInt32;
using models_detail::optStr;
using models_detail::optStr8;

int pelkReadingMinutes(std::int64_t words) {
  // Fits in a 32-bit int, so the cast at the end cannot lose anything.
  constexpr std::int64_t kMax = std::int64_t{1} << 30;
  if (words <= 0) return 0;
  // The remainder decides the rounding: 299 words give 1 + 0 = 1 and 300 give 1 + 1 = 2. Adding
  // 100 before dividing would give the same result but could overflow for counts near the 64-bit
  // limit.
  const std::int64_t minutes = words / 200 + (words % 200 >= 100 ? 1 : 0);
  // Counts from 1 to 99 round down to 0 and are raised to one minute.
  if (minutes < 1) return 1;
  return static_cast<int>(minutes > kMax ? kMax : minutes);
}

std::int64_t pelkWordCount(std::u16string_view text) {
  std::int64_t count = 0;
  bool inWord = false;
  for (char16_t c : text) {
    const bool separator = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
    // A word is counted at its first character, so repeated, leading and trailing separators add
    // nothing: " a  b " gives 2. Both halves of a surrogate pair count as word characters and do
    // not split a word.
    if (!separator && !inWord) ++count;
    inWord = !separator;
  }
  return count;
}

// ---- PelkBookRef ----

PelkBookRef PelkBookRef::fromJson(const json::Object& object) {
  std::string code = optStr8(object, "c");
  std::u16string title = optStr(object, "t");
  const int year = optInt32(object, "y", 0);
  std::u16string category = optStr(object, "cat");
  const int chapters = optInt32(object, "ch", 0);
  // Kept at 64 bits, without the int range check that the year and chapter count go through.
  // readingMinutes() relies on this stored count, as an entry holds no text to count.
  const std::int64_t words = json::optInt(object, "w").value_or(0);
  std::string file = optStr8(object, "f");
  std::u16string author = optStr(object, "a");
  return PelkBookRef(std::move(code), std::move(title), year, std::move(category), chapters,
                     words, std::move(file), std::move(author));
}

std::string PelkBookRef::toString() const {
  return "PelkBookRef(" + _code + ", " + cv::text::toU8(_title) + ", " +
         std::to_string(_chapters) + " ch)";
}

std::ostream& operator<<(std::ostream& os, const PelkBookRef& ref) { return os << ref.toString(); }

// ---- PelkChapter ----

PelkChapter::PelkChapter(std::u16string title, std::vector<std::u16string> paragraphs)
    : _title(std::move(title)), _paragraphs(std::move(paragraphs)), _words(0) {
  // Reads the member, since the parameter has been moved from. Paragraphs are counted one by one,
  // so the last word of one never merges with the first of the next.
  for (const auto& p : _paragraphs) _words += pelkWordCount(p);
}

PelkChapter PelkChapter::fromJson(const json::Object& object) {
  std::u16string title = optStr(object, "t");
  std::vector<std::u16string> paragraphs;
  if (const json::Array* array = json::optArray(object, "p")) {
    paragraphs.reserve(array->size());
    for (const auto& element : *array) {
      // Skipping closes the gap: ["a", 5, "b"] gives two paragraphs with "b" at index 1, so
      // positions can differ from those in the document.
      if (auto s = json::asStr(element)) paragraphs.push_back(std::move(*s));
    }
  }
  return PelkChapter(std::move(title), std::move(paragraphs));
}

std::string PelkChapter::toString() const {
  return "PelkChapter(" + cv::text::toU8(_title) + ", " + std::to_string(_paragraphs.size()) +
         "p)";
}

std::ostream& operator<<(std::ostream& os, const PelkChapter& chapter) {
  return os << chapter.toString();
}

// ---- PelkBook ----

PelkBook PelkBook::fromJson(const json::Object& object) {
  std::string code = optStr8(object, "c");
  std::u16string title = optStr(object, "t");
  const int year = optInt32(object, "y", 0);
  std::vector<PelkChapter> chapters;
  if (const json::Array* array = json::optArray(object, "ch")) {
    chapters.reserve(array->size());
    for (const auto& element : *array) {
      // As with paragraphs, a skipped element shifts the later chapters down, so an index into
      // chapters() need not match the position in the file.
      if (const json::Object* chapter = json::asObject(element)) {
        chapters.push_back(PelkChapter::fromJson(*chapter));
      }
    }
  }
  std::u16string author = optStr(object, "a");
  return PelkBook(std::move(code), std::move(title), year, std::move(chapters),
                  std::move(author));
}

// Added up on each call, but from the counts stored in the chapters, so no text is scanned again.
std::int64_t PelkBook::words() const {
  std::int64_t total = 0;
  for (const auto& c : _chapters) total += c.words();
  return total;
}

std::string PelkBook::toString() const {
  return "PelkBook(" + _code + ", " + std::to_string(_chapters.size()) + " ch)";
}

std::ostream& operator<<(std::ostream& os, const PelkBook& book) { return os << book.toString(); }

}  // namespace cv
