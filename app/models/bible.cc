// Readers and queries of the Bible content models.
#include "models/bible.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "models/model_reads.h"
#include "platform/text.h"

namespace cv {

using models_detail::intKey;

namespace {

// Bible::fromJson rejects the whole document on one bad key, so this throws. RedLetter::fromJson
// calls intKey directly, because there a bad key is only skipped.
int strictKey(std::string_view key, const char* what) {
  const auto n = intKey(key);
  if (!n) throw json::JsonError(std::string("non-integer ") + what + " key: " + std::string(key));
  return *n;
}

// Clamps instead of throwing, which keeps the overlay reader lenient: an offset of 3000000000
// becomes 2147483647.
int saturate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Besides the ASCII hyphen this accepts U+2010 to U+2015, which include the en dash and em dash,
// so "1-3" reads the same with any of them.
bool isDash(char16_t c) { return c == u'-' || (c >= 0x2010 && c <= 0x2015); }

// Testing single UTF-16 units is enough, since no Unicode white space character needs a surrogate
// pair.
bool isSpaceUnit(char16_t c) { return cv::text::isWhiteSpace(static_cast<char32_t>(c)); }

// Returns a view into the caller's text, so that text must outlive the result.
std::u16string_view trimStart(std::u16string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpaceUnit(s[i])) ++i;
  return s.substr(i);
}

std::u16string_view trimEnd(std::u16string_view s) {
  std::size_t n = s.size();
  while (n > 0 && isSpaceUnit(s[n - 1])) --n;
  return s.substr(0, n);
}

// A whole (trimmed) text as an int: optional sign and decimal digits, within int.
std::optional<int> parseInt(std::u16string_view s) {
  return intKey(cv::text::toU8(cv::text::trim(s)));
}

// isPointer matches this prefix and pointerRef cuts off exactly its length, so both must use the
// same constant.
constexpr std::u16string_view kPointerPrefix = u"See PELK comment on";

}  // namespace

// ---- Bible ----

Bible Bible::fromJson(const json::Object& object) {
  Books books;
  for (const auto& bookEntry : object) {
    const int book = strictKey(bookEntry.key(), "book");
    const json::Object* chapters = json::asObject(bookEntry.value());
    if (!chapters) throw json::JsonError("book value is not an object");
    // Creates the book before its chapters are read, so a book with an empty object stays in the
    // map and isEmpty() is then false.
    auto& bookMap = books[book];
    for (const auto& chapterEntry : *chapters) {
      const int chapter = strictKey(chapterEntry.key(), "chapter");
      const json::Array* verses = json::asArray(chapterEntry.value());
      if (!verses) throw json::JsonError("chapter value is not an array");
      // If two keys give the same chapter number, the later list replaces the earlier one.
      bookMap.insert_or_assign(chapter, models_detail::stringList(*verses));
    }
  }
  return Bible(std::move(books));
}

// The static is built once, on first use, and every caller shares it; the returned reference stays
// valid while the program runs normally.
const std::shared_ptr<const Bible>& Bible::empty() {
  static const std::shared_ptr<const Bible> kEmpty = std::make_shared<const Bible>();
  return kEmpty;
}

// The result refers either into this Bible or to a shared empty list, so it must not outlive the
// Bible. Verse n needs a size check before index n - 1 is used.
const Bible::Chapter& Bible::chapter(int book, int chapterNumber) const {
  static const Chapter kNone;
  const auto b = _books.find(book);
  if (b == _books.end()) return kNone;
  const auto c = b->second.find(chapterNumber);
  return c == b->second.end() ? kNone : c->second;
}

// ---- BibleBook ----

BibleBook BibleBook::fromJson(const json::Object& object) {
  const int number = models_detail::reqInt32(object, "n");
  std::string testament = json::reqString8(object, "t");
  std::u16string nameEn = json::reqString(object, "en");
  std::u16string nameSn = json::reqString(object, "sn");
  // Must be read before nameEn is moved into the constructor below, because nameEn is the fallback
  // value.
  std::u16string nameNd = models_detail::optStr(object, "nd", nameEn);
  const int chapters = models_detail::reqInt32(object, "ch");
  return BibleBook(number, std::move(testament), std::move(nameEn), std::move(nameSn),
                   std::move(nameNd), chapters);
}

// ---- RedLetter ----

