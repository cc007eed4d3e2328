// The Strong's occurrences screen for H3068 (5,519 KJV verses) on the real bundle, in a window
// under an X server (run it with xvfb-run): the push to the first painted frame that shows the
// list, with the KJV and the Strong's index already loaded, and each scroll step to its frame.
// Each timed action starts after the main loop has idled for more than a frame interval, as a
// user's click or wheel step would; "cpu_ms" is the main thread's own time in it, so a wall
// time far above it is waiting (frame pacing or a second frame), not work.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_window.h"
#include "routes/screen_registry.h"
#include "screens/bible/strongs_occurrences_screen.h"

namespace {

using cv::bench::Clock;

using cv::bench::threadCpuMs;

// Counts the frames `window` paints while it lives.
struct FrameCount {
  explicit FrameCount(Gtk::Window& window) : clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    id = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer n) { ++*static_cast<int*>(n); }),
                          &frames);
  }
  ~FrameCount() { g_signal_handler_disconnect(clock, id); }
  GdkFrameClock* clock;
  gulong id = 0;
  int frames = 0;
};

// The CPU time of a frame's layout phase (size allocation, which builds the rows coming into
// view) and of its paint phase, from the frame clock's signals: handlers connected "after" run
// once the toplevel's and the windows' own handlers have done their work.
struct FramePhases {
  explicit FramePhases(Gtk::Window& window) : clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    // A phase not asked for in a frame emits nothing: each phase runs from the last mark.
    const char* signals[] = {"before-paint", "layout", "paint", "after-paint"};
    for (int i = 0; i < 4; ++i) {
      ids[i] = g_signal_connect_data(clock, signals[i], G_CALLBACK(+[](GdkFrameClock*, gpointer p) {
                                       static_cast<Mark*>(p)->phases->mark(static_cast<Mark*>(p)->phase);
                                     }), &marks[i], nullptr, G_CONNECT_AFTER);
      marks[i] = Mark{this, i};
    }
  }
  ~FramePhases() {
    for (gulong id : ids) g_signal_handler_disconnect(clock, id);
  }
  void mark(int phase) {
    const double now = threadCpuMs();
    if (phase == 1) layout += now - last;
    if (phase == 2) paint += now - last;
    last = now;
  }
  // Layout and paint time since the last call.
  std::pair<double, double> take() {
    const std::pair<double, double> out{layout, paint};
    layout = paint = 0;
    return out;
  }
  struct Mark {
    FramePhases* phases;
    int phase;
  };
  GdkFrameClock* clock;
  gulong ids[4]{};
  Mark marks[4]{};
  double last = 0;
  double layout = 0, paint = 0;
};

// Lets the previous frame pass, so the timed action does not start right after one.
void idle() { cv::bench::pumpFor(25); }

struct Window : cv::bench::AppWindow {
  Window() {
    if (!ok) return;
    app->shell()->selectTab(cv::RootShell::kBible);
    // The index loaded once, as it is after the Strong's sheet opened it.
    bool indexed = false;
    app->state().repo().strongs().onComplete(window, [&](const auto&) { indexed = true; });
    ok = cv::bench::pumpUntil([&] { return indexed; });
  }
  cv::ScreenContext& bible() { return app->shell()->tabContext(cv::RootShell::kBible); }
  cv::CvNavigator& stack() { return nav(cv::RootShell::kBible); }
};

Window& window() {
  static Window* w = [] {
    cv::bench::initGtk();  // with the bundle\'s fonts, as the app registers them
    return new Window();
  }();
  return *w;
}

cv::StrongsOccurrencesScreen* open(Window& w) {
  return dynamic_cast<cv::StrongsOccurrencesScreen*>(
      cv::openScreen("StrongsOccurrencesScreen", w.bible(), {{"code", "H3068"}}));
}

void BM_H3068PushToFirstListFrame(benchmark::State& state) {
  Window& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  double cpu = 0, slowest = 0;
  int frames = 0;
  for (auto _ : state) {
    idle();
    FrameCount painted(w.window);
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    cv::StrongsOccurrencesScreen* s = open(w);
    if (s == nullptr) return state.SkipWithError("no occurrences screen registered");
    w.untilPainted([&] { return s->loaded() && s->get_mapped() && s->list().isBuilt(0); });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cpu += threadCpuMs() - cpuStart;
    frames += painted.frames;
    slowest = std::max(slowest, seconds * 1000);
    state.SetIterationTime(seconds);
    if (s->verses().size() != 5519) return state.SkipWithError("H3068 does not list 5,519 verses");
    w.stack().pop();
    w.settle();
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  state.counters["max_ms"] = slowest;
  // Frames painted up to the one that shows the list: 1 when it lands in the first.
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_H3068PushToFirstListFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// One step a page down (arg 0), or a mouse-wheel step (arg 1), to the frame that shows it;
// "max_ms" is the slowest frame seen. The list is walked from its top towards its end and
// starts over, so most steps build rows never built before. "cpu_ms" is the mean main-thread
// time of a step.
void BM_H3068ScrollStepToFrame(benchmark::State& state) {
  Window& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::StrongsOccurrencesScreen* s = open(w);
  if (s == nullptr) return state.SkipWithError("no occurrences screen registered");
  w.untilPainted([&] { return s->loaded() && s->get_mapped() && s->list().isBuilt(0); });
  auto adj = s->list().vadjustment();
  double slowest = 0, cpu = 0, layoutMax = 0, paintMax = 0;
  std::vector<double> frames;
  FramePhases phases(w.window);
  // CV_BENCH_FRAMES=1 prints every step: wall, CPU, layout and paint.
  const bool print = std::getenv("CV_BENCH_FRAMES") != nullptr;
  for (auto _ : state) {
    idle();
    phases.take();
    const double page = adj->get_page_size();
    const double step = state.range(0) == 0 ? page : std::pow(std::max(1.0, page), 2.0 / 3.0);
    double target = adj->get_value() + step;
    if (target > adj->get_upper() - page - 1) target = 0;
    const auto start = Clock::now();
    const double cpuStart = threadCpuMs();
    adj->set_value(target);
    w.untilPainted([&] { return true; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double stepCpu = threadCpuMs() - cpuStart;
    cpu += stepCpu;
    state.SetIterationTime(seconds);
    slowest = std::max(slowest, seconds * 1000);
    frames.push_back(seconds * 1000);
    const auto [layout, paint] = phases.take();
    layoutMax = std::max(layoutMax, layout);
    paintMax = std::max(paintMax, paint);
    if (print) std::fprintf(stderr, "step %4zu at %8.0f: wall %6.2f cpu %6.2f layout %6.2f paint %6.2f\n", frames.size(), target, seconds * 1000, stepCpu, layout, paint);
  }
  std::sort(frames.begin(), frames.end());
  state.counters["max_ms"] = slowest;
  if (!frames.empty()) state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
  state.counters["cpu_ms"] = cpu / static_cast<double>(std::max<std::size_t>(1, frames.size()));
  state.counters["layout_max_ms"] = layoutMax;
  state.counters["paint_max_ms"] = paintMax;
  state.counters["content_px"] = s->list().contentHeight();
  w.stack().pop();
  w.settle();
}
BENCHMARK(BM_H3068ScrollStepToFrame)->Arg(0)->Arg(1)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
