// Columns, cells and badges of the chapter and verse grids.
#include "widgets/verse_grid_model.h"

#include <algorithm>
#include <cmath>

#include "app_state.h"
#include "data/chapter_grids.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "data/study_data.h"

namespace cv {

// Works out the geometry, arrow-key steps and contents of the grids without touching a widget. The
// column count comes first, the tile width follows from it, and the height from both.
// VerseGridGeometry holds these for one width, so cellRect and cellAt use the same pitch and undo
// each other. The cell builders and the verse count read what the repository has in memory.
int verseGridColumns(double width, const CvInsets& padding) {
  return cvGridColumns(kVerseGridMinColumns, width - padding.left - padding.right, kVerseGridMinTile);
}

double verseGridTileWidth(double width, const CvInsets& padding, int columns) {
  if (columns <= 0 || !std::isfinite(width)) return 0;
  // Five columns have four gaps: 690 pixels without padding give (690 - 40) / 5 = 130.
  const double usable = width - padding.left - padding.right - kVerseGridSpacing * (columns - 1);
  return std::max(0.0, usable / columns);
}

double verseGridHeight(double tileWidth, const CvInsets& padding, int columns, int count) {
  // Rounds up to whole rows: 31 cells in 5 columns make 7 rows, and with tiles of 130 the body is
  // 7 * 130 + 6 * 10 = 970.
  const int rows = count > 0 && columns > 0 ? (count + columns - 1) / columns : 0;
  const double body = rows > 0 ? rows * tileWidth + (rows - 1) * kVerseGridSpacing : 0;
  return padding.top + body + padding.bottom;
}

VerseGridGeometry VerseGridGeometry::of(double width, const CvInsets& padding, int count) {
  VerseGridGeometry g;
  g.count = std::max(count, 0);
  g.columns = verseGridColumns(width, padding);
  g.tile = verseGridTileWidth(width, padding, g.columns);
  g.padding = padding;
  return g;
}

CvRect VerseGridGeometry::cellRect(int number) const {
  if (number < 1 || number > count || columns <= 0) return {};
  const int i = number - 1;
  const double pitch = tile + kVerseGridSpacing;
  return {padding.left + (i % columns) * pitch, padding.top + (i / columns) * pitch, tile, tile};
}

int VerseGridGeometry::cellAt(double x, double y) const {
  if (columns <= 0 || tile <= 0 || !std::isfinite(x) || !std::isfinite(y)) return 0;
  const double pitch = tile + kVerseGridSpacing;
  const double cx = x - padding.left, cy = y - padding.top;
  if (cx < 0 || cy < 0) return 0;
  const double col = std::floor(cx / pitch), row = std::floor(cy / pitch);
  // The column check keeps a point right of the last column from counting as a cell of the next
  // row. The other two reject the gaps: with tiles of 130, x = 135 lies in column 0 but past its
  // tile.
  if (col >= columns || cx - col * pitch >= tile || cy - row * pitch >= tile) return 0;
  // Stays a double until compared with `count`, so a very large y can't overflow an int.
  const double number = row * columns + col + 1;
  return number <= count ? static_cast<int>(number) : 0;
}

int verseGridStep(int from, GridStep step, int columns, int count) {
  if (count <= 0 || columns <= 0) return 0;
  // A start outside the grid, such as 0, enters at cell 1, or at the last cell for GridStep::last.
  if (from < 1 || from > count) return step == GridStep::last ? count : 1;
  int to = 0;
  switch (step) {
    case GridStep::left: to = from - 1; break;
    case GridStep::right: to = from + 1; break;
    case GridStep::up: to = from - columns; break;
    case GridStep::down: to = from + columns; break;
    case GridStep::first: to = 1; break;
    case GridStep::last: to = count; break;
  }
  // In 5 columns of 31 cells, down from 28 gives 33 and so 0; it doesn't settle on the shorter
  // last row.
  return to >= 1 && to <= count ? to : 0;
}

std::vector<GridCell> verseGridCells(int count, std::optional<int> selected, const std::set<int>& commented) {
  std::vector<GridCell> cells;
  // A negative count cast to size_t would ask for a huge reservation.
  cells.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int v = 1; v <= count; ++v) {
    const bool commentary = commented.contains(v);
    // An empty `selected` equals no number, so no cell is marked.
    cells.push_back({.number = v,
                     .name = (commentary ? "commentedVerse" : "verse") + std::to_string(v),
                     .selected = selected == v,
                     .commentary = commentary,
                     .highlight = false});
  }
  return cells;
}

std::vector<GridCell> chapterGridCells(const AppState& app, int book, int chapterCount) {
  std::vector<GridCell> cells;
  const StudyData& study = app.repo().studyData();
  for (int c = 1; c <= chapterCount; ++c) {
    cells.push_back({.number = c,
                     .name = "chapter" + std::to_string(c),
                     .selected = false,
                     .commentary = study.hasCommentary(book, c),
                     .highlight = app.hasHighlights(bibleKey(book, c))});
  }
  return cells;
}

int bibleVerseCount(const AppState& app, int book, int chapter) {
  const ContentRepository& repo = app.repo();
  return bibleVerseCount(
      app.bibleLang(), [&repo](std::string_view key) { return repo.bibleIfLoaded(key).get(); }, book, chapter);
}

}  // namespace cv
