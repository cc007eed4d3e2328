// Bible references: typed text to candidate passages, the shared book index, and labels.
#include "data/bible_reference.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/regex.h"
#include "platform/text.h"

namespace cv {
namespace {

// One book behind an index key; a weak key is a derived form of a name and scores one worse.
struct Alias {
  // The number, not a pointer, so an index stays usable whatever happens to the list it was built
  // from; readers look the book up again in their own list.
  int book;
  // The prose finder consults weak aliases only when a key has no strong one.
  bool weak;
};
// Normalised key (ASCII digits and a-z only) -> the books it stands for. Ordered, so the
// keys that start with a given text are one contiguous run.
using BookIndex = std::map<std::string, std::vector<Alias>, std::less<>>;

// Built-in abbreviations by book number, keys separated by single spaces.
constexpr const char* kAbbreviations[66] = {
    "gen ge gn", "ex exo exod", "lev lv", "num nu nm", "deut dt deu", "josh jos",
    "judg jdg jgs", "ru", "1sam 1sa 1s", "2sam 2sa 2s", "1kgs 1ki 1k", "2kgs 2ki 2k",
    "1chr 1ch", "2chr 2ch", "ezr", "neh ne", "esth est", "jb", "ps psa psalm pss",
    "prov pr prv", "eccl ecc qoh", "song sos cant songofsongs", "isa is", "jer je", "lam la",
    "ezek eze ezk", "dan dn", "hos ho", "joe jl", "am", "obad ob", "jon", "mic mi", "nah na",
    "hab", "zeph zep", "hag hg", "zech zec", "mal", "matt mt mat", "mk mr", "lk lu", "jn jhn",
    "ac", "rom ro", "1cor 1co", "2cor 2co", "gal ga", "eph", "phil php", "col",
    "1thess 1th", "2thess 2th", "1tim 1ti", "2tim 2ti", "tit", "phlm phm philem", "heb",
    "jas jam", "1pet 1pe 1p", "2pet 2pe 2p", "1jn 1jo", "2jn 2jo", "3jn 3jo", "jud",
    "rev re apoc",
};

// Groups: 1 book text, 2 chapter, 3 an ASCII hyphen joining the first two numbers, 4 verse, 5 a
// number in the trailing range or list. Group 1 is lazy and grows until the rest fits: in "1 Jn
// 3:16-18" the leading 1 cannot be the chapter because "Jn" does not fit the tail, so the groups
// are "1 Jn", 3, none, 16 and 18.
const Regex& refRe() {
  static const Regex re(
      u"^(.*?)\\s*(\\d+)\\s*(?:(-)|[:.,]|vs|v)?\\s*(\\d+)?[a-z]?"
      u"(?:\\s*[-\u2013\u2014,;&](?:\\s*(\\d+)[a-z]?|\\s*[a-z])?)*\\s*[.;]?\\s*$");
  return re;
}

// Two plain numbers with white space between them and nothing else: "2 3" fits, "2:3" and "2 3-5"
// do not.
const Regex& bareBookRe() {
  static const Regex re(u"^\\d+\\s+\\d+$");
  return re;
}

// A space or dot has to follow the ordinal, so the first letter of "isaiah" is not taken for the
// numeral "i".
const Regex& ordinalRe() {
  static const Regex re(u"^(iii|ii|i|1st|2nd|3rd|first|second|third)[\\s.]+");
  return re;
}

const Regex& leadingNumberRe() {
  static const Regex re(u"^\\s*\\d+\\s*");
  return re;
}

// Decimal digits as an int; values beyond int saturate, so an absurd chapter clamps to the
// book's last one rather than overflowing.
int parseDigits(std::u16string_view digits) {
  // Wider than int, and checked after each digit, so v is returned before it could overflow
  // however long the digit run is.
  long long v = 0;
  for (char16_t c : digits) {
    v = v * 10 + (c - u'0');
    if (v > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(v);
}

// Treats a group that took no part in the match and one that matched nothing alike.
std::optional<int> groupNumber(const Regex::Match& m, int group) {
  auto g = m.group(group);
  if (!g || g->empty()) return std::nullopt;
  return parseDigits(*g);
}

bool allDigits(std::string_view s) {
  // all_of is true for an empty range, so the empty text has to be ruled out first.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Lower-cased, then only the characters 0-9 and a-z kept.
std::string norm(std::u16string_view textIn) {
  const std::u16string lower = text::toLower(textIn);
  std::string out;
  out.reserve(lower.size());
  for (char16_t c : lower) {
    // Accented letters are dropped, not folded to their base letter. Spaces and dots go too, so "1
    // Sam." becomes "1sam".
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')) out.push_back(static_cast<char>(c));
  }
  return out;
}

// A leading ordinal of lower-case text ("i ", "2nd ", "first.") rewritten as its digit.
std::u16string ordinals(std::u16string_view lower) {
  std::size_t begin = 0;
  while (begin < lower.size()) {
    std::size_t units = 1;
    if (!text::isWhiteSpace(text::codePointAt(lower, begin, &units))) break;
    begin += units;
  }
  const std::u16string_view rest = lower.substr(begin);
  auto m = ordinalRe().matchAt(rest, 0);
  // Leading white space stays here; norm removes it later.
  if (!m) return std::u16string(lower);
  const std::u16string_view word = *m->group(1);
  // Stays 1 for "i", "1st" and "first", the remaining words the pattern allows.
  char16_t digit = u'1';
  if (word == u"iii" || word == u"3rd" || word == u"third") digit = u'3';
  else if (word == u"ii" || word == u"2nd" || word == u"second") digit = u'2';
  std::u16string out(1, digit);
  out.push_back(u' ');
  // The match ran on rest, so its end counts from there and not from lower. "ii. kings" becomes "2
  // kings".
  out.append(rest.substr(static_cast<std::size_t>(m->end())));
  return out;
}

void addKey(BookIndex& index, std::string key, int book, bool weak) {
  // A name without ASCII letters or digits normalises to nothing; it must not become a key.
  if (key.empty()) return;
  auto& list = index[std::move(key)];
  for (const Alias& a : list) {
    if (a.book == book && a.weak == weak) return;
  }
  list.push_back({book, weak});
}

// Several books may share a key. The name "1 John" adds "1john" as a strong key and "john" as a
// weak one, so typing "john" still prefers a book whose whole name is John.
std::shared_ptr<const BookIndex> buildIndex(std::span<const BibleBook> books) {
  auto index = std::make_shared<BookIndex>();
  for (const BibleBook& b : books) {
    for (const std::u16string* name : {&b.nameEn(), &b.nameSn(), &b.nameNd()}) {
      addKey(*index, norm(*name), b.number(), false);
      if (auto m = leadingNumberRe().find(*name)) {
        std::u16string rest = name->substr(static_cast<std::size_t>(m->end()));
        if (m->end() > m->start()) addKey(*index, norm(rest), b.number(), true);
      }
    }
    const std::string nd = norm(b.nameNd());
    std::size_t digits = 0;
    while (digits < nd.size() && nd[digits] >= '0' && nd[digits] <= '9') ++digits;
    // A 'u' straight after any leading digits of this name is also dropped for a weak key: "2uabc"
    // adds "2abc". Derived keys of one or two characters are left out as too short.
    if (digits < nd.size() && nd[digits] == 'u') {
      std::string dropped = nd.substr(0, digits) + nd.substr(digits + 1);
      if (dropped.size() > 2) addKey(*index, std::move(dropped), b.number(), true);
    }
    // Guards the table access; a book numbered outside 1 to 66 is found by its names alone.
    if (b.number() >= 1 && b.number() <= 66) {
      std::string_view all = kAbbreviations[b.number() - 1];
      while (!all.empty()) {
        const std::size_t sp = all.find(' ');
        const std::string_view part = all.substr(0, sp);
        if (!part.empty()) addKey(*index, std::string(part), b.number(), false);
        if (sp == std::string_view::npos) break;
        all.remove_prefix(sp + 1);
      }
    }
  }
  return index;
}

// The index of the last book list asked for; rebuilt when another list comes.
std::shared_ptr<const BookIndex> indexFor(std::span<const BibleBook> books) {
  // Held for the comparison and the rebuild, so threads that ask at once cannot see a half-changed
  // cache.
  static std::mutex mutex;
  static detail::BookListId cachedFor;
  static std::shared_ptr<const BookIndex> cached;
  std::lock_guard lock(mutex);
  if (!cached || !cachedFor.matches(books)) {
    // Replaces just the cache's own pointer; a caller still using the previous index keeps it
    // alive through its shared_ptr.
    cached = buildIndex(books);
    cachedFor = detail::BookListId::of(books);
  }
  return cached;
}

void appendInt(std::u16string& out, long long v) {
  const std::string digits = std::to_string(v);
  out.append(digits.begin(), digits.end());
}

// A typed match. After the name of a one-chapter book the numbers are verses, as such
// references are written: a single number above 1 is the verse ("Jude 3" is Jude 1:3, while
// "Jude 1" stays the chapter), and a range is a range of verses ("Jude 3-5" and "Jude 3–5"
// are Jude 1:3-5). `dashed`: the first two numbers were joined by a hyphen; "Jude 1:3" keeps
// its chapter.
RefMatch typedMatch(const BibleBook& book, int chapter, std::optional<int> verse,
                    std::optional<int> end, bool dashed) {
  if (book.chapters() == 1) {
    // Group 3 does not capture an en dash, so "Jude 3–5" arrives as chapter 3, no verse and end 5.
    if (!verse && end) return detail::_match(book, 1, chapter, end);
    if (!verse && chapter > 1) return detail::_match(book, 1, chapter, {});
    // "Jude 3-5" arrives as chapter 3 and verse 5, so the typed chapter becomes the verse and the
    // typed verse the end.
    if (verse && dashed) return detail::_match(book, 1, chapter, end ? end : verse);
  }
  return detail::_match(book, chapter, verse, end);
}

}  // namespace

namespace detail {

RefMatch _match(const BibleBook& book, int chapter, std::optional<int> verse,
                std::optional<int> end) {
  // In a book of 150 chapters, 200 becomes 150; 0 and below become 1.
  int ch = chapter <= 0 ? 1 : std::min(chapter, book.chapters());
  if (ch < 1) ch = 1;  // a book listed with no chapters still opens chapter 1
  std::optional<int> v;
  if (verse) v = std::max(*verse, 1);
  std::optional<int> e;
  // Compared with the raised verse: verse 0 with end 1 becomes verse 1 without an end.
  if (v && end && *end > *v) e = end;
  // Compares with the chapter as passed in. typedMatch passes 1 when it reads the number as a
  // verse, so "Jude 3" does not count as clamped.
  return RefMatch{book, ch, v, e, ch != chapter};
}

BookListId BookListId::of(std::span<const BibleBook> books) {
  BookListId id;
  id._data = books.data();
  id._size = books.size();
  id._set = true;
  id._entries.reserve(books.size());
  for (const BibleBook& b : books) {
    // Names are copied, since the comparison must still work after the original list has been
    // freed.
    id._entries.emplace_back(b.number(), b.chapters(), b.testament(), b.nameEn(), b.nameSn(),
                             b.nameNd());
  }
  return id;
}

bool BookListId::matches(std::span<const BibleBook> books) const {
  // Cheap tests first; the equal size also keeps _entries[i] in range below. An equal list at
  // another address does not match and causes a rebuild.
  if (!_set || books.data() != _data || books.size() != _size) return false;
  for (std::size_t i = 0; i < books.size(); ++i) {
    const BibleBook& b = books[i];
    const Entry& e = _entries[i];
    if (std::get<0>(e) != b.number() || std::get<1>(e) != b.chapters() ||
        std::get<2>(e) != b.testament() || std::get<3>(e) != b.nameEn() ||
        std::get<4>(e) != b.nameSn() || std::get<5>(e) != b.nameNd())
      return false;
  }
  return true;
}

}  // namespace detail

bool RefMatch::operator==(const RefMatch& other) const {
  return book.number() == other.book.number() && chapter == other.chapter &&
         verse == other.verse && endVerse == other.endVerse &&
         chapterClamped == other.chapterClamped;
}

std::string RefMatch::toString() const {
  std::ostringstream os;
  os << "RefMatch(" << text::toU8(book.nameEn()) << " " << chapter;
  if (verse) os << ":" << *verse;
  if (endVerse) os << "-" << *endVerse;
  if (chapterClamped) os << ", clamped";
  os << ")";
  return os.str();
}

std::ostream& operator<<(std::ostream& os, const RefMatch& ref) { return os << ref.toString(); }

// Splits the text with refRe, settles which part names the book, and then looks it up by number or
// through the index. Matching books go through typedMatch, which fixes what the numbers mean.
std::vector<RefMatch> parseBibleReference(std::span<const BibleBook> books,
                                          std::u16string_view input) {
  const std::u16string_view t = text::trim(input);
  if (t.empty() || t.size() > 200 || books.empty()) return {};
  auto m = refRe().find(t);
  if (!m) return {};
  // Group 2 is not optional in the pattern, so a match has it.
  int chapter = parseDigits(*m->group(2));
  const bool dashed = m->group(3).has_value() && !m->group(3)->empty();
  std::optional<int> verse = groupNumber(*m, 4);
  std::optional<int> end = groupNumber(*m, 5);

  // The order matters: ordinals needs the space or dot after the ordinal, which norm removes. "II
  // Kings" becomes "2 kings" and then "2kings".
  std::string bookText = norm(ordinals(text::toLower(m->str(1))));
  // For "2 3" the pattern finds no book text, chapter 2 and verse 3. The numbers move one place to
  // the left: book 2, chapter 3, no verse.
  if (bookText.empty() && verse && bareBookRe().test(t)) {
    bookText = std::to_string(chapter);
    chapter = *verse;
    verse.reset();
    end.reset();
  }
  if (bookText.empty()) return {};

  // Digits alone are a book number, as in "43 3:16". An unknown number gives nothing and is not
  // tried as a key.
  if (allDigits(bookText)) {
    const int n = parseDigits(text::toU16(bookText));
    for (const BibleBook& b : books) {
      if (b.number() == n) return {typedMatch(b, chapter, verse, end, dashed)};
    }
    return {};
  }

  const auto index = indexFor(books);
  std::map<int, int> best;  // book number -> lowest score
  auto score = [&best](const std::vector<Alias>& aliases, int base) {
    for (const Alias& a : aliases) {
      const int s = base + (a.weak ? 1 : 0);
      // emplace leaves an existing entry alone, so a book reached through several keys has its
      // score lowered by hand.
      auto [it, inserted] = best.emplace(a.book, s);
      if (!inserted && s < it->second) it->second = s;
    }
  };
  // Scores are 0 for a strong whole key, 1 for a weak one, 2 for the start of a strong key and 3
  // for the start of a weak one. Just the best level found is returned, so a whole key hides all
  // books that merely begin with the text.
  if (auto it = index->find(bookText); it != index->end()) score(it->second, 0);
  // A single letter would begin too many keys, so it has to be a whole key.
  if (bookText.size() >= 2) {
    for (auto it = index->lower_bound(bookText);
         it != index->end() && it->first.compare(0, bookText.size(), bookText) == 0; ++it) {
      // The whole key itself has been scored above.
      if (it->first.size() > bookText.size()) score(it->second, 2);
    }
  }
  if (best.empty()) return {};

  int lowest = INT_MAX;
  for (const auto& [book, s] : best) lowest = std::min(lowest, s);
  std::vector<RefMatch> out;
  int kept = 0;
  for (const auto& [number, s] : best) {  // ascending book numbers
    if (s != lowest) continue;
    // Counts distinct books; the seventh ends the loop.
    if (kept++ == 6) break;
    for (const BibleBook& b : books) {
      if (b.number() == number) out.push_back(typedMatch(b, chapter, verse, end, dashed));
    }
  }
  return out;
}

// Needs no book list and looks up no index, so an unknown name passes. "2 3" gives false here
// although parseBibleReference accepts it.
bool looksLikeReference(std::u16string_view input) {
  const std::u16string_view t = text::trim(input);
  if (t.size() > 200) return false;
  auto m = refRe().find(t);
  return m && !norm(m->str(1)).empty();
}

std::u16string formatVerseRange(std::u16string_view bookName, int chapter, int verse, int end) {
  std::u16string out(bookName);
  out.push_back(u' ');
  appendInt(out, chapter);
  out.push_back(u':');
  appendInt(out, verse);
  if (end > verse) {
    out.push_back(u'-');
    appendInt(out, end);
  }
  return out;
}

std::u16string formatVerseSet(std::u16string_view bookName, int chapter,
                              std::span<const int> versesIn) {
  // Works on a copy, so the caller's order is untouched; unique below removes neighbours only and
  // relies on the sort.
  std::vector<int> verses(versesIn.begin(), versesIn.end());
  std::sort(verses.begin(), verses.end());
  verses.erase(std::unique(verses.begin(), verses.end()), verses.end());
  std::u16string out(bookName);
  out.push_back(u' ');
  appendInt(out, chapter);
  if (verses.empty()) return out;
  out.push_back(u':');
  // i is the start of a run of consecutive verses and j its end. From 18, 5, 16, 17, 16 the sorted
  // list is 5, 16, 17, 18, written as "5, 16-18". The comparison adds in long long, so the largest
  // int does not overflow.
  for (std::size_t i = 0; i < verses.size();) {
    std::size_t j = i;
    while (j + 1 < verses.size() && static_cast<long long>(verses[j + 1]) == verses[j] + 1LL) ++j;
    if (i > 0) out.append(u", ");
    appendInt(out, verses[i]);
    if (j > i) {
      out.push_back(u'-');
      appendInt(out, verses[j]);
    }
    i = j + 1;
  }
  return out;
}

namespace detail {

// Holding the index spares each token the lock and keeps it alive if the cache moves to another
// list. The books are a view and must outlive the finder.
ProseBookFinder::ProseBookFinder(std::span<const BibleBook> books) : _books(books) {
  if (!books.empty()) _index = indexFor(books);
}

const BibleBook* ProseBookFinder::operator()(std::u16string_view token) const {
  if (_books.empty() || !_index) return nullptr;
  const std::u16string_view t = text::trim(token);
  if (t.empty() || t.size() > 32) return nullptr;
  const std::string key = norm(ordinals(text::toLower(t)));
  if (key.size() < 2) return nullptr;
  if (key.size() == 2 && t.back() != u'.') return nullptr;
  // Restores the type the header hides behind a void pointer; _index keeps the map alive after the
  // temporary is gone.
  const auto& index = *std::static_pointer_cast<const BookIndex>(_index);
  auto it = index.find(key);
  if (it == index.end() || it->second.empty()) return nullptr;

  // The one book the strong aliases name, or else the one the weak ones name; 0 when they
  // name several.
  auto single = [&](bool weak) -> std::optional<int> {
    // No value means no alias of this strength, which is different from 0 for several books.
    std::optional<int> found;
    for (const Alias& a : it->second) {
      if (a.weak != weak) continue;
      if (found && *found != a.book) return 0;
      found = a.book;
    }
    return found;
  };
  std::optional<int> number = single(false);
  // Strong aliases that name several books gave 0, not nullopt, so the weak ones are not asked to
  // settle it.
  if (!number) number = single(true);
  if (!number || *number == 0) return nullptr;
  for (const BibleBook& b : _books) {
    if (b.number() == *number) return &b;
  }
  return nullptr;
}

}  // namespace detail

const BibleBook* proseBookNamed(std::span<const BibleBook> books, std::u16string_view token) {
  return detail::ProseBookFinder(books)(token);
}

}  // namespace cv
