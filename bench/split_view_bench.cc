// The reader in split view on the real bundle, in a window under an X server (run it with
// xvfb-run): the King James text beside the WEB with Strong's marking on and every index
// loaded. A chapter-bar click to the first frame that shows the next chapter (its Strong's
// and cross-reference spans included), and Psalm 119 scrolled a step per frame, with the
// slowest frame reported.
#include <benchmark/benchmark.h>
#include <gtkmm.h>
#include <gtkmm/main.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <cstdio>

#include <unistd.h>

#include "bench_app.h"
#include "bench_assets.h"
#include "bench_window.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/fonts.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_reader_screen.h"
#include "routes/screen_registry.h"
#include "screens/bible/verse_tile.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"
#include "screens/bible/parallel_verse.h"

namespace {

using Clock = std::chrono::steady_clock;

using cv::bench::pumpUntil;

struct SplitReader {
  Gtk::Window window;
  cv::CorvellaApp* app = nullptr;
  cv::BibleReaderScreen* reader = nullptr;
  bool ok = false;

  SplitReader() {
    ok = cv::bench::startBundleApp(window, app, "split-", 1000, 900);
    if (!ok) return;
    cv::AppState& s = app->state();
    s.setStrongsMarking(true);
    s.setBibleSplitLang("web");
    cv::ContentRepository& repo = s.repo();
    repo.strongs();
    repo.crossRefs();
    s.ensureStudyData();
    ok = pumpUntil([&] {
      return repo.bibleResident("kjv") && repo.bibleResident("web") && repo.loadedStrongs() &&
             repo.loadedCrossRefs() && repo.studyData().loaded();
    });
    if (!ok) return;
    app->shell()->selectTab(cv::RootShell::kBible);
    nav().setTransitionDuration(0);
  }
  cv::CvNavigator& nav() { return app->shell()->tabNavigator(cv::RootShell::kBible); }

  // Opens the reader at `book` `chapter` and waits for its painted rows.
  bool open(int book, int chapter) {
    if (reader != nullptr) {
      nav().pop();
      settle();
    }
    Gtk::Widget* page = cv::openScreen("BibleReaderScreen", app->shell()->tabContext(cv::RootShell::kBible),
                                       {{"book", std::to_string(book)}, {"chapter", std::to_string(chapter)}});
    reader = dynamic_cast<cv::BibleReaderScreen*>(page);
    return reader != nullptr && untilPainted([&] { return shows(book, chapter); });
  }

  // The chapter shows in split view, its first row built with the second version.
  bool shows(int book, int chapter) const {
    if (reader->book() != book || reader->chapter() != chapter || !reader->page().splitActive()) return false;
    cv::VerseTile* tile = reader->tileOf(1);
    return tile != nullptr && tile->parallel() != nullptr && tile->get_child_visible();
  }

  // Pumps until the window's frame clock has painted a frame in which `ready` held. `frameMs`
  // gets that frame's own work: from its before-paint to its after-paint (update, layout and
  // paint), without the wait for the frame to start.
  template <class F>
  struct Hook {
    bool painted = false;
    F* ready;
    Clock::time_point begun;
    double* frameMs;
    double* layoutMs;
    Clock::time_point laidOut;
    static void before(GdkFrameClock*, gpointer data) { static_cast<Hook*>(data)->begun = Clock::now(); }
    static void layout(GdkFrameClock*, gpointer data) { static_cast<Hook*>(data)->laidOut = Clock::now(); }
    static void after(GdkFrameClock*, gpointer data) {
      auto* h = static_cast<Hook*>(data);
      if (h->painted || !(*h->ready)()) return;
      h->painted = true;
      if (h->frameMs != nullptr) *h->frameMs = std::chrono::duration<double, std::milli>(Clock::now() - h->begun).count();
      if (h->layoutMs != nullptr) *h->layoutMs = std::chrono::duration<double, std::milli>(h->laidOut - h->begun).count();
    }
  };

  // Pumps until the window's frame clock has painted a frame in which `ready` held. `frameMs`
  // gets that frame's own work: from its before-paint to its after-paint (update, layout and
  // paint), without the wait for the frame to start.
  template <class F>
  bool untilPainted(F ready, double* frameMs = nullptr, double* layoutMs = nullptr) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    Hook<F> hook{false, &ready, Clock::now(), frameMs, layoutMs, Clock::now()};
    const gulong before = g_signal_connect(clock, "before-paint", G_CALLBACK(&Hook<F>::before), &hook);
    // After the layout phase's own handlers, which GTK connects when a resize is queued.
    const gulong laid = g_signal_connect_after(clock, "layout", G_CALLBACK(&Hook<F>::layout), &hook);
    const gulong after = g_signal_connect(clock, "after-paint", G_CALLBACK(&Hook<F>::after), &hook);
    const bool done = pumpUntil([&] { return hook.painted; });
    g_signal_handler_disconnect(clock, before);
    g_signal_handler_disconnect(clock, laid);
    g_signal_handler_disconnect(clock, after);
    return done;
  }
  void settle() { cv::bench::settle(); }
};

SplitReader& rig() {
  static SplitReader* r = [] {
    gtk_init(nullptr, nullptr);
    Gtk::Main::init_gtkmm_internals();
    cv::bench::standInForAWindowManager();
    // The vendored fonts, so text lays out as in the app.
    new cv::fonts::FontRegistration(cv::fonts::registerAppFonts(cv::bench::bundleDataDir().string()));
    return new SplitReader();
  }();
  return *r;
}

