// The Bible reader's frames on the real KJV with Strong's marking on, in a window under an X
// server (run it with xvfb-run): Psalm 119 from a push to its first painted frame, from a
// chapter change (`goTo`) to its first painted frame and from a tap on a verse to the frame
// that shows it selected, the frames of a steady scroll through
// the chapter as the frame clock times them, and the resident memory of a fresh process with
// the KJV, WEB, Strong's index and lexicon loaded and the reader open, with and without both
// Bibles' folded copies.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_status.h"
#include "bench_app.h"
#include "bench_assets.h"
#include "bench_callgrind.h"
#include "bench_window.h"
#include "corvella_app_gtk.h"
#include "data/bible_search.h"
#include "data/repository.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/reader_warmup.h"
#include "routes/screen_registry.h"
#include "screens/bible/verse_tile.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPsalms = 19;
constexpr double kScrollSpeed = 1800;  // logical pixels per second

using cv::bench::pumpFor;
using cv::bench::pumpUntil;

// Frameless time before each timed action, as a user's click comes well after the last frame:
// the frame clock paces frames 16.7 ms apart, so an action right after a frame would wait for
// the next, and the frames a pop leaves (the page below painted again) would share its work.
constexpr int kQuietBeforeMs = 50;

template <class T>
bool pumpFuture(const cv::Future<T>& f) {
  return pumpUntil([&] { return f.isReady(); }, 60000);
}

using cv::bench::statusKiB;

using cv::bench::threadCpuMs;

// Counts the frames a window paints while it lives: 1 when a change showed in the first frame.
struct FrameCounter {
  GdkFrameClock* clock;
  int frames = 0;
  gulong id;
  explicit FrameCounter(Gtk::Window& window)
      : clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))),
        id(g_signal_connect(clock, "after-paint",
                            G_CALLBACK(+[](GdkFrameClock*, gpointer data) { ++*static_cast<int*>(data); }),
                            &frames)) {}
  ~FrameCounter() { g_signal_handler_disconnect(clock, id); }
};

// The work of each frame a window paints while it lives, from the frame clock's before-paint to
// its after-paint (update, layout and paint).
struct FrameWork {
  GdkFrameClock* clock;
  Clock::time_point begin;
  double maxMs = 0;
  gulong before, after;
  explicit FrameWork(Gtk::Window& window) : clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    before = g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                static_cast<FrameWork*>(data)->begin = Clock::now();
                              }),
                              this);
    after = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                               auto* f = static_cast<FrameWork*>(data);
                               f->maxMs = std::max(
                                   f->maxMs, std::chrono::duration<double, std::milli>(Clock::now() - f->begin).count());
                             }),
                             this);
  }
  ~FrameWork() {
    g_signal_handler_disconnect(clock, before);
    g_signal_handler_disconnect(clock, after);
  }
};

// How long the frames after the first one work: what the action left for later (the rows
// around the viewport, the rows' exact heights) must not make a frame late.
constexpr int kAfterMs = 150;

// Per iteration means of the frames painted and the UI thread's CPU time up to the frame shown,
// the slowest frame's work in the 150 ms after it, and the first iteration's time and CPU time
// (for the push, the reader's first showing in the process).
struct ActionFigures {
  double frames = 0, cpuMs = 0, afterMaxMs = 0, firstMs = 0, firstCpuMs = 0;
  int runs = 0;
  void add(int f, double cpu, double after, double ms) {
    if (runs == 0) {
      firstMs = ms;
      firstCpuMs = cpu;
    }
    frames += f;
    cpuMs += cpu;
    afterMaxMs = std::max(afterMaxMs, after);
    ++runs;
  }
  void report(benchmark::State& state) const {
    if (runs == 0) return;
    state.counters["frames"] = frames / runs;
    state.counters["cpu_ms"] = cpuMs / runs;
    state.counters["after_max_ms"] = afterMaxMs;
    state.counters["first_ms"] = firstMs;
    state.counters["first_cpu_ms"] = firstCpuMs;
  }
};

// The slowest frame's work while the window settles for kAfterMs after the timed frame.
double afterFramesMs(Gtk::Window& window) {
  FrameWork work(window);
  pumpFor(kAfterMs);
  return work.maxMs;
}

// The app in a 560 × 900 window on the bundle, Strong's marking on, the Bible tab selected, the
// reader's warm-up done (as it is a moment after start).
struct App {
  Gtk::Window window;
  cv::CorvellaApp* app = nullptr;
  bool ok = false;

