// A grid of numbered chapter or verse cells that fits the width its parent gives it.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app_state.h"
#include "widgets/cv_layout_rules.h"
#include "widgets/verse_grid_model.h"

namespace cv {

// Main thread only. Columns follow the allocated width (verseGridColumns); a new width moves
// the cells, it never rebuilds them. Cells are focusable buttons (click, Enter, Space) named
// as their GridCell says; a tap calls `onTap` with the cell's number and nothing else.
class VerseGrid : public Gtk::Container {
 public:
  using OnTap = std::function<void(int number)>;

  VerseGrid(int count, OnTap onTap, std::optional<int> selected = std::nullopt, CvInsets padding = {},
            std::set<int> commented = {});
  ~VerseGrid() override;

  void setCount(int count);
  void setSelected(std::optional<int> selected);
  void setCommented(std::set<int> commented);
  void setPadding(CvInsets padding);
  // Shows exactly these cells, reusing the ones already made.
  void setCells(const std::vector<GridCell>& cells);

  // Keeps the grid on a chapter's verses as `app` changes: the count from bibleVerseCount and
  // the badges from the loaded study data. Loads nothing.
  void followVerses(AppState& app, int book, int chapter);
  // Keeps the grid on a book's chapters: highlight and commentary badges per chapter.
  void followChapters(AppState& app, int book, int chapterCount);

  int count() const { return static_cast<int>(_cells.size()); }
  int columns() const { return _columns; }
  // The button of cell `number` (from 1), or nullptr.
  Gtk::Button* cell(int number) const;
  // What cell `number` shows; a default GridCell for no such cell.
  GridCell cellModel(int number) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;

 private:
  class Cell;
  void _refreshModel();

  OnTap _onTap;
  std::optional<int> _selected;
  std::set<int> _commented;
  CvInsets _padding;
  int _modelCount = 0;
  std::vector<Cell*> _cells;  // managed, parented to this grid
  int _columns = kVerseGridMinColumns;
  AppState::Subscription _follow;
};

}  // namespace cv
