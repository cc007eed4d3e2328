// The reader's verse action bar on the real bundle, in a window under an X server (run it with
// xvfb-run): a colour swatch clicked on a selection of Psalm 119 to the first frame painted
// with the new colour, and the click's own work before that frame (update_ms), alone and in
// split view with Strong's marking. Only the selected rows' inputs change, so only they are
// redrawn.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app_state.h"
#include "bench_app.h"
#include "bench_assets.h"
#include "bench_window.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/fonts.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/reader_bars.h"
#include "routes/screen_registry.h"
#include "screens/bible/verse_action_bar.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"
#include "widgets/word_action_bar.h"

namespace {

using Clock = cv::bench::WallClock;
using cv::bench::pumpUntil;

struct Reader {
  Gtk::Window window;
  cv::CorvellaApp* app = nullptr;
  cv::BibleReaderScreen* reader = nullptr;
  bool ok = false;

  Reader() {
    ok = cv::bench::startBundleApp(window, app, "bars-") &&
         pumpUntil([&] { return app->state().repo().bibleResident("kjv"); });
    if (!ok) return;
    app->shell()->selectTab(cv::RootShell::kBible);
    app->shell()->tabNavigator(cv::RootShell::kBible).setTransitionDuration(0);
    auto& ctx = app->shell()->tabContext(cv::RootShell::kBible);
    reader = dynamic_cast<cv::BibleReaderScreen*>(
        cv::openScreen("BibleReaderScreen", ctx, {{"book", "19"}, {"chapter", "119"}}));
    ok = reader != nullptr && pumpUntil([&] {
           return reader->get_mapped() && !reader->loading() && reader->tileOf(8) != nullptr;
         });
  }

  template <class F>
  bool untilPainted(F ready) {
    return cv::bench::untilPainted(window, ready);
  }
  void settle() { cv::bench::settle(); }
};

Reader& reader() {
  static Reader* r = [] {
    gtk_init(nullptr, nullptr);
    Gtk::Main::init_gtkmm_internals();
    cv::bench::standInForAWindowManager();
    cv::fonts::registerAppFonts(cv::bench::bundleDataDir().string());
    return new Reader();
  }();
  return *r;
}

// Selects the first `range(0)` verses, then alternates yellow and blue on them; with
// `range(1)` in split view beside the WEB with Strong's marking on and its index loaded.
void BM_ColorClickOnPsalm119Selection(benchmark::State& state) {
  Reader& r = reader();
  if (!r.ok) return state.SkipWithError("the bundle did not open Psalm 119");
  const int count = static_cast<int>(state.range(0));
  const bool split = state.range(1) != 0;
  cv::AppState& app = r.app->state();
  if (split) {
    app.setStrongsMarking(true);
    app.setBibleSplitLang("web");
  } else {
    app.setStrongsMarking(false);
    app.setBibleSplit(false);
  }
  if (!r.untilPainted([&] {
        return r.reader->page().splitActive() == split &&
               (!split || (app.repo().loadedStrongs() && r.reader->tileOf(count) != nullptr));
      })) {
    return state.SkipWithError("split view did not show");
  }
  r.settle();
  r.reader->clearSel();
  for (int v = 1; v <= count; ++v) r.reader->onVerseTap(v);
  r.settle();
  cv::detail::VerseActionBar* bar = r.reader->bars().verseBar();
  if (bar == nullptr) return state.SkipWithError("no verse bar");
  const std::string key = "bible:19:119";
  bool blue = false;
  int built = 0;
  double updateSeconds = 0;
  for (auto _ : state) {
    blue = !blue;
    const std::string color = blue ? "blue" : "yellow";
    // Idle for more than a frame interval first, as between a user's clicks, so the frame
    // clock is not still pacing after the last frame.
    cv::bench::pumpFor(25);
    const auto start = Clock::now();
    bar->colorSwatches()[blue ? 1 : 0]->clicked();
    updateSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    r.untilPainted([&] {
      const cv::Highlight* h = r.app->state().highlightAt(key, count - 1);
      return h != nullptr && h->color == color;
    });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    r.settle();
  }
  r.reader->list().forEachBuilt([&](int, Gtk::Widget&) { ++built; });
  state.counters["selected"] = count;
  // The click's own work: AppState, the refresh and the changed rows, before any frame.
  state.counters["update_ms"] = benchmark::Counter(updateSeconds * 1e3 / static_cast<double>(state.iterations()));
  state.counters["rows_built"] = built;
  r.reader->clearSel();
  r.settle();
}
BENCHMARK(BM_ColorClickOnPsalm119Selection)
    ->ArgsProduct({{3, 8}, {0, 1}})
    ->ArgNames({"selected", "split"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
