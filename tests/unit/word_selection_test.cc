// Word selections and word marks: selection ends, ranges per unit, drawing, cutting, covering.
#include "data/word_selection.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

// Pins down the half-open offset arithmetic behind word selections and word marks. A selection
// becomes one range per verse, and stored marks become sorted ranges without overlaps for drawing;
// the split functions then cut a stretch of text at such ranges. Cutting, covering, touching and
// finding work on the stored marks themselves. Result lists are compared whole, so a wrong order
// or a stray empty piece fails a test.
const Highlight kYellow{"yellow", HighlightStyle::fill};
// Differs from kYellow in both colour and style, so a highlight that is lost or swapped shows up
// in a comparison.
const Highlight kBlueU{"blue", HighlightStyle::underline};

// Yellow and "kjv" are the defaults, so a case spells out a highlight or an edition only where it
// matters.
WordMark mark(int verse, int start, int end, Highlight h = kYellow, std::string v = "kjv") {
  return WordMark{verse, start, end, std::move(h), std::move(v)};
}

// The anchor is in verse 7 and the focus in verse 5, so the selection runs backwards. The first
// verse is taken from the start of its word to the end of the text (10-30), a verse between them
// whole, and the last from 0 to the end of its word (0-9).
TEST(WordSelectionTest, FocusBeforeAnchorAcrossVerses) {
  const WordSelection s{{7, 4, 9}, {5, 10, 14}};
  EXPECT_EQ(s.firstVerse(), 5);
  EXPECT_EQ(s.lastVerse(), 7);
  EXPECT_EQ(s.rangeIn(5, 30), (TextRange{10, 30}));
  EXPECT_EQ(s.rangeIn(6, 25), (TextRange{0, 25}));
  EXPECT_EQ(s.rangeIn(7, 30), (TextRange{0, 9}));
  EXPECT_EQ(s.rangeIn(4, 30), std::nullopt);
  EXPECT_EQ(s.rangeIn(8, 30), std::nullopt);
  // A verse between the ends that has no text gives no range, not an empty 0-0.
  EXPECT_EQ(s.rangeIn(6, 0), std::nullopt);
  EXPECT_FALSE(s.isWord());
  // The same text with the ends swapped is a different selection: equality keeps anchor and focus
  // apart.
  EXPECT_NE(s, (WordSelection{{5, 10, 14}, {7, 4, 9}}));
  EXPECT_EQ(s.toString(), "WordSelection(WordSpan(v7, 4-9) -> WordSpan(v5, 10-14))");
}

TEST(WordSelectionTest, WithinOneVerseAndClippedToTheText) {
  const WordSelection back{{3, 10, 14}, {3, 2, 5}};
  // Both end words are included whole: the lower start, 2, and the higher end, 14.
  EXPECT_EQ(back.rangeIn(3, 40), (TextRange{2, 14}));
  EXPECT_EQ(back.rangeIn(3, 12), (TextRange{2, 12}));  // the text got shorter
  EXPECT_EQ(back.rangeIn(3, 2), std::nullopt);         // start at the end of the text
  EXPECT_EQ(back.rangeIn(3, 1), std::nullopt);
  const WordSelection word{{3, 2, 5}, {3, 2, 5}};
  EXPECT_TRUE(word.isWord());
  EXPECT_EQ(word.rangeIn(3, 5), (TextRange{2, 5}));
}

// Marks are ordered by start, the shorter first on a tie, and each keeps only what the earlier
// ones left free. So 0-10 and 5-15 give 0-10 and 10-15, and 2-4 inside 0-10 disappears. Marks of
// another verse or edition are left out, and ends outside the text are clipped to it.
TEST(WordMarksForTest, SortedAndFreeOfOverlaps) {
  struct Case {
    std::vector<WordMark> marks;
    int length;
    std::vector<TextRange> ranges;
  };
  const Case cases[] = {
      {{mark(1, 0, 10), mark(1, 5, 15)}, 20, {{0, 10}, {10, 15}}},
      {{mark(1, 0, 10), mark(1, 2, 4)}, 20, {{0, 10}}},
      {{mark(1, 0, 9), mark(1, 0, 4)}, 20, {{0, 4}, {4, 9}}},
      {{mark(1, 5, 30), mark(1, 25, 40)}, 20, {{5, 20}}},        // past the end of the text
      {{mark(1, 0, 4), mark(2, 0, 4), mark(1, 6, 8, kYellow, "web")}, 20, {{0, 4}}},
      {{mark(1, 0, 4)}, 0, {}},
      {{mark(1, 8, 2), mark(1, -5, 3)}, 20, {{0, 3}}},           // a reversed mark draws nothing
  };
  for (const Case& c : cases) {
    std::vector<TextRange> got;
    for (const MarkRange& r : wordMarksFor(c.marks, 1, c.length, "kjv")) got.push_back({r.start, r.end});
    EXPECT_EQ(got, c.ranges);
  }
  // Listed in reverse on purpose: yellow starts first and keeps 0-6, so blue 5-9 shrinks to 6-9
  // with its own look.
  const std::vector<WordMark> two{mark(1, 5, 9, kBlueU), mark(1, 0, 6)};
  EXPECT_EQ(wordMarksFor(two, 1, 20, "kjv"),
            (std::vector<MarkRange>{{0, 6, kYellow}, {6, 9, kBlueU}}));
}

