// The Sabbath School day reader in a window under an X server (run it with xvfb-run), 560 and
// 1200 wide: a click on a day's row of the week screen to the day's first painted frame, on the
// bundled quarter's longest day and on a made-up day of 60 paragraphs full of references (the
// week's picture already cached); and scrolling a day from its top through the picture's band,
// the header's fade and past it, step by step (the worst frame). The scroll also counts what a
// step re-lays out: the reading column and the day bar should keep their allocations (only the
// header moves), and no style change should reach the window.
#include <benchmark/benchmark.h>
#include <gtkmm.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app_state.h"
#include "bench_frame_phases.h"
#include "bench_window.h"
#include "data/repository.h"
#include "models/sabbath_school.h"
#include "platform/json.h"
#include "root_shell_gtk.h"
#include "screens/sabbath_school/ss_day_screen.h"
#include "screens/sabbath_school/ss_week_screen.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"

namespace {

using cv::bench::Clock;
using cv::bench::pumpUntil;

constexpr int kLessonsTab = 3;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double msSince(Clock::time_point t) { return seconds(Clock::now() - t) * 1000; }

// A week whose first day holds 60 paragraphs, each with verse, range and chapter references.
const cv::SsQuarter& referenceQuarter() {
  static const cv::SsQuarter quarter = [] {
    std::string blocks;
    for (int i = 0; i < 60; ++i) {
      if (i) blocks += ",";
      blocks += R"({"t": "p", "x": "Paragraph )" + std::to_string(i + 1) +
                R"(. Read John 3:16-18 and compare Romans 8:28; then Genesis 1, Psalm 23:1-6 and )"
                R"(Isaiah 53:4, 5. What does Hebrews 11:1 add to Matthew 5:3-12 and to 1 Corinthians 13?"})";
    }
    std::string days;
    for (int d = 0; d < 7; ++d) {
      if (d) days += ",";
      days += R"({"number": )" + std::to_string(d + 1) + R"(, "dayName": "Day )" + std::to_string(d + 1) +
              R"(", "date": "2026-10-)" + std::to_string(10 + d) + R"(", "title": "References", "blocks": [)" +
              (d == 0 ? blocks : std::string(R"({"t": "p", "x": "Read John 1:1."})")) + "]}";
    }
    const std::string source = R"({"id": "2026-04", "lang": "en", "title": "References", "weeks": [{"number": 3, )"
                               R"("title": "Sixty paragraphs", "days": [)" + days + "]}]}";
    return cv::SsQuarter::fromJson(cv::json::parse(source).as_object());
  }();
  return quarter;
}

// The lesson day of the bundled quarters with the most text, as (quarter, week index, day index).
struct DayAt {
  const cv::SsQuarter* quarter = nullptr;
  int week = -1, day = -1;
  std::size_t blocks = 0;
};

DayAt longestBundledDay(const cv::ContentRepository& repo) {
  DayAt best;
  std::size_t most = 0;
  for (const std::string& lang : repo.ssLangs()) {
    if (lang.ends_with("-teacher")) continue;  // teacher comments open no day reader
    for (const cv::SsQuarterRef& ref : repo.ssQuartersFor(lang)) {
      const cv::SsQuarter* q = repo.ssQuarter(lang, ref.id());
      if (q == nullptr) continue;
      for (std::size_t w = 0; w < q->weeks().size(); ++w) {
        const auto& days = q->weeks()[w].days();
        for (std::size_t d = 0; d < days.size(); ++d) {
          std::size_t size = 0;
          for (const cv::LessonBlock& b : days[d].blocks()) size += b.text().size();
          if (size > most) most = size, best = {q, int(w), int(d), days[d].blocks().size()};
        }
      }
    }
  }
  return best;
}

// The window's frames: each one's work from before-paint to after-paint, in ms, and the UI
// thread's CPU in it.
struct Frames {
  GdkFrameClock* clock;
  Clock::time_point began;
  double cpuBegan = 0;
  double last = 0, lastCpu = 0;
  int painted = 0;
  gulong ids[2] = {0, 0};

  explicit Frames(Gtk::Window& window) : clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    ids[0] = g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                auto* f = static_cast<Frames*>(self);
                                f->began = Clock::now();
                                f->cpuBegan = cv::bench::threadCpuMs();
                              }),
                              this);
    ids[1] = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                auto* f = static_cast<Frames*>(self);
                                f->last = msSince(f->began);
                                f->lastCpu = cv::bench::threadCpuMs() - f->cpuBegan;
                                ++f->painted;
                              }),
                              this);
  }
  ~Frames() {
    for (gulong id : ids) g_signal_handler_disconnect(clock, id);
  }
};

