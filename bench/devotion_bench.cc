// The devotion pages on the bundled sample content in a 560 x 900 window, under an X server (run
// it with xvfb-run): a click on the longest lesson's row to the first painted frame of its page,
// a click that opens a devotional day to its first frame, and a click on a lesson paragraph to
// the frame that paints its highlight. Each time runs from the click's handler to the frame
// clock's after-paint; the counter `cpu_ms` is the UI thread's CPU time in that span, which
// leaves out the wait for the clock's tick (the machine's load sways the wall time).
// The rest of the wall time is split by the kernel's scheduler statistics of the UI thread:
// `runq_ms`, runnable but waiting for a core (the machine's load); `clock_wait_ms`, asleep
// between the click and the frame's before-paint (the frame clock's tick); `x_wait_ms`, asleep
// inside the frame (waiting on the X server's replies). `xvfb_cpu_ms` is the CPU time the X
// server's main thread spent meanwhile (Xvfb rasterises on its side, mostly beside the UI
// thread rather than in its way), and `frame_cpu_ms` the UI thread's share inside the frame.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app_state.h"
#include "bench_frame_phases.h"
#include "bench_window.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/devotion/devotional_day_screen.h"
#include "screens/devotion/lessons_screen.h"
#include "widgets/cv_navigator.h"

namespace {

using cv::bench::Clock;
using cv::bench::pumpUntil;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

cv::bench::AppWindow& window() {
  static cv::bench::AppWindow* w = [] {
    cv::bench::initGtk();
    return new cv::bench::AppWindow();
  }();
  return *w;
}

cv::ScreenContext& homeContext() { return window().app->shell()->tabContext(cv::RootShell::kHome); }

// The English lesson whose blocks hold the most text, or null.
const cv::Lesson* longestLesson(const cv::ContentRepository& repo) {
  const cv::Lesson* longest = nullptr;
  std::size_t most = 0;
  for (const cv::Lesson& l : repo.lessonsEn()) {
    std::size_t size = 0;
    for (const cv::LessonBlock& b : l.blocks()) size += b.text().size();
    if (longest == nullptr || size > most) longest = &l, most = size;
  }
  return longest;
}

// The lessons list pushed on the Home tab, the longest lesson's quarter open; null when it did not
// come up.
cv::LessonsScreen* openLessons(const cv::Lesson& lesson) {
  cv::bench::AppWindow& w = window();
  cv::CvNavigator& nav = homeContext().navigator;
  nav.popToRoot();
  auto* list = Gtk::make_managed<cv::LessonsScreen>(homeContext());
  nav.push(*list);
  if (!pumpUntil([&] { return list->get_mapped() && list->quarterCard(lesson.quarter()) != nullptr; })) return nullptr;
  list->quarterCard(lesson.quarter())->set_expanded(true);
  if (!pumpUntil([&] { return list->lessonRow(lesson.number()) != nullptr; })) return nullptr;
  cv::bench::pumpUntilQuiet(w.window, 50);
  return list;
}

using cv::bench::ThreadSched;
using cv::bench::xServerCpuMs;

// What the clicks of one benchmark cost, summed (see the file's comment).
struct ClickCosts {
  double cpu = 0, handler = 0;
  double runq = 0, clockWait = 0, xWait = 0, frameCpu = 0, xServer = 0;
  void report(benchmark::State& state) const {
    const auto avg = [&](const char* name, double v) {
      state.counters[name] = benchmark::Counter(v, benchmark::Counter::kAvgIterations);
    };
    avg("cpu_ms", cpu);
    avg("handler_ms", handler);
    avg("runq_ms", runq);
    avg("clock_wait_ms", clockWait);
    avg("x_wait_ms", xWait);
    avg("frame_cpu_ms", frameCpu);
    if (xServerCpuMs() >= 0) avg("xvfb_cpu_ms", xServer);
  }
};

// Runs `click`, then pumps until a frame is painted in which `shown()` holds. The time from the
// click to that frame's end is the iteration's; false when no such frame came.
template <class Click, class Shown>
bool clickToFrame(benchmark::State& state, ClickCosts& costs, Click click, Shown shown) {
  struct Mark {
    Clock::time_point at;
    double cpu = 0;
    ThreadSched sched;
    void take() {
      at = Clock::now();
      cpu = cv::bench::threadCpuMs();
      sched = ThreadSched::now();
    }
  };
  // The before-paint of the latest frame, so the one that shows the page splits in two.
  Mark frameStart;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window().window.gobj()));
  const gulong before = g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                           static_cast<Mark*>(data)->take();
                                         }),
                                         &frameStart);
  const double xStart = xServerCpuMs();
  Mark start, clicked;
  start.take();
  click();
  clicked.take();
  costs.handler += clicked.cpu - start.cpu;
  const bool painted = window().untilPainted(shown);
  Mark end;
  end.take();
  g_signal_handler_disconnect(clock, before);
  state.SetIterationTime(seconds(end.at - start.at));
  costs.cpu += end.cpu - start.cpu;
  costs.xServer += xServerCpuMs() - xStart;
  costs.runq += end.sched.runq - start.sched.runq;
  if (frameStart.at < clicked.at) frameStart = clicked;  // a frame inside the click's handler
  const auto asleep = [](const Mark& a, const Mark& b) {
    const double wall = std::chrono::duration<double, std::milli>(b.at - a.at).count();
    return wall - (b.sched.cpu - a.sched.cpu) - (b.sched.runq - a.sched.runq);
  };
  costs.clockWait += asleep(clicked, frameStart);
  costs.xWait += asleep(frameStart, end);
  costs.frameCpu += end.cpu - frameStart.cpu;
  return painted;
}

