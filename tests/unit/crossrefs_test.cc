// Cross-reference builder, packed targets and the two verse lookups.
#include "data/crossrefs_tsk.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace cv {
namespace {

// The tests read one index built from the study fixture: its text goes through
// buildCrossRefsTskParts into plain maps, and fromParts turns those into the index that spansFor
// and refsForVerse query. The index is built on the first call and shared as a const reference, so
// no test can alter it for another. Packing, malformed text and incomplete anchor data are tested
// on values made in place.
const CrossRefsTsk& fixtureIndex() {
  static const CrossRefsTsk index =
      CrossRefsTsk::fromParts(buildCrossRefsTskParts(test::readFixture("study/crossrefs_tsk.json")));
  return index;
}

TEST(CrossRefsTsk, AnchorsTakeIndexesOnlyWhenTheyHaveTargets) {
  // The anchors at 4-9 (only 0, -5, "x"), 15-20 (empty), "junk" and 26-30 (a value past 31
  // bits) are dropped and take no index.
  EXPECT_EQ(fixtureIndex().spansFor(43, 3, 16),
            (std::vector<TaggedRange>{{0, 3, 0}, {10, 14, 1}, {21, 25, 2}}));
}

TEST(CrossRefsTsk, RefsForVerseMergeInFirstMetOrder) {
  // 45 5:8 appears under two anchors and is listed once; the value past 32 bits is rejected,
  // not truncated into some other passage.
  EXPECT_EQ(fixtureIndex().refsForVerse(43, 3, 16),
            (std::vector<CrossRef>{{45, 5, 8, 0}, {62, 4, 9, 10}, {1, 22, 2, 0}, {19, 23, 1, 3}}));
}

TEST(CrossRefsTsk, VersesWithoutValidAnchorsHaveNothing) {
  struct Case {
    int book, chapter, verse;
  };
  for (const Case c : {Case{1, 1, 1}, Case{43, 3, 17}, Case{2, 1, 1}, Case{-1, 1, 1}}) {
    EXPECT_TRUE(fixtureIndex().spansFor(c.book, c.chapter, c.verse).empty());
    EXPECT_TRUE(fixtureIndex().refsForVerse(c.book, c.chapter, c.verse).empty());
  }
  // Verse 43 3:16 is the one counted; the failed lookups above add no entry.
  EXPECT_EQ(fixtureIndex().verseCount(), 1u);
}

TEST(CrossRefsTsk, PackedTargets) {
  // Book, chapter, verse and end verse sit at bits 24, 16, 8 and 0, so OR-ing in 3 fills just the
  // end verse.
  const std::int32_t single = (43 << 24) | (1 << 16) | (1 << 8);
  EXPECT_EQ(unpackCrossRef(single), CrossRef(43, 1, 1, 0));  // end 0: the single verse
  EXPECT_EQ(unpackCrossRef(single | 3), CrossRef(43, 1, 1, 3));
  EXPECT_EQ(packCrossRef(19, 23, 1, 3), (19 << 24) | (23 << 16) | (1 << 8) | 3);
  EXPECT_EQ(unpackCrossRef(packCrossRef(66, 22, 21, 0)), CrossRef(66, 22, 21, 0));
}

TEST(CrossRefsTsk, EndVerseNotAboveTheVerseIsASingleVerse) {
  struct Case {
    CrossRef ref;
    bool range;
    int last;
  };
  // An end verse counts only above the verse: 5 with end 2 still finishes at 5, while 1 with end 3
  // finishes at 3.
  const std::vector<Case> cases = {
      {{43, 1, 1, 0}, false, 1}, {{43, 1, 5, 5}, false, 5}, {{43, 1, 5, 2}, false, 5}, {{43, 1, 1, 3}, true, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crossRefIsRange(c.ref), c.range) << c.ref;
    EXPECT_EQ(crossRefLastVerse(c.ref), c.last) << c.ref;
  }
}

TEST(CrossRefsTsk, UnreadableTextGivesEmptyParts) {
  for (const char* text : {"", "{", "[]", "{\"43\": []}", "{\"43\": {\"3\": {\"16\": [[0, 1]]}}}"}) {
    const CrossRefsParts parts = buildCrossRefsTskParts(text);
    EXPECT_TRUE(parts.anchors.empty() && parts.refs.empty()) << text;
  }
  EXPECT_TRUE(CrossRefsTsk::empty()->isEmpty());
}

TEST(CrossRefsTsk, TrailingPartialQuadrupleIgnored) {
  CrossRefsParts parts;
  // This key has no end verse, so the book sits at bit 16, not 24 as in a packed target.
  const std::int32_t key = (1 << 16) | (1 << 8) | 1;
  // Anchors are read in fours: the first four numbers give the span 0-4, and 7 and 9 do not fill a
  // second group.
  parts.anchors[key] = {0, 4, 0, 1, 7, 9};
  parts.refs[key] = {packCrossRef(2, 1, 1, 0)};
  const CrossRefsTsk index = CrossRefsTsk::fromParts(std::move(parts));
  EXPECT_EQ(index.spansFor(1, 1, 1), (std::vector<TaggedRange>{{0, 4, 0}}));
}

}  // namespace
}  // namespace cv
