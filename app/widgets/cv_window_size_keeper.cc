// Asks again for the size the desktop gave a window when stale margins made GTK widen it.
#include "widgets/cv_window_size_keeper.h"

namespace cv {
namespace {

constexpr int kMaxTries = 3;
constexpr std::chrono::milliseconds kOwedFor{1000};

bool fillsTheScreen(Gtk::Window& window) {
  Glib::RefPtr<Gdk::Window> w = window.get_window();
  return w && (w->get_state() & (Gdk::WINDOW_STATE_FULLSCREEN | Gdk::WINDOW_STATE_MAXIMIZED)) != 0;
}

}  // namespace

CvWindowSizeKeeper::CvWindowSizeKeeper(Gtk::Window& window, TimerSource& timers)
    : _window(window), _timers(timers) {
  _configure = _window.signal_configure_event().connect(
      [this](GdkEventConfigure*) {
        _onConfigure();
        return false;
      },
      false);
  _allocate = _window.signal_size_allocate().connect([this](Gtk::Allocation&) { _onAllocate(); });
}

void CvWindowSizeKeeper::_frameOrigin(int& x, int& y) const {
  // Where the desktop has the frame now (the window's own idea of its position can lag).
  x = y = 0;
  if (Glib::RefPtr<const Gdk::Window> w = _window.get_window()) w->get_root_origin(x, y);
}

int CvWindowSizeKeeper::_minimumWidth() const {
  int minimum = 0, natural = 0;
  _window.get_preferred_width(minimum, natural);
  return minimum;
}

void CvWindowSizeKeeper::_owe(int width, int height, int x, int y) {
  _wantWidth = width;
  _wantHeight = height;
  _wantX = x;
  _wantY = y;
  _tries = 0;
  _fits = false;
  // GTK's own widening comes a configure or two later; past this the size is the user's again.
  _owed = _timers.once(kOwedFor, [this] {
    _wantWidth = _wantHeight = -1;
    _fits = false;
  });
}

void CvWindowSizeKeeper::_onConfigure() {
  // The window's size as the desktop set it, without the client-side frame (as resize() takes it).
  int width = 0, height = 0, x = 0, y = 0;
  _window.get_size(width, height);
  _frameOrigin(x, y);
  const bool owing = _wantWidth > 0;
  if (owing && _fits && (width > _wantWidth || height > _wantHeight)) {
    // The pages were laid out at the owed size and fitted it: a larger size given since is the
    // user's (a resize dragged back out, or one the program made), and it stands.
    _forget();
  } else if (_lastWidth > 0 && !fillsTheScreen(_window)) {
    const bool owedStillFits = owing && width >= _wantWidth && height >= _wantHeight;
    if ((width < _lastWidth || height < _lastHeight) && !owedStillFits) {
      _owe(width, height, x, y);  // the desktop gave less
    } else if (!owing && width > _lastWidth && width == _minimumWidth()) {
      _owe(_lastWidth, _lastHeight, _lastX, _lastY);  // GTK widened the window to old margins
    }
  }
  if (_wantWidth > 0 && (width != _wantWidth || height != _wantHeight)) _checkSoon();
  _lastWidth = width;
  _lastHeight = height;
  _lastX = x;
  _lastY = y;
}

void CvWindowSizeKeeper::_onAllocate() {
  if (_wantWidth <= 0 && _lastWidth > 0 && !fillsTheScreen(_window)) {
    int width = 0, height = 0;
    _window.get_size(width, height);
    // Laid out narrower than it now asks to be: GTK is about to widen the window.
    if (_minimumWidth() > width) {
      int x = 0, y = 0;
      _frameOrigin(x, y);
      _owe(width, height, x, y);
    }
  }
  if (_wantWidth > 0) {
    int width = 0, height = 0;
    _window.get_size(width, height);
    if (width == _wantWidth && height == _wantHeight && _minimumWidth() <= width) _fits = true;
    _checkSoon();
  }
}

void CvWindowSizeKeeper::_forget() {
  _wantWidth = _wantHeight = -1;
  _fits = false;
  _owed.cancel();
}

void CvWindowSizeKeeper::_checkSoon() {
  if (_soon.active()) return;
  // Below redraw: the pages' margins follow their new allocation first.
  _soon = _timers.idle([this] {
    _check();
    return false;
  });
}

void CvWindowSizeKeeper::_check() {
  if (_wantWidth <= 0) return;
  int width = 0, height = 0;
  _window.get_size(width, height);
  if (width == _wantWidth && height == _wantHeight) {
    // Before any widening the size is simply kept; after one, the window is back, and the
    // desktop may have moved it to fit it while it was wider: back where it was too.
    if (_tries == 0) return;
    int x = 0, y = 0;
    _frameOrigin(x, y);
    if (x != _wantX || y != _wantY) _window.move(_wantX, _wantY);
    _forget();
    return;
  }
  if (fillsTheScreen(_window) || _tries >= kMaxTries) {
    _forget();
    return;
  }
  ++_tries;
  _window.resize(_wantWidth, _wantHeight);
}

}  // namespace cv
