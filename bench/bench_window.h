// The compiled app on the bundled content in a window, for benchmarks that time frames under an
// X server (run them with xvfb-run): pumping the main loop and waiting for a painted frame.
#pragma once

#include <gtkmm.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench_app.h"
#include "bench_assets.h"
#include "bench_main_loop.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "widgets/cv_navigator.h"

namespace cv::bench {

using Clock = std::chrono::steady_clock;
using WallClock = Clock;

// Pumps until `window`'s frame clock has painted a frame in which `ready()` held; false after
// `timeoutMs` (a change that shows nothing paints no frame).
template <class F>
bool untilPainted(Gtk::Window& window, F ready, int timeoutMs = kGiveUpMs) {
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
  const bool done = pumpUntil([&] { return painted; }, timeoutMs);
  g_signal_handler_disconnect(clock, id);
  return done;
}

// Pumps until `window` has painted no frame for `quietMs` milliseconds, or `capMs` have passed;
// false then. A user's click comes well after the last frame, when what the previous action left
// for later (rows built between frames, a page revealed by a pop) is done.
inline bool pumpUntilQuiet(Gtk::Window& window, int quietMs, int capMs = 3000) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  Clock::time_point last = Clock::now();
  const gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                       *static_cast<Clock::time_point*>(data) = Clock::now();
                                     }),
                                     &last);
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(capMs);
  bool quiet = false;
  while (Clock::now() < end) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    if (Clock::now() - last >= std::chrono::milliseconds(quietMs)) {
      quiet = true;
      break;
    }
    g_usleep(1000);
  }
  g_signal_handler_disconnect(clock, id);
  return quiet;
}

// Delivers a key press and its release to `window`'s focus widget, as the keyboard would.
inline void pressKey(Gtk::Window& window, guint keyval) {
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymapKey* keys = nullptr;
  gint found = 0;
  guint16 code = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &found) && found > 0)
    code = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->key.keyval = keyval;
    event->key.hardware_keycode = code;
    event->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// Runs whatever the main loop has pending.
inline void settle() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

// Starts the app with fresh preferences in a temporary folder and waits for the KJV.
struct AppWindow {
  Gtk::Window window;
  CorvellaApp* app = nullptr;
  bool ok = false;

  explicit AppWindow(int width = 560, int height = 900) {
    ok = startBundleApp(window, app, "", width, height) &&
         pumpUntil([&] { return app->state().repo().bibleResident("kjv"); });
    if (!ok) return;
    for (int i = 0; i < RootShell::kTabCount; ++i) app->shell()->tabNavigator(i).setTransitionDuration(0);
  }

  CvNavigator& nav(int tab) { return app->shell()->tabNavigator(tab); }

  template <class F>
  bool untilPainted(F ready, int timeoutMs = kGiveUpMs) {
    return bench::untilPainted(window, ready, timeoutMs);
  }
  void settle() { bench::settle(); }
};

}  // namespace cv::bench
