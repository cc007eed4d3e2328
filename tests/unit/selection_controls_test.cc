// The selection handles' arithmetic, the word popup's placement and the style swatch's text.
#include <gtest/gtest.h>

#include "widgets/selection_handles_model.h"
#include "widgets/word_action_bar_model.h"
#include "screens/bible/word_popup_layout.h"

namespace cv {
namespace {

// Unit 7 laid out with its origin at (0, `originY`), which the scroll moves; no other unit is.
HandleToGlobal paragraphSeven(const double& originY) {
  // The lambda holds a reference, so a test can assign a new origin and the same function sees it.
  // The caller's variable must therefore outlive the returned function, and a temporary must not
  // be passed.
  return [&originY](int unit, CvPoint p) -> std::optional<CvPoint> {
    if (unit != 7) return std::nullopt;
    return CvPoint{p.x, originY + p.y};
  };
}

TEST(SelectionHandlesModel, ShownWhileMidLineIsInsideTheViewportEdgesIncluded) {
  // The spot is a line height of 20, the selection's end at the bottom of the line, and the unit.
  // Mid-line is 40 - 10 = 30 below the origin, so origins 370 and 70 put it exactly on the
  // viewport's edges, 400 and 100, while 371 and 69 put it one pixel outside.
  const HandleSpot spot{20, CvPoint{30, 40}, 7};
  // The paragraph's origin moves with the scroll; the middle of the line is origin.y + 30.
  double originY = 0;
  const HandleToGlobal toGlobal = paragraphSeven(originY);
  const CvRect viewport{0, 100, 400, 300};  // 100 .. 400
  struct Case {
    double origin;
    bool shown;
  };
  for (const Case c : {Case{370, true}, Case{371, false}, Case{70, true}, Case{69, false},
                       Case{200, true}}) {
    SCOPED_TRACE(c.origin);
    originY = c.origin;
    EXPECT_EQ(handleShown(spot, viewport, toGlobal), c.shown);
  }
  EXPECT_FALSE(handleShown(std::nullopt, viewport, toGlobal));
  EXPECT_TRUE(handleShown(spot, std::nullopt, toGlobal));  // no viewport: shown
  EXPECT_FALSE(handleShown(HandleSpot{20, {30, 40}, 8}, viewport, toGlobal));  // not laid out
}

TEST(SelectionHandlesModel, HitBoxesHoldTheDrawingAndA48SquareAroundIt) {
  for (const bool start : {true, false}) {
    SCOPED_TRACE(start);
    // Both boxes are relative to the end of the selection: x 0 is that end and y 0 is the bottom
    // of its line.
    const HandleBoxes b = handleBoxes(start, 24);
    EXPECT_GE(b.hit.width, 48);
    EXPECT_GE(b.hit.height, 48);
    EXPECT_EQ(b.hit.center(), b.drawing.center());
    EXPECT_LE(b.hit.left(), b.drawing.left());
    EXPECT_GE(b.hit.right(), b.drawing.right());
    // The drawing hangs below the end of the selection, on its outer side.
    EXPECT_EQ(b.drawing.top(), 0);
    // The start handle reaches left from x 0 and the end handle reaches right, so neither hangs
    // under the selected text.
    EXPECT_EQ(start ? b.drawing.right() : b.drawing.left(), 0);
  }
}

TEST(SelectionHandlesModel, DragReferenceIsOnePixelInsideAtMidLine) {
  // Half the line height comes off y, 60 - 10 = 50. The x moves one pixel into the selection:
  // right to 51 for the start, left to 49 for the end.
  const HandleSpot spot{20, CvPoint{50, 60}, 3};
  EXPECT_EQ(handleDragReference(spot, true), (CvPoint{51, 50}));
  EXPECT_EQ(handleDragReference(spot, false), (CvPoint{49, 50}));
}

TEST(SelectionHandlesModel, ScrollToUncoverLiftsTheLineAndItsHandleAboveTheBar) {
  const HandleSpot spot{20, CvPoint{30, 40}, 7};
  double originY = 0;
  const HandleToGlobal toGlobal = paragraphSeven(originY);
  const double below = kHandleSize;  // the drawing hangs below the line
  struct Case {
    double origin;  // the line's bottom is origin + 40
    double distance;
  };
  // The distance is the line's bottom plus the handle's size, less the limit of 500, and never
  // below 0. Origin 500 gives 540 + below - 500 = 40 + below. Origin 460 - below just touches the
  // limit, and one pixel more needs a scroll of 1. At 100 the line is well clear, and the result
  // is 0 rather than a scroll back.
  for (const Case c : {Case{500, 40 + below}, Case{460 - below, 0}, Case{461 - below, 1},
                       Case{100, 0}, Case{700, 240 + below}}) {
    SCOPED_TRACE(c.origin);
    originY = c.origin;
    for (const bool start : {true, false}) {
      EXPECT_DOUBLE_EQ(scrollToUncover(spot, start, 500, toGlobal), c.distance);
    }
  }
  EXPECT_EQ(scrollToUncover(HandleSpot{20, {30, 40}, 8}, false, 500, toGlobal), 0);  // not laid out
  // With no conversion function the position can't be known, so no scroll is asked for.
  EXPECT_EQ(scrollToUncover(spot, false, 500, nullptr), 0);
}

TEST(SelectionHandlesModel, LinkFollowsItsNewestTarget) {
  HandleLink link;
  EXPECT_FALSE(link.origin());
  // Only the addresses of these two matter, as the keys that tell one target from another; their
  // values are never read.
  int a = 0, b = 0;
  link.attach(&a, [] { return std::optional<CvPoint>(CvPoint{1, 2}); });
  link.attach(&b, [] { return std::optional<CvPoint>(CvPoint{3, 4}); });
  link.detach(&a);  // an older target leaving does not unhook the newer one
  EXPECT_EQ(link.origin(), (CvPoint{3, 4}));
  link.detach(&b);
  EXPECT_FALSE(link.hasTarget());
  EXPECT_FALSE(link.origin());
}

TEST(WordPopupLayoutTest, Placement) {
  struct Case {
    const char* name;
    CvRect anchor;
    double areaW, areaH, w, h;
    CvPoint expected;
  };
  // The popup is centred on the word and sits 8 above it: x = 120 - 60 = 60, y = 200 - 36 - 8 =
  // 156. When that would pass the top it goes 30 below the word's bottom, 40 + 30 = 70. It then
  // stays 8 inside the area: 400 - 120 - 8 = 272 at the right, and 70 - 36 - 8 = 26 at the bottom.
  const Case cases[] = {
      {"above the word", {100, 200, 40, 20}, 400, 600, 120, 36, {60, 156}},
      {"20 px below the area's top: below the word and its handles", {100, 20, 40, 20}, 400, 600,
       120, 36, {60, 70}},
      {"at the right edge: 8 px from it", {380, 200, 20, 20}, 400, 600, 120, 36, {272, 156}},
      {"at the left edge", {0, 200, 20, 20}, 400, 600, 120, 36, {8, 156}},
      {"near the bottom, below would leave the area", {100, 20, 40, 20}, 400, 70, 120, 36,
       {60, 26}},
      {"narrower than popup + 16", {100, 200, 40, 20}, 100, 600, 84, 36, {8, 156}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WordPopupLayout{c.anchor}.positionFor(c.areaW, c.areaH, c.w, c.h), c.expected);
  }
  EXPECT_EQ(WordPopupLayout::maxWidth(100), 84);
  // 10 - 16 would be negative, so the width stops at 0.
  EXPECT_EQ(WordPopupLayout::maxWidth(10), 0);
  const WordPopupLayout a{{1, 2, 3, 4}};
  EXPECT_FALSE(a.shouldRelayout(WordPopupLayout{{1, 2, 3, 4}}));
  EXPECT_TRUE(a.shouldRelayout(WordPopupLayout{{1, 3, 3, 4}}));
}

TEST(WordPopupLayoutTest, NeverCoversTheSelectionHandlesOfItsWord) {
  // A selected word's handles hang under its line, at its bottom-left and bottom-right corners.
  const auto overlaps = [](const CvRect& a, const CvRect& b) {
    // The comparisons are strict, so boxes that only share an edge do not overlap.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
  };
  // Words near the top force the popup below, where the handles hang; two more touch the sides,
  // where it is pushed inward, and the last leaves room above.
  const CvRect words[] = {{100, 0, 40, 20},  {100, 7, 40, 20},  {100, 20, 40, 20}, {100, 40, 60, 30},
                          {0, 10, 30, 20},   {370, 10, 30, 20}, {100, 300, 40, 20}};
  for (const CvRect& word : words) {
    SCOPED_TRACE(testing::Message() << word);
    const CvPoint at = WordPopupLayout{word}.positionFor(400, 600, 120, 36);
    const CvRect popup{at.x, at.y, 120, 36};
    for (const bool start : {true, false}) {
      const CvPoint end{start ? word.left() : word.right(), word.bottom()};
      CvRect handle = handleBoxes(start, word.height).drawing;
      // The drawing is relative to the selection's end, so it is moved to the word's corner before
      // it is compared with the popup.
      handle.x += end.x;
      handle.y += end.y;
      EXPECT_FALSE(overlaps(popup, handle)) << (start ? "start " : "end ") << handle << " under " << popup;
    }
    EXPECT_FALSE(overlaps(popup, word));
  }
}

TEST(WordActionBarModel, StyleSwatchTooltipNamesTheNextStyle) {
  EXPECT_EQ(highlightStyleTooltip(HighlightStyle::fill), "Highlight style: Underline");
  EXPECT_EQ(highlightStyleTooltip(HighlightStyle::underline), "Highlight style: Strikethrough");
  // The last style wraps round to the first.
  EXPECT_EQ(highlightStyleTooltip(HighlightStyle::strike), "Highlight style: Fill");
}

TEST(WordActionBarModel, TextScaleIsCappedAt1_3) {
  // There is a cap but no floor at 1, so 0.8 stays as it is. NaN reads as 1.0.
  EXPECT_EQ(selectionTextScale(0.8), 0.8);
  EXPECT_EQ(selectionTextScale(1.8), 1.3);
  EXPECT_EQ(selectionTextScale(std::nan("")), 1.0);
}

}  // namespace
}  // namespace cv
