// Folding, search terms, spans, the folded Bible copies and the Bible search stream: its caps,
// the 800-hit stop, sticky truncation, order, frames, the empty frame and cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/bible_search.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/memory_pressure.h"
#include "platform/text.h"
#include "platform/worker_pool.h"
#include "unit/support/fixtures.h"
#include "unit/support/pump_until.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using text::u16;
using text::u8;

// ---- folding ----

struct FoldCase {
  char16_t from, to;  // inclusive input range
  char16_t out;       // 0: unchanged
};

TEST(Fold, Table) {
  // Two values of out are markers and not results: 0 means the unit maps to itself, and 0xFFFF
  // means add 0x20, so 'A' (0x41) becomes 'a' (0x61). The rows just outside a folded range, such
  // as 0x2015 after the dashes, pin down where the range ends.
  const FoldCase cases[] = {
      {u'A', u'Z', 0xFFFF},  // + 0x20, checked below
      {0x00, 0x40, 0},        {0x5B, 0x7F, 0},       {0xA0, 0xA0, u' '},      {0xA1, 0xBF, 0},
      {0xC0, 0xC5, u'a'},     {0xE0, 0xE5, u'a'},    {0xC6, 0xC6, 0xE6},      {0xE6, 0xE6, 0},
      {0xC7, 0xC7, u'c'},     {0xE7, 0xE7, u'c'},    {0xC8, 0xCB, u'e'},      {0xE8, 0xEB, u'e'},
      {0xCC, 0xCF, u'i'},     {0xEC, 0xEF, u'i'},    {0xD0, 0xD0, u'd'},      {0xF0, 0xF0, u'd'},
      {0xD1, 0xD1, u'n'},     {0xF1, 0xF1, u'n'},    {0xD2, 0xD6, u'o'},      {0xD8, 0xD8, u'o'},
      {0xF2, 0xF6, u'o'},     {0xF8, 0xF8, u'o'},    {0xD7, 0xD7, 0},         {0xF7, 0xF7, 0},
      {0xDF, 0xDF, 0},        {0xD9, 0xDC, u'u'},    {0xF9, 0xFC, u'u'},      {0xDD, 0xDD, u'y'},
      {0xFD, 0xFD, u'y'},     {0xFF, 0xFF, u'y'},    {0xDE, 0xDE, 0xFE},      {0xFE, 0xFE, 0},
      {0x100, 0x105, u'a'},   {0x106, 0x10D, u'c'},  {0x10E, 0x111, u'd'},    {0x112, 0x11B, u'e'},
      {0x11C, 0x123, u'g'},   {0x124, 0x127, u'h'},  {0x128, 0x131, u'i'},    {0x132, 0x132, 0x133},
      {0x133, 0x133, 0},      {0x134, 0x135, u'j'},  {0x136, 0x138, u'k'},    {0x139, 0x142, u'l'},
      {0x143, 0x14B, u'n'},   {0x14C, 0x151, u'o'},  {0x152, 0x152, 0x153},   {0x153, 0x153, 0},
      {0x154, 0x159, u'r'},   {0x15A, 0x161, u's'},  {0x162, 0x167, u't'},    {0x168, 0x173, u'u'},
      {0x174, 0x175, u'w'},   {0x176, 0x178, u'y'},  {0x179, 0x17E, u'z'},    {0x17F, 0x17F, u's'},
      {0x180, 0x180, 0},      {0x181, 0x181, u'b'},  {0x253, 0x253, u'b'},    {0x186, 0x186, u'o'},
      {0x254, 0x254, u'o'},   {0x189, 0x18A, u'd'},  {0x256, 0x257, u'd'},    {0x190, 0x190, u'e'},
      {0x25B, 0x25B, u'e'},   {0x193, 0x193, u'g'},  {0x263, 0x263, u'g'},    {0x197, 0x197, u'i'},
      {0x268, 0x268, u'i'},   {0x19D, 0x19D, u'n'},  {0x272, 0x272, u'n'},    {0x1B1, 0x1B1, u'u'},
      {0x28A, 0x28A, u'u'},   {0x2BC, 0x2BC, u'\''}, {0x2BB, 0x2BB, 0},       {0x2BD, 0x2FF, 0},
      {0x300, 0x36F, 0},  // combining marks stay as they are
      {0x3A3, 0x3A3, 0},  // Greek is not folded
      {0x3FF, 0x3FF, 0},      {0x430, 0x45F, 0},     {0x460, 0x460, 0},       {0x200F, 0x200F, 0},
      {0x2010, 0x2014, u'-'}, {0x2015, 0x2017, 0},   {0x2018, 0x2019, u'\''}, {0x201A, 0x201B, 0},
      {0x201C, 0x201D, u'"'}, {0x201E, 0x201F, 0},   {0xD800, 0xDFFF, 0},     {0xFB00, 0xFB06, 0},
      {0xFFFF, 0xFFFF, 0},
  };
  for (const FoldCase& c : cases) {
    // The counter is wider than char16_t on purpose. The last row ends at 0xFFFF, and a 16-bit
    // counter would wrap to 0 there and never leave the loop.
    for (unsigned u = c.from; u <= c.to; ++u) {
      const auto unit = static_cast<char16_t>(u);
      char16_t want = c.out == 0 ? unit : c.out;
      // Runs after the line above, which has copied the 0xFFFF marker into want; this replaces the
      // marker by the real value.
      if (c.out == 0xFFFF) want = static_cast<char16_t>(u + 0x20);
      EXPECT_EQ(detail::fold(unit), want) << std::hex << "U+" << u;
    }
  }
  // Cyrillic capitals: Ѐ..Џ to ѐ..џ, А..Я to а..я.
  for (unsigned u = 0x400; u <= 0x40F; ++u) EXPECT_EQ(detail::fold(char16_t(u)), u + 0x50);
  for (unsigned u = 0x410; u <= 0x42F; ++u) EXPECT_EQ(detail::fold(char16_t(u)), u + 0x20);
}

