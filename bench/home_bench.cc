// The Home dashboard on the real bundle with 30 reading-history entries, in a window under an X
// server (run it with xvfb-run): a new dashboard to its first painted frame (the verse card's
// fit included), one notification to the frame that shows it, and the frames of scrolling the
// dashboard and the continue-reading rail (each frame's own work, before-paint to after-paint).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_state.h"
#include "bench_frame_phases.h"
#include "bench_window.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "root_shell_gtk.h"
#include "screens/home/home_model.h"
#include "screens/home/home_screen.h"
#include "widgets/cv_navigator.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Under callgrind with --collect-atstart=no, only the spans between two toggles are counted.
#define CV_COLLECT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define CV_COLLECT_TOGGLE() ((void)0)
#endif

namespace {

using cv::bench::Clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

using cv::bench::xServerCpuMs;

// The app on the bundle with 30 history entries of several kinds, and a hook on the frame clock
// that keeps the last frame's work and CPU time.
struct HomeWindow {
  cv::bench::AppWindow w{560, 900};
  bool ok = false;
  int painted = 0;
  Clock::time_point beforePaint, paintedAt;
  double cpuBefore = 0;
  double lastFrameWork = 0, lastFrameCpu = 0, cpuAtPaint = 0;

  HomeWindow() {
    if (!w.ok) return;
    cv::AppState& state = w.app->state();
    const cv::ContentRepository& repo = state.repo();
    int n = 0;
    for (const cv::Hymn& h : repo.hymns()) {
      if (n >= 10) break;
      state.recordRead("hymn:new:" + std::to_string(h.number())), ++n;
    }
    for (const cv::PelkBookRef& b : repo.pelkBooks()) {
      for (int c = 1; c <= b.chapters() && n < 20; ++c, ++n) state.recordRead(cv::pelkKey(b.code(), c));
    }
    for (int c = 1; n < 30; ++c, ++n) state.recordRead(cv::bibleKey(19, c), std::nullopt, 3);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(w.window.gobj()));
    g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                       auto* h = static_cast<HomeWindow*>(self);
                       h->beforePaint = Clock::now();
                       h->cpuBefore = cv::bench::threadCpuMs();
                     }),
                     this);
    g_signal_connect_after(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                             auto* h = static_cast<HomeWindow*>(self);
                             h->paintedAt = Clock::now();
                             h->lastFrameWork = msSince(h->beforePaint);
                             h->cpuAtPaint = cv::bench::threadCpuMs();
                             h->lastFrameCpu = h->cpuAtPaint - h->cpuBefore;
                             ++h->painted;
                           }),
                           this);
    ok = cv::bench::pumpUntil([&] { return state.readingHistory().size() == 30; });
    cv::bench::pumpUntilQuiet(w.window, 50);
  }

  cv::ScreenContext& context() { return w.app->shell()->tabContext(cv::RootShell::kHome); }
  cv::HomeScreen* root() { return dynamic_cast<cv::HomeScreen*>(&w.nav(cv::RootShell::kHome).rootPage()); }
  bool nextFrame() {
    const int seen = painted;
    return cv::bench::pumpUntil([&] { return painted > seen; });
  }
};

HomeWindow& window() {
  static HomeWindow* w = [] {
    cv::bench::initGtk();
    return new HomeWindow();
  }();
  return *w;
}

