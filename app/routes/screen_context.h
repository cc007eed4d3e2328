// What every screen is handed by its factory: the app's state and services and the navigator of
// the stack the screen lives on.
#pragma once

namespace cv {

class AppState;
class AssetBundle;
class Clipboard;
class Clock;
class CvNavigator;
class CvThemeHost;
class CvToastHost;
class FrameScheduler;
class TimerSource;
class UrlLauncher;
class UserDirs;

// Main thread only. A screen keeps its own copy for its whole life; everything referred to is
// owned by the app root (or the test) and outlives every screen.
struct ScreenContext {
  AppState& state;
  // The stack of the screen's tab, or the root stack for screens shown above the shell.
  CvNavigator& navigator;
  // Theme, text scale and their change signal.
  CvThemeHost& theme;
  // The window's short messages.
  CvToastHost& toasts;
  Clipboard& clipboard;
  UrlLauncher& launcher;
  const Clock& clock;
  FrameScheduler& frames;
  TimerSource& timers;
  // The app's bundled assets (pictures, licence texts); any thread may read it.
  AssetBundle& bundle;
  // The user's downloads, documents and home folders.
  const UserDirs& userDirs;

  // The outermost stack above `navigator` (itself when there is none): sheets and dialogs that
  // cover the whole window, tab bar included, are presented there.
  CvNavigator& outermostNavigator() const;
  // The same services for a screen on `other`.
  ScreenContext on(CvNavigator& other) const;
};

}  // namespace cv
