// The Strong's occurrences screen for H3068 (5,519 KJV verses) on the real bundle, in a window
// under an X server (run it with xvfb-run): the push to the first painted frame that shows the
// list, with the KJV and the Strong's index already loaded, and each scroll step to its frame.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_window.h"
#include "screens/screen_registry.h"
#include "screens/strongs_occurrences_screen.h"

namespace {

using cv::bench::Clock;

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
    gtk_init(nullptr, nullptr);
    Gtk::Main::init_gtkmm_internals();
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
  for (auto _ : state) {
    const auto start = Clock::now();
    cv::StrongsOccurrencesScreen* s = open(w);
    if (s == nullptr) return state.SkipWithError("no occurrences screen registered");
    w.untilPainted([&] { return s->loaded() && s->get_mapped() && s->list().isBuilt(0); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (s->verses().size() != 5519) return state.SkipWithError("H3068 does not list 5,519 verses");
    w.stack().pop();
    w.settle();
  }
}
BENCHMARK(BM_H3068PushToFirstListFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// One step a page down (arg 0), or a mouse-wheel step (arg 1), to the frame that shows it;
// "max_ms" is the slowest frame seen. The list is walked from its top towards its end and
// starts over, so most steps build rows never built before.
void BM_H3068ScrollStepToFrame(benchmark::State& state) {
  Window& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::StrongsOccurrencesScreen* s = open(w);
  if (s == nullptr) return state.SkipWithError("no occurrences screen registered");
  w.untilPainted([&] { return s->loaded() && s->get_mapped() && s->list().isBuilt(0); });
  auto adj = s->list().vadjustment();
  double slowest = 0;
  std::vector<double> frames;
  for (auto _ : state) {
    const double page = adj->get_page_size();
    const double step = state.range(0) == 0 ? page : std::pow(std::max(1.0, page), 2.0 / 3.0);
    double target = adj->get_value() + step;
    if (target > adj->get_upper() - page - 1) target = 0;
    const auto start = Clock::now();
    adj->set_value(target);
    w.untilPainted([&] { return true; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    slowest = std::max(slowest, seconds * 1000);
    frames.push_back(seconds * 1000);
  }
  std::sort(frames.begin(), frames.end());
  state.counters["max_ms"] = slowest;
  if (!frames.empty()) state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
  state.counters["content_px"] = s->list().contentHeight();
  w.stack().pop();
  w.settle();
}
BENCHMARK(BM_H3068ScrollStepToFrame)->Arg(0)->Arg(1)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
