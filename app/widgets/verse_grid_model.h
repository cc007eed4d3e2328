// What a grid of numbered chapter or verse cells shows: its columns, each cell's number, name,
// selection and badges, and the verse count a grid is built for.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/cv_layout_rules.h"
#include "widgets/selection_handles_model.h"

namespace cv {

class AppState;

inline constexpr int kVerseGridMinColumns = 5;
inline constexpr double kVerseGridMinTile = 130;
inline constexpr double kVerseGridSpacing = 10;

// cvGridColumns(5, width − left and right padding, 130). Logical pixels.
int verseGridColumns(double width, const CvInsets& padding);

// Tile width for `columns` columns in `width` (padding and spacing taken off); never negative.
double verseGridTileWidth(double width, const CvInsets& padding, int columns);

// Height of `count` square tiles laid out in `columns` columns, padding included.
double verseGridHeight(double tileWidth, const CvInsets& padding, int columns, int count);

// Where the cells of a grid sit for one width: `count` square tiles, row by row, `columns` to a
// row, kVerseGridSpacing between them, inside `padding`. Cells are numbered from 1; positions
// are in the grid's own logical pixels.
struct VerseGridGeometry {
  int count = 0;
  int columns = kVerseGridMinColumns;
  double tile = 0;
  CvInsets padding;

  static VerseGridGeometry of(double width, const CvInsets& padding, int count);
  // The tile of cell `number`; an empty rectangle for no such cell.
  CvRect cellRect(int number) const;
  // The cell whose tile holds (x, y); 0 in the padding, the gaps between tiles or past the last.
  int cellAt(double x, double y) const;
  double height() const { return verseGridHeight(tile, padding, columns, count); }
};

// The cell an arrow key moves to from `from`: `columns` > 0; left and right step through the
// cells in reading order (across row ends), up and down keep the column. 0 when the step would
// leave the grid, so the key can move the focus on to another widget.
enum class GridStep { left, right, up, down, first, last };
int verseGridStep(int from, GridStep step, int columns, int count);

struct GridCell {
  int number = 0;           // from 1
  std::string name;         // the cell's widget name
  bool selected = false;
  bool commentary = false;  // open-book badge
  bool highlight = false;   // highlighter badge
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// The cells of a verse grid: `count` cells (none when count ≤ 0), verse v selected when it
// equals `selected`; a verse in `commented` carries the badge and the name "commentedVerse<v>",
// any other the name "verse<v>".
std::vector<GridCell> verseGridCells(int count, std::optional<int> selected, const std::set<int>& commented);

// The cells of a book's chapter grid, named "chapter<c>": the highlight badge when the chapter's
// item key has a highlight or a word mark, the commentary badge when the chapter or the whole
// book has commentary (none while the study data is not loaded).
std::vector<GridCell> chapterGridCells(const AppState& app, int book, int chapterCount);

// The verse count of a chapter from the Bibles in memory: the primary version's, else the King
// James, else the Shona; 0 when none has it. Never starts a load.
int bibleVerseCount(const AppState& app, int book, int chapter);

}  // namespace cv