// A folded query must match folded text: folding twice changes nothing.
TEST(Fold, IsIdempotentOnEveryUnit) {
  // Covers the surrogate halves and the unassigned units as well. If some unit folded to a second
  // unit that itself folds further, a term folded once would miss text holding the final form. Æ
  // shows the wanted case: 0xC6 gives 0xE6, and 0xE6 stays.
  for (unsigned u = 0; u <= 0xFFFF; ++u) {
    const char16_t once = detail::fold(static_cast<char16_t>(u));
    ASSERT_EQ(detail::fold(once), once) << std::hex << "U+" << u;
  }
}

// Folding maps one UTF-16 unit to one unit, so an offset in folded text is also an offset in the
// stored verse. That is why Æ becomes æ and not "ae", and why the accent in a decomposed "é" stays
// as a unit of its own.
TEST(Fold, QueryKeepsLengthAndNonBmpText) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"ÆGYPT", u"ægypt"},
      {u"Straße \u2015 \u201Ejа\u201D", u"straße \u2015 \u201Ejа\""},
      {u"\U0001F600 Ça\U0001D400", u"\U0001F600 ca\U0001D400"},  // surrogate pairs as they were
      {u"caf\u0065\u0301 CAFÉ", u"caf\u0065\u0301 cafe"},        // a combining mark is its own unit
      {u"\u00A0Lord\u2019s \u201Cword\u201D \u2014 ĲSSEL Œuvre", u" lord's \"word\" - ĳssel œuvre"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    const std::u16string got = foldQuery(c.in);
    EXPECT_EQ(got.size(), c.in.size());
    EXPECT_EQ(u8(got), u8(c.out));
  }
}

// The text is folded during the search, but the needle must arrive already folded: "A" is not
// found in "Abc" while "a" is. An empty needle gives -1, unlike std::u16string::find, which would
// give the start position.
TEST(Fold, IndexOf) {
  struct Case {
    std::u16string hay, needle;
    int start, want;
  } cases[] = {
      {u"Abc", u"", 0, -1},
      {u"", u"", 0, -1},
      {u"Abc", u"A", 0, -1},  // the needle is not folded again
      {u"Abc", u"a", 0, 0},
      {u"Abc", u"bc", 0, 1},
      {u"Abc", u"bc", -5, 1},  // a negative start searches from 0
      {u"Abc", u"bc", 2, -1},  // beyond length - needle length
      {u"Abc", u"c", 3, -1},
      {u"Abc", u"c", 99, -1},
      {u"abcabc", u"abc", 1, 3},
      {u"ÉGLISE Église", u"eglise", 1, 7},
      {u"ab", u"abc", 0, -1},  // longer than the text
      {u"aab", u"ab", 0, 1},   // a partial match restarts one further
      {u"caf\u0065\u0301", u"e\u0301", 0, 3},
      {u"caf\u00e9", u"e\u0301", 0, -1},
      {u"Lord\u2019s", u"'s", 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(foldedIndexOf(c.hay, c.needle, c.start), c.want)
        << u8(c.hay) << " / " << u8(c.needle) << " from " << c.start;
  }
  EXPECT_FALSE(foldedContains(u"Abc", u""));
  EXPECT_TRUE(foldedContains(u"ABC", u"abc"));
}

// The haystack is read only inside its bounds, even for a needle longer than it (the
// sanitizer catches a read past the heap buffer).
TEST(Fold, IndexOfNeverReadsPastTheHaystack) {
  // The buffer holds exactly three units and no terminator. A std::u16string has a readable zero
  // after its last unit, which would hide a read one place too far.
  auto buffer = std::make_unique<char16_t[]>(3);
  buffer[0] = u'a';
  buffer[1] = u'b';
  buffer[2] = u'c';
  const std::u16string_view hay(buffer.get(), 3);
  EXPECT_EQ(foldedIndexOf(hay, u"abcd"), -1);
  EXPECT_EQ(foldedIndexOf(hay, u"bcd"), -1);
  EXPECT_EQ(foldedIndexOf(hay, u"c", 2), 2);
  // Here the unit after the view is real memory and does hold 'c', so no sanitizer would object.
  // Only the result -1 shows that the search stops at the length of the view.
  EXPECT_EQ(foldedIndexOf(hay.substr(0, 2), u"bc"), -1);
}

// ---- terms and spans ----

TEST(Terms, SplitFoldAndLigatureVariants) {
  struct Case {
    std::u16string query;
    // A term is a list of forms, and a verse matches the term by any one of them. The typed form
    // comes first, then one with the ligatures. "aeoe" gets a single variant with both pairs
    // replaced, not the mixed forms, and "aaee" pairs the middle letters to give "aæe".
    BibleSearchTerms want;
  } cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"\u00A0 \t\n\u3000\u2028\uFEFF", {}},
      {u"Love  one", {{u"love"}, {u"one"}}},
      {u"  Love\tone\n", {{u"love"}, {u"one"}}},
      {u"a\u00A0b\u2003c\u3000d\u205Fe\u1680f\u202Fg\u000Bh",
       {{u"a"}, {u"b"}, {u"c"}, {u"d"}, {u"e"}, {u"f"}, {u"g"}, {u"h"}}},
      {u"Phoebe", {{u"phoebe", u"phœbe"}}},
      {u"AEgypt", {{u"aegypt", u"ægypt"}}},
      {u"ÆGYPT", {{u"ægypt"}}},  // typed with the ligature: that form only
      {u"aeoe", {{u"aeoe", u"æœ"}}},
      {u"aaee", {{u"aaee", u"aæe"}}},
      {u"love love", {{u"love"}, {u"love"}}},
      {u".,", {{u".,"}}},
      {u"\u201CLord\u2019s\u201D", {{u"\"lord's\""}}},
      {u"\u200Bzero", {{u"\u200Bzero"}}},  // a zero-width space is not white space
  };
  // Repeated words are kept, so "love love" gives two equal terms. The span search then finds the
  // same ranges twice and has to merge them.
  for (const Case& c : cases) EXPECT_EQ(bibleSearchTerms(c.query), c.want) << u8(c.query);
}

