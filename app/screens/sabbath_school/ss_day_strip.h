// The row of a week's days on the day reader's dark header, drawn by one widget: each cell shows
// its weekday over its date number in a frame that marks it selected, past or current, or future.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <vector>

#include "screens/sabbath_school/ss_day_model.h"

namespace cv {

// The row scrolls sideways when it is wider than its place (a horizontal wheel or touchpad, or
// the vertical wheel then). A click on a cell selects it; Tab and Shift+Tab move the focus from
// cell to cell, and Enter or Space selects the focused one. Main thread only.
class SsDayStrip : public Gtk::DrawingArea {
 public:
  SsDayStrip(std::vector<SsStripCell> cells, std::function<void(int)> onSelect);

  int cellCount() const { return static_cast<int>(_cells.size()); }
  // Runs the selection of cell `index` as a click on it would.
  void activateCell(int index);
  // The cell that has the focus while the strip is its window's focus; -1 for none.
  int focusedCell() const { return is_focus() ? _focus : -1; }
  // Cell `index`'s frame in the widget's coordinates (after the row's scroll), in px.
  Gdk::Rectangle cellBox(int index) const;
  // How far the row is scrolled, in px.
  double offset() const { return _offset; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_focus(Gtk::DirectionType direction) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  struct Texts {
    Glib::RefPtr<Pango::Layout> label, number;
    int width = 0;  // the cell's, px
  };
  // The cells' texts laid out (once per style), and the row's width.
  void _layOut() const;
  void _forgetTexts();
  int _cellAt(double x, double y) const;
  double _maxOffset() const;
  void _scrollTo(double offset);
  void _reveal(int index);

  std::vector<SsStripCell> _cells;
  std::function<void(int)> _onSelect;
  mutable std::vector<Texts> _texts;
  mutable std::vector<int> _lefts;  // each cell's left edge in the unscrolled row, px
  mutable int _rowWidth = 0;
  double _offset = 0;
  int _focus = 0;
  int _pressed = -1;
};

}  // namespace cv
