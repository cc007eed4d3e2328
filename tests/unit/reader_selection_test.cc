// The reader's selection on a fake layout: every row is 40 px, its paragraph one line of
// 10 px characters, "<verse> " then the verse text. Taps, long presses, drags, handle grabs,
// the edge auto-scroll on frames the test runs and the values the bars and handles read.
#include <gtest/gtest.h>

#include <set>

#include "platform/text.h"
#include "screens/bible/reader_selection.h"
#include "support/fake_passage.h"

namespace cv {
namespace {

using namespace std::chrono_literals;
using text::u16;

// Answers the layout questions with plain arithmetic on the verse number and `scroll`, so the
// numbers expected in the tests can be worked out by hand. Tests change the public fields in
// mid-test to scroll the list, drop rows, hide the screen or detach the list, and the next query
// sees the change.
class FakeLayout final : public ReaderLayout {
 public:
  // A row is 8 px of padding, the 24 px line and 8 px more, and the first row starts 8 px below
  // the list's top. Unscrolled, verse 3 has its row at y 188 to 228 and its text line at 196 to
  // 220.
  static constexpr double kListTop = 100, kListHeight = 300, kRow = 40, kPad = 8;
  static constexpr double kParaX = 16, kChar = 10, kLine = 24;

  explicit FakeLayout(std::shared_ptr<const VerseList> verses) : _verses(std::move(verses)) {}

  // A verse listed here has no row rectangle, so its box and both coordinate conversions come back
  // empty too. Its text queries still answer.
  std::set<int> unbuilt;
  double scroll = 0;
  bool isShown = true;
  bool attached = true;
  // Counts the calls to jumpTo, even one that leaves the offset unchanged, so a test can tell a
  // stopped scroll from one that keeps jumping to the same place.
  int jumps = 0;

  int count() const { return static_cast<int>(_verses->size()); }
  // Verse numbers start at 1 and the list at 0. The index is not checked, so v must lie in 1 to
  // count().
  std::u16string plain(int v) const {
    return u16(std::to_string(v) + " ") + (*_verses)[static_cast<std::size_t>(v - 1)];
  }
  // Length of the number and its space: 2 for verse 3, 3 for verse 10. Adding it turns an offset
  // in the verse text into an offset in the paragraph.
  int base(int v) const { return static_cast<int>(std::to_string(v).size()) + 1; }
  double rowTop(int v) const { return kListTop + kPad + (v - 1) * kRow - scroll; }
  // The global centre of the verse text's character at `offset`, nudged by dx.
  CvPoint at(int v, int offset, double dx = 0) const {
    // Negative offsets reach back into the number: at(3, -2) is the "3" at x 21 and at(3, -1) the
    // space after it. A dx of 4 stays on the same 10 px character, in its right half.
    return {kParaX + (base(v) + offset) * kChar + kChar / 2 + dx, rowTop(v) + kPad + kLine / 2};
  }