// A range holds a start and an end one past the last unit, counted in UTF-16 units: the emoji
// before "joy" takes two, so with the space the word starts at 3. Every term has to occur or the
// result is nullopt. The ranges of the terms are then sorted and joined: "abc" at 0-3 and "bcb" at
// 1-4 in "abcbc" give 0-4.
TEST(Spans, Table) {
  using R = std::vector<TextRange>;
  struct Case {
    std::u16string text;
    std::u16string query;
    std::optional<R> want;
  } cases[] = {
      {u"abcd", u"ab cd", R{{0, 4}}},  // touching ranges merge
      {u"in the beginning", u"in", R{{0, 2}, {10, 12}, {13, 15}}},
      {u"in the beginning", u"in the", R{{0, 2}, {3, 6}, {10, 12}, {13, 15}}},
      {u"in the beginning", u"in the b", R{{0, 2}, {3, 6}, {7, 8}, {10, 12}, {13, 15}}},
      {u"in the beginning", u"in lord", std::nullopt},  // a missing term, though "in" occurs
      {u"in the beginning", u"zz", std::nullopt},
      {u"aaaa", u"aa", R{{0, 4}}},  // occurrences of one form never overlap: (0,2), (2,4)
      {u"aaa", u"aa", R{{0, 2}}},
      {u"abcbc", u"abc bcb", R{{0, 4}}},  // overlapping terms merge
      {u"Ægypt and aegypt", u"aegypt", R{{0, 5}, {10, 16}}},
      {u"Ægypt", u"Ægypt", R{{0, 5}}},
      {u"aegypt", u"Ægypt", std::nullopt},
      {u"The LORD\u2019s day", u"lord's", R{{4, 10}}},
      {u"said, \u201CCome\u201D", u"\"come\"", R{{6, 12}}},
      {u"a, b. c.,", u".,", R{{7, 9}}},
      {u"caf\u0065\u0301 caf\u00e9", u"cafe\u0301", R{{0, 5}}},
      {u"caf\u00e9", u"cafe", R{{0, 4}}},
      {u"\U0001F600 joy", u"joy", R{{3, 6}}},
  };
  // The query goes through bibleSearchTerms first, so a row covers splitting, folding, ligature
  // forms and merging together.
  for (const Case& c : cases) {
    const auto got = bibleSearchSpans(c.text, bibleSearchTerms(c.query));
    EXPECT_EQ(got, c.want) << u8(c.text) << " / " << u8(c.query);
  }
}

// ---- folded copies ----

std::shared_ptr<const Bible> bibleOf(Bible::Books books) {
  // The Bible is shared as const, so one content can stand under several version keys and be read
  // by a worker thread while the test still holds it.
  return std::make_shared<const Bible>(std::move(books));
}