// The page on top of the Home tab when it is `T`, mapped; else null.
template <class T>
T* topMapped() {
  auto* page = dynamic_cast<T*>(&homeContext().navigator.topPage());
  return page != nullptr && page->get_mapped() ? page : nullptr;
}

void BM_LessonRowClickToFirstFrame(benchmark::State& state) {
  cv::bench::AppWindow& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  const cv::Lesson* lesson = longestLesson(w.app->state().repo());
  if (lesson == nullptr) return state.SkipWithError("no lessons");
  cv::LessonsScreen* list = openLessons(*lesson);
  if (list == nullptr) return state.SkipWithError("the lessons list did not come up");
  cv::CvNavigator& nav = homeContext().navigator;
  ClickCosts costs;
  for (auto _ : state) {
    cv::CvActivatableRow* row = list->lessonRow(lesson->number());
    if (row == nullptr) return state.SkipWithError("the lesson's row went");
    if (!clickToFrame(state, costs, [&] { row->activateRow(); },
                      [&] { return topMapped<cv::LessonDetailScreen>() != nullptr; })) {
      return state.SkipWithError("the lesson did not paint");
    }
    nav.pop();
    cv::bench::pumpUntilQuiet(w.window, 30);
  }
  costs.report(state);
  state.counters["lesson"] = lesson->number();
  state.counters["blocks"] = static_cast<double>(lesson->blocks().size());
  nav.popToRoot();
  cv::bench::pumpUntilQuiet(w.window, 30);
}
BENCHMARK(BM_LessonRowClickToFirstFrame)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The chosen devotional, loaded before the first iteration (as the Home screen has it loaded);
// each iteration opens another day of it, as the Home screen's devotion card does.
void BM_DevotionalDayClickToFirstFrame(benchmark::State& state) {
  cv::bench::AppWindow& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::AppState& app = w.app->state();
  const std::string code = app.devotionalCode();
  bool loaded = false;
  app.repo().loadDevotional(code).onComplete(*w.app, [&](const auto&) { loaded = true; });
  if (!pumpUntil([&] { return loaded; }) || app.repo().devotional(code) == nullptr) {
    return state.SkipWithError("the devotional did not load");
  }
  const int days = static_cast<int>(app.repo().devotional(code)->days().size());
  cv::CvNavigator& nav = homeContext().navigator;
  nav.popToRoot();
  cv::bench::pumpUntilQuiet(w.window, 50);
  int i = 0;
  ClickCosts costs;
  for (auto _ : state) {
    const int day = 1 + i++ % 28;
    const std::string date = "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    const auto open = [&] { cv::openScreen("DevotionalDayScreen", homeContext(), {{"code", code}, {"date", date}}); };
    const auto shown = [&] {
      auto* page = topMapped<cv::DevotionalDayScreen>();
      return page != nullptr && page->shownDay() != nullptr;
    };
    if (!clickToFrame(state, costs, open, shown)) return state.SkipWithError("the day did not paint");
    nav.pop();
    cv::bench::pumpUntilQuiet(w.window, 30);
  }
  costs.report(state);
  state.counters["days"] = days;
}
BENCHMARK(BM_DevotionalDayClickToFirstFrame)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The longest lesson open; each iteration clicks its first paragraph, which toggles the
// highlight, to the frame in which that paragraph painted. Counted: the clicks after which the
// page rebuilt its rows (the same row not there any more), which a highlight should never cause.
void BM_LessonParagraphClickToHighlightedFrame(benchmark::State& state) {
  cv::bench::AppWindow& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  const cv::Lesson* lesson = longestLesson(w.app->state().repo());
  if (lesson == nullptr) return state.SkipWithError("no lessons");
  int index = -1;
  for (std::size_t i = 0; i < lesson->blocks().size() && index < 0; ++i) {
    const std::string& type = lesson->blocks()[i].type();
    if (type != "head" && type != "day") index = static_cast<int>(i);
  }
  if (index < 0) return state.SkipWithError("the lesson has no paragraph");
  cv::CvNavigator& nav = homeContext().navigator;
  nav.popToRoot();
  cv::openScreen("LessonDetailScreen", homeContext(), {{"number", std::to_string(lesson->number())}});
  cv::LessonDetailScreen* page = nullptr;
  if (!pumpUntil([&] { return (page = topMapped<cv::LessonDetailScreen>()) != nullptr; }) ||
      page->paragraph(index) == nullptr) {
    return state.SkipWithError("the lesson did not open");
  }
  cv::bench::pumpUntilQuiet(w.window, 50);
  cv::AppState& app = w.app->state();
  const std::string key = cv::lessonBlockKey(lesson->number(), page->lang());
  bool drew = false;
  ClickCosts costs;
  int rebuilt = 0;
  for (auto _ : state) {
    cv::CvActivatableRow* row = page->paragraph(index);
    drew = false;
    sigc::connection painted = row->signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
          drew = true;
          return false;
        },
        false);
    const bool on = !app.isHighlighted(key, index);
    const bool shown = clickToFrame(state, costs, [&] { row->activateRow(); },
                                    [&] { return drew && app.isHighlighted(key, index) == on; });
    if (page->paragraph(index) == row) {
      painted.disconnect();
    } else {
      ++rebuilt;
    }
    if (!shown) return state.SkipWithError("the paragraph did not paint");
    cv::bench::pumpUntilQuiet(w.window, 30);
  }
  costs.report(state);
  state.counters["rebuilt"] = rebuilt;
  nav.popToRoot();
  cv::bench::pumpUntilQuiet(w.window, 30);
}
BENCHMARK(BM_LessonParagraphClickToHighlightedFrame)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
