// Responsive layout arithmetic: content widths, gutters, page insets and grid columns.
#include "widgets/cv_layout_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cv {
namespace {

// Checks the layout arithmetic with plain numbers, without creating a window. A content width is
// computed first and the gutter then derived from it; page padding combines both with the caller's
// insets. Infinity and NaN stand for a width that is not known, and have to give usable results.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Layout, ContentWidthAndGutterByWindowWidth) {
  // At width 1000 and cap 720 the margins are 40 each, so content is 920 and the gutter
  // (1000-920)/2 = 40. At 560 the content of 720 exceeds the window, and the gutter stops at 0. A
  // zero, negative or non-finite scale gives the same result as 1.
  struct Case {
    double width, cap, scale, content, gutter;
  } cases[] = {
      {560, 720, 1, 720, 0},     {760, 720, 1, 720, 20},      {1000, 720, 1, 920, 40},
      {3000, 720, 1, 2808, 96},  {1000, 640, 1, 640, 180},    {1920, 640, 1.5, 960, 480},
      {700, 640, 1.8, 644, 28},  // the scaled measure 1152 is held back by the margins
      {1000, 640, 0, 640, 180},  {1000, 640, kNaN, 640, 180}, {1000, 640, -2, 640, 180},
      {1000, 640, kInf, 640, 180},
  };
  for (const auto& c : cases) {
    const double content = cvMaxWidthFor(c.width, c.cap, c.scale);
    EXPECT_DOUBLE_EQ(content, c.content) << c.width << " / " << c.cap << " @ " << c.scale;
    EXPECT_DOUBLE_EQ(cvGutterFor(c.width, content), c.gutter) << c.width << " / " << c.cap;
  }
}

TEST(Layout, MarginIsClampedBetween24And96) {
  // The results fit 4% of the width: 100 gives 4, raised to 24; 1000 gives 40; 5000 gives 200, cut
  // to 96.
  EXPECT_DOUBLE_EQ(cvDesktopMargin(100), 24);
  EXPECT_DOUBLE_EQ(cvDesktopMargin(1000), 40);
  EXPECT_DOUBLE_EQ(cvDesktopMargin(5000), 96);
}

TEST(Layout, UnboundedWidthGivesTheCapAndNoGutter) {
  for (double w : {kInf, kNaN}) {
    EXPECT_DOUBLE_EQ(cvMaxWidthFor(w, 720, 1), 720);
    EXPECT_DOUBLE_EQ(cvGutterFor(w, 720), 0);
    const CvInsets in{16, 8, 16, 24};
    EXPECT_EQ(cvPagePaddingFor(w, 1, in), in);
  }
}

TEST(Layout, PagePaddingAddsTheGutterToBothSides) {
  const CvInsets in{16, 8, 12, 24};
  EXPECT_EQ(cvPagePaddingFor(560, 1, in), in);
  // The gutter of 20 is added to the first and third insets, 16 and 12; the vertical ones stay.
  EXPECT_EQ(cvPagePaddingFor(760, 1, in), (CvInsets{36, 8, 32, 24}));
  EXPECT_EQ(cvPagePaddingFor(1000, 1, in, 640), (CvInsets{196, 8, 192, 24}));
}

TEST(Layout, GridColumns) {
  // 1000/300 leaves room for 3 columns. 2000/300 would allow 6 but the cap is 4, and 560/130
  // allows 4 but the minimum is 5.
  EXPECT_EQ(cvGridColumns(2, 1000, 300, 4), 3);
  EXPECT_EQ(cvGridColumns(2, 2000, 300, 4), 4);
  EXPECT_EQ(cvGridColumns(5, 560, 130), 5);
  EXPECT_EQ(cvGridColumns(2, 1300, 130), 10);
  // No usable width: the minimum, even above the cap.
  for (double w : {0.0, -10.0, kInf, kNaN}) EXPECT_EQ(cvGridColumns(3, w, 100, 2), 3) << w;
}

}  // namespace
}  // namespace cv