// A new dashboard pushed on the Home tab to the after-paint of its first frame. Besides the
// wall time and the UI thread's CPU: the build (construction and push, all CPU), the wait for
// the frame clock's next frame, the frame's own work (wall and CPU, before-paint to
// after-paint), the X server's CPU over the whole and what it still had to do at the
// after-paint (a round trip then waits for it). Then the sections below the first screenful,
// built after it: the time to the frame that shows the whole dashboard, and its frames' worst
// work. Under callgrind (--collect-atstart=no) the way to the first frame alone is counted.
void BM_HomeReadyToFirstFrame(benchmark::State& state) {
  HomeWindow& h = window();
  if (!h.ok) return state.SkipWithError("the bundle did not start");
  cv::CvNavigator& nav = h.w.nav(cv::RootShell::kHome);
  double cpuTotal = 0, buildTotal = 0, waitTotal = 0, frameTotal = 0, frameCpuTotal = 0,
         serverTotal = 0, backlogTotal = 0, wholeTotal = 0, laterFrameMax = 0, laterCpuMax = 0;
  std::size_t cards = 0;
  for (auto _ : state) {
    const int seen = h.painted;
    const double serverStart = xServerCpuMs();
    const Clock::time_point start = Clock::now();
    const double cpuStart = cv::bench::threadCpuMs();
    CV_COLLECT_TOGGLE();
    auto* screen = Gtk::make_managed<cv::HomeScreen>(h.context());
    nav.push(*screen);
    const Clock::time_point pushed = Clock::now();
    const bool painted =
        cv::bench::pumpUntil([&] { return h.painted > seen && screen->get_mapped(); });
    CV_COLLECT_TOGGLE();
    if (!painted) return state.SkipWithError("the dashboard did not paint");
    state.SetIterationTime(std::chrono::duration<double>(h.paintedAt - start).count());
    cpuTotal += h.cpuAtPaint - cpuStart;
    buildTotal += msBetween(start, pushed);
    waitTotal += std::max(0.0, msBetween(pushed, h.beforePaint));
    frameTotal += h.lastFrameWork;
    frameCpuTotal += h.lastFrameCpu;
    const double serverAtPaint = xServerCpuMs();
    const Clock::time_point syncStart = Clock::now();
    gdk_display_sync(gdk_display_get_default());
    backlogTotal += msSince(syncStart);
    if (serverStart >= 0 && serverAtPaint >= 0) serverTotal += serverAtPaint - serverStart;
    if (cv::CvResumeRail* rail = screen->rail()) cards = rail->size();
    state.PauseTiming();
    if (screen->complete()) {
      wholeTotal += msBetween(start, h.paintedAt);
    } else {
      int mark = -1, last = h.painted;
      const bool whole = cv::bench::pumpUntil([&] {
        if (h.painted != last) {
          last = h.painted;
          laterFrameMax = std::max(laterFrameMax, h.lastFrameWork);
          laterCpuMax = std::max(laterCpuMax, h.lastFrameCpu);
        }
        if (mark < 0 && screen->complete()) {
          mark = h.painted;
          screen->queue_draw();
        }
        return mark >= 0 && h.painted > mark;
      });
      if (!whole) return state.SkipWithError("the dashboard was not completed");
      wholeTotal += msBetween(start, h.paintedAt);
    }
    nav.pop();
    cv::bench::pumpUntilQuiet(h.w.window, 30);
    state.ResumeTiming();
  }
  const auto avg = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
  state.counters["cpu_ms"] = avg(cpuTotal);
  state.counters["build_ms"] = avg(buildTotal);
  state.counters["clock_wait_ms"] = avg(waitTotal);
  state.counters["frame_ms"] = avg(frameTotal);
  state.counters["frame_cpu_ms"] = avg(frameCpuTotal);
  state.counters["xserver_cpu_ms"] = avg(serverTotal);
  state.counters["xserver_backlog_ms"] = avg(backlogTotal);
  state.counters["rail_built"] = static_cast<double>(cards);
  state.counters["whole_ms"] = avg(wholeTotal);
  state.counters["later_frame_max_ms"] = laterFrameMax;
  state.counters["later_frame_cpu_max_ms"] = laterCpuMax;
}
BENCHMARK(BM_HomeReadyToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Today's devotion bookmarked or not, as from another screen: the notification to the frame
// that shows the card updated.
void BM_HomeNotifyToFrame(benchmark::State& state) {
  HomeWindow& h = window();
  if (!h.ok) return state.SkipWithError("the bundle did not start");
  cv::AppState& app = h.w.app->state();
  const std::optional<cv::HomeDevotionView> devotion =
      cv::homeDevotion(app, [](std::string_view key) { return cv::L::get(key); });
  if (!devotion) return state.SkipWithError("no devotion today");
  for (auto _ : state) {
    const int seen = h.painted;
    const Clock::time_point start = Clock::now();
    app.toggleBookmark(devotion->bookmarkKey);
    if (!cv::bench::pumpUntil([&] { return h.painted > seen; })) return state.SkipWithError("no frame");
    state.SetIterationTime(std::chrono::duration<double>(h.paintedAt - start).count());
    state.PauseTiming();
    cv::bench::pumpUntilQuiet(h.w.window, 20);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HomeNotifyToFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// Scrolling by 14 px a frame: the dashboard's list (arg 0) or the rail sideways (arg 1).
void BM_HomeScrollFrame(benchmark::State& state) {
  HomeWindow& h = window();
  if (!h.ok) return state.SkipWithError("the bundle did not start");
  cv::HomeScreen* home = h.root();
  if (home == nullptr) return state.SkipWithError("no dashboard");
  Glib::RefPtr<Gtk::Adjustment> adjustment = home->list().get_vadjustment();
  if (state.range(0) == 1) {
    cv::CvResumeRail* rail = home->rail();
    if (rail == nullptr) return state.SkipWithError("no rail");
    // Bring the rail into view first.
    int x = 0, y = 0;
    rail->translate_coordinates(home->list(), 0, 0, x, y);
    adjustment->set_value(std::min(adjustment->get_value() + y - 40, adjustment->get_upper() - adjustment->get_page_size()));
    h.nextFrame();
    adjustment = rail->get_hadjustment();
  }
  double frameMax = 0, frameSum = 0, cpuMax = 0, cpuSum = 0;
  for (auto _ : state) {
    const double max = adjustment->get_upper() - adjustment->get_page_size();
    const double next = adjustment->get_value() + 14;
    const Clock::time_point start = Clock::now();
    adjustment->set_value(next > max ? 0 : next);
    if (!h.nextFrame()) return state.SkipWithError("no frame");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    frameMax = std::max(frameMax, h.lastFrameWork);
    frameSum += h.lastFrameWork;
    cpuMax = std::max(cpuMax, h.lastFrameCpu);
    cpuSum += h.lastFrameCpu;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["frame_ms"] = frameSum / n;
  state.counters["frame_max_ms"] = frameMax;
  state.counters["cpu_ms"] = cpuSum / n;
  state.counters["cpu_max_ms"] = cpuMax;
}
BENCHMARK(BM_HomeScrollFrame)->ArgName("rail")->Arg(0)->Arg(1)->UseManualTime()->Iterations(200)->Unit(
    benchmark::kMillisecond);

}  // namespace
