// The verse grid's columns, tile sizes and cells.
#include "widgets/verse_grid_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cv {
namespace {

// Pins the grid's arithmetic with plain numbers, without drawing a widget. The width less the
// padding gives the columns, the columns give the size of the square tiles, and VerseGridGeometry
// combines both with a cell count to place tiles and to find the one under a point. Cells count
// from 1, row by row, and 0 stands for no cell in hit tests and arrow steps.
TEST(VerseGridModel, ColumnsFollowTheWidthLessThePadding) {
  const CvInsets none{};
  const CvInsets page{16, 16, 16, 16};
  struct Case {
    double width;
    CvInsets padding;
    int want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{868, none, 6}, Case{779, none, 5}, Case{780, none, 6}, Case{nan, none, 5},
                        Case{inf, none, 5}, Case{-10, none, 5}, Case{0, none, 5}, Case{900, page, 6},
                        Case{811, page, 5}, Case{812, page, 6}, Case{1300, none, 10}, Case{40, page, 5}}) {
    EXPECT_EQ(verseGridColumns(c.width, c.padding), c.want) << c.width;
  }
}

TEST(VerseGridModel, TilesShareTheRowWithTenBetween) {
  const CvInsets page{16, 16, 16, 16};
  // The padding takes 32 and the four gaps between five tiles take 40, which leaves 488 / 5 =
  // 97.6.
  EXPECT_DOUBLE_EQ(verseGridTileWidth(560, page, 5), (560 - 32 - 40) / 5.0);
  // The padding alone is wider than 20, so the result stops at 0 instead of going negative.
  EXPECT_DOUBLE_EQ(verseGridTileWidth(20, page, 5), 0);
  EXPECT_DOUBLE_EQ(verseGridTileWidth(std::nan(""), page, 5), 0);
  // 176 cells in 6 columns: 30 rows.
  EXPECT_DOUBLE_EQ(verseGridHeight(100, page, 6, 176), 32 + 30 * 100 + 29 * 10);
  // Without cells there are no rows and no gaps, so just the top and bottom padding remain.
  EXPECT_DOUBLE_EQ(verseGridHeight(100, page, 6, 0), 32);
}

TEST(VerseGridModel, GeometryPlacesAndHitTestsTheTiles) {
  // 560 wide, padding 16: 5 columns of (560 - 32 - 40) / 5 = 97.6.
  const auto g = VerseGridGeometry::of(560, CvInsets{16, 16, 16, 16}, 12);
  ASSERT_EQ(g.columns, 5);
  // p is the distance from the start of one tile to the start of the next, 107.6.
  const double t = 97.6, p = t + 10;
  EXPECT_EQ(g.cellRect(1), (CvRect{16, 16, t, t}));
  // Cell 7 is the second in the second row, so it sits one step right and one step down.
  EXPECT_EQ(g.cellRect(7), (CvRect{16 + p, 16 + p, t, t}));
  for (int n : {0, -1, 13}) EXPECT_EQ(g.cellRect(n), CvRect{}) << n;
  EXPECT_DOUBLE_EQ(g.height(), 32 + 3 * t + 2 * 10);
  struct Case {
    double x, y;
    int want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A tile includes its left and top edges but not its right and bottom ones: 16 hits, 16 + t does
  // not. A point past the last column must not slip into the next row, where counting on would
  // give cell 6. The free place after cell 12 gives 0 too.
  for (const Case& c : {Case{16, 16, 1}, Case{16 + t - 0.01, 16 + t - 0.01, 1}, Case{16 + t, 20, 0},  // gap
                        Case{16 + t + 9.9, 20, 0}, Case{16 + p, 20, 2}, Case{15.9, 20, 0}, Case{20, 15.9, 0},
                        Case{16 + 4 * p + 1, 16 + 1, 5}, Case{16 + 5 * p + 1, 16 + 1, 0},  // past the last column
                        Case{16 + p + 1, 16 + 2 * p + 1, 12}, Case{16 + 2 * p + 1, 16 + 2 * p + 1, 0},  // past 12
                        Case{20, 16 + 3 * p + 1, 0}, Case{nan, 20, 0}, Case{20, nan, 0}}) {
    EXPECT_EQ(g.cellAt(c.x, c.y), c.want) << c.x << "," << c.y;
  }
  // Too narrow for tiles: nothing to hit.
  EXPECT_EQ(VerseGridGeometry::of(20, CvInsets{16, 16, 16, 16}, 12).cellAt(16, 16), 0);
}

TEST(VerseGridModel, ArrowStepsStayOnTheGridOrGiveZero) {
  struct Case {
    int from;
    GridStep step;
    int want;
  };
  // 12 cells in 5 columns: rows 1-5, 6-10, 11-12.
  for (const Case& c : {Case{1, GridStep::left, 0}, Case{1, GridStep::up, 0}, Case{5, GridStep::right, 6},
                        Case{6, GridStep::left, 5}, Case{3, GridStep::down, 8}, Case{8, GridStep::down, 0},
                        Case{7, GridStep::down, 12}, Case{12, GridStep::right, 0}, Case{12, GridStep::up, 7},
                        Case{7, GridStep::first, 1}, Case{7, GridStep::last, 12}, Case{0, GridStep::down, 1},
                        Case{0, GridStep::last, 12}, Case{40, GridStep::left, 1}}) {
    // Left and right carry on over row ends, so 5 goes to 6. Down from 7 reaches 12, but down from
    // 8 would need a cell 13 and gives 0. A start off the grid, 0 or 40, enters at cell 1 with an
    // arrow.
    EXPECT_EQ(verseGridStep(c.from, c.step, 5, 12), c.want) << c.from << " " << static_cast<int>(c.step);
  }
  EXPECT_EQ(verseGridStep(1, GridStep::right, 5, 0), 0) << "an empty grid";
}

TEST(VerseGridModel, CellsCarryNumbersNamesSelectionAndBadges) {
  // Five cells, verse 3 selected, comments on 2, 5 and 9. There is no cell 9, so that comment must
  // not add one.
  const auto cells = verseGridCells(5, 3, {2, 5, 9});
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[0], (GridCell{1, "verse1", false, false, false}));
  EXPECT_EQ(cells[1], (GridCell{2, "commentedVerse2", false, true, false}));
  EXPECT_EQ(cells[2], (GridCell{3, "verse3", true, false, false}));
  EXPECT_EQ(cells[4].name, "commentedVerse5");

  // A selection past the end selects nothing; no count gives no cells.
  for (const GridCell& c : verseGridCells(4, 7, {})) EXPECT_FALSE(c.selected);
  EXPECT_TRUE(verseGridCells(0, 1, {1}).empty());
  EXPECT_TRUE(verseGridCells(-3, std::nullopt, {}).empty());
  EXPECT_EQ(verseGridCells(176, std::nullopt, {}).size(), 176u);
}

}  // namespace
}  // namespace cv