// The copy is one long text with a newline after each verse, empty verses included. The starts
// hold the offset of each verse plus the total length at the end: "in the" takes 0-5 and its
// newline 6, so the next verse starts at 7. chapter() gives the index of its first verse in that
// list and the number of verses, so book 43, chapter 3 is {4, 1}.
TEST(FoldedCopy, LayoutAndWidth) {
  const auto ascii =
      bibleOf({{1, {{1, {u"In The", u"", u"X"}}, {3, {u"Ÿ"}}}}, {43, {{3, {u"Jn"}}}}});
  const FoldedBible a = FoldedBible::build(*ascii);
  // The width is decided after folding: Ÿ (0x178) would not fit in one byte, but its folded form
  // "y" does.
  EXPECT_TRUE(a.narrow());
  EXPECT_EQ(a.narrowText(), std::string_view("in the\n\nx\ny\njn\n"));
  EXPECT_EQ(a.starts(), (std::vector<std::uint32_t>{0, 7, 8, 10, 12, 15}));
  EXPECT_EQ(a.chapter(1, 1), (std::pair<std::uint32_t, std::uint32_t>{0, 3}));
  EXPECT_EQ(a.chapter(1, 3), (std::pair<std::uint32_t, std::uint32_t>{3, 1}));
  EXPECT_EQ(a.chapter(43, 3), (std::pair<std::uint32_t, std::uint32_t>{4, 1}));
  // A missing chapter is told by the count 0 alone, so the first number is not checked. The next
  // line does the same with numbers far outside the range of books and chapters.
  EXPECT_EQ(a.chapter(1, 2).second, 0u);
  EXPECT_EQ(a.chapter(-1, 70000).second, 0u);

  const auto cyrillic = bibleOf({{1, {{1, {u"Бог", u"a\U0001F600"}}}}});
  // Cyrillic stays outside one byte after folding, which makes the whole copy wide, with its Latin
  // letters too. The emoji keeps its two surrogate units.
  const FoldedBible w = FoldedBible::build(*cyrillic);
  EXPECT_FALSE(w.narrow());
  EXPECT_EQ(w.wideText(), std::u16string_view(u"бог\na\U0001F600\n"));

  EXPECT_EQ(FoldedBible::build(Bible()).units(), 0u);
}

TEST(FoldCache, BuildsOnceAndDropsWithItsBible) {
  // The cache refers to the pool and the memory source, so both are declared before it: locals are
  // destroyed in reverse order, and the cache has to go first.
  WorkerPool pool(1);
  FakeMemoryPressure memory;
  BibleFoldCache cache(pool, memory);
  auto bible = bibleOf({{1, {{1, {u"Light"}}}}});
  // built() only looks up a finished copy and gives null here; it is ensure() that starts the
  // build.
  EXPECT_EQ(cache.built(bible), nullptr);
  const auto first = cache.ensure(bible);
  // Whether the first build is still running or has ended by now, the second call returns the same
  // handle and starts nothing new.
  EXPECT_EQ(cache.ensure(bible), first);  // one build, shared
  ASSERT_TRUE(test::waitFor(first));
  const auto copy = cache.built(bible);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->narrowText(), "light\n");
  EXPECT_EQ(cache.ensure(bible), first);

  std::weak_ptr<const FoldedBible> weak = copy;
  const auto other = bibleOf({{2, {{1, {u"Exodus"}}}}});
  ASSERT_TRUE(test::waitFor(cache.ensure(other)));
  EXPECT_EQ(cache.size(), 2u);
  // This has to come before fire(). The entry can go only once its Bible has no owner left;
  // "other" is still owned by the test, so its entry stays and the size falls from 2 to 1.
  bible.reset();
  memory.fire();  // the repository evicted the Bible; its copy goes as well
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_NE(cache.built(other), nullptr);
  EXPECT_FALSE(weak.expired());  // still held here
}

// ---- the search ----

// What a listener received.
struct Received {
  // Frames are kept in the order they arrived. A frame carries the hits found so far and not just
  // the new ones, so the last one holds the full result.
  std::vector<BibleSearchFrame> frames;
  bool ended = false;
};

Received runSearch(BibleSearchVersions versions, std::vector<BibleBook> books, std::u16string query,
                   std::string scope = "all", BibleFoldCache* folds = nullptr) {
  // The callbacks share ownership of the record, so it stays valid even if the wait below gives up
  // before the stream has ended.
  auto run = std::make_shared<Received>();
  BibleSearchOptions options;
  options.folds = folds;
  auto sub = searchBibles(std::move(versions), std::move(books), query, scope, options)
                 .listen([run](const BibleSearchFrame& f) { run->frames.push_back(f); },
                         [run] { run->ended = true; });
  // Frames and the end are posted to the main loop, so the test has to run that loop here; merely
  // sleeping would deliver nothing.
  EXPECT_TRUE(test::pumpUntil([&] { return run->ended; }));
  EXPECT_FALSE(sub.active());
  return *run;
}

// The same scan, synchronous, frame by frame.
std::vector<BibleSearchFrame> scanNow(const BibleSearchVersions& versions,
                                      const std::vector<BibleBook>& books,
                                      std::u16string_view query, bool folded) {
  // The copies stand in the same order as the versions, one for each. With folded false the list
  // stays empty, and the scan folds the verses unit by unit.
  std::vector<std::shared_ptr<const FoldedBible>> copies;
  if (folded) {
    for (const auto& [key, bible] : versions) {
      copies.push_back(std::make_shared<const FoldedBible>(FoldedBible::build(*bible)));
    }
  }
  std::vector<BibleSearchFrame> frames;
  // The books go in as a shared copy because describe() reads h.book after this function has
  // returned.
  detail::scanBibles(versions, std::make_shared<const std::vector<BibleBook>>(books),
                     bibleSearchTerms(query), copies, [&](BibleSearchFrame f) {
                       frames.push_back(std::move(f));
                       return true;
                     });
  return frames;
}

