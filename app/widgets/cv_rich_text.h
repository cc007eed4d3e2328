// A thin GTK view over RichLayout: sizes itself height-for-width, paints the runs, shows the
// hand cursor over runs that ask for it and answers hit-tests in UTF-16 offsets. Until it is
// drawn or asked for its layout, its size comes from a RichMeasure, so a paragraph nobody
// sees is never laid out by Pango.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>

#include "text/rich_layout.h"
#include "text/rich_measure.h"
#include "text/rich_text_model.h"

namespace cv {

// Main thread only. Taps are not handled here: the owner asks tapHandlerAt() for the run
// under a press, so a tagged run and the owner's own tap never both run. The view has its own
// window and selects the button events on it, so a press on the text goes up the widget tree
// to the row or tile that holds it (unselected, the X server would hand it to the nearest
// window that selects it, which is not the holder's input window beside this one).
class CvRichText : public Gtk::DrawingArea {
 public:
  CvRichText();

  // Replaces the runs; sizes are multiplied by textScale. Re-lays out only when they changed.
  void setText(RichText text, double textScale = 1.0);
  const RichText& text() const { return _layout->text(); }
  // At most `lines` lines, the last cut with an ellipsis; 0: no limit (the default).
  void setMaxLines(int lines);
  // The layout, wrapped to the current allocation's width.
  const RichLayout& layout() const;
  // Whether the Pango layout has been used (drawn, hit-tested or asked for) since the text last
  // changed; before that the size is measured.
  bool isLaidOut() const { return _laidOut; }
  // The measurer for sizes before the first draw; by default the one shared by every view on
  // the same font map and settings. Null: always the layout.
  void setMeasure(std::shared_ptr<RichMeasure> measure);
  const std::shared_ptr<RichMeasure>& measure() const { return _measure; }

  // The tap handler of the run under a widget-local point, or none.
  TapHandler tapHandlerAt(double x, double y) const;

  // Widget-local <-> toplevel coordinates.
  std::pair<double, double> toToplevel(double x, double y) const;
  std::pair<double, double> fromToplevel(double x, double y) const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;

 private:
  void updateCursor(double x, double y);
  // The layout from now on: sizes are no longer measured.
  const RichLayout& laidOut() const;

  std::unique_ptr<RichLayout> _layout;
  std::shared_ptr<RichMeasure> _measure;
  GdkScreen* _layoutScreen = nullptr;  // the screen whose context made the layout
  mutable bool _laidOut = false;
  // The height last answered from the measurer, to check against the layout once drawn; -1
  // when none.
  mutable int _measuredHeight = -1;
  double _scale = 1.0;
  // The unwrapped width of the current runs, measured on a copy so the wrapped layout is kept;
  // -1 until asked for after a change.
  mutable int _naturalWidth = -1;
  bool _hand = false;
};

}  // namespace cv
