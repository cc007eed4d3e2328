// The application root: state and services, theme, splash, then the root shell.
#include "corvella_app_gtk.h"

#include <glib.h>

#include <utility>

#include "l10n.h"
#include "platform/fonts.h"
#include "platform/worker_pool.h"
#include "root_shell_gtk.h"
#include "screens/bible/reader_warmup.h"
#include "widgets/cv_back_keys.h"
#include "widgets/cv_window_size_keeper.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_spinner.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"

namespace cv {
namespace {

// The page shown while start-up work runs: an indeterminate spinner centred on the page
// background, with no text and no controls.
class SplashScreen : public Gtk::Box {
 public:
  SplashScreen() {
    set_name("splash");
    get_style_context()->add_class("cv-page");
    _spinner.set_name("splashSpinner");
    _spinner.set_size_request(40, 40);
    _spinner.set_halign(Gtk::ALIGN_CENTER);
    _spinner.set_valign(Gtk::ALIGN_CENTER);
    _spinner.set_hexpand(true);
    _spinner.set_vexpand(true);
    pack_start(_spinner, Gtk::PACK_EXPAND_WIDGET);
    _spinner.start();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const Rgb& surface = cvThemeOf(*this).colors.surface;
    const Gdk::RGBA c = cvRgba(surface);
    cr->set_source_rgb(c.get_red(), c.get_green(), c.get_blue());
    cr->paint();
    return Gtk::Box::on_draw(cr);
  }

 private:
  CvSpinner _spinner;
};

std::unique_ptr<UrlLauncher> makeLauncher(engine::UrlLauncher* service) {
  if (service != nullptr) return std::make_unique<ForwardingUrlLauncher<engine::UrlLauncher>>(*service);
  return std::make_unique<GioUrlLauncher>();
}

}  // namespace

CorvellaApp::CorvellaApp(Options options)
    : _options(std::move(options)),
      _clock(_options.clock != nullptr ? *_options.clock : _systemClock),
      _assets(_options.dataDirectory),
      _frames(*this),
      _launcher(makeLauncher(_options.urlLauncher)),
      _theme(std::make_unique<CvThemeHost>()) {
  set_name("CorvellaApp");
  // When GTK destroys this widget (its window closes), the C object is disposed before the
  // wrapper is deleted: the destructor then must not touch it.
  g_object_weak_ref(G_OBJECT(gobj()), &CorvellaApp::_onDisposed, this);
  _theme->attachTo(*this);
  if (_options.colorScheme == nullptr) _portal = std::make_unique<PortalColorScheme>();
  _theme->followColorScheme(_options.colorScheme != nullptr ? _options.colorScheme : _portal.get());
  get_style_context()->add_class("cv-root");
  // The interface is English only.
  Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR);

  _state = std::make_unique<AppState>(AppStateServices{
      .openPrefs = _options.openPrefs,
      .assets = _assets,
      .clock = _clock,
      .frames = _frames,
      .memory = _memory,
      .lifecycle = _lifecycle,
      .workers = WorkerPool::shared(),
      .scheduler = _options.scheduler,  // none on the desktop: no reminders are scheduled or delivered
      .text = [](std::string_view key) { return L::get(key); },
  });

  auto* splash = Gtk::make_managed<SplashScreen>();
  _splash = splash;
  add(*splash);
  _toasts = Gtk::make_managed<CvToastHost>();
  add_overlay(*_toasts);

  _watch = _state->listen([this] { onStateChanged(); });
  // Start-up runs on its own; the listener above turns the splash into the shell when it ends.
  _state->init();
  applyTheme();  // init has read the stored theme mode and text scale already
  if (_state->ready()) showShell();
}

CorvellaApp::~CorvellaApp() {
  _watch.reset();
  _warmup.reset();
  _backKeys.reset();
  _activeWatch.disconnect();
  // Views go before the state and services they use. When GTK destroyed this widget its
  // children went with it.
  if (!_disposed) {
    g_object_weak_unref(G_OBJECT(gobj()), &CorvellaApp::_onDisposed, this);
    for (Gtk::Widget* child : get_children()) gtk_widget_destroy(child->gobj());
  }
  _shell = nullptr;
  _rootNav = nullptr;
  _toasts = nullptr;
  _splash = nullptr;
  _state.reset();
  _theme->detach();
  _theme.reset();
}

