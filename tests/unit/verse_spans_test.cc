// The span algebra of verse text, with repaired ranges and non-BMP text.
#include "data/verse_spans.h"

#include <gtest/gtest.h>

#include <climits>

namespace cv {
namespace {

using R = TextRange;

// A backward range is turned round, clipped to 0..n and dropped if empty; what remains is sorted
// and joined where it overlaps or touches. With n = 10, {8, 7} becomes {7, 8} and vanishes into
// {6, 9}, while {1, 2} and {2, 3} meet at 2 and give {1, 3}.
TEST(MergeSpansTest, RepairsSortsAndMerges) {
  struct Case {
    std::vector<R> in;
    int n;
    std::vector<R> out;
  };
  // The INT_MIN and INT_MAX rows demand clipping before any arithmetic: end minus start would
  // overflow an int there.
  const Case cases[] = {
      {{{7, 3}}, 10, {{3, 7}}},
      {{{5, 5}}, 10, {}},
      {{{-4, 2}, {8, 30}}, 10, {{0, 2}, {8, 10}}},
      {{{0, 5}}, 0, {}},
      {{{0, 5}, {5, 8}}, 10, {{0, 8}}},
      {{{0, 10}, {2, 4}}, 10, {{0, 10}}},
      {{{6, 9}, {1, 2}, {2, 3}, {8, 7}}, 10, {{1, 3}, {6, 9}}},
      {{{12, 15}, {-3, -1}, {10, 10}}, 10, {}},
      {{{INT_MIN, INT_MAX}}, 4, {{0, 4}}},
      {{{INT_MAX, INT_MIN}, {3, 1}}, 4, {{0, 4}}},
      {{}, 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(mergeSpans(c.in, c.n), c.out);
}

// The stretch is cut where italics begin and end, and the pieces join up without gaps. The italic
// ranges passed here are already sorted and apart.
TEST(SplitByItalicsTest, CoversTheStretchExactly) {
  using S = ItalicStretch;
  const std::vector<R> one{{2, 4}};
  EXPECT_EQ(splitByItalics(0, 10, one), (std::vector<S>{{0, 2, false}, {2, 4, true}, {4, 10, false}}));
  const std::vector<R> two{{0, 4}, {5, 9}};
  // Both ranges reach beyond the stretch 3 to 6 and are clipped to it, which leaves 3-4 and 5-6
  // italic with one plain unit between.
  EXPECT_EQ(splitByItalics(3, 6, two), (std::vector<S>{{3, 4, true}, {4, 5, false}, {5, 6, true}}));
  const std::vector<R> outside{{0, 2}, {12, 14}};
  EXPECT_EQ(splitByItalics(3, 10, outside), (std::vector<S>{{3, 10, false}}));
  EXPECT_EQ(splitByItalics(4, 4, one), std::vector<S>{});
  // A stretch given backwards reads the same as 0 to 10.
  EXPECT_EQ(splitByItalics(10, 0, one), (std::vector<S>{{0, 2, false}, {2, 4, true}, {4, 10, false}}));
  EXPECT_EQ(splitByItalics(0, 10, {}), (std::vector<S>{{0, 10, false}}));
  const std::vector<R> touchingEnd{{8, 10}};
  // Italics that finish with the stretch leave no empty plain piece at 10.
  EXPECT_EQ(splitByItalics(0, 10, touchingEnd), (std::vector<S>{{0, 8, false}, {8, 10, true}}));
}

TEST(SegmentTest, CutsAtEveryBoundaryAndMergesEqualNeighbours) {
  using T = TaggedRange;
  using Seg = TaggedSegment;
  const std::u16string t20(20, u'a');
  struct Case {
    std::u16string text;
    std::vector<T> tagged;
    std::vector<Seg> out;
  };
  // In the first row the ranges 0-10 and 5-15 cut the text at 5, 10 and 15, and each segment lists
  // the ids covering it. A repeated id counts once, and equal neighbours join only when they
  // touch: the gap at 3-4 keeps the two 7s apart. The backward 25-15 ends up as 15-20.
  const Case cases[] = {
      {t20, {{0, 10, 1}, {5, 15, 2}}, {{0, 5, {1}}, {5, 10, {1, 2}}, {10, 15, {2}}, {15, 20, {}}}},
      {t20, {{0, 3, 7}, {3, 6, 7}}, {{0, 6, {7}}, {6, 20, {}}}},
      {t20, {{0, 3, 7}, {4, 6, 7}}, {{0, 3, {7}}, {3, 4, {}}, {4, 6, {7}}, {6, 20, {}}}},
      {t20, {{2, 8, 3}, {2, 8, 3}}, {{0, 2, {}}, {2, 8, {3}}, {8, 20, {}}}},
      {u"", {{0, 3, 1}}, {}},
      {t20, {{5, 5, 1}, {30, 40, 2}, {-5, -1, 3}}, {{0, 20, {}}}},
      {t20, {{25, 15, 4}}, {{0, 15, {}}, {15, 20, {4}}}},
      {t20, {}, {{0, 20, {}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(segment(c.text, c.tagged), c.out);
}

TEST(SegmentTest, IdOrderFollowsTheRangesAndStretchesOfOtherOrderStaySeparate) {
  const std::u16string text(10, u'x');
  // Ids come in list order, not by value: 2, 1, 9 up to offset 5. Id 1 runs on past 5 through its
  // second range, but 9 stops there, so the cut stays.
  const std::vector<TaggedRange> tagged{{0, 10, 2}, {0, 5, 1}, {5, 10, 1}, {0, 5, 9}};
  const auto segs = segment(text, tagged);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0].ids, (std::vector<int>{2, 1, 9}));
  EXPECT_EQ(segs[1].ids, (std::vector<int>{2, 1}));
  // Equality ignores the order of ids; printing shows them.
  EXPECT_EQ((TaggedSegment{0, 5, {1, 2}}), (TaggedSegment{0, 5, {2, 1}}));
  EXPECT_NE((TaggedSegment{0, 5, {1, 2}}), (TaggedSegment{0, 5, {1, 3}}));
  // Since equality ignores the order of ids, the hash has to ignore it as well, or equal segments
  // could land in different buckets.
  EXPECT_EQ((TaggedSegment{0, 5, {1, 2}}).hash(), (TaggedSegment{0, 5, {2, 1}}).hash());
  EXPECT_EQ((TaggedSegment{0, 5, {1, 2}}).toString(), "TaggedSegment(0-5, [1, 2])");
  // Two neighbours holding the same ids in another order are not merged.
  const std::vector<TaggedRange> swapped{{0, 4, 1}, {0, 8, 2}, {4, 8, 1}};
  const auto s2 = segment(text, swapped);
  // The third segment is the uncovered tail, 8-10. Merging has to compare the ids in order, which
  // is stricter than the equality above.
  ASSERT_EQ(s2.size(), 3u);
  EXPECT_EQ(s2[0].ids, (std::vector<int>{1, 2}));
  EXPECT_EQ(s2[1].ids, (std::vector<int>{2, 1}));
}

TEST(ComposeVerseTest, RedPiecesNeverCrossSegments) {
  using P = VersePiece;
  const std::u16string t20(20, u'a');
  EXPECT_EQ(composeVerse(t20, {}, {}), (std::vector<P>{{0, 20, false, -1}}));
  const std::vector<R> red{{4, 12}};
  const std::vector<TaggedSegment> segs{{0, 8, {5}}, {8, 20, {}}};
  // The last number of a piece is an index into the segments, not an id, and -1 stands for no ids.
  // Red 4-12 is cut at 8, where the first segment ends; the second has no ids, so its pieces carry
  // -1.
  EXPECT_EQ(composeVerse(t20, red, segs),
            (std::vector<P>{{0, 4, false, 0}, {4, 8, true, 0}, {8, 12, true, -1}, {12, 20, false, -1}}));
  const std::vector<R> messy{{25, 18}, {-3, 2}, {2, 3}};
  EXPECT_EQ(composeVerse(t20, messy, {}),
            (std::vector<P>{{0, 3, true, -1}, {3, 18, false, -1}, {18, 20, true, -1}}));
  const std::vector<TaggedSegment> past{{-5, 3, {1}}, {15, 40, {2}}, {30, 35, {3}}};
  // When segments are given, only what they cover yields pieces: 3 to 15 is left out here. A
  // caller that wants the whole text needs segments that cover it.
  EXPECT_EQ(composeVerse(t20, {}, past), (std::vector<P>{{0, 3, false, 0}, {15, 20, false, 1}}));
  EXPECT_EQ(composeVerse(u"", red, segs), std::vector<P>{});
  EXPECT_EQ((P{1, 2, true, 3}).toString(), "VersePiece(1-2, red: true, seg: 3)");
}

TEST(EmphasiseTest, RunsCoverTheTextWithItalicsInsideEachStyle) {
  using E = EmphasisRun;
  // Empty text still gives one empty run, unlike segment and composeVerse, which return nothing.
  EXPECT_EQ(emphasise(u"", {}, {}), (std::vector<E>{{u"", 0, 0, false, false}}));
  EXPECT_EQ(emphasise(u"", std::vector<R>{{0, 3}}, {}), (std::vector<E>{{u"", 0, 0, false, false}}));
  const std::u16string text = u"And God said";
  EXPECT_EQ(emphasise(text, {}, std::vector<R>{{4, 7}}),
            (std::vector<E>{{u"And ", 0, 4, false, false}, {u"God", 4, 7, false, true},
                            {u" said", 7, 12, false, false}}));
  // The emphasis ranges are repaired first: 8-4 turns into 4-8 and joins 7-9 as 4-9. Italics 0-5
  // then split that stretch at 5, giving "G" and "od s".
  EXPECT_EQ(emphasise(text, std::vector<R>{{8, 4}, {7, 9}}, std::vector<R>{{0, 5}}),
            (std::vector<E>{{u"And ", 0, 4, false, true}, {u"G", 4, 5, true, true},
                            {u"od s", 5, 9, true, false}, {u"aid", 9, 12, false, false}}));
  EXPECT_EQ(emphasise(text, std::vector<R>{{0, 99}}, {}), (std::vector<E>{{text, 0, 12, true, false}}));
}

TEST(EmphasiseTest, OffsetsCountUtf16UnitsOfNonBmpText) {
  // "a😀b": the emoji is two units, so [1, 3) is the whole emoji.
  const std::u16string text = u"a\U0001F600b";
  ASSERT_EQ(text.size(), 4u);
  const auto runs = emphasise(text, std::vector<R>{{1, 3}}, {});
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].text, u"\U0001F600");
  EXPECT_TRUE(runs[1].emphasised);
  // The backward range 3-1 is repaired in the same units, so its segment holds both halves of the
  // emoji.
  EXPECT_EQ(segment(text, std::vector<TaggedRange>{{3, 1, 8}}),
            (std::vector<TaggedSegment>{{0, 1, {}}, {1, 3, {8}}, {3, 4, {}}}));
}

}  // namespace
}  // namespace cv
