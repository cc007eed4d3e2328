// Strong's index builder and lookups, lexicon reading, code normalisation and definitions.
#include "data/strongs.h"

#include <gtest/gtest.h>


#include "data/strongs_lexicon.h"
#include "platform/text.h"
#include "support/fixtures.h"

namespace cv {
namespace {

using text::u16;

// Builds one index from the JSON fixture before the first test of the suite and shares it through
// the static pointer, so tests must only read it: a change made by one would show in the next.
// Lookups take a code's position in codes(), not its text, which is why tests go through codeIndex
// first.
class StrongsIndexTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Two steps: buildStrongsParts turns the JSON text into plain parts, and fromParts makes the
    // index from them. The suite owns the raw pointer until TearDownTestSuite deletes it.
    index = new StrongsIndex(
        StrongsIndex::fromParts(buildStrongsParts(test::readFixture("study/strongs_kjv.json"))));
  }
  static void TearDownTestSuite() { delete index; }
  // Linear search for the position the other lookups expect. An absent code gives -1, which
  // occurrences answers with 0, so a misspelt code shows up as a wrong count.
  static int codeIndex(const std::string& code) {
    const auto& codes = index->codes();
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == code) return static_cast<int>(i);
    }
    return -1;
  }
  static StrongsIndex* index;
};
StrongsIndex* StrongsIndexTest::index = nullptr;

TEST_F(StrongsIndexTest, CodesInOrderFirstMetByNumber) {
  // Books 1, 9, 43 (not text order 1, 43, 9); John 3:2 before 3:16; "01", chapter "x" and the
  // malformed or out-of-range entries contribute nothing.
  EXPECT_EQ(index->codes(),
            (std::vector<std::string>{"H7225", "H1254", "H430", "H376", "G1063", "G3779"}));
}

TEST_F(StrongsIndexTest, SpansForVerses) {
  struct Case {
    int book, chapter, verse;
    std::vector<TaggedRange> spans;
  };
  // The third number of a span is a position in codes(), whose order the test above pins. In 43
  // 3:16, {0, 3, 5} ties units 0 to 3 to position 5, G3779, and {4, 7, 4} ties the next word to
  // G1063. A changed code order therefore breaks these rows too.
  const std::vector<Case> cases = {
      {1, 1, 1, {{0, 2, 0}, {3, 12, 1}, {0, 1, 2}}},  // junk skipped, extra elements ignored
      {1, 1, 2, {}},                                  // only malformed entries
      {1, 1, 3, {{0, 3, 2}, {4, 8, 2}}},              // one code twice: two triples
      {1, 1, 4, {}},                                  // empty verse array
      {43, 3, 16, {{0, 3, 5}, {4, 7, 4}}},
      {1, 1, 99, {}},
      {99999, 1, 1, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index->spansFor(c.book, c.chapter, c.verse), c.spans)
        << c.book << " " << c.chapter << ":" << c.verse;
  }
}

TEST_F(StrongsIndexTest, OccurrencesCountVersesNotWords) {
  EXPECT_EQ(index->occurrences(codeIndex("H430")), 2);  // 1:1 once, 1:3 twice
  // The verse list holds 1:3 once although spansFor gives two H430 triples there, so its length
  // agrees with occurrences.
  EXPECT_EQ(index->versesFor(codeIndex("H430")),
            (std::vector<StrongsVerse>{{1, 1, 1}, {1, 1, 3}}));
  EXPECT_EQ(index->versesFor(codeIndex("G1063")),
            (std::vector<StrongsVerse>{{43, 3, 2}, {43, 3, 16}}));
  EXPECT_EQ(index->occurrences(codeIndex("H7225")), 1);
  // Positions outside the list count as no occurrence on both sides, including the -1 that
  // codeIndex returns.
  EXPECT_EQ(index->occurrences(-1), 0);
  EXPECT_EQ(index->occurrences(999), 0);
  EXPECT_TRUE(index->versesFor(999).empty());
}

TEST_F(StrongsIndexTest, CodeAtOutOfRangeIsEmpty) {
  EXPECT_EQ(index->codeAt(0), "H7225");
  EXPECT_EQ(index->codeAt(-1), "");
  // codeCount() is the first position past the end: with six codes, 5 is the last that names one.
  EXPECT_EQ(index->codeAt(index->codeCount()), "");
}

TEST(StrongsIndex, VerseKeyPacksChapterAndVerseLowBits) {
  // 43 << 16 is 2818048 and 3 << 8 is 768, so with verse 16 the key is 2818832. Chapter and verse
  // have eight bits each.
  EXPECT_EQ(strongsVerseKey(43, 3, 16), (43 << 16) | (3 << 8) | 16);
  EXPECT_EQ(strongsVerseKey(19, 119, 176), (19 << 16) | (119 << 8) | 176);
  // 256 << 8 is 65536, the very bit that book 1 sets, so both calls give 65537. Chapters must stay
  // below 256 for keys to be distinct.
  EXPECT_EQ(strongsVerseKey(1, 256, 1), strongsVerseKey(1, 0, 1));  // not representable
}

TEST(StrongsIndex, UnreadableTextGivesEmptyParts) {
  // Covers text that does not parse as well as valid JSON of the wrong shape: a root that is no
  // object, and a book whose value is a number.
  for (const char* text : {"", "not json", "[1, 2]", "{\"1\": 5}", "null"}) {
    const StrongsParts parts = buildStrongsParts(text);
    EXPECT_TRUE(parts.codes.empty() && parts.byVerse.empty() && parts.byCode.empty()) << text;
  }
  EXPECT_TRUE(StrongsIndex::empty()->isEmpty());
  EXPECT_TRUE(StrongsIndex::empty()->spansFor(1, 1, 1).empty());
}

