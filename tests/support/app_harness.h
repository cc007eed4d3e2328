// Test harness: the app root in a window on the fixture content with a fresh store, run until
// the shell shows; widget lookup by name, synthesised keys, and window screenshots.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "support/ui_support.h"
#include "widgets/cv_navigator.h"

namespace cv::test {

// The bundled content's data folder (holding assets/), for tests on the real Bibles and books.
std::string bundleDataDir();

// How a test's app window is set up. Every field has the usual test default.
struct AppWindowOptions {
  int width = 560;
  int height = 900;
  // The window at the screen's top-left corner, for tests that move the real pointer.
  bool atOrigin = false;
  // The folder holding assets/; empty for the fixture content.
  std::string dataDir = {};
  // The preference store to open (a restart opens the store an earlier window wrote); empty
  // for a fresh one.
  std::string prefsPath = {};
  // The app's clock in place of the system's; it must outlive the window.
  Clock* clock = nullptr;
  // What the desktop's colour scheme is taken to ask for; nullopt follows the desktop (or the
  // colour scheme source given to the app).
  std::optional<bool> desktopDark = false;
  // The user's text scale, set before the window shows.
  double textScale = 1;
  // Pages change at once on every tab and the root stack, so a push is shown on the next frame.
  bool instantTransitions = true;
  // Runs the main loop until the shell shows (and the window has its height) before returning.
  bool waitForShell = true;
  // Anything else the app is given: fakes for its services, a quit hook, the warm-up.
  std::function<void(CorvellaApp::Options&)> app = {};
};

struct AppWindow {
  // The first fields of AppWindowOptions in order; the others at their defaults.
  explicit AppWindow(int width = 560, int height = 900, const std::string& dataDir = {},
                     const std::string& prefsPath = {}, Clock* clock = nullptr);
  explicit AppWindow(const AppWindowOptions& options);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // Runs the main loop until the shell shows and the window is mapped; then makes page changes
  // instant when the options asked. What the constructor does unless `waitForShell` is off.
  bool waitForShell();

  AppState& state() { return app->state(); }
  RootShell& shell() { return *app->shell(); }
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

 private:
  int _height;
  bool _instant;
};

Gtk::Widget* findByName(Gtk::Widget& root, const std::string& name);

// A key press (and release) delivered to `window`'s focus, as the keyboard sends it.
void sendKey(Gtk::Window& window, guint keyval, GdkModifierType state = GdkModifierType(0), bool release = true);
// A pointer event delivered to `widget` at (x, y) in its own coordinates, as GDK hands it over
// (no real pointer moves): a primary-button press or release, or a motion.
void sendPointer(Gtk::Widget& widget, GdkEventType type, double x, double y);
// A primary-button press and release at (x, y) on `widget`.
void sendClick(Gtk::Widget& widget, double x, double y);
// The same, delivered to the input window `widget` has inside its parent's window (an event box
// without a visible window has one), where the pointer's events go; false when it has none.
bool sendClickToInputWindow(Gtk::Widget& widget, double x, double y);
// Asks `widget` to redraw and runs the main loop until its window has painted a frame, so
// what was queued before (moves, resizes) has been laid out. False when the widget has no frame
// clock (not realized) or no frame came within the time.
bool waitForFrame(Gtk::Widget& widget, int timeoutMs = kWaitMs);
// The widget's top edge in its toplevel's coordinates.
int toplevelTop(Gtk::Widget& widget);
// Loads the study data (commentary) and waits for it. The reader's commentary chip comes with it
// and joins the chip row above the list, which shrinks the list: a test that measures the list
// loads it first, since it loads late on a busy machine. False when it did not load in time.
bool loadStudyData(AppState& state);
// `widget` drawn into an image of its own size at the end of its window's next frame (when that
// frame's layout is done); null when no frame came or the widget is not realized.
Cairo::RefPtr<Cairo::ImageSurface> drawnAtFrameEnd(Gtk::Widget& widget);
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
