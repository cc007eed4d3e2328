// Keeps a window at the size its desktop last gave it when that size is smaller than before.
#pragma once

#include <gtkmm.h>

#include "platform/scoped_connection.h"
#include "platform/timer.h"

namespace cv {

// A page lays out its side margins for the width it was last given (a wide window centres the
// column with wide margins), so when the desktop hands a window back a smaller size (leaving full
// screen or a maximised state), or a page last laid out full screen is shown again, GTK first
// measures those old margins, finds them wider than the window, and asks the desktop to make the
// window that wide. The keeper remembers the size the desktop gave and, for a second after it,
// asks for it again whenever the window has been laid out at another size (three times at most,
// so a window whose content truly needs more room is left alone). Once the pages have been laid
// out at that size and fit it, a larger size given later is the user's and stands.
// Main thread only; it lives no longer than the window.
class CvWindowSizeKeeper {
 public:
  CvWindowSizeKeeper(Gtk::Window& window, TimerSource& timers);

  CvWindowSizeKeeper(const CvWindowSizeKeeper&) = delete;
  CvWindowSizeKeeper& operator=(const CvWindowSizeKeeper&) = delete;

 private:
  void _onConfigure();
  void _onAllocate();
  void _owe(int width, int height, int x, int y);
  void _forget();
  int _minimumWidth() const;
  void _frameOrigin(int& x, int& y) const;
  void _checkSoon();
  void _check();

  Gtk::Window& _window;
  TimerSource& _timers;
  int _lastWidth = -1, _lastHeight = -1;  // the window's size and place at the last configure
  int _lastX = 0, _lastY = 0;
  int _wantWidth = -1, _wantHeight = -1;  // the smaller size the desktop gave, while it is owed
  int _wantX = 0, _wantY = 0;             // and where the window was then
  bool _fits = false;                     // laid out at the owed size, and the layout fitted it
  int _tries = 0;
  Timer _soon, _owed;
  ScopedConnection _configure, _allocate;
};

}  // namespace cv
