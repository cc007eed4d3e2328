// Bottom sheets.
#include "widgets/cv_bottom_sheet.h"

#include <algorithm>
#include <cmath>

#include "widgets/cv_navigator.h"

namespace cv {

// Builds a panel with a grip strip above the content and places it centred at the bottom edge, as
// tall as its content up to a fraction of the height offered. Showing it hands the sheet to the
// outermost navigator, whose future reports the result.
CvBottomSheet::CvBottomSheet(Gtk::Widget& content, bool scrollable)
    : CvModal(Kind::sheet), _content(content), _scrollable(scrollable) {
  set_name("bottomSheet");
  _panel.get_style_context()->add_class("cv-sheet");
  _handle.get_style_context()->add_class("cv-sheet-handle");
  _handle.set_halign(Gtk::ALIGN_CENTER);
  _handle.set_margin_top(12);
  _handle.set_margin_bottom(8);
  _grip.set_name("bottomSheetHandle");
  _grip.set_visible_window(false);
  _grip.add(_handle);
  _panel.pack_start(_grip, Gtk::PACK_SHRINK);
  // Dragging the handle down far enough dismisses the sheet, as a scrim click does.
  _drag = Gtk::GestureDrag::create(_grip);
  _drag->set_propagation_phase(Gtk::PHASE_BUBBLE);
  _drag->signal_drag_end().connect([this](double, double dy) {
    if (dy >= kDismissDrag && dismissible()) dismiss();
  });
  if (scrollable) {
    _scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    _scroll.set_propagate_natural_height(true);
    _scroll.add(content);
    _panel.pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  } else {
    _panel.pack_start(content, Gtk::PACK_EXPAND_WIDGET);
  }
  add(_panel);
  _panel.show_all();
}

void CvBottomSheet::setMaxHeightFraction(double fraction) {
  // Clamp does not catch a NaN, so a value that is not finite becomes the default first; 1.5 is
  // cut to 1 and 0 is raised to 0.1.
  _fraction = std::clamp(std::isfinite(fraction) ? fraction : kDefaultMaxHeight, 0.1, 1.0);
  queue_resize();
}

void CvBottomSheet::setShowHandle(bool show) { _grip.set_visible(show); }

Gdk::Rectangle CvBottomSheet::placement(int width, int height) {
  const int w = std::min(width, kMaxWidth);
  int minH = 0, natH = 0;
  get_preferred_height_for_width(w, minH, natH);
  const int cap = static_cast<int>(std::floor(height * _fraction));
  // In a height of 800 the default fraction caps the sheet at 450: scrollable content 600 tall
  // gets 450, and content 300 tall gets 300 with its top at 500.
  const int h = std::max(0, std::min(_scrollable ? natH : std::max(natH, minH), cap));
  return Gdk::Rectangle((width - w) / 2, height - h, w, h);
}

Future<std::any> cvShowBottomSheet(Gtk::Widget& context, CvBottomSheet& sheet) {
  if (CvNavigator* nav = CvNavigator::rootOf(context)) return nav->present(sheet);
  // No navigator took the sheet over, so it is freed here and the caller's reference is dead after
  // the call.
  delete &sheet;
  return Future<std::any>::ready(std::any{});
}

}  // namespace cv