// John 3 and John 4 in turn, by the chapter bar's buttons, side by side at 1000 px or
// stacked at 560 px.
void BM_SplitChapterClickToFrame(benchmark::State& state) {
  SplitReader& r = rig();
  if (!r.ok) return state.SkipWithError("the bundle did not start");
  const int width = static_cast<int>(state.range(0));
  r.window.resize(width, 900);
  if (!r.open(43, 3)) return state.SkipWithError("John 3 did not show");
  r.untilPainted([&] { return r.reader->narrow() == (width < 600); });
  r.settle();
  bool forward = true;
  double work = 0, slowest = 0, clicks = 0, layouts = 0;
  for (auto _ : state) {
    const int to = forward ? 4 : 3;
    // Idle for more than a frame interval first, as between a user's clicks, so the frame
    // clock is not still pacing after the last frame.
    cv::bench::pumpFor(25);
    const auto start = Clock::now();
    (forward ? r.reader->nextButton() : r.reader->prevButton()).clicked();
    const double clickMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    double frameMs = 0, layoutMs = 0;
    if (!r.untilPainted([&] { return r.shows(43, to); }, &frameMs, &layoutMs)) {
      return state.SkipWithError("the chapter did not show");
    }
    layouts += layoutMs;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    work += clickMs + frameMs;
    clicks += clickMs;
    slowest = std::max(slowest, clickMs + frameMs);
    forward = !forward;
    r.settle();
  }
  // The click's own work and its frame's, without the wait for the frame clock's next frame.
  state.counters["work_ms"] = benchmark::Counter(work, benchmark::Counter::kAvgIterations);
  state.counters["max_work_ms"] = slowest;
  state.counters["click_ms"] = benchmark::Counter(clicks, benchmark::Counter::kAvgIterations);
  // Of the frame's work, its layout pass (rows built and measured) before it paints.
  state.counters["layout_ms"] = benchmark::Counter(layouts, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SplitChapterClickToFrame)->Arg(1000)->Arg(560)->UseManualTime()->Unit(benchmark::kMillisecond);

// Psalm 119 in split view, scrolled 24 px a frame (1440 px a second) from the top to the end
// and back up again, as a reader would; each iteration is one frame's work, before-paint to
// after-paint, rows built on the way included. "max_ms" is the slowest frame, "over_16" the
// frames over 16 ms, "max_gap_ms" the longest time between two painted frames. With
// CV_BENCH_FRAMES set, the slowest frames are listed on stderr with what they built.
void BM_SplitPsalm119ScrollFrame(benchmark::State& state) {
  SplitReader& r = rig();
  if (!r.ok) return state.SkipWithError("the bundle did not start");
  const int width = static_cast<int>(state.range(0));
  r.window.resize(width, 900);
  if (!r.open(19, 119)) return state.SkipWithError("Psalm 119 did not show");
  r.untilPainted([&] { return r.reader->narrow() == (width < 600); });
  r.settle();
  auto adj = r.reader->scrollAdjustment();
  cv::CvLazyList* list = &r.reader->list();
  auto built = [&] {
    int n = 0;
    list->forEachBuilt([&](int, Gtk::Widget&) { ++n; });
    return n;
  };
  struct Frame {
    double ms, cpu, value;
    int builtBefore, builtAfter;
  };
  std::vector<Frame> log;
  double slowest = 0, maxGap = 0;
  long frames = 0, over = 0;
  double step = 24;
  Clock::time_point lastPaint{};
  for (auto _ : state) {
    const double max = adj->get_upper() - adj->get_page_size();
    if (adj->get_value() + step > max) step = -24;
    if (adj->get_value() + step < 0) step = 24;
    const double next = std::clamp(adj->get_value() + step, 0.0, max);
    const int before = built();
    const double cpu0 = cv::bench::threadCpuMs();
    const auto start = Clock::now();
    adj->set_value(next);
    const double stepMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    double frameMs = 0;
    r.untilPainted([] { return true; }, &frameMs);
    const auto painted = Clock::now();
    if (frames > 0) maxGap = std::max(maxGap, std::chrono::duration<double, std::milli>(painted - lastPaint).count());
    lastPaint = painted;
    const double ms = stepMs + frameMs;
    state.SetIterationTime(ms / 1000.0);
    slowest = std::max(slowest, ms);
    if (ms > 16) ++over;
    log.push_back({ms, cv::bench::threadCpuMs() - cpu0, next, before, built()});
    ++frames;
  }
  state.counters["max_ms"] = slowest;
  state.counters["over_16"] = static_cast<double>(over);
  state.counters["max_gap_ms"] = maxGap;
  state.counters["frames"] = static_cast<double>(frames);
  if (std::getenv("CV_BENCH_FRAMES") != nullptr) {
    std::vector<Frame> worst = log;
    std::sort(worst.begin(), worst.end(), [](const Frame& a, const Frame& b) { return a.ms > b.ms; });
    worst.resize(std::min<std::size_t>(worst.size(), 12));
    for (const Frame& f : worst) {
      std::fprintf(stderr, "  %4d px: %6.2f ms (to paint, %6.2f ms CPU from the step), at %6.0f, built %d -> %d\n", width,
                   f.ms, f.cpu, f.value, f.builtBefore, f.builtAfter);
    }
  }
}
BENCHMARK(BM_SplitPsalm119ScrollFrame)->Arg(1000)->Arg(560)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
