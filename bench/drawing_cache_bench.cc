// What the app keeps for drawing after a visit of the bundled content in a window under an X
// server (run it with xvfb-run): from the Home dashboard, every day of every week of the bundled
// quarters, every hymn of the bundled hymnal and every plan's detail page, each pushed to its
// first painted frame, given time to settle (pictures loaded, parts built later) and popped.
// The counters read the app's drawing cache at the end and at its fullest, against its budget.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app_state.h"
#include "bench_window.h"
#include "data/plans.h"
#include "data/repository.h"
#include "models/sabbath_school.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "widgets/cv_drawing_cache.h"
#include "widgets/cv_navigator.h"

namespace {

using cv::bench::Clock;
using Kind = cv::CvDrawingCache::Kind;

struct Visit {
  int tab;
  std::string screen;
  cv::ScreenArgs args;
};

// Every page the visit opens, in order.
std::vector<Visit> visits(const cv::AppState& app) {
  const cv::ContentRepository& repo = app.repo();
  std::vector<Visit> out;
  for (const std::string& lang : repo.ssLangs()) {
    if (lang.ends_with("-teacher")) continue;  // teacher comments open no day reader
    for (const cv::SsQuarterRef& ref : repo.ssQuartersFor(lang)) {
      const cv::SsQuarter* q = repo.ssQuarter(lang, ref.id());
      if (q == nullptr) continue;
      for (const cv::SsWeek& week : q->weeks()) {
        for (std::size_t d = 0; d < week.days().size(); ++d) {
          out.push_back({cv::RootShell::kLesson,
                         "SsDayScreen",
                         {{"lang", lang},
                          {"quarter", q->id()},
                          {"week", std::to_string(week.number())},
                          {"day", std::to_string(d)}}});
        }
      }
    }
  }
  for (const cv::Hymn& hymn : repo.hymns()) {
    out.push_back({cv::RootShell::kHymns,
                   "HymnDetailScreen",
                   {{"hymnal", "new"}, {"number", std::to_string(hymn.number())}}});
  }
  std::vector<cv::PlanDef> plans = cv::programPlanDefs(repo.pelkBooks(), repo.bibleBooks());
  for (auto more : {cv::biblePlanDefs(repo.bibleBooks()), cv::pelkPlanDefs(repo.pelkBooks())})
    plans.insert(plans.end(), more.begin(), more.end());
  if (auto bhp = cv::bhpPlanOn(repo.bibleBooks(), cv::epochDayOf(app.today())))
    plans.push_back(*bhp);
  for (const cv::PlanDef& plan : plans)
    out.push_back({cv::RootShell::kHome, "PlanDetailScreen", {{"plan", plan.id}}});
  return out;
}

double mb(std::size_t bytes) { return double(bytes) / (1 << 20); }

// One pass over every page an iteration; its time is the pass's. `kept_mb` and the kinds' shares
// are the cache's at the end, `peak_mb` its most at a page's settling, `budget_mb` its budget;
// `entries` what it holds at the end, `pages` the pages opened.
void BM_DrawingCacheAfterEveryPage(benchmark::State& state) {
  cv::bench::initGtk();
  cv::bench::AppWindow w(static_cast<int>(state.range(0)));
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::bench::pumpUntilQuiet(w.window, 100);
  const cv::CvDrawingCache& cache = cv::CvDrawingCache::app();
  const std::vector<Visit> pages = visits(w.app->state());
  std::size_t peak = cache.keptBytes();
  int opened = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (const Visit& visit : pages) {
      w.app->shell()->selectTab(visit.tab);
      cv::ScreenContext& context = w.app->shell()->tabContext(visit.tab);
      context.navigator.popToRoot();
      Gtk::Widget* page = cv::buildScreen(visit.screen, context, visit.args);
      if (page == nullptr) return state.SkipWithError(("no " + visit.screen).c_str());
      context.navigator.push(*page);
      if (!w.untilPainted([&] { return page->get_mapped(); }))
        return state.SkipWithError("a page never painted");
      cv::bench::pumpUntilQuiet(w.window, 60);
      peak = std::max(peak, cache.keptBytes());
      context.navigator.pop();
      cv::bench::pumpUntilQuiet(w.window, 20);
      ++opened;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["kept_mb"] = mb(cache.keptBytes());
  state.counters["pictures_mb"] = mb(cache.keptBytes(Kind::picture));
  state.counters["surfaces_mb"] = mb(cache.keptBytes(Kind::surface));
  state.counters["layouts_mb"] = mb(cache.keptBytes(Kind::layout));
  state.counters["contexts_mb"] = mb(cache.keptBytes(Kind::context));
  state.counters["peak_mb"] = mb(peak);
  state.counters["budget_mb"] = mb(cache.budget());
  state.counters["entries"] = double(cache.size());
  state.counters["pages"] = opened;
}
BENCHMARK(BM_DrawingCacheAfterEveryPage)
    ->Arg(560)
    ->Arg(1200)
    ->ArgName("width")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
