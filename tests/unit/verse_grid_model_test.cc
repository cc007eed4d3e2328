// The verse grid's columns, tile sizes and cells.
#include "widgets/verse_grid_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cv {
namespace {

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
  EXPECT_DOUBLE_EQ(verseGridTileWidth(560, page, 5), (560 - 32 - 40) / 5.0);
  EXPECT_DOUBLE_EQ(verseGridTileWidth(20, page, 5), 0);
  EXPECT_DOUBLE_EQ(verseGridTileWidth(std::nan(""), page, 5), 0);
  // 176 cells in 6 columns: 30 rows.
  EXPECT_DOUBLE_EQ(verseGridHeight(100, page, 6, 176), 32 + 30 * 100 + 29 * 10);
  EXPECT_DOUBLE_EQ(verseGridHeight(100, page, 6, 0), 32);
}

TEST(VerseGridModel, CellsCarryNumbersNamesSelectionAndBadges) {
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
