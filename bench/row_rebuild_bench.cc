// Resident memory across a thousand row rebuilds on the real bundle, in a window under an X
// server (run it with xvfb-run): the go-to-reference card as it rebuilds on every keystroke, and
// the word popup's entries. The figures are the resident set after a warm-up and after the
// thousand rebuilds, once the rows taken out are destroyed; flat means the old rows are freed.
// Under the address sanitizer run it with ASAN_OPTIONS=quarantine_size_mb=0, or freed memory is
// held back and the figures grow whatever the code does.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <fstream>
#include <string>
#include <vector>

#include <malloc.h>

#include "bench_status.h"
#include "bench_window.h"
#include "data/bible_reference.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "theme.h"
#include "widgets/cv_row_box.h"
#include "widgets/reference_suggestions.h"
#include "screens/bible/word_actions_popup.h"

namespace {

using cv::bench::pumpUntil;

constexpr int kWarmUp = 200;
constexpr int kRebuilds = 1000;

using cv::bench::statusKiB;

// Runs `rebuild(i)` `count` times, letting the loop run every ten rebuilds as typing would, then
// until every row taken out is destroyed; the resident set after that, the allocator's free pages
// given back first so that only live memory counts.
template <class F>
long rebuildAndMeasure(F rebuild, int from, int count) {
  for (int i = from; i < from + count; ++i) {
    rebuild(i);
    if (i % 10 == 0) cv::bench::settle();
  }
  pumpUntil([] { return cv::CvRowBox::pendingCount() == 0; });
  cv::bench::settle();
  malloc_trim(0);
  return statusKiB("VmRSS");
}

void report(benchmark::State& state, long beforeKiB, long afterKiB) {
  state.counters["rss_before_MiB"] = static_cast<double>(beforeKiB) / 1024.0;
  state.counters["rss_after_MiB"] = static_cast<double>(afterKiB) / 1024.0;
  state.counters["growth_KiB"] = static_cast<double>(afterKiB - beforeKiB);
  state.counters["rebuilds"] = kRebuilds;
}

void BM_ReferenceCardRebuilds(benchmark::State& state) {
  cv::bench::initGtk();
  cv::bench::AppWindow w;
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::ScreenContext& context = w.app->shell()->tabContext(cv::RootShell::kBible);
  w.app->shell()->selectTab(cv::RootShell::kBible);
  auto* card = Gtk::make_managed<cv::ReferenceSuggestions>(context, false);
  w.nav(cv::RootShell::kBible).push(*card);
  card->show_all();
  pumpUntil([&] { return card->get_mapped(); });
  const auto& books = w.app->state().repo().bibleBooks();
  // Each keystroke gives other candidates: one, two and three rows in turn.
  const std::vector<std::string> queries = {"John 3", "Samuel 3", "Kings 2", "Jude 1", "Corinthians 13"};
  std::vector<std::vector<cv::RefMatch>> matches;
  for (const std::string& q : queries) matches.push_back(cv::parseBibleReference(books, cv::text::toU16(q)));
  const auto rebuild = [&](int i) {
    const std::size_t at = static_cast<std::size_t>(i) % queries.size();
    card->setQuery(matches[at], queries[at]);
  };
  long before = 0, after = 0;
  for (auto _ : state) {
    before = rebuildAndMeasure(rebuild, 0, kWarmUp);
    after = rebuildAndMeasure(rebuild, kWarmUp, kRebuilds);
  }
  report(state, before, after);
}
BENCHMARK(BM_ReferenceCardRebuilds)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WordPopupRebuilds(benchmark::State& state) {
  cv::bench::initGtk();
  Gtk::Window window;
  window.set_default_size(560, 900);
  Gtk::Overlay overlay;
  Gtk::Box below;
  overlay.add(below);
  window.add(overlay);
  cv::WordActionsPopup popup(overlay);
  window.show_all();
  popup.setAnchor(cv::CvRect{100, 300, 60, 20});
  const cv::Theme theme = cv::buildTheme(cv::Brightness::light);
  const auto rebuild = [&](int i) {
    popup.setActions({{0xE8E2, "Look up " + std::to_string(i), [] {}}, {0xE157, "Cross references", [] {}}},
                     theme, 1.0);
  };
  rebuild(0);
  pumpUntil([&] { return popup.get_mapped(); });
  long before = 0, after = 0;
  for (auto _ : state) {
    before = rebuildAndMeasure(rebuild, 0, kWarmUp);
    after = rebuildAndMeasure(rebuild, kWarmUp, kRebuilds);
  }
  report(state, before, after);
}
BENCHMARK(BM_WordPopupRebuilds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
