// The plan screens on the real bundle in a window under an X server (run it with xvfb-run): the
// Plans screen and the detail of the 1189-day Believe His Prophets cycle pushed to their first
// painted frame, and a day's check box ticked to the frame that shows it. Under callgrind
// (--collect-atstart=no) only the way from the push or the click to the frame is counted, the
// first iteration dumped on its own.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <optional>
#include <string>

#include "app_state.h"
#include "bench_callgrind.h"
#include "bench_frame_phases.h"
#include "bench_window.h"
#include "data/plans.h"
#include "data/repository.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/plans/plan_detail_screen.h"
#include "screens/plans/plans_screen.h"
#include "widgets/cv_lazy_list.h"

namespace {

using cv::bench::Clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The current Believe His Prophets cycle, joined: 1189 days of rows.
std::optional<cv::PlanDef> joinBhp(cv::AppState& app) {
  std::optional<cv::PlanDef> plan = cv::bhpPlanOn(app.repo().bibleBooks(), cv::epochDayOf(app.today()));
  if (!plan || !app.startPlan(*plan)) return std::nullopt;
  return plan;
}

// `screen` at `args` pushed on the Home tab to the first painted frame that shows its first
// row; popped again between iterations. The counters split the time (see FramePhases).
template <class Screen, class Ready>
void pushToFirstFrame(benchmark::State& state, cv::bench::AppWindow& w, const std::string& screen,
                      const cv::ScreenArgs& args, Ready ready) {
  cv::ScreenContext& context = w.app->shell()->tabContext(cv::RootShell::kHome);
  cv::bench::pumpUntilQuiet(w.window, 50);
  cv::bench::FramePhases phases(w.window);
  int pushes = 0;
  for (auto _ : state) {
    phases.markServer();
    phases.begin();
    const Clock::time_point start = Clock::now();
    Screen* page = nullptr;
    bool painted = false;
    {
      const cv::bench::CallgrindSpan counted;
      page = dynamic_cast<Screen*>(cv::buildScreen(screen, context, args));
      if (page != nullptr) {
        context.navigator.push(*page);
        painted = w.untilPainted([&] { return page->get_mapped() && ready(*page); });
      }
    }
    if (page == nullptr) return state.SkipWithError("the screen was not built");
    if (!painted) return state.SkipWithError("no frame showed the screen");
    state.SetIterationTime(secondsSince(start));
    phases.end();
    if (++pushes == 1) cv::bench::callgrindDump("first push");
    state.PauseTiming();
    context.navigator.pop();
    cv::bench::pumpUntilQuiet(w.window, 30);
    state.ResumeTiming();
  }
  cv::bench::callgrindDump("later pushes");
  phases.report(state);
}

void BM_PlansToFirstFrame(benchmark::State& state) {
  cv::bench::initGtk();
  cv::bench::AppWindow w(static_cast<int>(state.range(0)));
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  if (!joinBhp(w.app->state())) return state.SkipWithError("no Believe His Prophets cycle to join");
  pushToFirstFrame<cv::PlansScreen>(state, w, "PlansScreen", {},
                                    [](cv::PlansScreen& s) { return s.list().isBuilt(0); });
}
BENCHMARK(BM_PlansToFirstFrame)->Arg(560)->Arg(1200)->ArgName("width")->UseManualTime()->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_PlanDetail1189ToFirstFrame(benchmark::State& state) {
  cv::bench::initGtk();
  cv::bench::AppWindow w(static_cast<int>(state.range(0)));
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  const std::optional<cv::PlanDef> plan = joinBhp(w.app->state());
  if (!plan) return state.SkipWithError("no Believe His Prophets cycle to join");
  pushToFirstFrame<cv::PlanDetailScreen>(state, w, "PlanDetailScreen", {{"plan", plan->id}},
                                         [](cv::PlanDetailScreen& s) { return s.list().isBuilt(0); });
  state.counters["days"] = plan->days;
}
BENCHMARK(BM_PlanDetail1189ToFirstFrame)->Arg(560)->Arg(1200)->ArgName("width")->UseManualTime()
    ->Iterations(20)->Unit(benchmark::kMillisecond);

// A click on the first day's check box (the row's toggle) to the painted frame whose row shows the
// new state.
void BM_PlanDayTickToFrame(benchmark::State& state) {
  cv::bench::initGtk();
  cv::bench::AppWindow w;
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  const std::optional<cv::PlanDef> plan = joinBhp(w.app->state());
  if (!plan) return state.SkipWithError("no Believe His Prophets cycle to join");
  cv::ScreenContext& context = w.app->shell()->tabContext(cv::RootShell::kHome);
  auto* detail = dynamic_cast<cv::PlanDetailScreen*>(cv::openScreen("PlanDetailScreen", context, {{"plan", plan->id}}));
  if (detail == nullptr) return state.SkipWithError("the detail was not built");
  cv::PlanDayRowWidget* row = nullptr;
  cv::bench::pumpUntil([&] { return detail->get_mapped() && (row = detail->dayRow(detail->firstDay())) != nullptr; });
  if (row == nullptr) return state.SkipWithError("the first day's row was not built");
  cv::bench::pumpUntilQuiet(w.window, 50);
  for (auto _ : state) {
    row = detail->dayRow(detail->firstDay());
    if (row == nullptr) return state.SkipWithError("the first day's row went");
    const bool done = !row->row().done;
    const Clock::time_point start = Clock::now();
    bool shown = false;
    {
      const cv::bench::CallgrindSpan counted;
      row->toggle();
      shown = w.untilPainted([&] { return row->row().done == done; });
    }
    if (!shown) return state.SkipWithError("the tick never showed");
    state.SetIterationTime(secondsSince(start));
    state.PauseTiming();
    cv::bench::pumpUntilQuiet(w.window, 20);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlanDayTickToFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