struct Lessons {
  cv::bench::AppWindow w;
  explicit Lessons(int width) : w(width) {
    if (w.ok) w.app->shell()->selectTab(kLessonsTab);
  }
  cv::ScreenContext& tab() { return w.app->shell()->tabContext(kLessonsTab); }
  template <class T>
  T* topMapped() {
    auto* page = dynamic_cast<T*>(&tab().navigator.topPage());
    return page != nullptr && page->get_mapped() ? page : nullptr;
  }
  // The week screen of `quarter`'s week `week` on the Lessons tab, its day `day`'s row built.
  cv::SsWeekScreen* openWeek(const cv::SsQuarter& quarter, int week, int day) {
    tab().navigator.popToRoot();
    auto* page = Gtk::make_managed<cv::SsWeekScreen>(tab(), quarter, quarter.weeks()[std::size_t(week)]);
    tab().navigator.push(*page);
    const int row = page->rowOfDay(day);
    page->list().scrollToRow(row);
    if (!pumpUntil([&] { return page->get_mapped() && page->list().isBuilt(row); })) return nullptr;
    cv::bench::pumpUntilQuiet(w.window, 50);
    return page;
  }
};

// A click on the day's row to the first painted frame of the day; `cpu_ms` is the UI thread's
// CPU time from the click to it. Where the wall time goes, per click on average: `click_ms` the
// click itself (the page built and pushed), `to_frame_ms` from the click to the start of the
// next frame (past click_ms: the frame clock holding the frame back, or main-loop work before
// it), `frame_ms` and `frame_cpu_ms` that frame's wall and UI-thread CPU time (style, measure,
// allocation, paint), `queued_ms` the UI thread ready but without a core, `x_cpu_ms` the X
// server's CPU (xServerCpuMs; -1 unknown). `frame_ms_worst` is the worst first frame. Under
// `valgrind --tool=callgrind --instr-atstart=no` only the clicks to their frames are counted.
void dayRowToFirstFrame(benchmark::State& state, bool bundled) {
  cv::bench::initGtk();
  Lessons l(static_cast<int>(state.range(0)));
  if (!l.w.ok) return state.SkipWithError("the bundle did not start");
  DayAt at{&referenceQuarter(), 0, 0, referenceQuarter().weeks()[0].days()[0].blocks().size()};
  if (bundled) at = longestBundledDay(l.w.app->state().repo());
  if (at.quarter == nullptr) return state.SkipWithError("no bundled quarter");
  cv::SsWeekScreen* week = l.openWeek(*at.quarter, at.week, at.day);
  if (week == nullptr) return state.SkipWithError("the week screen did not come up");
  Frames frames(l.w.window);
  double frameWorst = 0, cpu = 0, click = 0, toFrame = 0, frame = 0, frameCpu = 0, queued = 0, server = 0;
  bool serverKnown = cv::bench::xServerCpuMs() >= 0;
  bool warm = false;  // the first open loads the week's picture into the cache
  for (auto _ : state) {
    auto* row = dynamic_cast<cv::CvActivatableRow*>(week->list().rowWidget(week->rowOfDay(at.day)));
    if (row == nullptr) return state.SkipWithError("the day's row went");
    if (!warm) {
      state.PauseTiming();
      row->activateRow();
      pumpUntil([&] { return l.topMapped<cv::SsDayScreen>() != nullptr; });
      cv::bench::pumpUntilQuiet(l.w.window, 100);
      l.tab().navigator.pop();
      cv::bench::pumpUntilQuiet(l.w.window, 50);
      warm = true;
      state.ResumeTiming();
    }
    const Clock::time_point start = Clock::now();
    const double cpuStart = cv::bench::threadCpuMs();
    const double queuedStart = cv::bench::ThreadSched::now().runq;
    const double serverStart = cv::bench::xServerCpuMs();
    CALLGRIND_START_INSTRUMENTATION;
    row->activateRow();
    click += msSince(start);
    const bool painted =
        l.w.untilPainted([&] { return l.topMapped<cv::SsDayScreen>() != nullptr; });
    CALLGRIND_STOP_INSTRUMENTATION;
    if (!painted) return state.SkipWithError("the day never painted");
    state.SetIterationTime(seconds(Clock::now() - start));
    cpu += cv::bench::threadCpuMs() - cpuStart;
    queued += cv::bench::ThreadSched::now().runq - queuedStart;
    if (serverKnown) server += cv::bench::xServerCpuMs() - serverStart;
    toFrame += seconds(frames.began - start) * 1000;
    frame += frames.last;
    frameCpu += frames.lastCpu;
    frameWorst = std::max(frameWorst, frames.last);
    state.PauseTiming();
    l.tab().navigator.pop();
    cv::bench::pumpUntilQuiet(l.w.window, 30);
    state.ResumeTiming();
  }
  const auto average = [](double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
  state.counters["cpu_ms"] = average(cpu);
  state.counters["click_ms"] = average(click);
  state.counters["to_frame_ms"] = average(toFrame);
  state.counters["frame_ms"] = average(frame);
  state.counters["frame_cpu_ms"] = average(frameCpu);
  state.counters["queued_ms"] = average(queued);
  state.counters["x_cpu_ms"] = serverKnown ? average(server) : benchmark::Counter(-1);
  state.counters["frame_ms_worst"] = frameWorst;
  state.counters["blocks"] = static_cast<double>(at.blocks);
  l.tab().navigator.popToRoot();
  cv::bench::pumpUntilQuiet(l.w.window, 30);
}

void BM_LongestBundledDayRowToFirstFrame(benchmark::State& state) { dayRowToFirstFrame(state, true); }
void BM_SixtyReferenceBlocksDayRowToFirstFrame(benchmark::State& state) { dayRowToFirstFrame(state, false); }
BENCHMARK(BM_LongestBundledDayRowToFirstFrame)->Arg(560)->Arg(1200)->ArgName("width")->UseManualTime()
    ->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixtyReferenceBlocksDayRowToFirstFrame)->Arg(560)->Arg(1200)->ArgName("width")->UseManualTime()
    ->Iterations(20)->Unit(benchmark::kMillisecond);

