// Helpers for UI tests: main-loop pumping, starting the bundle as a child process, X window queries.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glib.h>

namespace cv {
class WorkerPool;
}

namespace cv::test {

// How long a UI test waits for a condition before it fails: long enough for a loaded machine.
// It only catches a hang; a test never waits for a fixed time and then asserts.
inline constexpr int kWaitMs = 30000;

// Runs the default GLib main context until `predicate` holds or `timeoutMs` passes.
// Returns whether the predicate held. The predicate is checked before each iteration.
bool runUntil(const std::function<bool()>& predicate, int timeoutMs = kWaitMs);

// Runs the default main context for about `ms` milliseconds, and at least until nothing is
// pending. Only for showing that something does NOT happen.
void pumpFor(int ms);

// Runs the main loop until every task submitted to `pool` before the call has ended and the
// main-loop tasks those posted (postToMain) before ending have run. Meanwhile it holds each
// of the pool's threads in turn; false when that did not happen within the time.
bool drainWorkers(WorkerPool& pool, int timeoutMs = kWaitMs);

// Collects the criticals and warnings GLib, GObject and GTK log while it lives, so a test can
// check that a teardown logged none (they are not fatal in the test programs).
class LogWatch {
 public:
  LogWatch();
  ~LogWatch();
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;
  const std::vector<std::string>& messages() const { return _messages; }

 private:
  static void onLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self);
  std::vector<std::pair<std::string, guint>> _handlers;
  std::vector<std::string> _messages;
};

// The fresh per-run folder the test main made (XDG_DATA_HOME and XDG_CONFIG_HOME live below it).
const std::string& tempRoot();
void setTempRoot(const std::string& path);

// A new empty folder below tempRoot().
std::string makeTempDir(const std::string& stem);

// Copies a folder tree (files, folders, symlinks as links). Returns false on any failure.
bool copyTree(const std::string& from, const std::string& to);

// A program started with g_spawn; killed (SIGTERM, then SIGKILL) and reaped when destroyed.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts `argv[0]` with the given arguments; `env` entries override the inherited environment.
  bool start(const std::vector<std::string>& argv,
             const std::map<std::string, std::string>& env = {});
  GPid pid() const { return _pid; }
  bool running() const { return _pid != 0 && !_exited; }
  bool exited() const { return _exited; }
  // Wait status as given by waitpid; valid once exited().
  int waitStatus() const { return _status; }
  // Pumps the main loop until the process ends; returns whether it did within the time.
  bool waitForExit(int timeoutMs);
  void terminate();
  // What the child wrote to its standard error (collected while the main loop runs).
  const std::string& stderrText() const { return _stderr; }

 private:
  static void onChildExit(GPid pid, gint status, gpointer self);
  static gboolean onStderr(GIOChannel* channel, GIOCondition condition, gpointer self);

  GPid _pid = 0;
  bool _exited = false;
  int _status = 0;
  guint _watch = 0;
  guint _errWatch = 0;
  GIOChannel* _errChannel = nullptr;
  std::string _stderr;
};

// Starts the built bundle's program (CV_BUNDLE_DIR unless `bundleDir` is given) with `args`.
bool startBundle(ChildProcess& process, const std::vector<std::string>& args = {},
                 const std::string& bundleDir = {},
                 const std::map<std::string, std::string>& env = {});

// Makes a private copy of the built bundle below tempRoot() and returns its folder (empty on
// failure). The program and libraries are copied (the program finds its files from its own
// path); data/assets links to the original tree. `appLibrary`, when given, replaces
// lib/libapp_snapshot.so; `withIcon` false leaves data/app_icon.png out.
std::string copyBundle(const std::string& appLibrary = {}, bool withIcon = true);

// One top-level X window as the X server sees it.
struct XWindowInfo {
  unsigned long id = 0;
  long pid = -1;         // _NET_WM_PID, -1 when unset
  std::string title;     // _NET_WM_NAME, or WM_NAME when that is unset
  bool mapped = false;   // map state is viewable
  bool hasIcon = false;  // _NET_WM_ICON is set
  int width = 0;
  int height = 0;
};

// The top-level X windows (children of the root window) on the default display.
std::vector<XWindowInfo> topLevelWindows();

// The top-level windows whose _NET_WM_PID is `pid`.
std::vector<XWindowInfo> windowsOfProcess(long pid);

// Asks the window to close as a window manager would (WM_DELETE_WINDOW). Returns whether sent.
bool requestClose(unsigned long windowId);

// Pumps the main loop until the process has a window matching `predicate`; returns it if found.
bool waitForWindow(long pid, const std::function<bool(const XWindowInfo&)>& predicate,
                   int timeoutMs, XWindowInfo* found = nullptr);

}  // namespace cv::test
