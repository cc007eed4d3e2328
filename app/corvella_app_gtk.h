// The application root: the one AppState of the process with its platform services, the theme,
// the splash until start-up ends, then the root shell on the root navigation stack.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "app_state.h"
#include "cv_engine/services.h"
#include "platform/asset_bundle.h"
#include "platform/clipboard_gtk.h"
#include "platform/clock.h"
#include "platform/color_scheme.h"
#include "platform/frame_scheduler_gtk.h"
#include "platform/lifecycle.h"
#include "platform/memory_pressure.h"
#include "platform/prefs_store.h"
#include "platform/scoped_connection.h"
#include "platform/timer.h"
#include "platform/url_launcher.h"
#include "platform/user_dirs.h"
#include "routes/screen_context.h"

namespace cv {

class LocalNotificationScheduler;

class CvBackKeys;
class CvWindowSizeKeeper;
class ReaderWarmup;
class CvNavigator;
class CvThemeHost;
class CvToastHost;
class RootShell;

// Main thread only. Made once by the app's entry and put into the engine's view.
class CorvellaApp : public Gtk::Overlay {
 public:
  struct Options {
    // The folder holding assets/ (the bundle's data folder).
    std::string dataDirectory;
    // Opens the preference store; empty: the store at its default path.
    std::function<std::unique_ptr<PrefsStore>()> openPrefs;
    // The engine's services; any may be null.
    engine::LinkStream* links = nullptr;
    engine::UrlLauncher* urlLauncher = nullptr;
    // How the application is closed when back is pressed at a tab's root; empty: close the
    // toplevel window.
    std::function<void()> quit;
    // Tests only: a clock and a reminder scheduler in place of the system's (the desktop
    // schedules no reminders). Both must outlive the app.
    Clock* clock = nullptr;
    LocalNotificationScheduler* scheduler = nullptr;
    // Tests only: the desktop's colour scheme in place of the settings portal's. It must
    // outlive the app.
    ColorSchemeSource* colorScheme = nullptr;
    // Tests only: the user's folders in place of the desktop's. It must outlive the app.
    const UserDirs* userDirs = nullptr;
    // Once the shell shows, ready the reader's fonts and the primary Bible's words in idle time
    // (ReaderWarmup). The app's entry turns it on; tests and benchmarks that build the app see
    // only the work they cause unless they ask for it.
    bool warmReader = false;
    // Register the vendored fonts under the data folder just before the shell is built (the
    // splash shows no text). The app's entry turns it on; tests and benchmarks register the
    // fonts they use themselves.
    bool registerFonts = false;
  };

  explicit CorvellaApp(Options options);
  ~CorvellaApp() override;
  CorvellaApp(const CorvellaApp&) = delete;
  CorvellaApp& operator=(const CorvellaApp&) = delete;

  AppState& state() { return *_state; }
  UrlLauncher& urlLauncher() { return *_launcher; }
  CvThemeHost& theme() { return *_theme; }
  CvToastHost& toasts() { return *_toasts; }
  // What a screen on `navigator` is given.
  ScreenContext screenContext(CvNavigator& navigator);
  // Null before start-up has ended.
  RootShell* shell() const { return _shell; }
  CvNavigator* rootNavigator() const { return _rootNav; }
  CvBackKeys* backKeys() const { return _backKeys.get(); }
  bool showingSplash() const { return _shell == nullptr; }
  // Null unless Options::warmReader and the shell shows.
  const ReaderWarmup* readerWarmup() const { return _warmup.get(); }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;
  // Paints the theme's surface under every page: the host's view under the app is black, and a
  // page that leaves parts of itself bare (the day reader's body over its backdrop) shows what
  // lies below.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void onStateChanged();
  void applyTheme();
  void showShell();
  void attachWindow();
  void updateToastInset();
  static void _onDisposed(gpointer self, GObject* object);

  Options _options;
  SystemClock _systemClock;
  Clock& _clock;
  SystemClipboard _clipboard;
  GlibTimerSource _timers;
  Timer _toastInsetSoon;
  FileAssetBundle _assets;
  SystemUserDirs _systemUserDirs;
  GtkFrameScheduler _frames;
  GioMemoryPressure _memory;
  WindowLifecycle _lifecycle;
  std::unique_ptr<UrlLauncher> _launcher;
  std::unique_ptr<PortalColorScheme> _portal;  // when Options::colorScheme is null
  std::unique_ptr<CvThemeHost> _theme;
  std::unique_ptr<AppState> _state;
  AppState::Subscription _watch;

  Gtk::Widget* _splash = nullptr;
  RootShell* _shell = nullptr;
  CvNavigator* _rootNav = nullptr;
  CvToastHost* _toasts = nullptr;
  Gtk::Window* _window = nullptr;
  std::unique_ptr<CvBackKeys> _backKeys;
  std::unique_ptr<CvWindowSizeKeeper> _sizeKeeper;
  std::unique_ptr<ReaderWarmup> _warmup;
  ScopedConnection _activeWatch;
  bool _disposed = false;  // GTK destroyed the widget before the wrapper went
};

}  // namespace cv
