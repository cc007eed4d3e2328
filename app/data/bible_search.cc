// Folding, search terms and spans, the folded Bible copies and the worker-side Bible scan.
#include "data/bible_search.h"

#include <glib.h>
#include <sigc++/sigc++.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>

#include "platform/memory_pressure.h"
#include "platform/text.h"
#include "platform/worker_pool.h"

#ifndef G_LOG_DOMAIN
#define G_LOG_DOMAIN "corvella"
#endif

namespace cv {
namespace detail {
namespace {

// Starts as the identity and then overwrites letters with their plain lower-case form. One unit
// maps to one unit, so an offset in folded text is the same offset in the original.
constexpr std::array<char16_t, 0x300> makeFoldLow() {
  std::array<char16_t, 0x300> t{};
  for (unsigned c = 0; c < t.size(); ++c) t[c] = static_cast<char16_t>(c);
  auto set = [&t](unsigned from, unsigned to, char16_t out) {
    // The upper bound is included.
    for (unsigned c = from; c <= to; ++c) t[c] = out;
  };
  for (unsigned c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<char16_t>(c + 0x20);
  // A no-break space becomes a plain space, so it separates query words too.
  t[0xA0] = u' ';
  set(0xC0, 0xC5, u'a');
  set(0xE0, 0xE5, u'a');
  // The ligature is lowered but not split, since one unit cannot become two. bibleSearchTerms
  // makes up for it by adding a ligature form to a word typed with "ae".
  t[0xC6] = 0xE6;
  t[0xC7] = t[0xE7] = u'c';
  set(0xC8, 0xCB, u'e');
  set(0xE8, 0xEB, u'e');
  set(0xCC, 0xCF, u'i');
  set(0xEC, 0xEF, u'i');
  t[0xD0] = t[0xF0] = u'd';
  t[0xD1] = t[0xF1] = u'n';
  set(0xD2, 0xD6, u'o');
  set(0xF2, 0xF6, u'o');
  t[0xD8] = t[0xF8] = u'o';
  set(0xD9, 0xDC, u'u');
  set(0xF9, 0xFC, u'u');
  t[0xDD] = t[0xFD] = t[0xFF] = u'y';
  t[0xDE] = 0xFE;
  set(0x100, 0x105, u'a');
  set(0x106, 0x10D, u'c');
  set(0x10E, 0x111, u'd');
  set(0x112, 0x11B, u'e');
  set(0x11C, 0x123, u'g');
  set(0x124, 0x127, u'h');
  set(0x128, 0x131, u'i');
  t[0x132] = 0x133;
  set(0x134, 0x135, u'j');
  set(0x136, 0x138, u'k');
  set(0x139, 0x142, u'l');
  set(0x143, 0x14B, u'n');
  set(0x14C, 0x151, u'o');
  // Also kept whole. Its folded value is above 0xFF, so a text containing it cannot be stored in a
  // one-byte copy.
  t[0x152] = 0x153;
  set(0x154, 0x159, u'r');
  set(0x15A, 0x161, u's');
  set(0x162, 0x167, u't');
  set(0x168, 0x173, u'u');
  set(0x174, 0x175, u'w');
  set(0x176, 0x178, u'y');
  set(0x179, 0x17E, u'z');
  t[0x17F] = u's';
  t[0x181] = t[0x253] = u'b';
  t[0x186] = t[0x254] = u'o';
  t[0x189] = t[0x18A] = t[0x256] = t[0x257] = u'd';
  t[0x190] = t[0x25B] = u'e';
  t[0x193] = t[0x263] = u'g';
  t[0x197] = t[0x268] = u'i';
  t[0x19D] = t[0x272] = u'n';
  t[0x1B1] = t[0x28A] = u'u';
  // The modifier letter apostrophe matches a typed ASCII apostrophe.
  t[0x2BC] = u'\'';
  return t;
}

}  // namespace

// The initialiser is a constant expression, so the table is filled before any dynamic
// initialisation runs.
const std::array<char16_t, 0x300> kFoldLow = makeFoldLow();

}  // namespace detail

std::u16string foldQuery(std::u16string_view text) {
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = detail::fold(text[i]);
  return out;
}

// Folds the haystack as it goes but not the needle, which must be folded already. Gives -1 for an
// empty needle, which also ends the loop in bibleSearchSpans.
int foldedIndexOf(std::u16string_view haystack, std::u16string_view needle, int start) {
  if (needle.empty() || needle.size() > haystack.size()) return -1;
  // The size test above keeps this unsigned subtraction from wrapping.
  const std::size_t last = haystack.size() - needle.size();
  const char16_t first = needle[0];
  // A negative start counts as 0, and a start beyond the last possible position finds nothing.
  for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i <= last; ++i) {
    if (detail::fold(haystack[i]) != first) continue;
    std::size_t j = 1;
    while (j < needle.size() && detail::fold(haystack[i + j]) == needle[j]) ++j;
    if (j == needle.size()) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Every non-overlapping `from` (two units) replaced by the unit `to`, left to right.
std::u16string replacePair(std::u16string_view text, std::u16string_view from, char16_t to) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Near the end substr returns a shorter piece, which cannot equal the pair, so the last unit
    // is copied as it is.
    if (text.substr(i, from.size()) == from) {
      out.push_back(to);
      i += from.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace

// Each word becomes a term, and a term lists the forms that count as a match for it. "Caesar"
// gives "caesar" and "cæsar"; "God" gives just "god".
BibleSearchTerms bibleSearchTerms(std::u16string_view query) {
  const std::u16string folded = foldQuery(query);
  BibleSearchTerms terms;
  std::size_t i = 0;
  while (i < folded.size()) {
    while (i < folded.size() && text::isWhiteSpace(folded[i])) ++i;
    std::size_t end = i;
    while (end < folded.size() && !text::isWhiteSpace(folded[end])) ++end;
    // Only white space was left, so there is no further word.
    if (end == i) break;
    std::u16string word = folded.substr(i, end - i);
    std::u16string variant = replacePair(replacePair(word, u"ae", u'\u00e6'), u"oe", u'\u0153');
    if (variant == word) {
      terms.push_back({std::move(word)});
    } else {
      terms.push_back({std::move(word), std::move(variant)});
    }
    i = end;
  }
  return terms;
}

// Every term must occur, each in any of its forms. With no terms every text matches, so callers
// deal with an empty query beforehand.
bool bibleSearchMatches(std::u16string_view text, const BibleSearchTerms& terms) {
  return std::all_of(terms.begin(), terms.end(), [&](const BibleSearchTerm& term) {
    return std::any_of(term.begin(), term.end(), [&](const std::u16string& f) { return foldedContains(text, f); });
  });
}

std::optional<std::vector<TextRange>> bibleSearchSpans(std::u16string_view text,
                                                       const BibleSearchTerms& terms) {
  if (!bibleSearchMatches(text, terms)) return std::nullopt;
  std::vector<TextRange> ranges;
  for (const BibleSearchTerm& term : terms) {
    for (const std::u16string& form : term) {
      const int len = static_cast<int>(form.size());
      // Continues after the hit, so hits of one form do not overlap: "aa" in "aaaa" gives 0-2 and
      // 2-4, which the merge below joins into 0-4.
      for (int a = foldedIndexOf(text, form, 0); a >= 0; a = foldedIndexOf(text, form, a + len)) {
        ranges.push_back({a, a + len});
      }
    }
  }
  // Sorting by start is enough, because the merge takes the larger end. "love" and "loved" found
  // in "loved" give 0-4 and 0-5 and become 0-5.
  std::sort(ranges.begin(), ranges.end(),
            [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
  std::vector<TextRange> merged;
  for (const TextRange& r : ranges) {
    // The <= also joins ranges that merely touch.
    if (!merged.empty() && r.start <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, r.end);
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

const BibleSearchFrame& BibleSearchFrame::empty() {
  // No hits, progress complete, not truncated, and marked as the last frame. It needs no store
  // because its span is empty.
  static const BibleSearchFrame frame{{}, 1.0, false, true, nullptr};
  return frame;
}

// ---- folded copies ----

FoldedBible FoldedBible::build(const Bible& bible) {
  FoldedBible out;
  // The first pass counts units, one extra per verse for its line feed, and decides the unit
  // width. The second pass then fills a buffer that already has its final size.
  std::size_t units = 0, verses = 0;
  bool narrow = true;
  for (const auto& [book, chapters] : bible.books()) {
    for (const auto& [chapter, list] : chapters) {
      verses += list.size();
      for (const std::u16string& v : list) {
        units += v.size() + 1;
        if (narrow) {
          for (char16_t c : v) {
            // A single unit that folds to 0x100 or more makes the whole copy wide. Counting goes
            // on, but the test is skipped from then on.
            if (detail::fold(c) >= 0x100) {
              narrow = false;
              break;
            }
          }
        }
      }
    }
  }
  // Positions are stored in 32 bits. The empty result knows no chapter, so scanBibles reads the
  // verses themselves.
  if (units > std::numeric_limits<std::uint32_t>::max())
    return out;  // no copy: scanned unit by unit
  out._starts.reserve(verses + 1);
  if (narrow) {
    out._narrow.resize(units);
  } else {
    out._wide.resize(units);
  }
  std::uint32_t pos = 0;
  for (const auto& [book, chapters] : bible.books()) {
    for (const auto& [chapter, list] : chapters) {
      // The index of the chapter's first verse in _starts, and its verse count. Verses of a
      // chapter are stored one after another, which scanFoldedChapter relies on.
      out._chapters[{book, chapter}] = {static_cast<std::uint32_t>(out._starts.size()),
                                        static_cast<std::uint32_t>(list.size())};
      for (const std::u16string& v : list) {
        out._starts.push_back(pos);
        for (char16_t c : v) {
          const char16_t f = detail::fold(c);
          if (narrow) {
            out._narrow[pos++] = static_cast<char>(static_cast<unsigned char>(f));
          } else {
            out._wide[pos++] = f;
          }
        }
        if (narrow) {
          // Search forms contain no white space, so the line feed stops a match from running
          // across two verses.
          out._narrow[pos++] = '\n';
        } else {
          out._wide[pos++] = u'\n';
        }
      }
    }
  }
  // One entry past the last verse, so starts[v + 1] exists for every verse. Verses of 3 and 5
  // units give 0, 4 and 10.
  out._starts.push_back(pos);
  // How often each byte occurs, used by PreparedTerms to pick rare bytes. A wide copy leaves the
  // counts alone.
  for (char c : out._narrow) ++out._byteCounts[static_cast<unsigned char>(c)];
  return out;
}

// An estimate: the map's nodes are counted as key, value and four pointers of overhead.
std::size_t FoldedBible::bytes() const {
  return _narrow.capacity() + _wide.capacity() * sizeof(char16_t) +
         _starts.capacity() * sizeof(std::uint32_t) +
         _chapters.size() * (sizeof(int) * 2 + sizeof(std::uint32_t) * 2 + 4 * sizeof(void*));
}

// A count of 0 tells the scan that this chapter is not in the copy.
std::pair<std::uint32_t, std::uint32_t> FoldedBible::chapter(int book, int chapter) const {
  auto it = _chapters.find({book, chapter});
  return it == _chapters.end() ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : it->second;
}

BibleFoldCache::BibleFoldCache(WorkerPool& pool) : _pool(pool) {}

// Low memory drops entries whose Bible is gone; copies of Bibles still in use stay.
BibleFoldCache::BibleFoldCache(WorkerPool& pool, MemoryPressure& memory)
    : _pool(pool), _lowMemory(memory.signalLowMemory().connect([this] { prune(); })) {}

BibleFoldCache::~BibleFoldCache() = default;

void BibleFoldCache::prune() {
  // Entries refer to their Bible weakly, so the cache does not keep it alive.
  std::erase_if(_entries, [](const auto& kv) { return kv.second.bible.expired(); });
}

Future<BibleFoldCache::FoldedPtr> BibleFoldCache::ensure(
    const std::shared_ptr<const Bible>& bible) {
  prune();
  if (!bible) return Future<FoldedPtr>::ready(std::make_shared<const FoldedBible>());
  auto it = _entries.find(bible.get());
  // The key is an address, which a new Bible may reuse after the old one is freed. Comparing the
  // locked pointer proves that the entry belongs to this object.
  if (it != _entries.end() && it->second.bible.lock() == bible) {
    // A build that failed is tried again.
    if (!it->second.future.hasError()) return it->second.future;
  }
  // The task holds its own shared_ptr, so the Bible cannot disappear during the build.
  Future<FoldedPtr> future = runOnWorker(_pool, [bible]() -> FoldedPtr {
    return std::make_shared<const FoldedBible>(FoldedBible::build(*bible));
  });
  // Stored while the build may still be running, so a second request joins it instead of starting
  // another.
  _entries[bible.get()] = Entry{bible, future};
  return future;
}

// Starts no build. Null means there is no entry for this Bible or its future holds no result.
BibleFoldCache::FoldedPtr BibleFoldCache::built(const std::shared_ptr<const Bible>& bible) {
  prune();
  if (!bible) return nullptr;
  auto it = _entries.find(bible.get());
  if (it == _entries.end() || it->second.bible.lock() != bible) return nullptr;
  const FoldedPtr* p = it->second.future.peek();
  return p ? *p : nullptr;
}

// ---- the scan ----

namespace detail {
namespace {

// Total hits of one search, and also the capacity reserved for them.
constexpr std::size_t kMaxHits = 800;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// One form of a term in the unit type of a folded copy. In a one-byte copy, `rare` is the
// position of the form's rarest byte in that copy when it is rare enough to look for it alone.
template <class CharT>
struct Form {
  std::basic_string<CharT> text;
  std::size_t rare = kNone;
};

// The terms in the unit type of one folded copy. A form with a unit the copy cannot hold
// cannot occur in it and is left out; a term left with no form matches no verse of the copy.
template <class CharT>
struct PreparedTerms {
  // Same order and count as the source terms; a term left without forms keeps its place as an
  // empty list.
  std::vector<std::vector<Form<CharT>>> terms;
  bool matchable = true;
  std::size_t driver = 0;  // the term whose occurrences propose candidate verses

  // Converts the forms and picks as driver the term with the lowest cost. The driver decides which
  // verses are looked at, so the rarer it is, the fewer verses need checking for the other terms.
  PreparedTerms(const BibleSearchTerms& source, const FoldedBible& copy) {
    double best = -1;
    for (const BibleSearchTerm& term : source) {
      std::vector<Form<CharT>> forms;
      double cost = 0;  // roughly how often the term's forms may start a candidate
      for (const std::u16string& f : term) {
        if constexpr (sizeof(CharT) == 1) {
          // Also keeps the index into the 256 byte counts in range. A form with œ is dropped from
          // a one-byte copy; one with æ, 0xE6, stays.
          if (std::any_of(f.begin(), f.end(), [](char16_t c) { return c >= 0x100; })) continue;
        }
        Form<CharT> form;
        form.text.resize(f.size());
        for (std::size_t i = 0; i < f.size(); ++i) form.text[i] = static_cast<CharT>(f[i]);
        if constexpr (sizeof(CharT) == 1) {
          const auto& counts = copy.byteCounts();
          std::size_t rarest = 0;
          for (std::size_t i = 1; i < f.size(); ++i) {
            if (counts[f[i]] < counts[f[rarest]]) rarest = i;
          }
          // The added one avoids a division by zero for a copy without text.
          const double share =
              static_cast<double>(counts[f[rarest]]) / static_cast<double>(copy.units() + 1);
          // Looking for one byte pays off when it seldom stops the search. A byte found 1,000
          // times in 4,000,000 has a share of 0.00025 and qualifies; the limit is about 0.0156.
          if (share < 1.0 / 64) form.rare = rarest;
          cost += share;
        } else {
          // A wide copy keeps no usable counts, so length stands in: a five-letter word costs 0.2
          // and a two-letter word 0.5, and the longer one drives.
          cost += 1.0 / static_cast<double>(f.size());  // longer words are likely rarer
        }
        forms.push_back(std::move(form));
      }
      if (forms.empty()) matchable = false;
      // A negative best means that no term is chosen yet; on equal cost the earlier term stays.
      if (!forms.empty() && (best < 0 || cost < best)) {
        best = cost;
        driver = terms.size();
      }
      terms.push_back(std::move(forms));
    }
  }
};

// The first occurrence of `form` in text[from, to), or kNone.
inline std::size_t findIn(std::string_view text, std::size_t from, std::size_t to,
                          const Form<char>& form) {
  const std::string& needle = form.text;
  const std::size_t n = needle.size();
  // The first test keeps to - from from wrapping below zero.
  if (to < from || to - from < n) return kNone;
  const char* base = text.data();
  if (form.rare == kNone) {
    const void* p = ::memmem(base + from, to - from, needle.data(), n);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - base) : kNone;
  }
  // Look for the rare byte alone, then compare the whole form around it.
  const std::size_t k = form.rare;
  // The rare byte cannot lie before from + k, and end leaves room for the bytes after it, so
  // memcmp stays inside the range. With n 5, k 3, from 10 and to 30, p runs from 13 to 28, and the
  // last form compared covers 25 to 29.
  const char* p = base + from + k;
  const char* end = base + to - (n - 1 - k);
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, needle[k], static_cast<std::size_t>(end - p)));
    if (!p) return kNone;
    if (std::memcmp(p - k, needle.data(), n) == 0) return static_cast<std::size_t>(p - k - base);
    ++p;
  }
  return kNone;
}

inline std::size_t findIn(std::u16string_view text, std::size_t from, std::size_t to,
                          const Form<char16_t>& form) {
  const std::u16string& needle = form.text;
  if (to < from || to - from < needle.size()) return kNone;
  // Cutting the text at its end alone keeps positions absolute.
  const std::size_t at = text.substr(0, to).find(needle, from);
  return at == std::u16string_view::npos ? kNone : at;
}

// Calls `onVerse(i)` for each verse index i (within the chapter, ascending) whose folded text
// holds every term, until it returns false.
template <class CharT, class OnVerse>
void scanFoldedChapter(std::basic_string_view<CharT> text, const std::vector<std::uint32_t>& starts,
                       std::uint32_t first, std::uint32_t count,
                       const PreparedTerms<CharT>& prepared, OnVerse&& onVerse) {
  if (count == 0 || !prepared.matchable) return;
  const auto& driver = prepared.terms[prepared.driver];
  // The start of the next chapter's first verse, or the closing entry after the last verse.
  const std::size_t regionEnd = starts[first + count];
  // For each driver form, its next occurrence, kept from verse to verse. known separates a form
  // not yet searched from one known to be absent.
  std::vector<std::size_t> next(driver.size(), kNone);
  std::vector<bool> known(driver.size(), false);
  std::size_t pos = starts[first];
  while (pos < regionEnd) {
    std::size_t occ = kNone;
    for (std::size_t f = 0; f < driver.size(); ++f) {
      // Searches again only when the stored occurrence lies behind pos. A form not found stays
      // absent, because the rest of the chapter only gets shorter.
      if (!known[f] || (next[f] != kNone && next[f] < pos)) {
        next[f] = findIn(text, pos, regionEnd, driver[f]);
        known[f] = true;
      }
      occ = std::min(occ, next[f]);
    }
    if (occ == kNone) return;
    // Finds the first verse start beyond the occurrence; the entry before it is the verse. With
    // starts 0, 4 and 10, an occurrence at 6 belongs to the verse starting at 4.
    const auto it = std::upper_bound(starts.begin() + first, starts.begin() + first + count + 1,
                                     static_cast<std::uint32_t>(occ));
    const std::size_t v = static_cast<std::size_t>(it - starts.begin()) - 1;
    const std::size_t vs = starts[v], ve = starts[v + 1] - 1;  // the line feed excluded
    bool all = true;
    for (std::size_t t = 0; t < prepared.terms.size() && all; ++t) {
      // The driver was just found in this verse.
      if (t == prepared.driver) continue;
      all = std::any_of(prepared.terms[t].begin(), prepared.terms[t].end(),
                        [&](const auto& form) { return findIn(text, vs, ve, form) != kNone; });
    }
    if (all && !onVerse(static_cast<std::uint32_t>(v - first))) return;
    // Moves to the next verse, so a verse with several occurrences is reported once.
    pos = starts[v + 1];
  }
}

}  // namespace

// Goes book by book and, within a book, version by version, then emits a frame with all hits so
// far. It ends when emit returns false, the hit limit is reached or the books run out.
void scanBibles(const BibleSearchVersions& versions,
                const std::shared_ptr<const std::vector<BibleBook>>& books,
                const BibleSearchTerms& terms,
                const std::vector<std::shared_ptr<const FoldedBible>>& folded,
                const std::function<bool(BibleSearchFrame)>& emit) {
  const std::size_t n = versions.size();
  if (n == 0 || books->empty() || terms.empty()) {
    emit(BibleSearchFrame::empty());
    return;
  }
  // Hits allowed per book and version: 12 for one version, 6 for two, 4 for three, and 3 from four
  // upwards.
  const std::size_t cap = std::max<std::size_t>(3, 12 / n);
  long totalChapters = 0;
  for (const BibleBook& b : *books) totalChapters += std::max(b.chapters(), 0);

  // The terms prepared for each version's folded copy.
  std::vector<std::optional<PreparedTerms<char>>> narrowTerms(n);
  std::vector<std::optional<PreparedTerms<char16_t>>> wideTerms(n);
  // folded may be shorter than versions or have null entries; those versions are searched in their
  // own text.
  for (std::size_t e = 0; e < n && e < folded.size(); ++e) {
    if (!folded[e]) continue;
    if (folded[e]->narrow()) {
      narrowTerms[e].emplace(terms, *folded[e]);
    } else {
      wideTerms[e].emplace(terms, *folded[e]);
    }
  }

  // Never reallocated (the total stops at kMaxHits), so the hits a frame has published stay
  // in place, unchanged, while the scan appends behind them.
  auto store = std::make_shared<std::vector<BibleHit>>();
  store->reserve(kMaxHits);
  std::vector<BibleHit>& hits = *store;
  std::vector<std::size_t> position;  // version position of each hit, for the in-book order
  bool truncated = false;
  long chaptersDone = 0;
  for (std::size_t bi = 0; bi < books->size(); ++bi) {
    const BibleBook& book = (*books)[bi];
    // Points at one book but shares ownership of the whole list, so a hit keeps its book valid
    // after the scan.
    const std::shared_ptr<const BibleBook> bookPtr(books, &book);
    const std::size_t begin = hits.size();
    // Ends the whole scan, whereas reaching cap ends just this version in this book.
    bool stop = false;
    for (std::size_t e = 0; e < n && !stop; ++e) {
      const auto& [key, bible] = versions[e];
      if (!bible) continue;
      const FoldedBible* copy = e < folded.size() ? folded[e].get() : nullptr;
      std::size_t count = 0;
      for (int c = 1; c <= book.chapters() && !stop && count < cap; ++c) {
        const Bible::Chapter& verses = bible->chapter(book.number(), c);
        if (verses.empty()) continue;
        // Appends the hit of verse i; false when the book, the version or the search is full.
        auto take = [&](std::size_t i, std::vector<TextRange> spans) {
          // Verse numbers start at 1, indexes at 0. The text is not copied: the pointer leads into
          // the Bible and shares its ownership.
          hits.push_back(BibleHit{bookPtr, c, static_cast<int>(i) + 1,
                                  std::shared_ptr<const std::u16string>(bible, &verses[i]),
                                  std::move(spans), key});
          position.push_back(e);
          ++count;
          if (hits.size() == kMaxHits) {
            stop = true;
            return false;
          }
          if (count >= cap) {
            // Not reset, so later frames report it as well.
            truncated = true;
            return false;
          }
          return true;
        };
        auto [first, inCopy] =
            copy ? copy->chapter(book.number(), c) : std::pair<std::uint32_t, std::uint32_t>{0, 0};
        // Indexes in the copy are used on verses, so the counts must agree. A chapter the copy
        // does not know has count 0 and takes the direct path below.
        if (copy && inCopy == verses.size()) {
          auto onVerse = [&](std::uint32_t i) {
            // The copy proposes the verse; the spans come from its original text. A verse without
            // spans is skipped and the scan goes on.
            auto spans = bibleSearchSpans(verses[i], terms);
            return !spans || take(i, std::move(*spans));
          };
          if (copy->narrow()) {
            scanFoldedChapter<char>(copy->narrowText(), copy->starts(), first, inCopy,
                                    *narrowTerms[e], onVerse);
          } else {
            scanFoldedChapter<char16_t>(copy->wideText(), copy->starts(), first, inCopy,
                                        *wideTerms[e], onVerse);
          }
        } else {
          for (std::size_t i = 0; i < verses.size(); ++i) {
            if (verses[i].empty()) continue;
            auto spans = bibleSearchSpans(verses[i], terms);
            if (!spans) continue;
            if (!take(i, std::move(*spans))) break;
          }
        }
      }
    }
    // One version yields its hits in chapter and verse order already; several are appended one
    // after another and need mixing. Only this book's hits move, and no frame has published them
    // yet.
    if (n >= 2 && hits.size() - begin >= 2) {
      std::vector<std::size_t> order(hits.size() - begin);
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = begin + k;
      // Sorts indexes instead of hits, so that position can be rearranged in the same way. Equal
      // verses follow the order of the versions.
      std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const BibleHit& x = hits[a];
        const BibleHit& y = hits[b];
        if (x.chapter != y.chapter) return x.chapter < y.chapter;
        if (x.verse != y.verse) return x.verse < y.verse;
        return position[a] < position[b];
      });
      std::vector<BibleHit> sorted;
      std::vector<std::size_t> sortedPos;
      sorted.reserve(order.size());
      for (std::size_t k : order) {
        sorted.push_back(std::move(hits[k]));
        sortedPos.push_back(position[k]);
      }
      // Written back into the same slots, so the store does not grow.
      std::move(sorted.begin(), sorted.end(), hits.begin() + static_cast<std::ptrdiff_t>(begin));
      std::copy(sortedPos.begin(), sortedPos.end(),
                position.begin() + static_cast<std::ptrdiff_t>(begin));
    }
    chaptersDone += std::max(book.chapters(), 0);
    const bool last = bi + 1 == books->size();
    // Progress counts chapters, not books: after the first of two books with 50 and 150 chapters
    // it is 0.25. The frame carries the store, which keeps its span valid.
    BibleSearchFrame frame{
        std::span<const BibleHit>(hits.data(), hits.size()),
        totalChapters == 0 ? 1.0
                           : static_cast<double>(chaptersDone) / static_cast<double>(totalChapters),
        truncated || stop, stop || last, store};
    if (!emit(std::move(frame)) || stop) return;
  }
}

}  // namespace detail

// ---- the stream ----

struct BibleSearchSubscription::State {
  // Atomic because the worker reads it while the subscription's owner may set it.
  std::atomic<bool> cancelled{false};
  bool ended = false;  // main thread
  BibleSearchStream::FrameFn onFrame;
  BibleSearchStream::EndFn onEnd;
};

namespace {

// Runs on the main loop: hands one frame to a listener that has not cancelled.
void deliverFrame(const std::shared_ptr<BibleSearchSubscription::State>& s,
                  const BibleSearchFrame& frame) {
  // A frame may have been queued before the cancel, so this is tested again at delivery.
  if (s->cancelled.load() || s->ended || !s->onFrame) return;
  try {
    s->onFrame(frame);
  } catch (const std::exception& e) {
    g_debug("bible search: frame listener threw: %s", e.what());
  } catch (...) {
    g_debug("bible search: frame listener threw");
  }
}

// Runs on the main loop after the last frame: ends the stream and releases the listener.
void deliverEnd(const std::shared_ptr<BibleSearchSubscription::State>& s) {
  if (s->ended) return;
  // Set before the listener runs, so active() is already false inside onEnd.
  s->ended = true;
  // Moved to a local so that the listener is released when this function returns, even if it was
  // cancelled and is not called.
  auto onEnd = std::move(s->onEnd);
  s->onFrame = nullptr;
  if (s->cancelled.load() || !onEnd) return;
  try {
    onEnd();
  } catch (const std::exception& e) {
    g_debug("bible search: end listener threw: %s", e.what());
  } catch (...) {
    g_debug("bible search: end listener threw");
  }
}

}  // namespace

BibleSearchSubscription::BibleSearchSubscription(BibleSearchSubscription&& other) noexcept
    : _state(std::move(other._state)) {}

BibleSearchSubscription& BibleSearchSubscription::operator=(
    BibleSearchSubscription&& other) noexcept {
  if (this != &other) {
    // The search this object stood for would otherwise run on with nobody able to cancel it.
    cancel();
    _state = std::move(other._state);
  }
  return *this;
}

// Sets a flag and returns at once. The worker sees it at its next frame, queued frames are
// dropped, and onEnd is not called.
void BibleSearchSubscription::cancel() {
  if (_state) _state->cancelled.store(true);
}

bool BibleSearchSubscription::active() const {
  return _state && !_state->cancelled.load() && !_state->ended;
}

// Stores the request; the search begins in listen. Query and scope are copied, so the caller's
// views may end after this call.
BibleSearchStream searchBibles(BibleSearchVersions versions, std::vector<BibleBook> books,
                               std::u16string_view query, std::string_view scope,
                               BibleSearchOptions options) {
  BibleSearchStream stream;
  stream._versions = std::move(versions);
  stream._books = std::move(books);
  stream._query = std::u16string(query);
  stream._scope = std::string(scope);
  stream._options = options;
  return stream;
}

BibleSearchSubscription BibleSearchStream::listen(FrameFn onFrame, EndFn onEnd) {
  auto state = std::make_shared<BibleSearchSubscription::State>();
  state->onFrame = std::move(onFrame);
  state->onEnd = std::move(onEnd);
  BibleSearchSubscription subscription(state);
  // The first listen moved the versions and books away, so a second one gets the end without a
  // frame.
  if (_listened) {
    g_debug("bible search: a stream is listened to once");
    postToMain([state] { deliverEnd(state); });
    return subscription;
  }
  _listened = true;

  // Repeated words give the same verses and spans; each is searched once.
  BibleSearchTerms terms;
  for (BibleSearchTerm& t : bibleSearchTerms(_query)) {
    if (std::find(terms.begin(), terms.end(), t) == terms.end()) terms.push_back(std::move(t));
  }
  // Shared because the hits point into this list and may outlive the scan.
  auto kept = std::make_shared<std::vector<BibleBook>>();
  for (BibleBook& b : _books) {
    if (_scope == "all" || b.testament() == _scope) kept->push_back(std::move(b));
  }
  _books.clear();
  if (terms.empty() || kept->empty() || _versions.empty()) {
    // One task for both, so the listener gets the empty final frame before the end.
    postToMain([state] {
      deliverFrame(state, BibleSearchFrame::empty());
      deliverEnd(state);
    });
    return subscription;
  }

  std::vector<std::shared_ptr<const FoldedBible>> folded;
  if (_options.folds) {
    for (const auto& [key, bible] : _versions) {
      // Uses a copy that is ready and does not wait for one; without it this search reads the
      // verses directly.
      auto copy = _options.folds->built(bible);
      if (!copy && bible && !bible->isEmpty()) _options.folds->ensure(bible);  // for later searches
      // Null is added too, so that positions in folded match those in _versions.
      folded.push_back(std::move(copy));
    }
  }
  WorkerPool& pool = _options.pool ? *_options.pool : WorkerPool::shared();
  std::shared_ptr<const std::vector<BibleBook>> books = std::move(kept);
  // The task owns all it needs, so the stream may be destroyed while the scan runs.
  pool.submit([state, versions = std::move(_versions), books = std::move(books),
               terms = std::move(terms), folded = std::move(folded)]() mutable {
    try {
      detail::scanBibles(versions, books, terms, folded, [&state](BibleSearchFrame frame) {
        if (state->cancelled.load()) return false;
        postToMain([state, f = std::move(frame)] { deliverFrame(state, f); });
        // Asked again after posting, so that a cancel in the meantime saves scanning another book.
        return !state->cancelled.load();
      });
    } catch (const std::exception& e) {
      // The end is still delivered below, so after a failure the listener may get onEnd without
      // having seen a final frame.
      g_debug("bible search: the scan failed: %s", e.what());
    } catch (...) {
      g_debug("bible search: the scan failed");
    }
    // The listener is released on the main thread, never here.
    postToMain([s = std::move(state)] { deliverEnd(s); });
  });
  return subscription;
}

}  // namespace cv