// Writes a hit as "1 1:1 kjv [13-18 ]": book, chapter and verse, version, spans. The space before
// the closing bracket comes from the loop, and the expected strings in the tests carry it.
std::string describe(const BibleHit& h) {
  std::string s = std::to_string(h.book->number()) + " " + std::to_string(h.chapter) + ":" +
                  std::to_string(h.verse) + " " + h.version + " [";
  for (const TextRange& r : h.spans)
    s += std::to_string(r.start) + "-" + std::to_string(r.end) + " ";
  return s + "]";
}

std::vector<std::string> describe(const BibleSearchFrame& f) {
  std::vector<std::string> out;
  for (const BibleHit& h : f.hits) out.push_back(describe(h));
  return out;
}

void expectSameFrames(const std::vector<BibleSearchFrame>& a,
                      const std::vector<BibleSearchFrame>& b, const std::string& what) {
  // A fatal check in a helper leaves only the helper; the calling test goes on to its next query.
  // The size is checked first because the loop indexes both lists by the length of the first.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(describe(a[i]), describe(b[i])) << what << " frame " << i;
    // The doubles are compared exactly: both ways of scanning must arrive at the same progress and
    // not merely at a close one.
    ASSERT_EQ(a[i].progress, b[i].progress) << what << " frame " << i;
    ASSERT_EQ(a[i].truncated, b[i].truncated) << what << " frame " << i;
    ASSERT_EQ(a[i].done, b[i].done) << what << " frame " << i;
  }
}

std::vector<BibleBook> books() { return test::fixtureBooks(); }

// Genesis 1 with 13 verses holding "light" (and 2 more without), Genesis 2 with one, an empty
// verse, and John 1 with three; Jude 1 the only New Testament book apart from John.
std::shared_ptr<const Bible> kjvLike() {
  // Verses 4 and 9 are the two without the word. In the others "Light" starts after "Let there be
  // ", which is 13 units, hence the span 13-18 in the tests.
  Bible::Chapter gen1;
  for (int i = 1; i <= 15; ++i) {
    gen1.push_back(i == 4 || i == 9 ? u"And God saw"
                                    : u"Let there be Light " + u16(std::to_string(i)));
  }
  return bibleOf({{1, {{1, gen1}, {2, {u"", u"light again"}}}},
                  {43, {{1, {u"the light shineth", u"darkness", u"true Light", u"LIGHT"}}}},
                  {65, {{1, {u"Jude, the servant"}}}}});
}

TEST(SearchBibles, EmptyFrameCases) {
  const BibleSearchVersions one = {{"kjv", kjvLike()}};
  struct Case {
    const char* name;
    BibleSearchVersions versions;
    std::vector<BibleBook> books;
    std::u16string query;
    std::string scope;
  } cases[] = {
      {"blank query", one, books(), u"", "all"},
      {"spaces and no-break spaces", one, books(), u" \u00A0 \t", "all"},
      {"a scope no book has", one, books(), u"light", "X"},
      {"no books", one, {}, u"light", "all"},
      {"no versions", {}, books(), u"light", "all"},
  };
  // With nothing to search the stream still gives one frame, marked done and at full progress, so
  // a listener needs no special case for silence. "X" is no testament letter; "O" and "N" are.
  for (const Case& c : cases) {
    const Received run = runSearch(c.versions, c.books, c.query, c.scope);
    ASSERT_EQ(run.frames.size(), 1u) << c.name;
    const BibleSearchFrame& f = run.frames[0];
    EXPECT_TRUE(f.hits.empty()) << c.name;
    EXPECT_EQ(f.progress, 1.0) << c.name;
    EXPECT_FALSE(f.truncated) << c.name;
    EXPECT_TRUE(f.done) << c.name;
  }
}

TEST(SearchBibles, OneVersionCapsABookAtTwelveAndStaysTruncated) {
  // Books without text or without a match get a frame too, so the count follows the book list and
  // not the hits.
  const Received run = runSearch({{"kjv", kjvLike()}}, books(), u"light");
  ASSERT_EQ(run.frames.size(), 66u);  // one per book
  // Genesis: the first 12 matches in order; chapter 2 is never reached.
  const auto& gen = run.frames[0];
  // Verses 4 and 9 do not match, so the twelfth match is verse 14. Verse 15 is the thirteenth: it
  // is dropped and sets the truncated flag.
  ASSERT_EQ(gen.hits.size(), 12u);
  EXPECT_EQ(describe((gen.hits)[0]), "1 1:1 kjv [13-18 ]");
  EXPECT_EQ(describe((gen.hits)[3]), "1 1:5 kjv [13-18 ]");
  EXPECT_EQ(describe((gen.hits)[11]), "1 1:14 kjv [13-18 ]");
  EXPECT_EQ(*(gen.hits)[11].text, u"Let there be Light 14");
  EXPECT_TRUE(gen.truncated);
  EXPECT_FALSE(gen.done);
  // Progress counts chapters by the book table, not by the text: Genesis adds its 50 of 1189,
  // although this Bible has only two chapters of it.
  EXPECT_DOUBLE_EQ(gen.progress, 50.0 / 1189.0);
  // Truncation stays set; hits only ever grow at the end.
  for (std::size_t i = 1; i < run.frames.size(); ++i) {
    const auto& f = run.frames[i];
    EXPECT_TRUE(f.truncated);
    EXPECT_EQ(f.done, i + 1 == run.frames.size());
    ASSERT_GE(f.hits.size(), run.frames[i - 1].hits.size());
    for (std::size_t k = 0; k < run.frames[i - 1].hits.size(); ++k) {
      EXPECT_EQ(describe((f.hits)[k]), describe((run.frames[i - 1].hits)[k]));
    }
  }
  const auto& last = run.frames.back();
  EXPECT_EQ(last.progress, 1.0);
  // Twelve from Genesis and three from John: the cap starts afresh with each book.
  ASSERT_EQ(last.hits.size(), 15u);
  EXPECT_EQ(describe((last.hits)[12]), "43 1:1 kjv [4-9 ]");
  EXPECT_EQ(describe((last.hits)[13]), "43 1:3 kjv [5-10 ]");
  EXPECT_EQ(describe((last.hits)[14]), "43 1:4 kjv [0-5 ]");
}