  App() {
    ok = cv::bench::startBundleApp(window, app, "reader-", 560, 900, true) &&
         pumpUntil([&] { return app->state().repo().bibleResident("kjv"); });
    if (!ok) return;
    state().setStrongsMarking(true);
    ok = pumpFuture(state().repo().strongs()) && pumpFuture(state().repo().crossRefs()) &&
         pumpUntil([&] { return app->readerWarmup() != nullptr && app->readerWarmup()->done(); });
    app->shell()->selectTab(cv::RootShell::kBible);
    nav().setTransitionDuration(0);
    settle();
  }
  cv::AppState& state() { return app->state(); }
  cv::CvNavigator& nav() { return app->shell()->tabNavigator(cv::RootShell::kBible); }
  cv::ScreenContext& tab() { return app->shell()->tabContext(cv::RootShell::kBible); }

  cv::BibleReaderScreen* push(int book, int chapter) {
    return dynamic_cast<cv::BibleReaderScreen*>(openScreen(
        "BibleReaderScreen", tab(), {{"book", std::to_string(book)}, {"chapter", std::to_string(chapter)}}));
  }

  // The chapter's first rows are built with their Strong's marks, and the reader is mapped.
  static bool showing(cv::BibleReaderScreen* r, int chapter) {
    if (r == nullptr || !r->get_mapped() || r->loading() || r->chapter() != chapter) return false;
    cv::VerseTile* first = r->tileOf(1);
    return first != nullptr && first->get_mapped() && !first->tags().handlers().empty();
  }

  // Pumps until the window has painted a frame in which `ready` held.
  template <class F>
  bool untilPainted(F ready) {
    // An idle window paints no frame unless asked: the clock is asked for one, which paints
    // only what the action itself changed (a redraw of the window would paint all of it).
    gdk_frame_clock_request_phase(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj())),
                                  GDK_FRAME_CLOCK_PHASE_PAINT);
    return cv::bench::untilPainted(window, ready);
  }
  void settle() { cv::bench::settle(); }
};

App& app() {
  static App* a = [] {
    cv::bench::initGtk();  // with the bundle\'s fonts, as the app registers them
    return new App();
  }();
  return *a;
}