  std::vector<int> builtRows() const override {
    std::vector<int> rows;
    for (int v = 1; v <= count(); ++v) {
      if (!unbuilt.count(v)) rows.push_back(v);
    }
    return rows;
  }
  std::optional<CvRect> rowRect(int v) const override {
    if (v < 1 || v > count() || unbuilt.count(v)) return std::nullopt;
    return CvRect{0, rowTop(v), 400, kRow};
  }
  std::optional<CvRect> paragraphBox(int v) const override {
    // Local to the paragraph and 360 px wide whatever the length of the text, so a point can be
    // inside the box and still be beyond the last character.
    if (!rowRect(v)) return std::nullopt;
    return CvRect{0, 0, 360, kLine};
  }
  int paragraphLength(int v) const override { return static_cast<int>(plain(v).size()); }
  int positionAt(int v, CvPoint local) const override {
    // Picks the character under the point, whichever half is hit; x 95 gives 9. Points beside the
    // text clamp to the first or last character. The upper bound cannot fall below the lower one,
    // because even an empty verse has its number and a space.
    return std::clamp(static_cast<int>(local.x / kChar), 0, paragraphLength(v) - 1);
  }
  TextRange wordBoundaryAt(int v, int offset) const override {
    const std::u16string s = plain(v);
    const int n = static_cast<int>(s.size());
    // At or past the end there is no character to classify, so the answer is an empty range there.
    if (offset >= n) return {n, n};
    auto cls = [&](int i) {
      // Neighbours with the same class form one run: spaces are 0 and letters and digits 1.
      // Punctuation gets a class made from its own index, so two marks side by side do not join.
      const char16_t c = s[static_cast<std::size_t>(i)];
      return c == u' ' ? 0 : (std::isalnum(c) ? 1 : 2 + i);  // punctuation stands alone
    };
    // Grows the half-open range both ways from the one character. In "3 alpha beta, gamma" offset
    // 9 gives 8 to 12, which is "beta", and offset 12 gives just the comma.
    int a = offset, b = offset + 1;
    while (a > 0 && cls(a - 1) == cls(offset)) --a;
    while (b < n && cls(b) == cls(offset)) ++b;
    return {a, b};
  }
  // One box is enough because a paragraph is a single line, and the verse does not matter.
  // Paragraph offsets 8 to 12 give x 80 and width 40; an empty range gives no box.
  std::vector<CvRect> rangeBoxes(int, int start, int end) const override {
    if (start >= end) return {};
    return {CvRect{start * kChar, 0, (end - start) * kChar, kLine}};
  }
  std::optional<CvPoint> toGlobal(int v, CvPoint local) const override {
    if (!rowRect(v)) return std::nullopt;
    return CvPoint{kParaX + local.x, rowTop(v) + kPad + local.y};
  }
  // The exact inverse of toGlobal at the same scroll offset. Both must include the scroll through
  // rowTop, or hits would drift away from the drawn rows.
  std::optional<CvPoint> fromGlobal(int v, CvPoint global) const override {
    if (!rowRect(v)) return std::nullopt;
    return CvPoint{global.x - kParaX, global.y - rowTop(v) - kPad};
  }
  std::optional<CvRect> listRect() const override {
    // The viewport stays put while the rows move under it, so the auto-scroll zones keep their
    // global position.
    return CvRect{0, kListTop, 400, kListHeight};
  }
  std::optional<double> scrollOffset() const override {
    return attached ? std::optional<double>(scroll) : std::nullopt;
  }
  double maxScrollOffset() const override {
    // With 20 verses this is 16 + 800 - 300 = 516. A chapter shorter than the viewport gives 0
    // instead of a negative offset.
    return std::max(0.0, 2 * kPad + count() * kRow - kListHeight);
  }
  // Stores the offset without clamping it, so checks on `scroll` see exactly what the selection
  // asked for.
  void jumpTo(double offset) override {
    scroll = offset;
    ++jumps;
  }
  // The list's frames: `frames.frame(ms)` runs one.
  Timer eachFrame(std::function<bool(double)> tick) override { return frames.eachFrame(std::move(tick)); }
  bool shown() const override { return isShown; }
  test::FakePort frames;

 private:
  std::shared_ptr<const VerseList> _verses;
};

// Every verse has the same text, so a word has the same offsets in each verse and spans differ
// just by verse number.
std::shared_ptr<const VerseList> chapter(int n) {
  auto verses = std::make_shared<VerseList>();
  for (int v = 1; v <= n; ++v) verses->push_back(u16("alpha beta, gamma"));  // 0-5 6-10 12-17
  return verses;
}

// The members are initialised in the order they are declared: the layout needs the verses and the
// selection needs the layout. Destruction runs the other way, so the selection goes before the
// layout it refers to.
class ReaderSelectionTest : public ::testing::Test {
 protected:
  ReaderSelectionTest() : verses(chapter(20)), layout(verses), sel(layout) {
    sel.setVerses(verses);
    sel.setOnRebuild([this] { ++rebuilds; });
  }