RedLetter RedLetter::fromJson(const json::Object& object) {
  Ranges ranges;
  for (const auto& bookEntry : object) {
    const auto book = intKey(bookEntry.key());
    const json::Object* chapters = json::asObject(bookEntry.value());
    if (!book || !chapters) continue;
    std::map<int, Verses> chapterMap;
    for (const auto& chapterEntry : *chapters) {
      const auto chapter = intKey(chapterEntry.key());
      const json::Object* verses = json::asObject(chapterEntry.value());
      if (!chapter || !verses) continue;
      Verses verseMap;
      for (const auto& verseEntry : *verses) {
        const auto verse = intKey(verseEntry.key());
        const json::Array* pairs = json::asArray(verseEntry.value());
        if (!verse || !pairs) continue;
        // Ranges are collected here first, so a verse whose pairs are all malformed never gets an
        // entry in verseMap.
        std::vector<Range> kept;
        for (const auto& element : *pairs) {
          const json::Array* pair = json::asArray(element);
          // Elements after the second are ignored: [3, 9, 1] is kept as (3, 9).
          if (!pair || pair->size() < 2) continue;
          const auto start = json::asInt((*pair)[0]);
          const auto end = json::asInt((*pair)[1]);
          if (!start || !end) continue;
          kept.emplace_back(saturate(*start), saturate(*end));
        }
        if (kept.empty()) continue;
        // Two keys with the same verse number inside one chapter object have their ranges joined,
        // in file order.
        auto& slot = verseMap[*verse];
        slot.insert(slot.end(), kept.begin(), kept.end());
      }
      if (verseMap.empty()) continue;
      auto& slot = chapterMap[*chapter];
      // Unlike above, if the chapter number itself repeats, a later verse list replaces the
      // earlier one, while verses found only in the earlier chapter stay.
      for (auto& [v, list] : verseMap) slot.insert_or_assign(v, std::move(list));
    }
    if (chapterMap.empty()) continue;
    auto& slot = ranges[*book];
    // If a book number repeats, a later chapter replaces the earlier one whole.
    for (auto& [c, verses] : chapterMap) slot.insert_or_assign(c, std::move(verses));
  }
  return RedLetter(std::move(ranges));
}

const std::shared_ptr<const RedLetter>& RedLetter::empty() {
  static const std::shared_ptr<const RedLetter> kEmpty = std::make_shared<const RedLetter>();
  return kEmpty;
}

const RedLetter::Verses& RedLetter::chapter(int book, int chapterNumber) const {
  static const Verses kNone;
  const auto b = _ranges.find(book);
  if (b == _ranges.end()) return kNone;
  const auto c = b->second.find(chapterNumber);
  return c == b->second.end() ? kNone : c->second;
}

const std::vector<RedLetter::Range>& RedLetter::verse(int book, int chapterNumber,
                                                     int verseNumber) const {
  static const std::vector<Range> kNone;
  // An absent book or chapter gives an empty map, so the lookup below simply misses and all three
  // kinds of absence end in the same empty list.
  const Verses& verses = chapter(book, chapterNumber);
  const auto v = verses.find(verseNumber);
  return v == verses.end() ? kNone : v->second;
}

// ---- DailyVerse ----

DailyVerse DailyVerse::fromJson(const json::Object& object) {
  std::u16string text = json::reqString(object, "text");
  return DailyVerse(std::move(text), models_detail::optStr(object, "reference"));
}

// ---- CrossRef ----

std::size_t CrossRef::hash() const {
  // Covers the same four fields as operator==, so equal references hash alike. Each step mixes in
  // the hash so far, which makes the order of the fields count.
  std::size_t h = std::hash<int>{}(_book);
  for (int part : {_chapter, _verse, _endVerse}) {
    h ^= std::hash<int>{}(part) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  }
  return h;
}

std::string CrossRef::toString() const {
  std::string out = "CrossRef(" + std::to_string(_book) + " " + std::to_string(_chapter) + ":" +
                    std::to_string(_verse);
  // An end verse of 0 or one equal to the verse prints no range: verse 16 with end 16 gives
  // "3:16".
  if (_verse < _endVerse) out += "-" + std::to_string(_endVerse);
  return out + ")";
}

std::ostream& operator<<(std::ostream& os, const CrossRef& ref) { return os << ref.toString(); }

// ---- verse labels ----

