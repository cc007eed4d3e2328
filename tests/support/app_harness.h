// Test harness: the app root in a window on the fixture content with a fresh store, run until
// the shell shows; widget lookup by name, synthesised keys, and window screenshots.
#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "support/ui_support.h"
#include "widgets/cv_navigator.h"

namespace cv::test {

struct AppWindow {
  // `dataDir`: the folder holding assets/; empty for the fixture content. `prefsPath`: the
  // preference store to open (a restart opens the store an earlier window wrote); empty for a
  // fresh one. `clock`: the app's clock in place of the system's; it must outlive the window.
  explicit AppWindow(int width = 560, int height = 900, const std::string& dataDir = {},
                     const std::string& prefsPath = {}, Clock* clock = nullptr);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  AppState& state() { return app->state(); }
  CvNavigator& root() { return *app->rootNavigator(); }
  // The current tab's navigator.
  CvNavigator& tab();
  // Pushes a managed page on the current tab and waits until it is shown.
  void pushPage(Gtk::Widget& page);
  // A key press (and release) delivered to the window's focus, as the keyboard sends it.
  void sendKey(guint keyval, GdkModifierType state = GdkModifierType(0), bool release = true);
  // Writes the window as PNG under <build>/screenshots/<name>.png; returns the path.
  std::string screenshot(const std::string& name);

  Gtk::Window window;
  CorvellaApp* app = nullptr;
  std::string prefsPath;
};

Gtk::Widget* findByName(Gtk::Widget& root, const std::string& name);

// A key press (and release) delivered to `window`'s focus, as the keyboard sends it.
void sendKey(Gtk::Window& window, guint keyval, GdkModifierType state = GdkModifierType(0), bool release = true);
// A pointer event delivered to `widget` at (x, y) in its own coordinates, as GDK hands it over
// (no real pointer moves): a primary-button press or release, or a motion.
void sendPointer(Gtk::Widget& widget, GdkEventType type, double x, double y);
// A primary-button press and release at (x, y) on `widget`.
void sendClick(Gtk::Widget& widget, double x, double y);
// Asks `widget` to redraw and runs the main loop until its window has painted a frame, so
// what was queued before (moves, resizes) has been laid out. False when the widget has no frame
// clock (not realized) or no frame came within the time.
bool waitForFrame(Gtk::Widget& widget, int timeoutMs = kWaitMs);
// Redraws `window`, lets it paint for `settleMs`, and writes it as PNG under
// <build>/screenshots/<name>.png; returns the path.
std::string saveScreenshot(Gtk::Window& window, const std::string& name, int settleMs = 150);

template <class T>
void collectAll(Gtk::Widget& w, std::vector<T*>& out) {
  if (auto* t = dynamic_cast<T*>(&w)) out.push_back(t);
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : c->get_children()) collectAll(*child, out);
  }
}

}  // namespace cv::test
