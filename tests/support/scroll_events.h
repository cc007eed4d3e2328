// Synthetic smooth-scroll events, as GDK hands a touchpad's over, for tests and benchmarks.
#pragma once

#include <gtkmm.h>

namespace cv::test {

// A touchpad's smooth scroll of (`dx`, `dy`) scroll units over the middle of `widget`, delivered
// to its window; `stop` marks the fingers lifting.
inline void sendSmoothScroll(Gtk::Widget& widget, double dx, double dy, bool stop = false) {
  GdkEvent* ev = gdk_event_new(GDK_SCROLL);
  ev->scroll.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  ev->scroll.direction = GDK_SCROLL_SMOOTH;
  ev->scroll.delta_x = dx;
  ev->scroll.delta_y = dy;
  ev->scroll.is_stop = stop;
  ev->scroll.x = widget.get_allocated_width() / 2.0;
  ev->scroll.y = widget.get_allocated_height() / 2.0;
  ev->scroll.time = GDK_CURRENT_TIME;
  ev->scroll.send_event = TRUE;
  gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

// A horizontal one.
inline void sendHorizontalScroll(Gtk::Widget& widget, double dx, bool stop) { sendSmoothScroll(widget, dx, 0, stop); }

}  // namespace cv::test
