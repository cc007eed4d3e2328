// The activatable row.
#include "widgets/cv_activatable_row.h"

#include <gdk/gdkkeysyms.h>

namespace cv {

// Makes a row act like a button without a visible window of its own. A primary press arms it and
// takes the focus, and the release calls activateRow only if the pointer is still inside the row.
// Enter and Space call it directly on key press.
CvActivatableRow::CvActivatableRow() {
  set_visible_window(false);
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::KEY_PRESS_MASK);
  get_style_context()->add_class("cv-activatable-row");
}

bool CvActivatableRow::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  _pressed = true;
  grab_focus();
  return true;
}

bool CvActivatableRow::on_button_release_event(GdkEventButton* event) {
  // A release without an earlier press on this row is left to other handlers.
  if (event->button != 1 || !_pressed) return false;
  _pressed = false;
  // Root coordinates, so a release that arrived on a child's window counts the same.
  const Gtk::Allocation a = get_allocation();
  int ox = 0, oy = 0;
  if (Glib::RefPtr<Gdk::Window> window = get_window()) window->get_origin(ox, oy);
  // The allocation is relative to the window's origin: with origin 100 and allocation 20, a root x
  // of 150 is 30 inside the row.
  const double x = event->x_root - ox - a.get_x();
  const double y = event->y_root - oy - a.get_y();
  if (x >= 0 && x < a.get_width() && y >= 0 && y < a.get_height()) activateRow();
  return true;
}

bool CvActivatableRow::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      activateRow();
      return true;
    default:
      return Gtk::EventBox::on_key_press_event(event);
  }
}

bool CvActivatableRow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const bool handled = Gtk::EventBox::on_draw(cr);
  if (has_visible_focus()) {
    get_style_context()->render_focus(cr, 1, 1, get_allocated_width() - 2, get_allocated_height() - 2);
  }
  return handled;
}

}  // namespace cv
