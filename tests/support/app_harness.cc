// The app window harness for UI tests.
#include "support/app_harness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/repository.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "support/ui_support.h"
#include "widgets/cv_theme_host.h"

namespace cv::test {

// As a path: GCC 12 at -O3 misreads the string concatenation as an overread.
std::string bundleDataDir() { return (std::filesystem::path(CV_BUNDLE_DIR) / "data").string(); }

// Shorthand for the common settings; the options not named here keep the defaults of
// AppWindowOptions.
AppWindow::AppWindow(int width, int height, const std::string& dataDir, const std::string& prefs, Clock* clock)
    : AppWindow(AppWindowOptions{.width = width, .height = height, .dataDir = dataDir, .prefsPath = prefs, .clock = clock}) {}

// Builds the app in a real window and, if asked, waits until its shell is up. Without a prefs path
// the database goes into a temporary directory; giving a path lets a test choose the stored data.
AppWindow::AppWindow(const AppWindowOptions& options)
    : prefsPath(options.prefsPath.empty() ? makeTempDir("app") + "/prefs.sqlite3" : options.prefsPath),
      _height(options.height),
      _instant(options.instantTransitions) {
  CorvellaApp::Options o;
  o.dataDirectory = options.dataDir.empty() ? std::string(CV_FIXTURES_DIR) + "/content" : options.dataDir;
  // The factory captures its own copy of the path, so it does not depend on this object.
  const std::string path = prefsPath;
  o.openPrefs = [path] { return std::make_unique<PrefsStore>(path); };
  // A quit request from the app does nothing here, so it cannot end the test process.
  o.quit = [] {};
  o.clock = options.clock;
  // Runs after the defaults above, so a test can replace any of them, and before the options are
  // moved into the app.
  if (options.app) options.app(o);
  window.set_default_size(options.width, options.height);
  if (options.atOrigin) window.move(0, 0);
  app = Gtk::make_managed<CorvellaApp>(std::move(o));
  // Theme and text scale are set before the window is shown, so the first layout already uses
  // them.
  app->theme().overrideDesktopDark(options.desktopDark);
  if (options.textScale != 1) app->state().setTextScale(options.textScale);
  window.add(*app);
  window.show_all();
  if (options.waitForShell) {
    // EXPECT records a failure but lets the constructor finish.
    EXPECT_TRUE(waitForShell());
  }
}

// Fails only when the shell or the mapped window does not appear in time. The later wait for the
// height is best effort: its result is ignored, and one pixel less than requested is enough.
bool AppWindow::waitForShell() {
  if (!runUntil([this] { return app->shell() != nullptr && window.get_mapped(); })) return false;
  if (_instant) {
    // The navigators are reached through the shell, so transitions can only be switched off once
    // it exists.
    for (int i = 0; i < RootShell::kTabCount; ++i) app->shell()->tabNavigator(i).setTransitionDuration(0);
    app->rootNavigator()->setTransitionDuration(0);
  }
  runUntil([this] { return window.get_allocated_height() >= _height - 1; }, 3000);
  return true;
}

AppWindow::~AppWindow() = default;

// The shell must exist, so call this only after waitForShell has succeeded.
CvNavigator& AppWindow::tab() { return app->shell()->currentNavigator(); }

void AppWindow::pushPage(Gtk::Widget& page) {
  tab().push(page);
  page.show_all();
  // GTK reports a height of 1 for a widget not yet laid out, hence the test for more than 1.
  runUntil([&page] { return page.get_mapped() && page.get_allocated_height() > 1; }, 3000);
}

void AppWindow::sendKey(guint keyval, GdkModifierType state, bool release) {
  // The qualifier is needed because the member's name hides the free function.
  test::sendKey(window, keyval, state, release);
}

std::string AppWindow::screenshot(const std::string& name) { return saveScreenshot(window, name); }

// Sends a press and, if asked, a release straight into GTK's dispatcher, so the handlers have run
// on return. The window must be realized.
void sendKey(Gtk::Window& window, guint keyval, GdkModifierType state, bool release) {
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    if (type == GDK_KEY_RELEASE && !release) break;
    GdkEvent* ev = gdk_event_new(type);
    // gdk_event_free drops a reference on the event's window, so the event needs one of its own.
    ev->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    ev->key.keyval = keyval;
    ev->key.state = state;
    ev->key.send_event = TRUE;
    ev->key.time = GDK_CURRENT_TIME;
    GdkKeymapKey* keys = nullptr;
    gint n = 0;
    // GTK matches key bindings through the hardware code, so a keyval alone is not enough. A key
    // absent from the layout leaves the code at 0.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &n) &&
        n > 0) {
      ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    // GTK expects input events to carry a device and warns about those without one.
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }
}

namespace {

// A pointer event at (x, y) of `target`'s coordinates, delivered as GDK hands one over.
void deliverPointer(GdkWindow* target, GdkEventType type, double x, double y) {
  GdkEvent* ev = gdk_event_new(type);
  target = GDK_WINDOW(g_object_ref(target));
  if (type == GDK_MOTION_NOTIFY) {
    ev->motion.window = target;
    ev->motion.x = x;
    ev->motion.y = y;
    ev->motion.time = GDK_CURRENT_TIME;
    ev->motion.send_event = TRUE;
  } else {
    ev->button.window = target;
    ev->button.x = x;
    ev->button.y = y;
    ev->button.button = GDK_BUTTON_PRIMARY;
    // The state describes the buttons just before the event: none for a press, the primary one for
    // a release.
    ev->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    ev->button.time = GDK_CURRENT_TIME;
    ev->button.send_event = TRUE;
  }
  gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(ev);
  gdk_event_free(ev);
}

}  // namespace