TEST(StrongsIndex, TrailingPartialTripleIgnored) {
  StrongsParts parts;
  parts.codes = {"H1"};
  // Values are stored flat, three to a span. 0, 4, 0 is complete; 5, 9 has no code position, so
  // reading it as a span would run past the end.
  parts.byVerse[strongsVerseKey(1, 1, 1)] = {0, 4, 0, 5, 9};
  const StrongsIndex index = StrongsIndex::fromParts(std::move(parts));
  EXPECT_EQ(index.spansFor(1, 1, 1), (std::vector<TaggedRange>{{0, 4, 0}}));
}

TEST(StrongsIndex, IsGreek) {
  EXPECT_TRUE(StrongsIndex::isGreek("G25"));
  EXPECT_FALSE(StrongsIndex::isGreek("H25"));
  // The test is case-sensitive, unlike normalizeCode, which turns "g25" into "G0025". Raw input
  // has to be normalised before it is asked about.
  EXPECT_FALSE(StrongsIndex::isGreek("g25"));
  EXPECT_FALSE(StrongsIndex::isGreek(""));
}

TEST(StrongsLexicon, NormalizeCode) {
  // White space goes, the letter is raised, leading zeros are dropped and the number is padded to
  // four digits: "g25" gives G0025 and "H07225" gives H7225. Five digits are kept up to 99999. The
  // last input is 2^64 + 1, which would come out as H0001 if a 64-bit value wrapped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"h 7225", "H7225"}, {"g25", "G0025"},   {"H07225", "H7225"}, {"H0", "H0000"},
      {"H12345", "H12345"}, {" G 3 ", "G0003"}, {"H99999", "H99999"}, {"H100000", ""},
      {"X12", ""},          {"H", ""},          {"H-1", ""},          {"H12a", ""},
      {"   ", ""},          {"", ""},           {"G  ", ""},
      // A digit run far past 99999 is refused without the value wrapping round.
      {"H99999999999999999999999", ""}, {"H18446744073709551617", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StrongsLexicon::normalizeCode(in), out) << in;
}

TEST(StrongsLexicon, ParsesFixture) {
  const auto lexicon = parseStrongsLexicon(test::readFixture("study/strongs_lexicon.json"));
  // g 25 and G0025 both normalise to G0025: the later entry wins.
  ASSERT_NE((*lexicon)["G25"], nullptr);
  // Lookup normalises its key as parsing does, so "g 25" and "G25" reach the same entry.
  EXPECT_EQ((*lexicon)["g 25"]->s(), u16("to love"));
  EXPECT_EQ((*lexicon)["H7225"]->p(), u16("ray-sheeth'"));
  EXPECT_EQ((*lexicon)["H1"], nullptr);  // pronunciation alone: dropped
  ASSERT_NE((*lexicon)["h2"], nullptr);  // renderings alone: kept
  EXPECT_EQ((*lexicon)["h2"]->k(), u16("father"));
  ASSERT_NE((*lexicon)["H4"], nullptr);  // a number where a string belongs reads ""
  EXPECT_EQ((*lexicon)["H4"]->w(), u"");
  EXPECT_EQ((*lexicon)["X12"], nullptr);
  EXPECT_EQ((*lexicon)["H3"], nullptr);
  EXPECT_EQ((*lexicon)["nonsense"], nullptr);
  // The four are G0025, H7225, H0002 and H0004; the two spellings of G0025 share one slot.
  EXPECT_EQ(lexicon->entries().size(), 4u);
}

TEST(StrongsLexicon, UnreadableTextGivesTheEmptyLexicon) {
  for (const char* text : {"", "{", "[]", "\"H1\""}) {
    // Pointers are compared here, so a failed parse must hand back the shared empty lexicon
    // itself, not a new one without entries.
    EXPECT_EQ(parseStrongsLexicon(text), StrongsLexicon::empty()) << text;
  }
}

TEST(StrongsEntry, FullDefinitionAndEmptiness) {
  struct Case {
    const char* s;
    const char* d;
    const char* full;
  };
  // Both parts are trimmed first. If the first already ends in ";" or ",", a space joins them,
  // otherwise "; " does. When either part is blank the other stands alone, with no separator.
  const std::vector<Case> cases = {
      {"to love;", "have affection", "to love; have affection"},
      {"a,", "b", "a, b"},
      {"a", "b", "a; b"},
      {"a;", "b", "a; b"},  // both joins can give the same text
      {"  ", " long ", "long"},
      {" short ", "", "short"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const StrongsEntry e(u"", u"", u"", u16(c.s), u16(c.d), u"");
    EXPECT_EQ(e.fullDefinition(), u16(c.full)) << c.s << "|" << c.d;
  }
  // The third argument is the pronunciation, which does not count as content; this matches the
  // parser dropping H1 above. The sixth, the renderings, does count.
  EXPECT_TRUE(StrongsEntry(u"", u"", u"p", u"", u"", u"").isEmpty());
  EXPECT_FALSE(StrongsEntry(u"", u"", u"", u"", u"", u"k").isEmpty());
}

}  // namespace
}  // namespace cv