// A tap that pushes the reader on Psalm 119, to the first frame that shows its marked verses
// (goal: 16 ms).
void BM_Psalm119PushToFirstFrame(benchmark::State& state) {
  App& a = app();
  if (!a.ok) return state.SkipWithError("the bundle did not start");
  ActionFigures figures;
  for (auto _ : state) {
    if (!cv::bench::pumpUntilQuiet(a.window, kQuietBeforeMs)) return state.SkipWithError("never quiet");
    FrameCounter painted(a.window);
    const double cpu = threadCpuMs();
    const auto start = Clock::now();
    cv::BibleReaderScreen* r = nullptr;
    {
      const cv::bench::CallgrindSpan counted;
      r = a.push(kPsalms, 119);
      if (!a.untilPainted([&] { return App::showing(r, 119); })) return state.SkipWithError("no frame");
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    const int frames = painted.frames;
    const double used = threadCpuMs() - cpu;
    figures.add(frames, used, afterFramesMs(a.window), took * 1e3);
    if (figures.runs == 1) cv::bench::callgrindDump("first push");
    a.nav().pop();
    a.settle();
  }
  cv::bench::callgrindDump("later pushes");
  figures.report(state);
}
BENCHMARK(BM_Psalm119PushToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reader on Psalm 118 turns to Psalm 119 (`goTo`, as the chapter bar's button does), to
// the first frame that shows it (goal: 16 ms).
void BM_Psalm119GotoToFirstFrame(benchmark::State& state) {
  App& a = app();
  if (!a.ok) return state.SkipWithError("the bundle did not start");
  cv::BibleReaderScreen* r = a.push(kPsalms, 118);
  a.untilPainted([&] { return App::showing(r, 118); });
  ActionFigures figures;
  for (auto _ : state) {
    if (!cv::bench::pumpUntilQuiet(a.window, kQuietBeforeMs)) return state.SkipWithError("never quiet");
    FrameCounter painted(a.window);
    const double cpu = threadCpuMs();
    const auto start = Clock::now();
    r->goTo(kPsalms, 119);
    if (!a.untilPainted([&] { return App::showing(r, 119); })) return state.SkipWithError("no frame");
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    const int frames = painted.frames;
    const double used = threadCpuMs() - cpu;
    figures.add(frames, used, afterFramesMs(a.window), took * 1e3);
    r->goTo(kPsalms, 118);
    a.untilPainted([&] { return App::showing(r, 118); });
    a.settle();
  }
  figures.report(state);
  a.nav().pop();
  a.settle();
}
BENCHMARK(BM_Psalm119GotoToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// A tap on a verse of Psalm 119 (the row's tap handler, as a click runs it), alternately
// selecting and deselecting it, to the first frame that shows the tint. `cpu_ms` is the UI
// thread's work for the tap and that frame (goal: 4 ms); the tap restyles the tapped row
// alone, and the rows' height estimates stay.
void BM_Psalm119VerseTapToFirstFrame(benchmark::State& state) {
  App& a = app();
  if (!a.ok) return state.SkipWithError("the bundle did not start");
  cv::BibleReaderScreen* r = a.push(kPsalms, 119);
  if (!a.untilPainted([&] { return App::showing(r, 119) && r->exactEstimates(); })) {
    return state.SkipWithError("no frame");
  }
  a.settle();
  ActionFigures figures;
  for (auto _ : state) {
    if (!cv::bench::pumpUntilQuiet(a.window, kQuietBeforeMs)) return state.SkipWithError("never quiet");
    const bool selecting = r->selected().empty();
    FrameCounter painted(a.window);
    const double cpu = threadCpuMs();
    const auto start = Clock::now();
    {
      const cv::bench::CallgrindSpan counted;
      r->onVerseTap(3);
      if (!a.untilPainted([&] { return r->selected().empty() != selecting; })) return state.SkipWithError("no frame");
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    const int frames = painted.frames;
    const double used = threadCpuMs() - cpu;
    figures.add(frames, used, afterFramesMs(a.window), took * 1e3);
    if (figures.runs == 1) cv::bench::callgrindDump("first tap");
  }
  cv::bench::callgrindDump("later taps");
  figures.report(state);
  r->clearSel();
  a.nav().pop();
  a.settle();
}
BENCHMARK(BM_Psalm119VerseTapToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// Scrolling through the whole of Psalm 119 at a steady 1800 px/s: each frame clock tick moves
// the list by its share of the elapsed time. Every frame's work (events, layout, paint) is
// timed from the frame clock's before-paint to its after-paint: update, layout and paint
// (goal: no frame over 16 ms). Counted over every iteration: `frames` per pass, `late_frames`
// the gaps between frame times longer than one 16.7 ms slot.
void BM_Psalm119ScrollFrames(benchmark::State& state) {
  App& a = app();
  if (!a.ok) return state.SkipWithError("the bundle did not start");
  cv::BibleReaderScreen* r = a.push(kPsalms, 119);
  a.untilPainted([&] { return App::showing(r, 119); });
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(a.window.gobj()));
  struct Frames {
    Clock::time_point begin;
    std::vector<double> work;      // ms per frame
    std::vector<double> interval;  // ms between frame times
    gint64 lastFrameTime = 0;
  } frames;
  const gulong before = g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                           static_cast<Frames*>(data)->begin = Clock::now();
                                         }),
                                         &frames);
  const gulong after = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer data) {
                                          auto* f = static_cast<Frames*>(data);
                                          f->work.push_back(
                                              std::chrono::duration<double, std::milli>(Clock::now() - f->begin).count());
                                          const gint64 t = gdk_frame_clock_get_frame_time(c);
                                          if (f->lastFrameTime != 0) f->interval.push_back((t - f->lastFrameTime) / 1000.0);
                                          f->lastFrameTime = t;
                                        }),
                                        &frames);
  auto adj = r->scrollAdjustment();
  // Every iteration's scrolling frames, not only the last one's.
  std::vector<double> allWork, allIntervals;
  for (auto _ : state) {
    adj->set_value(0);
    a.untilPainted([] { return true; });
    frames.work.clear();
    frames.interval.clear();
    frames.lastFrameTime = 0;
    gint64 last = 0;
    bool atEnd = false;
    const guint tick = gtk_widget_add_tick_callback(
        GTK_WIDGET(r->list().gobj()),
        +[](GtkWidget*, GdkFrameClock* c, gpointer data) -> gboolean {
          auto* s = static_cast<std::pair<gint64*, cv::BibleReaderScreen*>*>(data);
          const gint64 now = gdk_frame_clock_get_frame_time(c);
          auto list = s->second->scrollAdjustment();
          if (*s->first != 0) {
            const double dy = kScrollSpeed * static_cast<double>(now - *s->first) / 1e6;
            list->set_value(std::min(list->get_value() + dy, list->get_upper() - list->get_page_size()));
          }
          *s->first = now;
          return G_SOURCE_CONTINUE;
        },
        new std::pair<gint64*, cv::BibleReaderScreen*>(&last, r),
        +[](gpointer data) { delete static_cast<std::pair<gint64*, cv::BibleReaderScreen*>*>(data); });
    pumpUntil([&] {
      atEnd = adj->get_value() >= adj->get_upper() - adj->get_page_size() - 0.5;
      return atEnd;
    }, 60000);
    gtk_widget_remove_tick_callback(GTK_WIDGET(r->list().gobj()), tick);
    allWork.insert(allWork.end(), frames.work.begin(), frames.work.end());
    allIntervals.insert(allIntervals.end(), frames.interval.begin(), frames.interval.end());
    a.untilPainted([] { return true; });
  }
  g_signal_handler_disconnect(clock, before);
  g_signal_handler_disconnect(clock, after);
  std::vector<double> work = allWork;
  std::sort(work.begin(), work.end());
  const auto pct = [&](double p) {
    return work.empty() ? 0.0 : work[std::min(work.size() - 1, static_cast<std::size_t>(p * work.size()))];
  };
  double sum = 0;
  for (double w : work) sum += w;
  state.counters["frames"] = static_cast<double>(work.size()) / static_cast<double>(state.iterations());
  state.counters["work_mean_ms"] = work.empty() ? 0 : sum / static_cast<double>(work.size());
  state.counters["work_p99_ms"] = pct(0.99);
  state.counters["work_max_ms"] = work.empty() ? 0 : work.back();
  state.counters["over_16ms"] =
      static_cast<double>(std::count_if(work.begin(), work.end(), [](double w) { return w > 16.0; }));
  state.counters["interval_max_ms"] =
      allIntervals.empty() ? 0 : *std::max_element(allIntervals.begin(), allIntervals.end());
  state.counters["late_frames"] = static_cast<double>(
      std::count_if(allIntervals.begin(), allIntervals.end(), [](double i) { return i > 17.5; }));
  a.nav().pop();
  a.settle();
}
BENCHMARK(BM_Psalm119ScrollFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A copy of this program started with CV_READER_BENCH_CHILD set runs once in a fresh process
// before main and exits, printing "<VmRSS KiB> <VmHWM KiB>": "idle" after the app has started,
// "reader" with the KJV, WEB, Strong's index and lexicon loaded and the reader open on
// Psalm 119 with Strong's marking; "search" the same with both Bibles' folded copies built.
const bool kChildRun = [] {
  const char* mode = std::getenv("CV_READER_BENCH_CHILD");
  if (!mode) return false;
  cv::bench::initGtk();  // with the bundle\'s fonts, as the app registers them
  auto* a = new App();
  const std::string m(mode);
  if (a->ok && (m == "reader" || m == "search")) {
    const auto bibles = a->state().repo().ensureBibles({"kjv", "web"});
    pumpFuture(bibles);
    pumpFuture(a->state().repo().strongsLexicon());
    if (m == "search" && bibles.hasValue()) {
      // Both folded copies, as the search screen builds them for a KJV+WEB search.
      for (const auto& bible : bibles.value()) pumpFuture(a->state().repo().bibleFolds().ensure(bible));
    }
    cv::BibleReaderScreen* r = a->push(kPsalms, 119);
    a->untilPainted([&] { return App::showing(r, 119); });
    a->settle();
  }
  std::printf("%ld %ld\n", a->ok ? statusKiB("VmRSS") : -1L, statusKiB("VmHWM"));
  std::fflush(stdout);
  _exit(0);
}();

struct Memory {
  long rssKiB = -1, hwmKiB = -1;
};

Memory runChild(const char* mode) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string cmd = std::string("CV_READER_BENCH_CHILD=") + mode + " exec '" + self + "'";
  Memory m;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return m;
  if (std::fscanf(p, "%ld %ld", &m.rssKiB, &m.hwmKiB) != 2) m = {};
  pclose(p);
  return m;
}

