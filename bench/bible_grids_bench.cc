// The Bible tab's frames on the real bundle, in a window under an X server (run it with
// xvfb-run): a filter keystroke in the book list to the first frame that shows the updated
// list, and a tap to the first frame of the Psalms chapter grid (150 cells) and of the Psalm 119
// verse grid (176 cells).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_window.h"
#include "screens/bible_chapter_screen.h"
#include "screens/bible_screen.h"

namespace {

using cv::bench::Clock;

using cv::bench::threadCpuMs;

// CPU time of the X server in milliseconds, when CV_BENCH_XSERVER_PID names its process (run
// the server by hand then, e.g. `Xvfb :91 & DISPLAY=:91 ...`); -1 without it. Tells drawing
// the server does for the app from the app's own work.
double serverCpuMs() {
  static const char* pid = std::getenv("CV_BENCH_XSERVER_PID");
  if (pid == nullptr || *pid == 0) return -1;
  std::ifstream in(std::string("/proc/") + pid + "/schedstat");
  double ns = 0;
  if (!(in >> ns)) return -1;
  return ns / 1e6;
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Time the UI thread stood ready to run while other processes had the cores (ms); tells a
// loaded machine's delay from waiting for the X server or the frame clock.
double runQueueMs() {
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

struct Tab : cv::bench::AppWindow {
  Tab() {
    if (!ok) return;
    app->shell()->selectTab(cv::RootShell::kBible);
    ok = cv::bench::pumpUntil([&] { return books().get_mapped(); });
  }
  cv::CvNavigator& nav() { return AppWindow::nav(cv::RootShell::kBible); }
  cv::BibleScreen& books() { return dynamic_cast<cv::BibleScreen&>(nav().rootPage()); }
  // Back, and past the navigator's removal of the page left (30 ms after the pop), so that
  // tearing it down falls in no timed span.
  void popAndSettle() {
    nav().pop();
    cv::bench::pumpFor(40);
  }
};

Tab& tab() {
  static Tab* t = [] {
    cv::bench::initGtk();  // with the bundle\'s fonts, as the app registers them
    return new Tab();
  }();
  return *t;
}

void BM_FilterKeystrokeToFrame(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  Gtk::Entry& field = t.books().field();
  field.set_text("");
  field.grab_focus();
  // "p" leaves out Genesis, the Backspace after it brings every book back.
  bool narrow = false;
  Span span(state, t.window);
  for (auto _ : state) {
    narrow = !narrow;
    span.begin();
    cv::bench::pressKey(t.window, narrow ? GDK_KEY_p : GDK_KEY_BackSpace);
    t.untilPainted([&] { return t.books().bookShown(1) != narrow; });
    span.end();
    t.settle();
  }
  if (field.get_text() != "" && field.get_text() != "p") state.SkipWithError("the keys did not reach the field");
  field.set_text("");
}
BENCHMARK(BM_FilterKeystrokeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapToPsalmsChapterGrid(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  Span span(state, t.window);
  for (auto _ : state) {
    span.begin();
    t.books().bookRow(19)->clicked();
    span.acted();
    t.untilPainted([&] { return t.nav().pageCount() == 2 && t.nav().topPage().get_mapped(); });
    span.end();
    t.popAndSettle();
  }
}
BENCHMARK(BM_TapToPsalmsChapterGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapToPsalm119VerseGrid(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  t.books().bookRow(19)->clicked();
  auto& chapters = dynamic_cast<cv::BibleChapterScreen&>(t.nav().topPage());
  t.untilPainted([&] { return chapters.get_mapped(); });
  Span span(state, t.window);
  for (auto _ : state) {
    span.begin();
    chapters.grid().activate(119);
    span.acted();
    t.untilPainted([&] { return t.nav().pageCount() == 3 && t.nav().topPage().get_mapped(); });
    span.end();
    t.popAndSettle();
  }
  t.popAndSettle();
}
BENCHMARK(BM_TapToPsalm119VerseGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
