// The saved screen on the real bundle with about a thousand saved keys of every kind, in a window
// under an X server (run it with xvfb-run): one notification (a highlight added elsewhere) to the
// first painted frame after it, resolving every key and building the view included.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <string>

#include "app_state.h"
#include "bench_window.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "root_shell_gtk.h"
#include "screens/saved_screen.h"

namespace {

using cv::bench::Clock;

// Bookmarks, favourites and highlights across the bundle's content; the number of keys saved.
int saveKeys(cv::AppState& state) {
  const cv::ContentRepository& repo = state.repo();
  int saved = 0;
  for (const cv::BibleBook& book : repo.bibleBooks()) {
    for (int c = 1; c <= book.chapters() && saved < 700; c += 2, ++saved) {
      state.setVerseBookmarks(cv::bibleKey(book.number(), c), {0}, true);
    }
  }
  for (const cv::Hymn& h : repo.hymns()) state.toggleFavHymnal("new", h.number()), ++saved;
  for (const cv::PelkBookRef& b : repo.pelkBooks()) {
    for (int c = 1; c <= b.chapters() && c <= 40; ++c, ++saved) state.setHighlight(cv::pelkKey(b.code(), c), 0);
  }
  for (const cv::DevotionalRef& d : repo.devotionalRefs()) {
    for (int day = 1; day <= 28; ++day, ++saved) state.toggleBookmark(cv::devotionKey(d.code(), 2, day));
  }
  for (const cv::Lesson& l : repo.lessonsEn()) state.toggleFavLesson(l.number()), ++saved;
  for (const cv::Belief& b : repo.beliefsEn()) state.toggleFavBelief(b.number()), ++saved;
  return saved;
}

void BM_SavedNotifyToFrame(benchmark::State& state) {
  cv::bench::initGtk();
  cv::bench::AppWindow w;
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::AppState& app = w.app->state();
  const int keys = saveKeys(app);
  cv::ScreenContext& context = w.app->shell()->tabContext(cv::RootShell::kHome);
  auto* screen = Gtk::make_managed<cv::SavedScreen>(context);
  context.navigator.push(*screen);
  cv::bench::pumpUntil([&] { return screen->get_mapped(); });
  cv::bench::pumpUntilQuiet(w.window, 50);
  int index = 1;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    app.setHighlight("bible:1:1", index++);
    w.untilPainted([] { return true; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.PauseTiming();
    cv::bench::pumpUntilQuiet(w.window, 20);
    state.ResumeTiming();
  }
  state.counters["keys"] = keys;
  state.counters["entries"] = static_cast<double>(screen->view().entries.size());
}
BENCHMARK(BM_SavedNotifyToFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