void sendPointer(Gtk::Widget& widget, GdkEventType type, double x, double y) {
  // A widget without a window of its own sits at its allocation inside its parent's window.
  if (!widget.get_has_window()) {
    // For an allocation at (10, 20), the point (5, 5) becomes (15, 25).
    x += widget.get_allocation().get_x();
    y += widget.get_allocation().get_y();
  }
  deliverPointer(widget.get_window()->gobj(), type, x, y);
}

// Some widgets draw in their parent's window and take input through a separate child window. That
// window is recognised by its user data, which GTK sets to the owning widget. The coordinates are
// relative to it, so no allocation is added; false means nothing was sent.
bool sendClickToInputWindow(Gtk::Widget& widget, double x, double y) {
  GdkWindow* input = nullptr;
  // The list belongs to GDK and must not be freed.
  for (GList* l = gdk_window_peek_children(widget.get_window()->gobj()); l != nullptr;
       l = l->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(l->data), &owner);
    if (owner == widget.gobj()) input = GDK_WINDOW(l->data);
  }
  if (input == nullptr) return false;
  deliverPointer(input, GDK_BUTTON_PRESS, x, y);
  deliverPointer(input, GDK_BUTTON_RELEASE, x, y);
  return true;
}

void sendClick(Gtk::Widget& widget, double x, double y) {
  sendPointer(widget, GDK_BUTTON_PRESS, x, y);
  sendPointer(widget, GDK_BUTTON_RELEASE, x, y);
}

// Requests the load and runs the main loop until the data is there; false means it timed out.
bool loadStudyData(AppState& state) {
  state.repo().studyData().ensureLoaded();
  return runUntil([&] { return state.repo().studyData().loaded(); }, 4 * kWaitMs);
}

int toplevelTop(Gtk::Widget& widget) {
  // If the translation fails, nothing is stored and the result is 0.
  int x = 0, y = 0;
  widget.translate_coordinates(*widget.get_toplevel(), 0, 0, x, y);
  return y;
}

// Returns false at once for a widget without a frame clock, as when it is not realized, and
// otherwise when no frame is painted in time.
bool waitForFrame(Gtk::Widget& widget, int timeoutMs) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget.gobj());
  if (clock == nullptr) return false;
  bool painted = false;
  // Connected before the redraw is requested, so its frame cannot be missed.
  const gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer done) {
                                       *static_cast<bool*>(done) = true;
                                     }),
                                     &painted);
  widget.queue_draw();
  const bool ok = runUntil([&] { return painted; }, timeoutMs);
  // The handler writes to a local variable, so it must be gone before the return, after a timeout
  // too.
  g_signal_handler_disconnect(clock, id);
  return ok;
}

Cairo::RefPtr<Cairo::ImageSurface> drawnAtFrameEnd(Gtk::Widget& widget) {
  // Drawn into an image of its own, not read back from the screen, where the windows of tests
  // running beside this one may cover it. The drawing happens at the end of a frame, when the
  // frame's layout is done: GTK draws no widget still waiting for its allocation, and between
  // frames a resize may be pending on the X server's answer.
  struct Shot {
    Gtk::Widget* widget;
    Cairo::RefPtr<Cairo::ImageSurface> image;
  } shot{&widget, {}};
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(widget.gobj()));
  if (clock == nullptr) return {};
  const gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                       auto* s = static_cast<Shot*>(data);
                                       // Further frames may end before the handler is
                                       // disconnected; the first image is kept.
                                       if (s->image) return;
                                       s->image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32,
                                                                              s->widget->get_allocated_width(),
                                                                              s->widget->get_allocated_height());
                                       auto cr = Cairo::Context::create(s->image);
                                       gtk_widget_draw(GTK_WIDGET(s->widget->gobj()), cr->cobj());
                                       s->image->flush();
                                     }),
                                     &shot);
  widget.queue_draw();
  // On a timeout the image stays null, so callers must check the result.
  runUntil([&] { return static_cast<bool>(shot.image); });
  g_signal_handler_disconnect(clock, id);
  return shot.image;
}

std::string saveScreenshot(Gtk::Window& window, const std::string& name, int settleMs) {
  const std::string dir = std::string(CV_BINARY_DIR) + "/screenshots";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/" + name + ".png";
  // Wait for a painted frame first: on a loaded machine a fixed pause may end before any paint.
  waitForFrame(window);
  pumpFor(settleMs);
  // Without an image no file is written, yet the path is still returned.
  if (auto image = drawnAtFrameEnd(window)) image->write_to_png(path);
  return path;
}

// Searches depth first, starting with the widget itself, and returns the first match or null.
// Children that a container treats as internal are not visited.
Gtk::Widget* findByName(Gtk::Widget& w, const std::string& name) {
  if (w.get_name() == name) return &w;
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : c->get_children()) {
      if (Gtk::Widget* found = findByName(*child, name)) return found;
    }
  }
  return nullptr;
}

}  // namespace cv::test