  std::shared_ptr<const VerseList> verses;
  FakeLayout layout;
  ReaderSelection sel;
  int rebuilds = 0;
};

// Start and end are offsets in the verse text, without the number, and the end is exclusive.
const WordSpan kAlpha3{3, 0, 5}, kBeta3{3, 6, 10}, kGamma3{3, 12, 17};

TEST_F(ReaderSelectionTest, TapsToggleVersesAndReplaceAWordSelection) {
  sel.onVerseTap(2);
  sel.onVerseTap(4);
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{2, 4}));
  sel.onVerseTap(2);
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{4}));
  // One rebuild for each tap so far, including the one that took verse 2 out again.
  EXPECT_EQ(rebuilds, 3);

  sel.onLongPressStart(3, layout.at(3, 7));
  ASSERT_TRUE(sel.wordSel());
  EXPECT_FALSE(sel.hasSel());  // the long press on a word dropped the verses
  sel.onDragEnd();
  sel.onVerseTap(5);
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{5}));
  EXPECT_FALSE(sel.wordSel());
  EXPECT_FALSE(sel.popupRect());

  sel.onVerseTap(5);
  EXPECT_FALSE(sel.hasSel());
  // Verse numbers start at 1, so 0 stands for no selection.
  EXPECT_EQ(sel.selStart(), 0);
  EXPECT_EQ(sel.selEnd(), 0);
}

TEST_F(ReaderSelectionTest, VerseNumberLongPressDragsVerses) {
  sel.onLongPressStart(5, layout.at(5, -2));  // on the "5"
  EXPECT_EQ(sel.dragMode(), DragMode::verses);
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{5}));
  EXPECT_FALSE(sel.wordSel());

  sel.onDragUpdate(layout.at(8, 3));  // three rows down
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(sel.selStart(), 5);
  EXPECT_EQ(sel.selEnd(), 8);
  const int afterDown = rebuilds;
  sel.onDragUpdate(layout.at(8, 9));  // same verse: no rebuild
  EXPECT_EQ(rebuilds, afterDown);

  // The range is rebuilt from the anchor on each move and not added to: crossing verse 5 leaves 3
  // to 5, not 3 to 8.
  sel.onDragUpdate(layout.at(3, 1));  // back up above the start
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{3, 4, 5}));

  sel.onDragEnd();
  EXPECT_EQ(sel.dragMode(), DragMode::none);
  EXPECT_FALSE(sel.dragAnchor());
  EXPECT_FALSE(sel.lastDrag());
  // Ending the drag clears its anchor and last point, but the selected verses stay.
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{3, 4, 5}));
  // A point over no row changes nothing.
  sel.onLongPressStart(3, layout.at(3, -2));
  sel.onDragUpdate(CvPoint{10, 5000});
  EXPECT_EQ(sel.selSorted(), (std::vector<int>{3}));
}

TEST_F(ReaderSelectionTest, WhatALongPressHits) {
  struct Case {
    const char* name;
    CvPoint point;
    std::optional<WordSpan> word;
  };
  // Tracing the second case: at(3, 9, 4) has x 135, which is 119 in the paragraph and so character
  // 11, the last letter of "beta". Rounding to the nearest gap between characters would give 12,
  // the comma.
  const Case cases[] = {
      {"a word", layout.at(3, 7), kBeta3},
      {"its last letter's right half", layout.at(3, 9, 4), kBeta3},
      {"the space after a comma: the comma", layout.at(3, 11), WordSpan{3, 10, 11}},
      {"the space between words: the word before", layout.at(3, 5), kAlpha3},
      {"the verse number", layout.at(3, -2), std::nullopt},
      {"the space after the number", layout.at(3, -1), std::nullopt},
      {"beside the text, level with it: the verse's last word", CvPoint{395, layout.at(3, 0).y},
       kGamma3},
      {"below every row", CvPoint{50, 5000}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sel.wordAtGlobal(c.point), c.word);
  }
  // A verse without a built row cannot be hit, even at the point where its row would be.
  layout.unbuilt = {3};
  EXPECT_EQ(sel.verseAtGlobal(layout.at(3, 7)), std::nullopt);
  EXPECT_FALSE(sel.wordAtGlobal(layout.at(3, 7)));
}