TEST(SearchBibles, BelowTheCapIsNotTruncated) {
  // Scope "O" leaves the 39 Old Testament books, and progress is measured against those alone, so
  // it still ends at 1. Both terms must be in the verse, which only Genesis 2:2 satisfies.
  const Received run = runSearch({{"kjv", kjvLike()}}, books(), u"light again", "O");
  ASSERT_EQ(run.frames.size(), 39u);
  EXPECT_EQ(describe(run.frames.back()), std::vector<std::string>{"1 2:2 kjv [0-5 6-11 ]"});
  EXPECT_FALSE(run.frames.back().truncated);
  EXPECT_TRUE(run.frames.back().done);
  EXPECT_EQ(run.frames.back().progress, 1.0);
}

TEST(SearchBibles, TwoVersionsInterleaveByChapterVerseAndVersion) {
  // John is listed before Genesis here, yet its hits come last: the order of books comes from the
  // book list.
  const auto web = bibleOf(
      {{43, {{1, {u"LIGHT", u"", u"light", u"a light"}}}}, {1, {{1, {u"light", u"light"}}}}});
  const Received run = runSearch({{"web", web}, {"kjv", kjvLike()}, {"none", Bible::empty()}},
                                 books(), u"light", "all");
  // Three versions: 4 per book and version.
  const auto& gen = run.frames[0].hits;
  // The cap of 12 is shared by three versions, and the empty one counts. "web" has two matches and
  // "kjv" stops at its four, so the total is 6; what "web" leaves over is not passed on. At the
  // same verse "web" comes first because it was given first, not by its name.
  ASSERT_EQ(gen.size(), 6u);
  EXPECT_EQ(
      describe(run.frames[0]),
      (std::vector<std::string>{"1 1:1 web [0-5 ]", "1 1:1 kjv [13-18 ]", "1 1:2 web [0-5 ]",
                                "1 1:2 kjv [13-18 ]", "1 1:3 kjv [13-18 ]", "1 1:5 kjv [13-18 ]"}));
  EXPECT_TRUE(run.frames[0].truncated);
  const std::vector<std::string> all = describe(run.frames.back());
  // Six from Genesis and six from John, where both versions have three matches and stay under
  // their four.
  ASSERT_EQ(all.size(), 12u);
  const std::vector<std::string> john(all.begin() + 6, all.end());
  EXPECT_EQ(john, (std::vector<std::string>{"43 1:1 web [0-5 ]", "43 1:1 kjv [4-9 ]",
                                            "43 1:3 web [0-5 ]", "43 1:3 kjv [5-10 ]",
                                            "43 1:4 web [2-7 ]", "43 1:4 kjv [0-5 ]"}));
  // The hit keeps its Bible: the text is the stored verse.
  EXPECT_EQ(*(run.frames.back().hits)[10].text, u"a light");
}

TEST(SearchBibles, TwoVersionsCapSixEach) {
  const Received run = runSearch({{"kjv", kjvLike()}, {"web", kjvLike()}}, books(), u"light", "O");
  // Each version gives its first six matches, verses 1, 2, 3, 5, 6 and 7, and the two lists are
  // then interleaved. The last hit is therefore verse 7 of the second version.
  const auto& gen = run.frames[0].hits;
  ASSERT_EQ(gen.size(), 12u);
  EXPECT_EQ(describe(gen[0]), "1 1:1 kjv [13-18 ]");
  EXPECT_EQ(describe(gen[1]), "1 1:1 web [13-18 ]");
  EXPECT_EQ(describe(gen[11]), "1 1:7 web [13-18 ]");
  EXPECT_TRUE(run.frames[0].truncated);
}

