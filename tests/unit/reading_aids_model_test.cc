// The reading aids' rules: page turns by fling, the read fraction of a scrolled view, and the
// text-size steps and labels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "widgets/reading_aids_model.h"

namespace cv {
namespace {

// A turn needs a finite horizontal speed of at least 250 either way that is strictly greater than
// the vertical one: 400 against 400 stays, 4000 against 3999 turns. A NaN vertical speed does not
// block a turn.
TEST(SwipeTurn, AFlingOfAtLeast250TurnsThePage) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double vx, vy;
    PageTurn turn;
  };
  const std::vector<Case> cases = {
      {250, 0, PageTurn::previous}, {249, 0, PageTurn::none},      {249.99, 0, PageTurn::none},
      {-250, 0, PageTurn::next},    {-249, 0, PageTurn::none},     {0, 0, PageTurn::none},
      {4000, 100, PageTurn::previous}, {-4000, -3999, PageTurn::next},
      {400, 400, PageTurn::none},   {300, -900, PageTurn::none},   // more vertical than horizontal
      {std::nan(""), 0, PageTurn::none}, {inf, 0, PageTurn::none}, {-300, std::nan(""), PageTurn::next},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vx << ", " << c.vy);
    EXPECT_EQ(swipeTurn(c.vx, c.vy), c.turn);
  }
  // Arrows run opposite to flings: the right arrow goes on, while a fling to the right (positive
  // vx) goes back.
  EXPECT_EQ(arrowTurn(ArrowKey::right), PageTurn::next);
  EXPECT_EQ(arrowTurn(ArrowKey::left), PageTurn::previous);
}

// The expected values follow (value - lower + page) / (upper - lower), capped at 1: for the
// non-zero lower bound, (150 - 100 + 100) / 200 = 0.75. upper is the end of the content, not the
// furthest scroll position. No value means the fraction cannot be told yet, which differs from 0.
TEST(ReadFraction, ShareOfTheContentThatPassedTheViewport) {
  struct Case {
    const char* name;
    double value, lower, upper, page;
    std::optional<double> fraction;
  };
  const std::vector<Case> cases = {
      {"short content fits", 0, 0, 500, 800, 1.0},
      {"exactly fits", 0, 0, 800, 800, 1.0},
      {"at the top of long content", 0, 0, 4000, 1000, 0.25},
      {"half read", 1000, 0, 4000, 1000, 0.5},
      {"read to the end", 3000, 0, 4000, 1000, 1.0},
      {"a non-zero lower bound", 150, 100, 300, 100, 0.75},
      {"overscroll is clamped", 5000, 0, 4000, 1000, 1.0},
      {"no content yet", 0, 0, 0, 0, std::nullopt},
      {"no viewport yet", 0, 0, 2000, 0, std::nullopt},
      {"reversed bounds", 0, 10, 0, 5, std::nullopt},
      {"NaN", std::nan(""), 0, 100, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readFraction(c.value, c.lower, c.upper, c.page), c.fraction);
  }
}

// Ten steps of 0.1 make eleven positions from 0.8 to 1.8; input is rounded to the nearest and
// clamped at both ends.
TEST(TextScaleSlider, TenStepsLabelledAsPercent) {
  EXPECT_EQ(textScaleStep(0.8), 0.8);
  EXPECT_EQ(textScaleStep(1.8), 1.8);
  EXPECT_EQ(textScaleStep(0.84), 0.8);
  EXPECT_EQ(textScaleStep(1.26), 1.3);
  EXPECT_EQ(textScaleStep(0.1), 0.8);
  EXPECT_EQ(textScaleStep(7), 1.8);
  EXPECT_EQ(textScaleLabel(0.8), "80%");
  EXPECT_EQ(textScaleLabel(1.8), "180%");
  // The label must round: 1.15 * 100 falls just below 115 in a double, and truncating would show
  // 114%.
  EXPECT_EQ(textScaleLabel(1.15), "115%");
}

}  // namespace
}  // namespace cv
