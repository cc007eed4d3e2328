// For benchmarks that drive the compiled app in a window under an X server: pumping the main
// loop until a condition holds, and until a frame has been painted in which it held.
#pragma once

#include <gtkmm.h>

#include <chrono>

namespace cv::bench {

using WallClock = std::chrono::steady_clock;

// Runs main-loop iterations until `done()`; false after `timeoutMs`.
template <class F>
bool pumpUntil(F done, int timeoutMs = 30000) {
  const auto end = WallClock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (WallClock::now() > end) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

// Pumps until `window`'s frame clock has painted a frame in which `ready()` held.
template <class F>
bool untilPainted(Gtk::Window& window, F ready) {
  bool painted = false;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  struct Hook {
    bool* painted;
    F* ready;
  } hook{&painted, &ready};
  const gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                       auto* h = static_cast<Hook*>(data);
                                       if ((*h->ready)()) *h->painted = true;
                                     }),
                                     &hook);
  const bool done = pumpUntil([&] { return painted; });
  g_signal_handler_disconnect(clock, id);
  return done;
}

// Runs whatever the main loop has pending.
inline void settle() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

}  // namespace cv::bench