// Counts a signal's emissions on a widget while it lives.
struct Count {
  GObject* object;
  gulong id;
  int n = 0;
  Count(Gtk::Widget& widget, const char* signal) : object(G_OBJECT(widget.gobj())) {
    id = g_signal_connect_swapped(object, signal, G_CALLBACK(+[](gpointer self) { ++static_cast<Count*>(self)->n; }),
                                  this);
  }
  ~Count() { g_signal_handler_disconnect(object, id); }
};

// The longest bundled day scrolled from its top to three bands down at 6 px a frame (a wheel's
// smooth steps), one pass an iteration; the iteration's time is its worst frame. Per step:
// `column_allocs` and `bar_allocs` (the reading column and the day bar laid out again, which a
// step should never need), `header_allocs` (the header lifted) and `window_restyles`.
void BM_DayScrollThroughTheBandWorstFrame(benchmark::State& state) {
  cv::bench::initGtk();
  Lessons l(static_cast<int>(state.range(0)));
  if (!l.w.ok) return state.SkipWithError("the bundle did not start");
  const DayAt at = longestBundledDay(l.w.app->state().repo());
  if (at.quarter == nullptr) return state.SkipWithError("no bundled quarter");
  l.tab().navigator.popToRoot();
  auto* day = Gtk::make_managed<cv::SsDayScreen>(l.tab(), at.quarter->weeks()[std::size_t(at.week)], at.day,
                                                 *at.quarter);
  l.tab().navigator.push(*day);
  if (!pumpUntil([&] { return day->get_mapped() && day->headerHeight() > 150 && day->band() == day->headerHeight() + 30; }))
    return state.SkipWithError("the day did not come up");
  cv::bench::pumpUntilQuiet(l.w.window, 100);
  const Glib::RefPtr<Gtk::Adjustment> adj = day->adjustment();
  const double end = std::min(3 * day->band() + 60, adj->get_upper() - adj->get_page_size());
  {  // the counters leave before the page does
    Frames frames(l.w.window);
    Count column(day->column(), "size-allocate");
    Count header(*day->column().get_children().front(), "size-allocate");
    Count bar(day->dayBar(), "size-allocate");
    Count restyles(l.w.window, "style-updated");
    double worstAll = 0, sum = 0;
    int steps = 0;
    for (auto _ : state) {
      double worst = 0;
      for (double s = 6; s <= end; s += 6) {
        const int seen = frames.painted;
        adj->set_value(s);
        if (!pumpUntil([&] { return frames.painted > seen; }, 5000)) break;
        worst = std::max(worst, frames.last);
        sum += frames.last;
        ++steps;
      }
      state.SetIterationTime(worst / 1000.0);
      worstAll = std::max(worstAll, worst);
      state.PauseTiming();
      const int c = column.n, h = header.n, b = bar.n, r = restyles.n;
      adj->set_value(0);
      cv::bench::pumpUntilQuiet(l.w.window, 30);
      column.n = c, header.n = h, bar.n = b, restyles.n = r;  // the jump back is not a step
      state.ResumeTiming();
    }
    const double per = steps > 0 ? 1.0 / steps : 0;
    state.counters["worst_ms"] = worstAll;
    state.counters["mean_ms"] = sum * per;
    state.counters["steps"] = steps;
    state.counters["column_allocs"] = column.n * per;
    state.counters["header_allocs"] = header.n * per;
    state.counters["bar_allocs"] = bar.n * per;
    state.counters["window_restyles"] = restyles.n * per;
  }
  l.tab().navigator.popToRoot();
  cv::bench::pumpUntilQuiet(l.w.window, 30);
}
BENCHMARK(BM_DayScrollThroughTheBandWorstFrame)->Arg(560)->Arg(1200)->ArgName("width")->UseManualTime()
    ->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