// Cutting 3-6 out of 0-10 leaves 0-3 and 6-10. A mark that is not hit comes back unchanged as a
// list of one, and a mark cut away completely as an empty list, so results for many marks can
// simply be joined.
TEST(SubtractRangeTest, LeavesTheRemaindersWithTheMarksLook) {
  const WordMark m = mark(2, 0, 10, kBlueU, "web");
  EXPECT_EQ(subtractRange(m, 2, 3, 6), (std::vector<WordMark>{mark(2, 0, 3, kBlueU, "web"),
                                                               mark(2, 6, 10, kBlueU, "web")}));
  EXPECT_EQ(subtractRange(m, 2, 6, 3), subtractRange(m, 2, 3, 6));  // reversed range repaired
  EXPECT_EQ(subtractRange(m, 2, 0, 10), std::vector<WordMark>{});
  EXPECT_EQ(subtractRange(m, 2, -5, 50), std::vector<WordMark>{});
  EXPECT_EQ(subtractRange(m, 3, 0, 10), std::vector<WordMark>{m});
  EXPECT_EQ(subtractRange(m, 2, 10, 12), std::vector<WordMark>{m});  // touching, not overlapping
  EXPECT_EQ(subtractRange(m, 2, 5, 5), std::vector<WordMark>{m});    // an empty range cuts nothing
  EXPECT_EQ(subtractRange(m, 2, 8, 12), std::vector<WordMark>{mark(2, 0, 8, kBlueU, "web")});
  // With one argument only the start moves; the end, look and edition stay.
  EXPECT_EQ(m.copyWith(4), mark(2, 4, 10, kBlueU, "web"));
  EXPECT_EQ(m.toString(), "WordMark(v2, 0-10, blue|u, web)");
}