// Five versions with three matches in every book: 15 hits a book, so the 800th hit lands in
// the 54th book, whose frame is the last; it is done and truncated, with progress short of 1.
TEST(SearchBibles, StopsAtEightHundredHits) {
  Bible::Books content;
  // Four matching verses a book, while five versions may take only three each, so the cap is
  // reached in each book and version.
  for (const BibleBook& b : books()) content[b.number()][1] = {u"x", u"x", u"x", u"x"};
  const auto bible = bibleOf(content);
  BibleSearchVersions versions;
  for (const char* key : {"a", "b", "c", "d", "e"}) versions.emplace_back(key, bible);
  const Received run = runSearch(versions, books(), u"X");
  ASSERT_EQ(run.frames.size(), 54u);
  const auto& last = run.frames.back();
  EXPECT_EQ(last.hits.size(), 800u);
  EXPECT_TRUE(last.done);
  EXPECT_TRUE(last.truncated);
  // The books after the 54th are not scanned, so the last frame is done without full progress. A
  // listener has to go by done and not by progress.
  EXPECT_LT(last.progress, 1.0);
  // 53 books of 15 hits make 795, so index 794 is the last hit of book 53 and five places remain.
  // Version a fills three of them and b two, and the scan stops before c. Sorted by verse, then
  // version, they read 1:1 a, 1:1 b, 1:2 a, 1:2 b, 1:3 a, which puts 1:2 b at 798 and 1:3 a last.
  EXPECT_EQ(describe((last.hits)[794]), "53 1:3 e [0-1 ]");
  EXPECT_EQ(describe((last.hits)[795]), "54 1:1 a [0-1 ]");
  EXPECT_EQ(describe((last.hits)[798]), "54 1:2 b [0-1 ]");
  EXPECT_EQ(describe(last.hits.back()), "54 1:3 a [0-1 ]");
}

TEST(SearchBibles, EmptyVersesAndEmptyBiblesNeverHit) {
  // One version has no books and the other only empty verses. The scan still walks the whole list
  // and reports 66 frames.
  const auto blank = bibleOf({{1, {{1, {u"", u""}}}}});
  const Received run = runSearch({{"kjv", Bible::empty()}, {"x", blank}}, books(), u"a");
  ASSERT_EQ(run.frames.size(), 66u);
  EXPECT_TRUE(run.frames.back().hits.empty());
  EXPECT_FALSE(run.frames.back().truncated);
}

// Frames already posted when the listener cancels are never delivered, nor is the end.
TEST(SearchBibles, NothingIsDeliveredAfterCancel) {
  WorkerPool pool(1);
  auto frames = std::make_shared<int>(0);
  auto ended = std::make_shared<bool>(false);
  BibleSearchOptions options;
  options.pool = &pool;
  auto sub =
      searchBibles({{"kjv", kjvLike()}}, books(), u"light", "all", options)
          .listen([frames](const BibleSearchFrame&) { ++*frames; }, [ended] { *ended = true; });
  EXPECT_TRUE(sub.active());
  // The pool's one thread runs tasks in order: once this one has run, the scan has posted all.
  std::atomic<bool> scanned{false};
  // The wait that follows spins without running the main loop, so the posted frames are still
  // queued when cancel() is called.
  pool.submit([&scanned] { scanned = true; });
  while (!scanned.load()) std::this_thread::yield();
  sub.cancel();
  EXPECT_FALSE(sub.active());
  bool flushed = false;
  // This marker is queued behind the frames. Once it has run, they have had their turn, and a
  // count of 0 means they were dropped and not just late.
  postToMain([&flushed] { flushed = true; });
  ASSERT_TRUE(test::pumpUntil([&] { return flushed; }));
  EXPECT_EQ(*frames, 0);
  EXPECT_FALSE(*ended);
}

TEST(SearchBibles, CancelFromAFrameEndsTheStream) {
  WorkerPool pool(1);
  BibleSearchOptions options;
  options.pool = &pool;
  auto frames = std::make_shared<std::vector<double>>();
  auto ended = std::make_shared<bool>(false);
  // The subscription sits behind a shared pointer because the frame callback must reach it, and
  // the callback is made before listen() has returned it. Frames arrive only once the loop is
  // pumped below, so it is assigned by then.
  auto sub = std::make_shared<BibleSearchSubscription>();
  *sub = searchBibles({{"kjv", kjvLike()}}, books(), u"light", "all", options)
             .listen(
                 [frames, sub](const BibleSearchFrame& f) {
                   frames->push_back(f.progress);
                   // The stream is ended from inside its own callback, while the callback is still
                   // running and later frames may already be queued.
                   if (frames->size() == 2) *sub = BibleSearchSubscription();  // cancels
                 },
                 [ended] { *ended = true; });
  // One turn of the loop may deliver several frames, so this waits for at least two; the exact
  // count is checked after the queue has been emptied.
  ASSERT_TRUE(test::pumpUntil([&] { return frames->size() >= 2; }));
  bool flushed = false;
  // The pool's one thread finishes the scan before this task.
  auto later = runOnWorker(pool, [] { return 0; });
  ASSERT_TRUE(test::waitFor(later));
  postToMain([&flushed] { flushed = true; });
  ASSERT_TRUE(test::pumpUntil([&] { return flushed; }));
  EXPECT_EQ(frames->size(), 2u);
  EXPECT_FALSE(*ended);
}

