// The saved screen on the real bundle with about a thousand saved keys of every kind, in a window
// under an X server (run it with xvfb-run): one notification (a highlight added elsewhere, to a
// chapter not listed yet) to the first painted frame after it, resolving every key and building
// the view included; `notify_ms` is the listeners' share, `cpu_ms` the UI thread's CPU time.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <string>

#include "app_state.h"
#include "bench_window.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "screens/saved/saved_model.h"
#include "root_shell_gtk.h"
#include "screens/saved/saved_screen.h"

namespace {

using cv::bench::Clock;

// Favourites, bookmarks and highlights across the bundle's content, then bookmarked Bible
// chapters in order until a thousand keys are saved; the number saved.
int saveKeys(cv::AppState& state) {
  const cv::ContentRepository& repo = state.repo();
  int saved = 0;
  for (const cv::Hymn& h : repo.hymns()) state.toggleFavHymnal("new", h.number()), ++saved;
  for (const cv::PelkBookRef& b : repo.pelkBooks()) {
    for (int c = 1; c <= b.chapters() && c <= 40; ++c, ++saved) state.setHighlight(cv::pelkKey(b.code(), c), 0);
  }
  for (const cv::DevotionalRef& d : repo.devotionalRefs()) {
    for (int day = 1; day <= 28; ++day, ++saved) state.toggleBookmark(cv::devotionKey(d.code(), 2, day));
  }
  for (const cv::Lesson& l : repo.lessonsEn()) state.toggleFavLesson(l.number()), ++saved;
  for (const cv::Belief& b : repo.beliefsEn()) state.toggleFavBelief(b.number()), ++saved;
  for (const cv::BibleBook& book : repo.bibleBooks()) {
    for (int c = 1; c <= book.chapters() && saved < 1000; ++c, ++saved) {
      state.setVerseBookmarks(cv::bibleKey(book.number(), c), {0}, true);
    }
  }
  return saved;
}

// One app for the program, its keys saved once.
struct Saved {
  cv::bench::AppWindow w;
  int keys = 0;
};
Saved& saved() {
  static Saved* s = [] {
    cv::bench::initGtk();
    auto* out = new Saved();
    if (out->w.ok) out->keys = saveKeys(out->w.app->state());
    return out;
  }();
  return *s;
}

void BM_SavedNotifyToFrame(benchmark::State& state) {
  cv::bench::AppWindow& w = saved().w;
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::AppState& app = w.app->state();
  const int keys = saved().keys;
  cv::ScreenContext& context = w.app->shell()->tabContext(cv::RootShell::kHome);
  auto* screen = Gtk::make_managed<cv::SavedScreen>(context);
  context.navigator.push(*screen);
  if (!cv::bench::waited(state, cv::bench::pumpUntil([&] { return screen->get_mapped(); }),
                         "the saved screen to show")) {
    return;
  }
  cv::bench::pumpUntilQuiet(w.window, 50);
  // A chapter past the bookmarked ones: its highlight is a new entry each time, so the screen
  // has a change to paint (a further verse of a chapter already listed paints nothing).
  const cv::BibleBook& last = app.repo().bibleBooks().back();
  const std::string key = cv::bibleKey(last.number(), last.chapters());
  const std::size_t before = screen->view().entries.size();
  double notifyMs = 0, cpuMs = 0;
  for (auto _ : state) {
    const double cpu = cv::bench::threadCpuMs();
    const Clock::time_point start = Clock::now();
    app.setHighlight(key, 0);
    notifyMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!cv::bench::waited(state, w.untilPainted([] { return true; }),
                           "a frame after the highlight"))
      break;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    cpuMs += cv::bench::threadCpuMs() - cpu;
    state.PauseTiming();
    const bool listed = screen->view().entries.size() == before + 1;
    app.removeHighlight(key, 0);
    cv::bench::pumpUntilQuiet(w.window, 20);
    state.ResumeTiming();
    if (!listed) {
      state.SkipWithError("the highlighted chapter did not join the saved entries");
      break;
    }
  }
  // The listeners' share (the view resolved and the rows updated), and the UI thread's CPU time.
  state.counters["notify_ms"] = notifyMs / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
  state.counters["keys"] = keys;
  state.counters["entries"] = static_cast<double>(before + 1);
}

// The view alone (the listener's first part): every kept key resolved, sorted, filtered and
// counted, on the same keys.
void BM_SavedViewOfEveryKey(benchmark::State& state) {
  cv::bench::AppWindow& w = saved().w;
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::AppState& app = w.app->state();
  const int keys = saved().keys;
  const cv::TextLookup text = [](std::string_view key) { return cv::L::get(key); };
  std::size_t entries = 0;
  for (auto _ : state) {
    const cv::SavedView view = cv::savedView(app, cv::SavedFilter::all, cv::FolderFilter::everything(), text);
    entries = view.entries.size();
    benchmark::DoNotOptimize(view.shown.data());
  }
  state.counters["keys"] = keys;
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_SavedViewOfEveryKey)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SavedNotifyToFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