// Resident memory with the KJV, WEB, Strong's index and lexicon loaded and the reader open
// (goal: 170 MB), beside the same app started with nothing opened.
void BM_ResidentMemoryReaderOpen(benchmark::State& state) {
  Memory idle, reader;
  for (auto _ : state) {
    idle = runChild("idle");
    reader = runChild("reader");
  }
  if (reader.rssKiB < 0) return state.SkipWithError("the child did not start");
  state.counters["VmRSS_MiB"] = static_cast<double>(reader.rssKiB) / 1024.0;
  state.counters["VmRSS_MB"] = static_cast<double>(reader.rssKiB) * 1024.0 / 1e6;
  state.counters["VmHWM_MiB"] = static_cast<double>(reader.hwmKiB) / 1024.0;
  state.counters["idle_MiB"] = static_cast<double>(idle.rssKiB) / 1024.0;
}
BENCHMARK(BM_ResidentMemoryReaderOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same with both folded copies built as a KJV+WEB search has them (goal: 170 MB).
void BM_ResidentMemoryWithFoldedCopies(benchmark::State& state) {
  Memory search;
  for (auto _ : state) search = runChild("search");
  if (search.rssKiB < 0) return state.SkipWithError("the child did not start");
  state.counters["VmRSS_MiB"] = static_cast<double>(search.rssKiB) / 1024.0;
  state.counters["VmRSS_MB"] = static_cast<double>(search.rssKiB) * 1024.0 / 1e6;
  state.counters["VmHWM_MiB"] = static_cast<double>(search.hwmKiB) / 1024.0;
}
BENCHMARK(BM_ResidentMemoryWithFoldedCopies)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
