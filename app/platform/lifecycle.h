// Application lifecycle notifications: the app coming back to the foreground.
#pragma once

#include <sigc++/sigc++.h>

namespace cv {

// Emits on the main thread only.
class Lifecycle {
 public:
  virtual ~Lifecycle();
  // The app was resumed: it is in the foreground again after having left it.
  sigc::signal<void()>& signalResumed() { return _resumed; }

 protected:
  void emitResumed() { _resumed.emit(); }

 private:
  sigc::signal<void()> _resumed;
};

// Driven by the window glue, which reports whether the app's window is active.
class WindowLifecycle final : public Lifecycle {
 public:
  // The app starts in the foreground; resumed fires on each inactive -> active change.
  void setActive(bool active);
  bool active() const { return _active; }

 private:
  bool _active = true;
};

}  // namespace cv