TEST(SearchBibles, AStreamIsListenedToOnce) {
  WorkerPool pool(1);
  BibleSearchOptions options;
  options.pool = &pool;
  // A stream listened to twice gives the second listener only an end.
  auto stream = searchBibles({{"kjv", kjvLike()}}, books(), u"zz", "all", options);
  auto frames = std::make_shared<int>(0);
  auto ends = std::make_shared<int>(0);
  // The second listener adds 1000 for a frame, so one that went to the wrong listener would show
  // in the total. The query matches nothing, but the first listener still gets its 66 frames, one
  // a book.
  auto a = stream.listen([frames](const BibleSearchFrame&) { ++*frames; }, [ends] { ++*ends; });
  auto b =
      stream.listen([frames](const BibleSearchFrame&) { *frames += 1000; }, [ends] { ++*ends; });
  // Both listeners must get an end, the second one too, or this wait fails.
  ASSERT_TRUE(test::pumpUntil([&] { return *ends == 2; }));
  EXPECT_EQ(*frames, 66);
}

TEST(SearchBibles, FoldedCopiesGiveTheSameFrames) {
  const auto web = bibleOf({{43, {{1, {u"LIGHT", u"", u"Ægypt and light", u"a light"}}}},
                            {1, {{1, {u"light", u"light the aegypt"}}}}});
  // Cyrillic forces a wide copy, and a later set pairs this Bible with "web", so one search runs
  // over both.
  const auto cyr = bibleOf({{1, {{1, {u"Свет light", u"СВЕТ"}}}}});
  // A byte rare enough to be looked for alone, at both ends of verses and chapters.
  const std::u16string as(200, u'a');
  // Genesis 1:2 ends in "q" and Genesis 2:1 begins with "a", side by side in the folded copy but
  // for the newline. A scan that ran across it would report a false "qa".
  const auto edges = bibleOf({{1, {{1, {u"Q" + as, as + u"q"}}, {2, {as + u"qa" + as}}}},
                              {2, {{1, {u"aq", u"q" + as + u"q"}}}}});
  const BibleSearchVersions sets[] = {{{"kjv", kjvLike()}},
                                      {{"web", web}, {"kjv", kjvLike()}},
                                      {{"cyr", cyr}, {"web", web}},
                                      {{"edges", edges}}};
  // The queries are raw, so "t l" is two terms of one letter and "light light" one term twice.
  // "Ægypt" looks for the ligature form alone, while "aegypt" looks for both forms.
  for (const char16_t* q :
       {u"light", u"LIGHT the", u"aegypt", u"свет", u"Ægypt", u"e", u"zz", u"t l", u"light light",
        u"qa", u"aq", u"aaq", u"qaa", u"aqa", u"q", u"qa aq", u"aq qa"}) {
    for (const auto& versions : sets) {
      expectSameFrames(scanNow(versions, books(), q, true), scanNow(versions, books(), q, false),
                       u8(q));
    }
  }
  // Through the stream with a cache that has built the copies.
  WorkerPool pool(1);
  BibleFoldCache cache(pool);
  // Waiting here ensures that the copy exists before the search asks the cache for it.
  ASSERT_TRUE(test::waitFor(cache.ensure(web)));
  const Received run = runSearch({{"web", web}}, books(), u"aegypt", "all", &cache);
  // "aegypt" is found in both spellings, and the spans follow the stored text: six units in
  // Genesis, five for the ligature in John.
  EXPECT_EQ(describe(run.frames.back()),
            (std::vector<std::string>{"1 1:2 web [10-16 ]", "43 1:3 web [0-5 ]"}));
}

// The real KJV and WEB of the bundle: the fast scan equals the unit-by-unit one.
std::shared_ptr<const Bible> bundleBible(const char* name) {
  const fs::path path = fs::path(CV_BUNDLE_DIR) / "data/assets/data" / name;
  // Null stands for a file that is not there; the test turns it into a skip, so a build without
  // the converted Bibles does not fail.
  if (!fs::exists(path)) return nullptr;
  return std::make_shared<const Bible>(
      Bible::fromJson(json::parse(test::readFile(path)).as_object()));
}

TEST(SearchBibles, FoldedCopiesGiveTheSameFramesOnTheRealBibles) {
  const auto kjv = bundleBible("bible_kjv.json");
  const auto web = bundleBible("bible_web.json");
  if (!kjv || !web) GTEST_SKIP() << "no converted Bibles in the bundle";
  const FoldedBible kf = FoldedBible::build(*kjv), wf = FoldedBible::build(*web);
  // If either text needed wide units, the comparison below would no longer exercise the one-byte
  // scan on it.
  EXPECT_TRUE(kf.narrow());
  EXPECT_TRUE(wf.narrow());
  // One version (12 a book) and two (6 each, interleaved).
  const BibleSearchVersions sets[] = {{{"web", web}}, {{"kjv", kjv}, {"web", web}}};
  // The queries range from a very common word to a rare one. "lord's" needs curly apostrophes
  // folded, "- the" has a term that is only punctuation, and "aegypt" brings a second form.
  for (const char16_t* q :
       {u"lord", u"in the beginning", u"maranatha", u"lord's", u"- the", u"aegypt"}) {
    for (const auto& versions : sets) {
      expectSameFrames(scanNow(versions, books(), q, true), scanNow(versions, books(), q, false),
                       u8(q));
    }
  }
}

}  // namespace
}  // namespace cv
