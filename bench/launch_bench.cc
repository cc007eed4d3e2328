// Launch to the first painted frame: the bundle's program beside a bare gtkmm window (and, when
// CV_LAUNCH_BENCH_OLD names another build's bundle program, that program too), each started in a
// fresh process, in turns. Run under an X server with the DAMAGE extension (xvfb-run has it).
//
// The first frame is taken from outside, the same way for every program: this process watches
// the root window for a toplevel of the child's (its _NET_WM_PID) to be mapped, and the first
// drawing the server reports inside it after that is the frame. The time runs from just before
// the child is spawned to the moment the damage event arrives here.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <gdk/gdk.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_desktop.h"
#include "bench_main_loop.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Watches the screen from a connection of its own: maps of toplevels and every drawing.
class ScreenWatch {
 public:
  ScreenWatch() : _x(XOpenDisplay(nullptr)) {
    if (_x == nullptr) return;
    int error = 0;
    if (!XDamageQueryExtension(_x, &_damageEvent, &error)) {
      XCloseDisplay(_x);
      _x = nullptr;
      return;
    }
    _root = DefaultRootWindow(_x);
    _pidAtom = XInternAtom(_x, "_NET_WM_PID", False);
    XSelectInput(_x, _root, SubstructureNotifyMask);
    // Damage on the root covers what is drawn in every window on it.
    _damage = XDamageCreate(_x, _root, XDamageReportRawRectangles);
    XSync(_x, False);
  }
  ~ScreenWatch() {
    if (_x == nullptr) return;
    XDamageDestroy(_x, _damage);
    XCloseDisplay(_x);
  }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  bool usable() const { return _x != nullptr; }

  // Drops what was reported before a launch.
  void drain() {
    XSync(_x, False);
    while (XPending(_x) > 0) {
      XEvent e;
      XNextEvent(_x, &e);
    }
  }

  // The moment the first drawing inside a mapped toplevel of `pid` arrived, or nothing once
  // `deadline` has passed or the child has ended without one.
  std::optional<Clock::time_point> firstFrameOf(pid_t pid, Clock::time_point deadline) {
    Window mapped = 0;
    XRectangle box{};
    bool ended = false;
    for (;;) {
      while (XPending(_x) > 0) {
        XEvent e;
        XNextEvent(_x, &e);
        if (e.type == MapNotify && mapped == 0 && e.xmap.event == _root &&
            !e.xmap.override_redirect && pidOf(e.xmap.window) == pid) {
          mapped = e.xmap.window;
          box = geometryOf(mapped);
        } else if (e.type == _damageEvent + XDamageNotify && mapped != 0) {
          const auto& d = *reinterpret_cast<XDamageNotifyEvent*>(&e);
          if (overlaps(d.area, box)) return Clock::now();
        }
      }
      if (ended || Clock::now() >= deadline) return std::nullopt;
      // A child that ended is left unreaped (the caller reaps it); what it drew before it
      // ended is read once more, after a round trip.
      siginfo_t info{};
      ended = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
              info.si_pid == pid;
      if (ended) {
        XSync(_x, False);
      } else {
        pollfd fd{ConnectionNumber(_x), POLLIN, 0};
        poll(&fd, 1, 20);
      }
    }
  }

 private:
  long pidOf(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(_x, w, _pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
      if (type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
      XFree(data);
    }
    return pid;
  }

  XRectangle geometryOf(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(_x, w, &a);
    return XRectangle{static_cast<short>(a.x), static_cast<short>(a.y),
                      static_cast<unsigned short>(a.width), static_cast<unsigned short>(a.height)};
  }

  static bool overlaps(const XRectangle& a, const XRectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
  }

  Display* _x;
  Window _root = 0;
  Atom _pidAtom = None;
  int _damageEvent = 0;
  Damage _damage = 0;
};

// The children's own folders for their stores, settings and caches, so no user store is
// touched; removed when the program ends.
const fs::path& homeFolders() {
  struct Folders {
    fs::path dir;
    ~Folders() {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  };
  static const Folders folders = [] {
    std::string pattern = (fs::temp_directory_path() / "cv_launch_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    for (const char* sub : {"data", "config", "cache"})
      fs::create_directories(fs::path(pattern) / sub);
    return Folders{pattern};
  }();
  return folders.dir;
}

std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("XDG_DATA_HOME=") || entry.starts_with("XDG_CONFIG_HOME=") ||
        entry.starts_with("XDG_CACHE_HOME=") || entry.starts_with("GDK_GL=")) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("XDG_DATA_HOME=" + (homeFolders() / "data").string());
  env.push_back("XDG_CONFIG_HOME=" + (homeFolders() / "config").string());
  env.push_back("XDG_CACHE_HOME=" + (homeFolders() / "cache").string());
  // What the app's program sets for itself, so the bare window opens its display the same way.
  env.push_back("GDK_GL=disable");
  return env;
}

// Seconds from the spawn of `program` to its first painted frame; the child is ended after it.
std::optional<double> launchToFirstFrame(ScreenWatch& watch, const std::string& program) {
  static const std::vector<std::string> env = childEnvironment();
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (homeFolders() / "children.log").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);

  watch.drain();
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  const auto frame =
      watch.firstFrameOf(pid, start + std::chrono::milliseconds(cv::bench::kGiveUpMs));
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  if (!frame) return std::nullopt;
  return std::chrono::duration<double>(*frame - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Program {
  std::string name;
  std::string path;
  std::vector<double> seconds;
};

// The app and the bare window launched in turns, seven times each; the counters are the medians
// in seconds and the app's difference from the bare window's median.
void BM_LaunchToFirstFrame(benchmark::State& state) {
  static bool desktop = [] {
    gdk_init(nullptr, nullptr);
    cv::bench::standInForAWindowManager();
    return true;
  }();
  (void)desktop;
  ScreenWatch watch;
  if (!watch.usable()) return state.SkipWithError("no X display with the DAMAGE extension");
  std::vector<Program> programs{{"app", (fs::path(CV_BUNDLE_DIR) / "corvella").string(), {}},
                                {"bare", CV_BARE_WINDOW, {}}};
  if (const char* old = std::getenv("CV_LAUNCH_BENCH_OLD"); old != nullptr && *old != '\0') {
    programs.insert(programs.begin(), Program{"old", old, {}});
  }
  // One unmeasured launch each: the store is created, the caches filled, the files read once.
  for (Program& p : programs) {
    if (!launchToFirstFrame(watch, p.path))
      return state.SkipWithError(("no first frame from " + p.path).c_str());
  }
  for (auto _ : state) {
    for (Program& p : programs) {
      const auto seconds = launchToFirstFrame(watch, p.path);
      if (!seconds) return state.SkipWithError(("no first frame from " + p.path).c_str());
      p.seconds.push_back(*seconds);
    }
  }
  const double bare = median(programs.back().seconds);
  for (const Program& p : programs) {
    const double m = median(p.seconds);
    state.counters[p.name + "_s"] = m;
    if (&p != &programs.back()) state.counters[p.name + "_minus_bare_s"] = m - bare;
  }
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace
