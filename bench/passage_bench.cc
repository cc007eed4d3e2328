// Passage selection over Psalm 119 of the bundled KJV as 176 prose units. Headless: every unit's
// span flattened, laid out at the column's width, and a 900 px viewport painted, as the units do
// when the chapter opens. In a window (run it with xvfb-run): the chapter host opened to its
// first frame; a drag's focus change to the frame that shows it; scrolling and the edge
// auto-scroll frame by frame.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench_app.h"
#include "bench_assets.h"
#include "bench_main_loop.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "support/passage_chapter_host.h"
#include "text/headless_fonts.h"
#include "text/rich_layout.h"
#include "text/rich_measure.h"
#include "widgets/cv_navigator.h"

namespace {

using Clock = std::chrono::steady_clock;
using cv::test::ChapterHost;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

const std::map<int, std::u16string>& psalm119() {
  static const std::map<int, std::u16string> texts = [] {
    std::map<int, std::u16string> out;
    const std::string text = cv::bench::readAsset("bible_kjv.json");
    if (text.empty()) return out;
    const cv::Bible bible = cv::Bible::fromJson(cv::json::parse(text).as_object());
    const auto& verses = bible.chapter(19, 119);
    for (std::size_t i = 0; i < verses.size(); ++i) out[static_cast<int>(i) + 1] = verses[i];
    return out;
  }();
  return texts;
}

// What one unit hands its rich-text view: the plain span in the passage's base style.
struct Units {
  cv::RichStyle base;
  std::vector<cv::Span> spans;
};
const Units& units() {
  static const Units u = [] {
    Units out;
    const cv::Theme theme = cv::buildTheme(cv::Brightness::light);
    out.base.families = {"PT Serif"};
    out.base.size = 17;
    out.base.lineHeight = 1.5;
    out.base.color = cv::Rgba{theme.colors.onSurface};
    for (const auto& [unit, text] : psalm119()) out.spans.push_back(cv::SpanNode::run(text));
    return out;
  }();
  return u;
}

// The 176 units as they open: every span flattened and measured (the units' heights), the units
// in the 900 px viewport laid out by Pango and painted. Second argument 1: a fresh measurer each
// time; 0: one kept, as the app keeps it.
void BM_Psalm119UnitsLayoutPaint(benchmark::State& state) {
  static const int fonts =
      cv::registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts");
  if (psalm119().size() != 176 || fonts == 0) return state.SkipWithError("Psalm 119 or the fonts not found");
  const Units& u = units();
  const double width = static_cast<double>(state.range(0)) - 2 * 20;
  const bool cold = state.range(1) == 1;
  auto context = cv::headlessPangoContext();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, static_cast<int>(state.range(0)), 900);
  auto cr = Cairo::Context::create(surface);
  auto kept = std::make_unique<cv::RichMeasure>(context);
  int painted = 0, laidOut = 0;
  for (auto _ : state) {
    if (cold) kept = std::make_unique<cv::RichMeasure>(context);
    cv::RichMeasure& measure = *kept;
    std::vector<std::unique_ptr<cv::RichLayout>> layouts;
    double y = 0;
    painted = 0;
    for (const cv::Span& span : u.spans) {
      cv::RichText text = cv::flattenSpan(span, u.base);
      const double h = std::ceil(measure.size(text, width).height) + 14;
      if (y < 900) {
        auto layout = std::make_unique<cv::RichLayout>(context);
        layout->setText(std::move(text));
        layout->setWidth(width);
        layout->paint(cr, 20, y);
        layouts.push_back(std::move(layout));
        ++painted;
      }
      y += h;
    }
    laidOut = measure.counts().laidOut;
    benchmark::DoNotOptimize(y);
  }
  state.counters["painted"] = painted;
  state.counters["laid_out"] = laidOut;
}
BENCHMARK(BM_Psalm119UnitsLayoutPaint)
    ->ArgsProduct({{560, 1200}, {1, 0}})
    ->ArgNames({"width", "cold"})
    ->Unit(benchmark::kMillisecond);

// For reference, every unit laid out by Pango.
void BM_Psalm119UnitsAllPango(benchmark::State& state) {
  static const int fonts =
      cv::registerFontFilesHeadless(std::string(CV_SOURCE_DIR) + "/assets/fonts");
  if (psalm119().size() != 176 || fonts == 0) return state.SkipWithError("Psalm 119 or the fonts not found");
  const Units& u = units();
  const double width = static_cast<double>(state.range(0)) - 2 * 20;
  auto context = cv::headlessPangoContext();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, static_cast<int>(state.range(0)), 900);
  auto cr = Cairo::Context::create(surface);
  for (auto _ : state) {
    std::vector<std::unique_ptr<cv::RichLayout>> layouts;
    layouts.reserve(u.spans.size());
    double y = 0;
    for (const cv::Span& span : u.spans) {
      auto layout = std::make_unique<cv::RichLayout>(context);
      layout->setText(cv::flattenSpan(span, u.base));
      layout->setWidth(width);
      const double h = layout->height() + 14;
      if (y < 900) layout->paint(cr, 20, y);
      y += h;
      layouts.push_back(std::move(layout));
    }
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_Psalm119UnitsAllPango)->Arg(560)->Arg(1200)->Unit(benchmark::kMillisecond);

using cv::bench::pumpUntil;

// The app on the real bundle in a 560 x 900 window, Psalm 119's host pushed on its Bible tab.
struct Window {
  Gtk::Window window;
  cv::CorvellaApp* app = nullptr;
  std::unique_ptr<cv::ScreenContext> context;
  ChapterHost* host = nullptr;
  bool ok = false;
  // Frame timings of the window's frame clock.
  Clock::time_point beforePaint;
  double lastFrameWork = 0;  // before-paint to after-paint, ms
  double lastFrameCpu = 0;   // the UI thread's CPU time in that span, ms (less swayed by load)
  double lastLayout = 0;     // before-paint to the end of the layout phase, ms
  int painted = 0;
  // Frames in which the list drew itself at a new offset: what a user sees move. A frame of
  // the clock that draws nothing, or draws the list where it was, is not one.
  bool listDrew = false;
  int drewFrames = 0;             // frames painted in which the list drew with units built
  Clock::time_point drewPaintAt;  // the after-paint of the last such frame
  double drewPaintCpu = 0;        // the UI thread's CPU clock then, ms
  double shownOffset = -1;
  int shown = 0;
  Clock::time_point shownAt;
  gint64 frameTime = 0;       // the frame clock's time of the frame in progress, us
  gint64 shownFrameTime = 0;  // and of the last shown frame
  int slotsSkipped = 0;       // frame clock intervals between two shown frames that showed nothing
  // With CV_BENCH_FRAMES set, each frame prints a line: the frame clock's step since the last
  // frame, the frame's wall time and UI thread CPU time, the CPU time spent between the two
  // frames, whether the list drew and its offset.
  const bool printFrames = std::getenv("CV_BENCH_FRAMES") != nullptr;
  double cpuAtBefore = 0, cpuAtAfter = 0, cpuAtUpdate = 0, cpuAtLayout = 0, cpuAtPaint = 0;
  gint64 lastFrameTime = 0;

  Window() {
    ok = cv::bench::startBundleApp(window, app, "passage-") &&
         psalm119().size() == 176;
    if (!ok) return;
    app->shell()->selectTab(cv::RootShell::kBible);
    nav().setTransitionDuration(0);
    context = std::make_unique<cv::ScreenContext>(app->screenContext(nav()));
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer self) {
                       auto* w = static_cast<Window*>(self);
                       w->beforePaint = Clock::now();
                       w->lastFrameTime = w->frameTime;
                       w->frameTime = gdk_frame_clock_get_frame_time(c);
                       w->listDrew = false;
                       w->cpuAtBefore = cv::bench::threadCpuMs();
                       w->cpuAtUpdate = w->cpuAtBefore;  // a frame without tick callbacks has no update phase
                     }),
                     this);
    g_signal_connect_after(clock, "update", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                       auto* w = static_cast<Window*>(self);
                       if (w->printFrames) w->cpuAtUpdate = cv::bench::threadCpuMs();
                     }),
                     this);
    g_signal_connect_after(clock, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                       auto* w = static_cast<Window*>(self);
                       w->lastLayout = msSince(w->beforePaint);
                       if (w->printFrames) w->cpuAtLayout = cv::bench::threadCpuMs();
                     }),
                     this);
    g_signal_connect_after(clock, "paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                       auto* w = static_cast<Window*>(self);
                       if (w->printFrames) w->cpuAtPaint = cv::bench::threadCpuMs();
                     }),
                     this);
    g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                       auto* w = static_cast<Window*>(self);
                       w->lastFrameWork = msSince(w->beforePaint);
                       const double cpu = cv::bench::threadCpuMs();
                       w->lastFrameCpu = cpu - w->cpuAtBefore;
                       ++w->painted;
                       if (w->listDrew && w->host && !w->host->selection().builtUnits().empty()) {
                         ++w->drewFrames;
                         w->drewPaintAt = Clock::now();
                         w->drewPaintCpu = cpu;
                       }
                       if (w->printFrames) {
                         std::fprintf(stderr,
                                      "frame +%6.2f  wall %6.2f  cpu %6.2f (update %5.2f layout %5.2f paint %5.2f "
                                      "after %5.2f)  between %6.2f  %s %8.1f\n",
                                      static_cast<double>(w->frameTime - w->lastFrameTime) / 1000.0,
                                      w->lastFrameWork, cpu - w->cpuAtBefore, w->cpuAtUpdate - w->cpuAtBefore,
                                      w->cpuAtLayout - w->cpuAtUpdate, w->cpuAtPaint - w->cpuAtLayout,
                                      cpu - w->cpuAtPaint, w->cpuAtBefore - w->cpuAtAfter,
                                      w->listDrew ? "drew" : "    ",
                                      w->host ? w->host->adjustment()->get_value() : 0.0);
                         w->cpuAtAfter = cpu;
                       }
                       if (w->host && w->listDrew) {
                         const double offset = w->host->adjustment()->get_value();
                         if (offset != w->shownOffset) {
                           if (w->shown > 0) {
                             const double slots =
                                 std::round(static_cast<double>(w->frameTime - w->shownFrameTime) / 16667.0);
                             w->slotsSkipped += std::max(0, static_cast<int>(slots) - 1);
                           }
                           w->shownOffset = offset;
                           w->shownFrameTime = w->frameTime;
                           w->shownAt = Clock::now();
                           ++w->shown;
                         }
                       }
                     }),
                     this);
  }
  cv::CvNavigator& nav() { return app->shell()->tabNavigator(cv::RootShell::kBible); }

  void open(ChapterHost::Mode mode = ChapterHost::Mode::longChapter) {
    host = Gtk::make_managed<ChapterHost>(*context, mode, psalm119());
    nav().push(*host);
    host->show_all();
    host->scrollable().signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          listDrew = true;
          return false;
        },
        false);
  }
  void close() {
    nav().pop();
    host = nullptr;
    settle();
  }
  // Pumps until a frame has been painted after this call. `redrawAll` asks for one that paints
  // the whole window; without it the frame comes from what the app itself asked to redraw.
  bool nextFrame(bool redrawAll = true) {
    const int seen = painted;
    if (redrawAll) gtk_widget_queue_draw(GTK_WIDGET(window.gobj()));
    return pumpUntil([&] { return painted > seen; });
  }
  void settle() {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }
  // The toplevel point over the middle of `unit`'s character at `offset`.
  cv::CvPoint pointOf(int unit, int offset) {
    cv::CvRichText& text = host->unit(unit).textView();
    const cv::TextBox box = text.layout().charBox(offset);
    const auto [x, y] = text.toToplevel(box.x + box.width / 2, box.y + box.height / 2);
    return {x, y};
  }
};

Window& window() {
  static Window* w = [] {
    cv::bench::initGtk();
    return new Window();
  }();
  return *w;
}

// Push the 176-unit host to the end of the first frame that paints it laid out: on a scrolled
// column of every unit (lazy:0) or on the lazy list (lazy:1). The time runs from the push to
// that frame's after-paint; the counter `cpu` is the UI thread's CPU time in that span, which
// leaves out the wait for the frame clock's tick (the machine's load sways the wall time).
void BM_OpenPsalm119HostToFrame(benchmark::State& state) {
  Window& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  const auto mode = state.range(0) != 0 ? ChapterHost::Mode::lazyChapter : ChapterHost::Mode::longChapter;
  double cpuTotal = 0;
  for (auto _ : state) {
    const int drew = w.drewFrames;
    const auto start = Clock::now();
    const double cpuStart = cv::bench::threadCpuMs();
    w.open(mode);
    if (!pumpUntil([&] { return w.drewFrames > drew; })) {
      return state.SkipWithError("the host did not paint");
    }
    state.SetIterationTime(std::chrono::duration<double>(w.drewPaintAt - start).count());
    cpuTotal += w.drewPaintCpu - cpuStart;
    w.close();
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpuTotal, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenPsalm119HostToFrame)->ArgName("lazy")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One state change that no unit shows (a reading history entry) with the 176-unit host open:
// the work of the listeners the host added, timed from a listener connected before the host
// opened to one connected after it, within the one notification. The passage's notes are taken
// once, and no unit lays its text out again.
void BM_UnrelatedStateChangeListenerWork(benchmark::State& state) {
  Window& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::AppState& app = w.app->state();
  Clock::time_point first;
  double work = 0;
  int notified = 0;
  auto start = app.listen([&] { first = Clock::now(); });
  w.open();
  if (!pumpUntil([&] { return !w.host->selection().builtUnits().empty(); })) {
    return state.SkipWithError("the host did not lay out");
  }
  w.nextFrame();
  auto end = app.listen([&] {
    work = msSince(first);
    ++notified;
  });
  int i = 0;
  for (auto _ : state) {
    const int seen = notified;
    // Alternating keys, so each change is a real one.
    app.recordRead(i++ % 2 ? "hymn:new:1" : "hymn:new:2");
    // The history notifies after the next frame, and nothing else asks for one.
    gtk_widget_queue_draw(GTK_WIDGET(w.window.gobj()));
    if (!pumpUntil([&] { return notified > seen; })) return state.SkipWithError("no notification");
    state.SetIterationTime(work / 1000.0);
  }
  end.reset();
  start.reset();
  w.close();
}
BENCHMARK(BM_UnrelatedStateChangeListenerWork)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// A selection held from verse 1; each step moves the focus to another word of verse 5 or 6, so
// two units change their overlay. Measured: the handler (hit test, notify, restyle) and then
// the frame that shows it (layout and paint), and the whole to the painted frame.
void BM_DragFocusChangeToFrame(benchmark::State& state) {
  Window& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  w.open();
  pumpUntil([&] { return w.host->selection().paragraphOf(6) != nullptr; });
  w.nextFrame();
  cv::PassageSelection& selection = w.host->selection();
  selection.start(w.pointOf(1, 2));
  w.nextFrame();
  double handlerMax = 0, frameMax = 0, handlerSum = 0, frameSum = 0;
  int step = 0;
  for (auto _ : state) {
    ++step;
    const cv::CvPoint to = w.pointOf(5 + step % 2, 4 + (step / 2) % 20);
    // Idle for more than a frame interval first, as a pointer at rest between two moves, so
    // the frame clock is not still pacing after the last frame.
    cv::bench::pumpFor(25);
    const auto start = Clock::now();
    selection.update(to);
    const double handler = msSince(start);
    w.nextFrame(false);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    handlerMax = std::max(handlerMax, handler);
    frameMax = std::max(frameMax, w.lastFrameWork);
    handlerSum += handler;
    frameSum += w.lastFrameWork;
  }
  selection.end();
  const double n = static_cast<double>(state.iterations());
  state.counters["handler_ms"] = handlerSum / n;
  state.counters["handler_max_ms"] = handlerMax;
  state.counters["frame_ms"] = frameSum / n;
  state.counters["frame_max_ms"] = frameMax;
  w.close();
}
BENCHMARK(BM_DragFocusChangeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// Scrolling by 14 px a frame, with a selection showing its handles: the frame's own work.
void BM_ScrollFrame(benchmark::State& state) {
  Window& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  w.open();
  pumpUntil([&] { return !w.host->selection().builtUnits().empty(); });
  w.nextFrame();
  w.host->selection().start(w.pointOf(2, 2));
  w.host->selection().end();
  w.nextFrame();
  auto adjustment = w.host->adjustment();
  double frameMax = 0, frameSum = 0, cpuMax = 0, cpuSum = 0;
  for (auto _ : state) {
    const double max = adjustment->get_upper() - adjustment->get_page_size();
    const double next = adjustment->get_value() + 14;
    const auto start = Clock::now();
    adjustment->set_value(next > max ? 0 : next);
    w.nextFrame(false);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    frameMax = std::max(frameMax, w.lastFrameWork);
    frameSum += w.lastFrameWork;
    cpuMax = std::max(cpuMax, w.lastFrameCpu);
    cpuSum += w.lastFrameCpu;
  }
  state.counters["frame_ms"] = frameSum / static_cast<double>(state.iterations());
  state.counters["frame_max_ms"] = frameMax;
  state.counters["cpu_ms"] = cpuSum / static_cast<double>(state.iterations());
  state.counters["cpu_max_ms"] = cpuMax;
  w.close();
}
BENCHMARK(BM_ScrollFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// Held still in the bottom edge zone: the list scrolls on its frames and the focus follows the
// text. One iteration is one frame that shows the list at a new offset, timed from the one
// before (when each was painted); counted: the frame's work, the gaps, and the frame clock's
// intervals that showed nothing new.
void BM_AutoScrollFrames(benchmark::State& state) {
  Window& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  w.open();
  pumpUntil([&] { return !w.host->selection().builtUnits().empty(); });
  w.nextFrame();
  cv::PassageSelection& selection = w.host->selection();
  selection.start(w.pointOf(1, 2));
  w.nextFrame();
  const auto viewport = *selection.viewportRect();
  const auto bar = w.host->bar().globalBox();
  const double bottom = bar ? std::min(viewport.bottom(), bar->top()) : viewport.bottom();
  cv::bench::pumpFor(25);
  selection.update({viewport.left() + 60, bottom - 30});
  double frameMax = 0, frameSum = 0, gapMax = 0, layoutMax = 0, cpuMax = 0, cpuSum = 0;
  int late = 0, turns = 0;
  const int skippedBefore = w.slotsSkipped;
  auto last = Clock::now();
  for (auto _ : state) {
    const int seen = w.shown;
    if (!pumpUntil([&] { return w.shown > seen; }, 2000)) return state.SkipWithError("the list stopped");
    const double gap = std::chrono::duration<double, std::milli>(w.shownAt - last).count();
    last = w.shownAt;
    state.SetIterationTime(gap / 1000.0);
    gapMax = std::max(gapMax, gap);
    if (gap > 20) ++late;  // later than one frame interval and its jitter
    layoutMax = std::max(layoutMax, w.lastLayout);
    frameMax = std::max(frameMax, w.lastFrameWork);
    frameSum += w.lastFrameWork;
    cpuMax = std::max(cpuMax, w.lastFrameCpu);
    cpuSum += w.lastFrameCpu;
    // At either end the offset stops moving and nothing more is shown: turn round. The frame
    // after a turn starts the other way and is not a late one.
    auto adjustment = w.host->adjustment();
    if (adjustment->get_value() >= adjustment->get_upper() - adjustment->get_page_size() - 1) {
      selection.update({viewport.left() + 60, viewport.top() + 30});
      ++turns;
    } else if (adjustment->get_value() <= 0 && selection.autoScrollSpeed() < 0) {
      selection.update({viewport.left() + 60, bottom - 30});
      ++turns;
    }
  }
  selection.end();
  state.counters["frame_ms"] = frameSum / static_cast<double>(state.iterations());
  state.counters["frame_max_ms"] = frameMax;
  state.counters["cpu_ms"] = cpuSum / static_cast<double>(state.iterations());
  state.counters["cpu_max_ms"] = cpuMax;
  state.counters["gap_max_ms"] = gapMax;
  state.counters["late_frames"] = late;
  state.counters["skipped_slots"] = w.slotsSkipped - skippedBefore;
  state.counters["turns"] = turns;
  // The slowest layout phase: rows measured and allocated after a unit changed its text.
  state.counters["layout_max_ms"] = layoutMax;
  state.counters["focus_verse"] = selection.ranges().empty() ? 0 : selection.ranges().back().verse;
  w.close();
}
BENCHMARK(BM_AutoScrollFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
