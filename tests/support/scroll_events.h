// Synthetic smooth-scroll events, as GDK hands a touchpad's over, for tests and benchmarks.
#pragma once

#include <gtkmm.h>

namespace cv::test {

// A touchpad's horizontal scroll of `dx` over the middle of `widget`; `stop` marks the fingers
// lifting.
inline void sendHorizontalScroll(Gtk::Widget& widget, double dx, bool stop) {
  GdkEvent* ev = gdk_event_new(GDK_SCROLL);
  ev->scroll.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  ev->scroll.direction = GDK_SCROLL_SMOOTH;
  ev->scroll.delta_x = dx;
  ev->scroll.is_stop = stop;
  ev->scroll.x = widget.get_allocated_width() / 2.0;
  ev->scroll.y = widget.get_allocated_height() / 2.0;
  ev->scroll.time = GDK_CURRENT_TIME;
  ev->scroll.send_event = TRUE;
  gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

}  // namespace cv::test
