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

int verseGridColumns(double width, const CvInsets& padding) {
  return cvGridColumns(kVerseGridMinColumns, width - padding.left - padding.right, kVerseGridMinTile);
}

double verseGridTileWidth(double width, const CvInsets& padding, int columns) {
  if (columns <= 0 || !std::isfinite(width)) return 0;
  const double usable = width - padding.left - padding.right - kVerseGridSpacing * (columns - 1);
  return std::max(0.0, usable / columns);
}

double verseGridHeight(double tileWidth, const CvInsets& padding, int columns, int count) {
  const int rows = count > 0 && columns > 0 ? (count + columns - 1) / columns : 0;
  const double body = rows > 0 ? rows * tileWidth + (rows - 1) * kVerseGridSpacing : 0;
  return padding.top + body + padding.bottom;
}

std::vector<GridCell> verseGridCells(int count, std::optional<int> selected, const std::set<int>& commented) {
  std::vector<GridCell> cells;
  cells.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int v = 1; v <= count; ++v) {
    const bool commentary = commented.contains(v);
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