TEST_F(ReaderSelectionTest, LeadingWhiteSpaceAndOmittedVersesStartAVerseDrag) {
  // A copy, because the fixture's list is shared and const. The changed verses need a layout and a
  // selection of their own, both given the same list.
  auto odd = std::make_shared<VerseList>(*verses);
  (*odd)[1] = u16("  lo");  // verse 2 starts with spaces
  (*odd)[3] = u"";          // verse 4 is omitted in this version
  FakeLayout l(odd);
  ReaderSelection s(l);
  s.setVerses(odd);
  EXPECT_FALSE(s.wordAtGlobal(l.at(2, 1)));
  EXPECT_EQ(s.wordAtGlobal(l.at(2, 2)), (WordSpan{2, 2, 4}));
  // In the omitted verse the paragraph is just "4 ", so the point at x 41 is past the text and
  // clamps to the space after the number. No word is there, and the press selects the verse
  // instead.
  for (const auto& [verse, point] : {std::pair{2, l.at(2, 0)}, std::pair{4, l.at(4, 0)}}) {
    SCOPED_TRACE(verse);
    s.onLongPressStart(verse, point);
    EXPECT_EQ(s.dragMode(), DragMode::verses);
    EXPECT_EQ(s.selSorted(), (std::vector<int>{verse}));
    s.onDragEnd();
  }
}

TEST_F(ReaderSelectionTest, WordLongPressShowsThePopupOverTheWord) {
  sel.onVerseTap(1);
  sel.onVerseTap(2);
  rebuilds = 0;
  sel.onLongPressStart(3, layout.at(3, 8));
  // Dropping the two verses and selecting the word count as one change.
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(sel.dragMode(), DragMode::words);
  EXPECT_FALSE(sel.hasSel());
  EXPECT_EQ(sel.wordAnchor(), kBeta3);
  // A new word selection starts with both ends on the pressed word; dragging then moves the focus.
  EXPECT_EQ(sel.wordFocus(), kBeta3);
  EXPECT_TRUE(sel.strongsWanted());
  // "3 " then beta at 6..10: x = 16 + 8 * 10, in list space (the list starts at y 100).
  EXPECT_EQ(sel.popupRect(), (CvRect{96, 8 + 2 * 40 + 8, 40, 24}));
  EXPECT_FALSE(sel.popupDismissed());
}

TEST_F(ReaderSelectionTest, WordDragExtendsAcrossVersesAndShrinksBack) {
  sel.onLongPressStart(3, layout.at(3, 7));
  const auto popup = sel.popupRect();
  rebuilds = 0;
  sel.onDragUpdate(layout.at(5, 13));
  // The pair holds anchor and focus in that order, not in text order, so a backward drag puts the
  // earlier word second.
  EXPECT_EQ(sel.wordSel(), (WordSelection{kBeta3, WordSpan{5, 12, 17}}));
  // The verses between the ends are taken whole, and 17 is the length of the verse text.
  EXPECT_EQ(ReaderSelection::selRanges(*sel.wordSel(), *verses),
            (std::vector<UnitRange>{{3, 6, 17}, {4, 0, 17}, {5, 0, 17}}));
  sel.onDragUpdate(layout.at(5, 14));  // the same word: no rebuild
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(sel.popupRect(), popup);  // stays at the anchor

  sel.onDragUpdate(layout.at(3, 1));  // back over verse 3, before the anchor
  EXPECT_EQ(sel.wordSel(), (WordSelection{kBeta3, kAlpha3}));
  EXPECT_EQ(ReaderSelection::selRanges(*sel.wordSel(), *verses),
            (std::vector<UnitRange>{{3, 0, 10}}));
  sel.onDragUpdate(layout.at(3, 5));  // the space after alpha: still alpha
  // The two rebuilds are the moves to gamma in verse 5 and to alpha in verse 3. The moves within a
  // word or onto the space after it added none.
  EXPECT_EQ(rebuilds, 2);
  sel.onDragEnd();
  EXPECT_EQ(sel.dragMode(), DragMode::none);
  EXPECT_TRUE(sel.wordSel());
}