std::vector<int> parseVerseSegments(std::u16string_view label) {
  // For "1-3, 5" the first part splits at its dash and adds 1, 3; the second has no dash and adds
  // 5 twice, so every part contributes one start and end pair.
  std::vector<int> segments;
  std::u16string_view rest = label;
  while (true) {
    const std::size_t comma = rest.find(u',');
    // With no comma left, find gives npos and substr takes the whole remainder as the last part.
    const std::u16string_view part = cv::text::trim(rest.substr(0, comma));
    // Empty parts are skipped, not rejected: "1,,3" gives [1, 1, 3, 3], and an empty label gives
    // [].
    if (!part.empty()) {
      std::size_t dash = 0;
      while (dash < part.size() && !isDash(part[dash])) ++dash;
      // A leading dash is not a separator. The part goes to parseInt whole, so "-5" cannot pass as
      // a verse and empties the result.
      if (dash == part.size() || dash == 0) {
        const auto v = parseInt(part);
        if (!v || *v < 1) return {};
        segments.push_back(*v);
        segments.push_back(*v);
      } else {
        const auto first = parseInt(part.substr(0, dash));
        const auto second = parseInt(part.substr(dash + 1));
        // "7-3" fails because the end is below the start, and "1-2-3" because "2-3" is not an
        // integer. Either one discards the segments already collected.
        if (!first || !second || *first < 1 || *second < *first) return {};
        segments.push_back(*first);
        segments.push_back(*second);
      }
    }
    if (comma == std::u16string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return segments;
}

// ---- PelkComment ----

PelkComment PelkComment::fromJson(const json::Object& object) {
  std::u16string label(cv::text::trim(models_detail::optStr(object, "v")));
  std::vector<int> segments = parseVerseSegments(label);
  // An empty label is left without segments on purpose of the format: toString shows it as
  // "(chapter)", and its "vs" and "ve" are not read.
  if (segments.empty() && !label.empty()) {
    const int vs = models_detail::optInt32(object, "vs", 0);
    const int ve = models_detail::optInt32(object, "ve", vs);
    // The end never falls below the start: vs 4 with ve 2 gives {4, 4}. A vs of 0 or less leaves
    // the comment without segments.
    if (vs > 0) segments = {vs, std::max(vs, ve)};
  }
  std::u16string title = models_detail::optStr(object, "t");
  std::u16string text = models_detail::optStr(object, "x");
  std::string source = models_detail::optStr8(object, "src");
  return PelkComment(std::move(label), std::move(segments), std::move(title), std::move(text),
                     std::move(source));
}

// Tests closed ranges for overlap. With segments [1, 3, 5, 5], asking for 4 to 4 is false, while 6
// to 4 is ordered to 4 to 6 and meets verse 5. Without segments the answer is always false.
bool PelkComment::intersects(int a, int b) const {
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  for (std::size_t i = 0; i + 1 < _segments.size(); i += 2) {
    if (_segments[i] <= hi && _segments[i + 1] >= lo) return true;
  }
  return false;
}

std::vector<std::u16string> PelkComment::paragraphs() const {
  std::vector<std::u16string> out;
  // A view over _text, so only the non-empty parts are copied into the result.
  std::u16string_view rest = _text;
  while (true) {
    const std::size_t lf = rest.find(u'\n');
    const std::u16string_view part = cv::text::trim(rest.substr(0, lf));
    if (!part.empty()) out.emplace_back(part);
    if (lf == std::u16string_view::npos) break;
    rest = rest.substr(lf + 1);
  }
  return out;
}

// The match is case-sensitive and only at the start; a mention later in the text does not count.
bool PelkComment::isPointer() const { return trimStart(_text).starts_with(kPointerPrefix); }

std::optional<std::u16string> PelkComment::pointerRef() const {
  if (!isPointer()) return std::nullopt;
  // isPointer has found the prefix after leading white space, so once trimmed the text starts with
  // it and the cut is in range. The loop then drops full stops and the space before them in turn:
  // "Gen 1:1. ." becomes "Gen 1:1." and then "Gen 1:1".
  std::u16string_view ref = cv::text::trim(cv::text::trim(_text).substr(kPointerPrefix.size()));
  while (!ref.empty() && ref.back() == u'.') ref = trimEnd(ref.substr(0, ref.size() - 1));
  // A text that is only the prefix, or the prefix and full stops, is still a pointer by isPointer
  // but names no reference.
  if (ref.empty()) return std::nullopt;
  return std::u16string(ref);
}

std::string PelkComment::toString() const {
  return "PelkComment(" + _source + " " +
         (_verses.empty() ? std::string("(chapter)") : cv::text::toU8(_verses)) + ")";
}

std::ostream& operator<<(std::ostream& os, const PelkComment& comment) {
  return os << comment.toString();
}

}  // namespace cv
