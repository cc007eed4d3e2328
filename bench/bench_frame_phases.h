// Where the wall time from an action to its painted frame goes: the UI thread's CPU, its wait
// for a CPU (run queue, the machine's other load), and its sleep, split into the sleep before
// the frame starts (the main loop waiting for the frame clock) and the sleep inside the frame's
// paint (blocked on the X server), with the X server's own CPU over the same span.
#pragma once

#include <gtkmm.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_main_loop.h"

namespace cv::bench {

// The calling thread's CPU time and run-queue wait, in ms (/proc/thread-self/schedstat).
struct ThreadSched {
  double cpu = 0;
  double runq = 0;
  static ThreadSched now() {
    ThreadSched s;
    std::ifstream in("/proc/thread-self/schedstat");
    long long cpu = 0, wait = 0;
    if (in >> cpu >> wait) s.cpu = static_cast<double>(cpu) / 1e6, s.runq = static_cast<double>(wait) / 1e6;
    return s;
  }
};

// The CPU time (user + system, ms) of the X server this program draws on: the process named by
// CV_BENCH_XSERVER_PID, else the one found once by its display number among the processes named
// Xvfb; -1 when there is none.
inline double xServerCpuMs() {
  static std::string statPath = [] {
    if (const char* pid = std::getenv("CV_BENCH_XSERVER_PID"); pid != nullptr && *pid != 0) {
      return "/proc/" + std::string(pid) + "/stat";
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] != ':') return std::string();
    const std::string wanted = std::string(display).substr(0, std::string(display).find('.'));
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream cmd(entry.path() / "cmdline", std::ios::binary);
      std::string line((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
      if (line.rfind("Xvfb", 0) != 0 && line.find("/Xvfb") == std::string::npos) continue;
      std::istringstream args(line);
      std::string arg;
      while (std::getline(args, arg, '\0')) {
        if (arg == wanted) return (entry.path() / "stat").string();
      }
    }
    return std::string();
  }();
  if (statPath.empty()) return -1;
  std::ifstream in(statPath);
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Watches a window's frame clock from begin() to end(): totals over the span, and the last
// frame's paint phase. Add the counters to a benchmark with report().
class FramePhases {
 public:
  explicit FramePhases(Gtk::Window& window) : _clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    _ids[0] = g_signal_connect(_clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                 auto* f = static_cast<FramePhases*>(self);
                                 if (!f->_on) return;
                                 if (f->_frames == 0) f->_firstFrame = Point::now();
                                 f->_frameStart = Point::now();
                               }),
                               this);
    // Run after the layout's own handlers (the sizer connects anew each frame): the paint starts here.
    _ids[1] = g_signal_connect_after(_clock, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                 auto* f = static_cast<FramePhases*>(self);
                                 if (f->_on) f->_paintStart = Point::now();
                               }),
                               this);
    _ids[2] = g_signal_connect(_clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                 auto* f = static_cast<FramePhases*>(self);
                                 if (!f->_on) return;
                                 const Point p = Point::now();
                                 f->_layoutSum += f->_paintStart - f->_frameStart;
                                 f->_paintSum += p - f->_paintStart;
                                 f->_frameSum += p - f->_frameStart;
                                 ++f->_frames;
                               }),
                               this);
  }
  ~FramePhases() {
    for (gulong id : _ids) g_signal_handler_disconnect(_clock, id);
  }

  void begin() {
    _on = true;
    _frames = 0;
    _start = Point::now();
  }
  void end() {
    _on = false;
    const Point stop = Point::now();
    _total += stop - _start;
    // Before the first frame: the action's own work and the wait for the frame clock.
    if (_frames > 0) _before += _firstFrame - _start;
    _framesTotal += _frames;
    ++_spans;
    _x += (_xEnd = xServerCpuMs()) - _xStart;
  }
  // Call right before begin() when the X server's CPU should be counted (a /proc read).
  void markServer() { _xStart = xServerCpuMs(); }

  void report(benchmark::State& state) const {
    if (_spans == 0) return;
    const double n = _spans;
    auto put = [&](const char* name, double v) { state.counters[name] = v / n; };
    put("cpu_ms", _total.cpu);
    put("runq_ms", _total.runq);
    put("sleep_ms", _total.sleep());
    put("pre_frame_wall_ms", _before.wall);
    put("pre_frame_cpu_ms", _before.cpu);
    put("pre_frame_sleep_ms", _before.sleep());
    put("frame_wall_ms", _frameSum.wall);
    put("frame_cpu_ms", _frameSum.cpu);
    put("layout_cpu_ms", _layoutSum.cpu);
    put("paint_cpu_ms", _paintSum.cpu);
    put("paint_sleep_ms", _paintSum.sleep());
    put("frames", _framesTotal);
    if (_xStart >= 0) put("xserver_cpu_ms", _x);
  }

 private:
  struct Point {
    double wall = 0, cpu = 0, runq = 0;
    static Point now() {
      const ThreadSched s = ThreadSched::now();
      return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(),
              s.cpu, s.runq};
    }
    Point operator-(const Point& o) const { return {wall - o.wall, cpu - o.cpu, runq - o.runq}; }
    Point& operator+=(const Point& o) {
      wall += o.wall, cpu += o.cpu, runq += o.runq;
      return *this;
    }
    double sleep() const { return wall - cpu - runq; }
  };

  GdkFrameClock* _clock;
  gulong _ids[3] = {};
  bool _on = false;
  int _frames = 0;
  double _framesTotal = 0;
  int _spans = 0;
  Point _start, _firstFrame, _frameStart, _paintStart;
  Point _total, _before, _layoutSum, _paintSum, _frameSum;
  double _xStart = -1, _xEnd = 0, _x = 0;
};

}  // namespace cv::bench
