// Bible references found in running prose, remembered per text.
#include "data/reference_scan.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "platform/regex.h"
#include "platform/text.h"

namespace cv {
namespace {

// Space, no-break space, thin space, narrow no-break space.
#define CV_SP u"[ \u00A0\u2009\u202F]"

// A capitalised book token (with an optional ordinal) right before a number; group 1.
const Regex& tokenRe() {
  static const Regex re(u"(?<![A-Za-z0-9])((?:(?:[123]|III|II|I|First|Second|Third)" CV_SP
                        u"+)?[A-Z][A-Za-z]*\\.?)(?=" CV_SP u"+\\d)");
  return re;
}

// Chapter (group 1) and optional verse (group 2) right after a token.
const Regex& numRe() {
  static const Regex re(CV_SP u"+(\\d{1,3})(?!\\d)(?:" CV_SP u"*:" CV_SP u"*(\\d{1,3})(?!\\d))?");
  return re;
}

// One tail item: a dash range (groups 1, 2), a comma or semicolon item (3, 4), an "and" item
// (5, 6); the second of each pair is a number after ":".
const Regex& tailRe() {
  static const Regex re(
      u"(?:" CV_SP u"*[-\u2013\u2014]" CV_SP u"*(\\d{1,3})(?:" CV_SP u"*:" CV_SP
      u"*(\\d{1,3}))?[a-z]?(?!\\d)"
      u"|" CV_SP u"*[,;]" CV_SP u"*(?:and" CV_SP u"+)?(\\d{1,3})(?:" CV_SP u"*:" CV_SP
      u"*(\\d{1,3}))?[a-z]?(?!\\d)"
      u"|" CV_SP u"+and" CV_SP u"+(\\d{1,3})(?:" CV_SP u"*:" CV_SP u"*(\\d{1,3}))?[a-z]?(?!\\d))");
  return re;
}

#undef CV_SP

bool isSeparator(char16_t c) {
  return c == u' ' || c == u'\u00A0' || c == u'\u2009' || c == u'\u202F';
}

// The text from pos on, as far as a sticky match of the number or tail pattern can look: each
// reads separator runs and at most 13 other characters (lookahead included). Matching on
// this window keeps every step independent of the paragraph's length.
std::u16string_view windowAt(std::u16string_view text, int pos) {
  std::size_t i = static_cast<std::size_t>(pos);
  int others = 0;
  while (i < text.size() && others < 16) {
    if (!isSeparator(text[i])) ++others;
    ++i;
  }
  return text.substr(static_cast<std::size_t>(pos), i - static_cast<std::size_t>(pos));
}

int number(std::u16string_view digits) {
  int v = 0;
  for (char16_t c : digits) v = v * 10 + (c - u'0');  // at most three digits
  return v;
}

// The item's number and the number after its ":", if any.
std::pair<int, std::optional<int>> tailNums(const Regex::Match& m) {
  for (int g : {1, 3, 5}) {
    if (!m.matched(g)) continue;
    std::optional<int> after;
    if (m.matched(g + 1)) after = number(*m.group(g + 1));
    return {number(*m.group(g)), after};
  }
  return {0, std::nullopt};
}

const ProseRefs& emptyRefs() {
  static const ProseRefs empty = std::make_shared<const std::vector<ProseRef>>();
  return empty;
}

// The last 64 texts searched for one book list, oldest first.
class Memo {
 public:
  static constexpr std::size_t kCapacity = 64;

  ProseRefs find(std::span<const BibleBook> books, std::u16string_view text) {
    if (!_books.matches(books)) {
      _map.clear();
      _order.clear();
      _books = detail::BookListId::of(books);
      return nullptr;
    }
    auto it = _map.find(text);
    return it == _map.end() ? nullptr : it->second->second;
  }

  // Stores a result for a text, unless the book list changed meanwhile or it is there already.
  ProseRefs remember(std::span<const BibleBook> books, std::u16string_view text, ProseRefs refs) {
    if (!_books.matches(books)) return refs;
    if (auto it = _map.find(text); it != _map.end()) return it->second->second;
    if (_order.size() >= kCapacity) {
      _map.erase(std::u16string_view(_order.front().first));
      _order.pop_front();
    }
    _order.emplace_back(std::u16string(text), refs);
    _map.emplace(std::u16string_view(_order.back().first), std::prev(_order.end()));
    return refs;
  }

 private:
  using Entries = std::list<std::pair<std::u16string, ProseRefs>>;
  detail::BookListId _books;
  Entries _order;
  std::unordered_map<std::u16string_view, Entries::iterator> _map;  // views into _order
};

std::mutex gMemoMutex;
Memo gMemo;

struct Candidate {
  int start;
  int numAt;  // the token's end, where its numbers begin
  int end;
  const BibleBook* book;
  int chapter;
  std::optional<int> verse;
  bool dropped = false;
};

// Chapter and verse at `at`, matched on no more than `text`; none when no chapter is there.
std::optional<Regex::Match> numbersAt(std::u16string_view text, int at) {
  return numRe().matchAt(windowAt(text, at), 0);
}

// References never overlap. The last number taken after a token can be the ordinal that starts
// the next one ("Romans 8: 1 Corinthians 2:9", "John 3: 1 Kings 2:4"): the earlier reference is
// then matched again on the text before the next token, which drops the verse it took from
// there, or the chapter and with it the whole reference ("Psalm 2 Samuel 7").
void settleOverlaps(std::u16string_view text, std::vector<Candidate>& candidates) {
  for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
    Candidate& c = candidates[i];
    const int next = candidates[i + 1].start;
    if (c.end <= next) continue;
    const std::u16string_view before = text.substr(0, static_cast<std::size_t>(std::max(next, c.numAt)));
    auto num = numbersAt(before, c.numAt);
    if (!num) {
      c.dropped = true;
      continue;
    }
    c.end = c.numAt + num->end();
    c.chapter = number(*num->group(1));
    c.verse.reset();
    if (num->matched(2)) c.verse = number(*num->group(2));
  }
}

ProseRefs search(std::span<const BibleBook> books, std::u16string_view text) {
  const detail::ProseBookFinder bookNamed(books);
  std::vector<Candidate> candidates;
  for (const Regex::Match& token : tokenRe().findAll(text)) {
    const int at = token.end(1);
    auto num = numbersAt(text, at);
    if (!num) continue;
    const BibleBook* book = bookNamed(*token.group(1));
    if (!book) continue;
    std::optional<int> verse;
    if (num->matched(2)) verse = number(*num->group(2));
    candidates.push_back({token.start(1), at, at + num->end(), book, number(*num->group(1)), verse});
  }
  settleOverlaps(text, candidates);
  if (candidates.empty()) return emptyRefs();

  auto refs = std::make_shared<std::vector<ProseRef>>();
  refs->reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (c.dropped) continue;
    const int limit =
        i + 1 < candidates.size() ? candidates[i + 1].start : static_cast<int>(text.size());
    int end = c.end;
    std::optional<int> endVerse;
    bool chapterChange = false;
    for (;;) {
      const std::u16string_view window = windowAt(text, end);
      auto item = tailRe().matchAt(window, 0);
      if (!item || end + item->end() > limit) break;
      const auto [first, afterColon] = tailNums(*item);
      if (afterColon) chapterChange = true;
      else endVerse = first;
      end += item->end();
    }
    if (!c.verse || chapterChange) endVerse.reset();
    refs->push_back({c.start, end, detail::_match(*c.book, c.chapter, c.verse, endVerse)});
  }
  return refs;
}

}  // namespace

bool ProseRef::operator==(const ProseRef& other) const {
  return start == other.start && end == other.end &&
         ref.book.number() == other.ref.book.number() && ref.chapter == other.ref.chapter &&
         ref.verse == other.ref.verse && ref.endVerse == other.ref.endVerse;
}

std::size_t ProseRef::hash() const {
  std::size_t h = 17;
  for (long long v : {static_cast<long long>(start), static_cast<long long>(end),
                      static_cast<long long>(ref.book.number()),
                      static_cast<long long>(ref.chapter),
                      ref.verse ? static_cast<long long>(*ref.verse) : -1LL,
                      ref.endVerse ? static_cast<long long>(*ref.endVerse) : -1LL}) {
    h = h * 31 + std::hash<long long>()(v);
  }
  return h;
}

std::string ProseRef::toString() const {
  std::ostringstream os;
  os << "ProseRef(" << start << "-" << end << ", " << text::toU8(ref.book.nameEn()) << " "
     << ref.chapter << ":";
  if (ref.verse) os << *ref.verse;
  else os << "null";
  if (ref.endVerse) os << "-" << *ref.endVerse;
  os << ")";
  return os.str();
}

std::ostream& operator<<(std::ostream& os, const ProseRef& ref) { return os << ref.toString(); }

ProseRefs scanProseRefs(std::span<const BibleBook> books, std::u16string_view text) {
  if (books.empty() || text.size() < 4 || text.size() > 8000) return emptyRefs();
  {
    std::lock_guard lock(gMemoMutex);
    if (ProseRefs found = gMemo.find(books, text)) return found;
  }
  ProseRefs refs = search(books, text);
  std::lock_guard lock(gMemoMutex);
  return gMemo.remember(books, text, std::move(refs));
}

}  // namespace cv