void CorvellaApp::_onDisposed(gpointer self, GObject*) { static_cast<CorvellaApp*>(self)->_disposed = true; }

ScreenContext CorvellaApp::screenContext(CvNavigator& navigator) {
  return ScreenContext{
      .state = *_state,
      .navigator = navigator,
      .theme = *_theme,
      .toasts = *_toasts,
      .clipboard = _clipboard,
      .launcher = *_launcher,
      .clock = _clock,
      .frames = _frames,
      .timers = _timers,
      .bundle = _assets,
      .userDirs = _options.userDirs != nullptr ? *_options.userDirs : _systemUserDirs,
  };
}

void CorvellaApp::onStateChanged() {
  applyTheme();
  if (_state->ready() && _shell == nullptr) showShell();
  if (_warmup) _warmup->update();
}

void CorvellaApp::applyTheme() {
  _theme->setMode(_state->themeMode());
  _theme->setUserTextScale(_state->textScale());
}

void CorvellaApp::showShell() {
  if (_options.registerFonts) fonts::registerAppFonts(_options.dataDirectory);
  _rootNav = Gtk::make_managed<CvNavigator>();
  _rootNav->set_name("rootNavigator");
  _shell = Gtk::make_managed<RootShell>(screenContext(*_rootNav), _options.links);
  if (_options.quit) _shell->setQuitHandler(_options.quit);
  _rootNav->setRootPage(*_shell);
  RootShell* shell = _shell;
  _rootNav->setRootBackHandler([shell] { return shell->handleBack(); });
  _rootNav->signal_changed().connect(sigc::mem_fun(*this, &CorvellaApp::updateToastInset));
  _shell->signal_chrome_changed().connect(sigc::mem_fun(*this, &CorvellaApp::updateToastInset));
  // A new text scale changes the bar's height once the restyled bar has been measured.
  _theme->signal_changed().connect([this] {
    _toastInsetSoon = _timers.idle([this] {
      updateToastInset();
      return false;
    });
  });

  if (_splash != nullptr) {
    Gtk::Widget* splash = _splash;
    _splash = nullptr;
    gtk_widget_destroy(splash->gobj());
  }
  add(*_rootNav);
  _rootNav->show_all();
  updateToastInset();
  attachWindow();
  if (_options.warmReader) {
    _warmup = std::make_unique<ReaderWarmup>(*_state, *_theme, create_pango_context());
    _warmup->update();
  }
}

void CorvellaApp::updateToastInset() {
  if (_toasts == nullptr) return;
  const bool shellOnTop = _shell != nullptr && _rootNav != nullptr && _rootNav->pageCount() == 1;
  _toasts->setBottomInset(shellOnTop ? _shell->tabBarHeight() : 0);
}

bool CorvellaApp::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  get_style_context()->render_background(cr, 0, 0, get_allocated_width(), get_allocated_height());
  return Gtk::Overlay::on_draw(cr);
}

void CorvellaApp::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Overlay::on_hierarchy_changed(previous);
  attachWindow();
}

void CorvellaApp::attachWindow() {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window != nullptr && !gtk_widget_is_toplevel(GTK_WIDGET(window->gobj()))) window = nullptr;
  if (window != _window) {
    _activeWatch.disconnect();
    _backKeys.reset();
    _sizeKeeper.reset();
    _window = window;
    if (_window != nullptr) {
      _window->get_style_context()->add_class("cv-window");
      _sizeKeeper = std::make_unique<CvWindowSizeKeeper>(*_window, _timers);
      // The app is in the foreground while its window is active.
      // Another window on the same data folder may have changed the user's data meanwhile.
      _activeWatch = _window->property_is_active().signal_changed().connect([this] {
        _lifecycle.setActive(_window->is_active());
        if (_window->is_active() && _state) _state->refreshFromStore();
      });
      _lifecycle.setActive(_window->is_active());
    }
  }
  if (_window != nullptr && _rootNav != nullptr && !_backKeys) {
    _backKeys = std::make_unique<CvBackKeys>(*_window, *_rootNav);
  }
}

}  // namespace cv
