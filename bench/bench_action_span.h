// One user action timed to the first painted frame that shows its result, with where the wall
// time went (the action, the wait for the frame, a core, the X server): shared by the benchmarks
// that time a tap or a page turn.
#pragma once

#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_main_loop.h"
#include "bench_window.h"

namespace cv::bench::span {

using cv::bench::Clock;
using cv::bench::threadCpuMs;

inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


// CPU time of the X server in milliseconds, when CV_BENCH_XSERVER_PID names its process (run
// the server by hand then, e.g. `Xvfb :91 & DISPLAY=:91 ...`); -1 without it. Tells drawing
// the server does for the app from the app's own work.
inline double serverCpuMs() {
  static const char* pid = std::getenv("CV_BENCH_XSERVER_PID");
  if (pid == nullptr || *pid == 0) return -1;
  std::ifstream in(std::string("/proc/") + pid + "/schedstat");
  double ns = 0;
  if (!(in >> ns)) return -1;
  return ns / 1e6;
}

// Time the UI thread stood ready to run while other processes had the cores (ms); tells a
// loaded machine's delay from waiting for the X server or the frame clock.
inline double runQueueMs() {
  std::ifstream in("/proc/thread-self/schedstat");
  double cpuNs = 0, waitNs = 0;
  if (!(in >> cpuNs >> waitNs)) return 0;
  return waitNs / 1e6;
}

// Times one user action to the first painted frame that shows its result: wall time as the
// iteration's time, the UI thread's CPU over the same span as "ui_cpu_ms", and the frames
// painted in it as "frames" (1 when the result shows in the first frame after the action); the
// median wall time as "median_ms", which other work on a shared machine moves less than the mean.
// Where the rest of the wall time went: "action_ms" the action itself (building and pushing the
// page), "to_frame_ms" up to the start of the next frame (more than action_ms when the frame
// clock held it back), "queued_ms" the UI thread waiting for a core, and "x_cpu_ms" the X
// server's CPU when it is known (serverCpuMs).
struct Span {
  Span(benchmark::State& s, Gtk::Window& window) : state(s) {
    _clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    _hook = g_signal_connect(_clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                               auto* self = static_cast<Span*>(data);
                               if (self->_timing) ++self->_frames;
                               self->_lastFrame = Clock::now();
                             }),
                             this);
    _beforeHook = g_signal_connect(_clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                     auto* self = static_cast<Span*>(data);
                                     if (self->_timing && !self->_started) {
                                       self->_started = true;
                                       self->_wait += msSince(self->_start);
                                     }
                                   }),
                                   this);
  }
  ~Span() {
    g_signal_handler_disconnect(_clock, _hook);
    g_signal_handler_disconnect(_clock, _beforeHook);
    state.counters["action_ms"] = benchmark::Counter(_action, benchmark::Counter::kAvgIterations);
    state.counters["to_frame_ms"] = benchmark::Counter(_wait, benchmark::Counter::kAvgIterations);
    state.counters["ui_cpu_ms"] = benchmark::Counter(_cpu, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(_frames, benchmark::Counter::kAvgIterations);
    state.counters["queued_ms"] = benchmark::Counter(_queued, benchmark::Counter::kAvgIterations);
    if (_server >= 0) state.counters["x_cpu_ms"] = benchmark::Counter(_server, benchmark::Counter::kAvgIterations);
    if (!_walls.empty()) {
      std::sort(_walls.begin(), _walls.end());
      state.counters["median_ms"] = _walls[_walls.size() / 2];
    }
  }
  void begin() {
    // Idle past the last frame, as between a user's actions: 25 ms without one (what the last
    // step set going, a page's removal or a colour transition, has run out), 1 s at most.
    const Clock::time_point latest = Clock::now() + std::chrono::seconds(1);
    do {
      cv::bench::pumpFor(5);
    } while (Clock::now() - _lastFrame < std::chrono::milliseconds(25) && Clock::now() < latest);
    _timing = true;
    _started = false;
    _start = Clock::now();
    _cpuStart = threadCpuMs();
    _serverStart = serverCpuMs();
    _queuedStart = runQueueMs();
  }
  // The action itself has run (the page is built and pushed); the frame is still to come.
  void acted() { _action += msSince(_start); }
  void end() {
    _cpu += threadCpuMs() - _cpuStart;
    _queued += runQueueMs() - _queuedStart;
    if (_serverStart >= 0) _server = std::max(_server, 0.0) + serverCpuMs() - _serverStart;
    const double wall = std::chrono::duration<double>(Clock::now() - _start).count();
    _walls.push_back(wall * 1e3);
    state.SetIterationTime(wall);
    _timing = false;
  }

  benchmark::State& state;

 private:
  GdkFrameClock* _clock = nullptr;
  gulong _hook = 0;
  gulong _beforeHook = 0;
  bool _started = false;
  Clock::time_point _lastFrame{};
  double _wait = 0;    // from the action to the start of the frame that follows it
  double _action = 0;  // the action alone
  bool _timing = false;
  double _frames = 0;
  double _cpu = 0;
  double _cpuStart = 0;
  double _queued = 0;
  double _queuedStart = 0;
  double _server = -1;  // the X server's CPU over the spans; -1 when not known
  double _serverStart = -1;
  Clock::time_point _start{};
  std::vector<double> _walls;  // ms
};

}  // namespace cv::bench::span