TEST_F(ReaderSelectionTest, GrabbingAHandleKeepsTheOtherEndAndCanReverse) {
  sel.grabHandle(true);  // nothing to grab
  EXPECT_EQ(sel.dragMode(), DragMode::none);

  sel.onLongPressStart(3, layout.at(3, 7));
  sel.onDragUpdate(layout.at(5, 1));
  sel.onDragEnd();
  const WordSpan alpha5{5, 0, 5};
  rebuilds = 0;
  sel.grabHandle(true);
  // Grabbing may swap anchor and focus, but the same words stay selected, so nothing needs
  // redrawing.
  EXPECT_EQ(rebuilds, 0);
  EXPECT_EQ(sel.dragMode(), DragMode::words);
  EXPECT_EQ(sel.wordAnchor(), alpha5);  // the later end stays
  EXPECT_EQ(sel.wordFocus(), kBeta3);
  sel.onDragUpdate(layout.at(7, 13));  // the start handle dragged past the end
  EXPECT_EQ(sel.wordSel(), (WordSelection{alpha5, WordSpan{7, 12, 17}}));
  EXPECT_EQ(sel.wordSel()->firstVerse(), 5);
  EXPECT_EQ(sel.wordSel()->lastVerse(), 7);
  sel.onDragEnd();

  sel.grabHandle(false);  // the end handle of a reversed selection: the earlier end stays
  EXPECT_EQ(sel.wordAnchor(), alpha5);
  EXPECT_EQ(sel.wordFocus(), (WordSpan{7, 12, 17}));
  // Start and end go by place in the text, not by role: alpha in verse 5 was the anchor, but it is
  // the earlier word, so it becomes the focus that moves.
  sel.grabHandle(true);
  EXPECT_EQ(sel.wordAnchor(), (WordSpan{7, 12, 17}));
  EXPECT_EQ(sel.wordFocus(), alpha5);
}

TEST_F(ReaderSelectionTest, HandleSpotsSitUnderTheSelectionEnds) {
  EXPECT_FALSE(sel.handleSpot(true));
  sel.onLongPressStart(3, layout.at(3, 7));
  sel.onDragUpdate(layout.at(4, 1));
  // Start: bottom left of beta (paragraph offset 8); end: bottom right of alpha in verse 4.
  EXPECT_EQ(sel.handleSpot(true), (HandleSpot{24, CvPoint{80, 24}, 3}));
  // Spots are in paragraph coordinates: alpha ends at verse offset 5, which is paragraph offset 7
  // and x 70. The row's position and the scroll play no part.
  EXPECT_EQ(sel.handleSpot(false), (HandleSpot{24, CvPoint{70, 24}, 4}));
  // Compares addresses: repeated calls for a verse must hand back the same link object.
  EXPECT_EQ(&sel.handleLinkFor(4), &sel.handleLinkFor(4));
  layout.unbuilt = {4};  // the end's row is gone
  // Each spot depends on the row of its own end, so losing verse 4 leaves the start handle in
  // verse 3.
  EXPECT_FALSE(sel.handleSpot(false));
  EXPECT_TRUE(sel.handleSpot(true));
}

TEST_F(ReaderSelectionTest, ScrollingHidesThePopupButNotDuringADrag) {
  sel.onLongPressStart(3, layout.at(3, 7));
  sel.onListScroll();  // the drag is still running
  EXPECT_FALSE(sel.popupDismissed());
  sel.onDragEnd();
  rebuilds = 0;
  sel.onListScroll();
  sel.onListScroll();
  EXPECT_TRUE(sel.popupDismissed());
  // The second scroll finds the popup already dismissed and rebuilds nothing.
  EXPECT_EQ(rebuilds, 1);
  EXPECT_TRUE(sel.handleSpot(true));  // the handles stay
  sel.onLongPressStart(6, layout.at(6, 1));
  EXPECT_FALSE(sel.popupDismissed());
}

TEST_F(ReaderSelectionTest, RunPositionsAndSelectedVerseLists) {
  // Verse 30 is past the 20-verse chapter, yet a tap accepts it; the list queries below are what
  // leave it out.
  for (int v : {2, 3, 4, 7, 30}) sel.onVerseTap(v);
  const std::pair<int, RunPos> cases[] = {{1, RunPos::none},   {2, RunPos::start},
                                          {3, RunPos::middle}, {4, RunPos::end},
                                          {7, RunPos::single}, {8, RunPos::none}};
  // The position depends on the neighbours: 2 to 4 form one run with two ends and a middle, while
  // 7 has no selected neighbour.
  for (const auto& [verse, pos] : cases) EXPECT_EQ(sel.posOf(verse), pos) << verse;
  EXPECT_EQ(sel.selIn(VerseList(7)), (std::vector<int>{2, 3, 4, 7}));
  // These are zero-based, and the argument is the number of verses: with 4, verses 2 to 4 become 1
  // to 3 and verse 7 is left out.
  EXPECT_EQ(sel.selIndices(4), (std::vector<int>{1, 2, 3}));
  // Ranges skip verses past the chapter and empty verses.
  VerseList short_{u"abc", u"", u"abcdef"};
  EXPECT_EQ(ReaderSelection::selRanges(WordSelection{{5, 0, 2}, {1, 1, 3}}, short_),
            (std::vector<UnitRange>{{1, 1, 3}, {3, 0, 6}}));
}

TEST_F(ReaderSelectionTest, ClearSelKeepsTheDragModeAndChapterChangesDropEverything) {
  sel.onLongPressStart(3, layout.at(3, 7));
  sel.clearSel();
  EXPECT_FALSE(sel.wordSel());
  EXPECT_FALSE(sel.popupRect());
  // The finger may still be down, so the mode lasts until onDragEnd, although there is no
  // selection left.
  EXPECT_EQ(sel.dragMode(), DragMode::words);
  sel.onDragEnd();
  sel.onVerseTap(4);
  rebuilds = 0;
  sel.resetForChapter();
  EXPECT_FALSE(sel.hasSel());
  EXPECT_EQ(rebuilds, 0);  // the screen rebuilds once itself
}

// --- edge auto-scroll ---

// Near the list's bottom edge (it ends at y 400).
CvPoint nearBottom(double inside) { return {50, FakeLayout::kListTop + 300 - inside}; }

TEST_F(ReaderSelectionTest, HoldingNearTheBottomScrollsAndExtendsUnderTheStillPointer) {
  sel.onLongPressStart(3, layout.at(3, 7));
  // The pointer is at y 390, over verse 8's row, which starts at 388 while the list is unscrolled.
  sel.onDragUpdate(nearBottom(10));
  EXPECT_TRUE(sel.autoScrolling());
  EXPECT_EQ(sel.autoSpeed(), 14);
  EXPECT_EQ(layout.scroll, 0) << "nothing moves before the next frame";
  const WordSpan focusBefore = *sel.wordFocus();
  // One step in the first frame, then 14 px per 16 ms of frame time: two frames' worth after a
  // dropped frame, at most four after a stall.
  layout.frames.frame(1000);
  EXPECT_EQ(layout.scroll, 14);
  layout.frames.frame(1016);
  EXPECT_EQ(layout.scroll, 28);
  layout.frames.frame(1048);
  EXPECT_EQ(layout.scroll, 56);
  layout.frames.frame(3000);
  // The gap of 1952 ms counts as four steps, 4 * 14 = 56 px on top of 56. The 8 ms frame after it
  // is half a step, 7 px.
  EXPECT_EQ(layout.scroll, 112);
  layout.frames.frame(3008);
  EXPECT_EQ(layout.scroll, 119);
  // The still pointer now lies over a later verse: the selection followed it.
  EXPECT_GT(sel.wordFocus()->verse, focusBefore.verse);
  EXPECT_EQ(sel.wordFocus(), sel.wordAtGlobal(nearBottom(10)));

  // Run to the end of the list: the scrolling stops there, the ticks wait.
  for (int i = 1; i <= 100; ++i) layout.frames.frame(3008 + 16 * i);
  // From 119 to 516 is 397 px, about 29 steps, so 100 frames are more than enough, and the last
  // step is cut short at the limit.
  EXPECT_EQ(layout.scroll, layout.maxScrollOffset());
  const int jumps = layout.jumps;
  for (int i = 1; i <= 5; ++i) layout.frames.frame(5000 + 16 * i);
  EXPECT_EQ(layout.jumps, jumps);
  // At the limit the timer still runs but no longer jumps; ending the drag is what stops it.
  EXPECT_TRUE(sel.autoScrolling());
  // At offset 516 the last row spans y 352 to 392, so the pointer at 390 is over verse 20.
  EXPECT_EQ(sel.wordFocus()->verse, 20);

  sel.onDragEnd();
  EXPECT_FALSE(sel.autoScrolling());
  EXPECT_EQ(sel.autoSpeed(), 0);
  EXPECT_EQ(layout.frames.ticking(), 0u);
}

