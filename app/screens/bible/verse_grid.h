// A grid of numbered chapter or verse cells that fits the width its parent gives it.
#pragma once

#include <gtkmm.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_state.h"
#include "platform/scoped_connection.h"
#include "theme.h"
#include "widgets/cv_layout_rules.h"
#include "widgets/verse_grid_model.h"

namespace cv {

// Main thread only. One widget draws every cell: the cell rectangles follow the allocated width
// (VerseGridGeometry), so a new width moves the cells and makes nothing again. A cell behaves
// as a button: a click on it (press and release on the same cell), or Enter or Space on the
// focused cell, calls `onTap` with its number and nothing else; the arrow keys, Page Up and
// Page Down, Home and End move the focus between cells and keep the focused one in view. The
// wheel and the touchpad scroll the scrolled window it is in. Each cell keeps the name its
// GridCell gives ("verse<n>", "commentedVerse<n>", "chapter<n>"), found with cellNamed.
// Put straight into a Gtk::ScrolledWindow it scrolls itself (it is scrollable): it is given the
// visible height and draws the cells under the scroll offset, with no viewport (and its window
// and off-screen cache) between; anywhere else it takes the height all its rows need.
class VerseGrid : public Gtk::Scrollable, public Gtk::DrawingArea {
 public:
  using OnTap = std::function<void(int number)>;

  VerseGrid(int count, OnTap onTap, std::optional<int> selected = std::nullopt, CvInsets padding = {},
            std::set<int> commented = {});
  ~VerseGrid() override;

  void setCount(int count);
  void setSelected(std::optional<int> selected);
  void setCommented(std::set<int> commented);
  void setPadding(CvInsets padding);
  // Shows exactly these cells, cell i as number i + 1.
  void setCells(const std::vector<GridCell>& cells);

  // Keeps the grid on a chapter's verses as `app` changes: the count from bibleVerseCount and
  // the badges from the loaded study data. Loads nothing.
  void followVerses(AppState& app, int book, int chapter);
  // Keeps the grid on a book's chapters: highlight and commentary badges per chapter.
  void followChapters(AppState& app, int book, int chapterCount);

  int count() const { return static_cast<int>(_cells.size()); }
  int columns() const { return _geometry.columns; }
  // What cell `number` (from 1) shows; a default GridCell for no such cell.
  GridCell cellModel(int number) const;
  // The number of the cell named `name`, or 0.
  int cellNamed(const std::string& name) const;
  // Where cell `number` is drawn, in this widget's coordinates (under the scroll offset, so
  // outside the widget when scrolled away); empty for no such cell or before the first
  // allocation.
  Gdk::Rectangle cellRect(int number) const;
  // The height all the rows and the padding take at the allocated width.
  int contentHeight() const;
  // What a click on cell `number` does: calls onTap with it. False for no such cell.
  bool activate(int number);
  // Takes the keyboard focus unless a widget inside `page` has it: a page that was just shown
  // (the focus is still on the page it covers, or nowhere) gives the keys to its grid.
  void focusUnlessWithin(Gtk::Widget& page);
  // The cell that has (or would have) the keyboard focus, the one under the pointer, the one
  // held down by the pointer; 0 for none.
  int focusedCell() const { return _focus; }
  int hoveredCell() const { return _hover; }
  int pressedCell() const { return _pressed; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  void on_grab_focus() override;
  bool on_focus_in_event(GdkEventFocus* event) override;
  bool on_focus_out_event(GdkEventFocus* event) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  void _refreshModel();
  // Cell `number`'s tile in content coordinates (before the scroll offset).
  Gdk::Rectangle _tile(int number) const;
  void _watchAdjustment();
  void _configureAdjustments();
  void _onScrolled();
  void _redrawCell(int number);
  void _setHover(int number);
  // Moves the focus to cell `number`, scrolling it into view when `reveal`.
  void _setFocus(int number, bool reveal = true);
  void _revealCell(int number);
  bool _tooltip(int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip);
  void _drawCell(const Cairo::RefPtr<Cairo::Context>& cr, const ColorScheme& colors, int number);
  // The number's layout at the current tile size and text scale: bold, shrunk to fit.
  const Glib::RefPtr<Pango::Layout>& _numberLayout(int number, double room);

  OnTap _onTap;
  std::optional<int> _selected;
  std::set<int> _commented;
  CvInsets _padding;
  int _modelCount = 0;
  std::vector<GridCell> _cells;
  VerseGridGeometry _geometry;
  bool _allocated = false;
  int _focus = 0;
  int _hover = 0;
  int _pressed = 0;
  // Layouts made for the font, text scale and room in `_layoutKey`; dropped when it changes.
  std::vector<Glib::RefPtr<Pango::Layout>> _numbers;
  Glib::RefPtr<Pango::Layout> _highlightBadge;
  Glib::RefPtr<Pango::Layout> _commentBadge;
  std::string _layoutKey;
  Pango::FontDescription _numberFont;  // bold, at the unshrunk size
  AppState::Subscription _follow;
  // The scrolled window's adjustments, when it gave them (else none and no offset).
  Glib::RefPtr<Gtk::Adjustment> _vadjustment;
  ScopedConnection _vadjustmentChanged;
  std::array<ScopedConnection, 2> _adjustmentWatch;  // the vadjustment and hadjustment properties
  int _offset = 0;  // whole pixels scrolled down
};

}  // namespace cv