// Marks are judged together, in whatever order they are stored: 0-4 and 4-10 cover 0-10, while 0-4
// and 5-10 leave unit 4 bare. An empty range is not covered, even inside a mark.
TEST(WordMarkCoversTest, TouchingMarksLeaveNoGap) {
  struct Case {
    std::vector<WordMark> marks;
    int start, end;
    const char* color;
    bool covers;
  };
  const Case cases[] = {
      {{mark(1, 0, 4), mark(1, 4, 10)}, 0, 10, "yellow", true},
      {{mark(1, 0, 4), mark(1, 5, 10)}, 0, 10, "yellow", false},
      {{mark(1, 0, 10, kBlueU)}, 0, 10, "yellow", false},
      {{mark(1, 0, 10, kBlueU)}, 2, 8, "blue", true},  // style is not compared
      {{mark(1, 4, 10), mark(1, 0, 5)}, 0, 10, "yellow", true},
      {{mark(1, 0, 10)}, 10, 0, "yellow", true},       // reversed range repaired
      {{mark(1, 0, 10)}, 3, 3, "yellow", false},
      {{mark(1, 0, 9)}, 0, 10, "yellow", false},
      {{mark(1, 1, 10)}, 0, 10, "yellow", false},
      {{mark(2, 0, 10), mark(1, 0, 10, kYellow, "web")}, 0, 10, "yellow", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wordMarkCovers(c.marks, "kjv", 1, c.start, c.end, c.color), c.covers)
        << c.start << "-" << c.end << " " << c.color;
}

// One shared unit is enough: 7-12 meets 4-8 at unit 7, while 8-12 begins where the mark has ended.
// Colour plays no part here, unlike in wordMarkCovers.
TEST(WordMarkTouchesTest, AnyOverlapOfTheUnitAndEdition) {
  const std::vector<WordMark> marks{mark(1, 4, 8), mark(2, 0, 3, kYellow, "web")};
  EXPECT_TRUE(wordMarkTouches(marks, "kjv", 1, 7, 12));
  EXPECT_TRUE(wordMarkTouches(marks, "kjv", 1, 12, 7));
  EXPECT_FALSE(wordMarkTouches(marks, "kjv", 1, 8, 12));
  EXPECT_FALSE(wordMarkTouches(marks, "kjv", 1, 5, 5));
  EXPECT_FALSE(wordMarkTouches(marks, "kjv", 2, 0, 3));
  EXPECT_TRUE(wordMarkTouches(marks, "web", 2, 0, 3));
}

// Neither the order of the ranges nor that of the marks lets verse 3 win over verse 2. Two marks
// start at 1 in verse 2, and 1-4 is returned because it is listed before 1-3. Verse 1 has only a
// "web" mark, so a "kjv" search passes it by.
TEST(FirstWordMarkInTest, LowestUnitThenStartFirstMetWins) {
  const std::vector<WordMark> marks{mark(3, 5, 9), mark(2, 6, 8, kBlueU), mark(2, 1, 4),
                                    mark(2, 1, 3, kBlueU), mark(1, 0, 5, kYellow, "web")};
  const std::vector<UnitRange> ranges{{3, 0, 20}, {2, 0, 20}, {1, 0, 20}};
  EXPECT_EQ(firstWordMarkIn(marks, "kjv", ranges), mark(2, 1, 4));
  const std::vector<UnitRange> narrow{{2, 4, 6}};  // touches neither [1,4) nor [6,8)
  EXPECT_EQ(firstWordMarkIn(marks, "kjv", narrow), std::nullopt);
  // Read as 5-7, which shares unit 6 with the blue mark at 6-8.
  const std::vector<UnitRange> reversed{{2, 7, 5}};
  EXPECT_EQ(firstWordMarkIn(marks, "kjv", reversed), mark(2, 6, 8, kBlueU));
  // An empty range inside a mark finds nothing, as wordMarkTouches says of it.
  const std::vector<UnitRange> empty{{3, 7, 7}};
  EXPECT_EQ(firstWordMarkIn(marks, "kjv", empty), std::nullopt);
  EXPECT_FALSE(wordMarkTouches(marks, "kjv", 3, 7, 7));
  EXPECT_EQ(firstWordMarkIn(marks, "web", ranges), mark(1, 0, 5, kYellow, "web"));
}

// The pieces follow one another without gaps and none is empty. A selection reaching past the
// stretch is clipped, so 3-20 over 0-10 selects 3-10, and one wholly outside leaves a single
// unselected piece.
TEST(SplitTest, BySelectionAndByMarks) {
  using S = SelectionStretch;
  EXPECT_EQ(splitBySelection(0, 10, TextRange{3, 20}), (std::vector<S>{{0, 3, false}, {3, 10, true}}));
  EXPECT_EQ(splitBySelection(0, 10, TextRange{12, 20}), (std::vector<S>{{0, 10, false}}));
  EXPECT_EQ(splitBySelection(0, 10, TextRange{7, 2}),
            (std::vector<S>{{0, 2, false}, {2, 7, true}, {7, 10, false}}));
  EXPECT_EQ(splitBySelection(0, 10, std::nullopt), (std::vector<S>{{0, 10, false}}));
  EXPECT_EQ(splitBySelection(5, 5, TextRange{0, 9}), std::vector<S>{});

  using M = MarkStretch;
  // The last field of a stretch is the index of its mark, or -1 where there is none. Marks that
  // touch stay separate stretches because their looks may differ.
  const std::vector<MarkRange> marks{{2, 4, kYellow}, {4, 6, kBlueU}, {8, 30, kYellow}};
  EXPECT_EQ(splitByMarks(0, 10, marks),
            (std::vector<M>{{0, 2, -1}, {2, 4, 0}, {4, 6, 1}, {6, 8, -1}, {8, 10, 2}}));
  // Starting at 5 skips the first mark and cuts the second to 5-6, yet the indexes still count
  // from the start of the full list.
  EXPECT_EQ(splitByMarks(5, 9, marks), (std::vector<M>{{5, 6, 1}, {6, 8, -1}, {8, 9, 2}}));
  EXPECT_EQ(splitByMarks(0, 10, {}), (std::vector<M>{{0, 10, -1}}));
  EXPECT_EQ(splitByMarks(3, 3, marks), std::vector<M>{});
}

TEST(WordSelectionTest, NonBmpOffsetsAreUnitsNotCharacters) {
  // "😀 amen": the emoji takes units [0, 2); the word "amen" is [3, 7).
  const std::u16string text = u"\U0001F600 amen";
  const WordSelection s{{1, 3, 7}, {1, 0, 2}};
  // The text is 7 units but 6 characters long; counting characters would end the range at 6 and
  // lose the last letter.
  EXPECT_EQ(s.rangeIn(1, static_cast<int>(text.size())), (TextRange{0, 7}));
  const std::vector<WordMark> marks{mark(1, 0, 2)};
  const auto drawn = wordMarksFor(marks, 1, static_cast<int>(text.size()), "kjv");
  ASSERT_EQ(drawn.size(), 1u);
  // Both units of the surrogate pair must stay in one range, since 0-1 alone would hold half a
  // character.
  EXPECT_EQ(text.substr(drawn[0].start, drawn[0].end - drawn[0].start), u"\U0001F600");
}

}  // namespace
}  // namespace cv