TEST_F(ReaderSelectionTest, AutoScrollZonesAndTheSameStepKeepsItsTicks) {
  // Leaves room to scroll both ways, and puts verse 10 at y 268 to 308, outside both edge zones.
  layout.scroll = 200;
  sel.onLongPressStart(10, layout.at(10, -2));  // a verse drag
  struct Case {
    double y;
    double speed;
  };
  // The zones are the outer 72 px at each end with the inner border left out: 71.9 px from an edge
  // scrolls, 72 does not.
  for (const Case c : {Case{100 + 71.9, -14}, Case{100 + 72, 0}, Case{400 - 72, 0},
                       Case{400 - 71.9, 14}, Case{250, 0}}) {
    SCOPED_TRACE(c.y);
    sel.onDragUpdate(CvPoint{50, c.y});
    EXPECT_EQ(sel.autoSpeed(), c.speed);
    EXPECT_EQ(sel.autoScrolling(), c.speed != 0);
  }
  EXPECT_EQ(layout.frames.ticking(), 0u);
  // Upwards scrolling extends the verse drag upwards.
  sel.onDragUpdate(CvPoint{50, 110});
  layout.frames.frame(0);
  EXPECT_EQ(layout.scroll, 186);
  sel.onDragUpdate(CvPoint{50, 120});  // same step: the ticks go on, timed from the last frame
  layout.frames.frame(16);
  EXPECT_EQ(layout.scroll, 172);
  // Still one timer: a second one would double the speed.
  EXPECT_EQ(layout.frames.ticking(), 1u);
  for (int i = 2; i <= 31; ++i) layout.frames.frame(16 * i);
  EXPECT_EQ(layout.scroll, 0);
  // The list has stopped at 0, where y 120 lies in verse 1's row, so the selection runs from 1
  // back to the anchor at 10.
  EXPECT_EQ(sel.selStart(), *sel.verseAtGlobal(CvPoint{50, 120}));
  EXPECT_EQ(sel.selEnd(), 10);
}

TEST_F(ReaderSelectionTest, AutoScrollStopsOnClearChapterChangeHiddenScreenAndDisposal) {
  // Begins a fresh verse drag held in the bottom zone. Each case below stops the scrolling its own
  // way, so the next call starts from rest.
  auto start = [&] {
    sel.onLongPressStart(3, layout.at(3, -2));
    sel.onDragUpdate(nearBottom(10));
    ASSERT_TRUE(sel.autoScrolling());
  };
  start();
  sel.clearSel();
  EXPECT_FALSE(sel.autoScrolling());
  start();
  sel.resetForChapter();
  EXPECT_FALSE(sel.autoScrolling());
  start();
  layout.isShown = false;
  // Hiding the screen sends no event; the next frame notices it and stops before jumping.
  layout.frames.frame(16);
  EXPECT_FALSE(sel.autoScrolling());
  EXPECT_EQ(layout.jumps, 0);
  layout.isShown = true;
  start();
  // Without a scroll offset there is nothing to add a step to, so the next frame ends the
  // scrolling.
  layout.attached = false;
  layout.frames.frame(32);
  EXPECT_FALSE(sel.autoScrolling());
  layout.attached = true;

  // Held by pointer so that it can be destroyed while its timer is running. The fixture's own
  // selection has stopped by now, so the one ticking timer belongs to this one.
  auto other = std::make_unique<ReaderSelection>(layout);
  other->setVerses(verses);
  other->onLongPressStart(3, layout.at(3, -2));
  other->onDragUpdate(nearBottom(10));
  ASSERT_EQ(layout.frames.ticking(), 1u);
  other.reset();
  EXPECT_EQ(layout.frames.ticking(), 0u);
  // A callback that outlived the selection would run here on a destroyed object.
  for (int i = 3; i <= 5; ++i) layout.frames.frame(16 * i);
  EXPECT_EQ(layout.jumps, 0);
}

TEST(DragModeTest, PrintedForm) {
  EXPECT_EQ(toString(DragMode::words), "_DragMode.words");
}

}  // namespace
}  // namespace cv
