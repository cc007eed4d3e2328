// The library's reader and search on the bundled sample library, in a window under an X server
// (run it with xvfb-run). The longest chapter of "DA" (the book cached) from a tap on its row on
// the book's page to the reader's first painted frame, with that frame's layout and paint;
// scrolling through that chapter frame by frame (the worst frame); a whole-book search's longest
// main-loop turn; and the resident memory with two Bibles, Strong's, the lexicon and two books.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(what)
#endif

#include "app_state.h"
#include "bench_frame_phases.h"
#include "bench_status.h"
#include "bench_window.h"
#include "data/pelk_library.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_book_screen.h"
#include "screens/library/pelk_book_search_screen.h"
#include "screens/library/pelk_chapter_screen.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/passage_host_page.h"

namespace {

using cv::bench::Clock;
using cv::bench::pumpUntil;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The window's frames: each one's work from before-paint to after-paint, in ms of wall time and
// of the UI thread's CPU.
struct FrameWork {
  GdkFrameClock* clock;
  Clock::time_point began;
  double beganCpu = 0;
  double last = 0;
  double lastCpu = 0;
  int painted = 0;
  gulong before = 0, after = 0;

  explicit FrameWork(Gtk::Window& window) : clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    before = g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                                auto* f = static_cast<FrameWork*>(self);
                                f->began = Clock::now();
                                f->beganCpu = cv::bench::ThreadSched::now().cpu;
                              }),
                              this);
    after = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                               auto* f = static_cast<FrameWork*>(self);
                               f->last = msSince(f->began);
                               f->lastCpu = cv::bench::ThreadSched::now().cpu - f->beganCpu;
                               ++f->painted;
                             }),
                             this);
  }
  ~FrameWork() {
    g_signal_handler_disconnect(clock, before);
    g_signal_handler_disconnect(clock, after);
  }
};

// The app with "DA" loaded into the library's cache, and the number of its longest chapter
// (the most text).
struct Library {
  cv::bench::AppWindow w;
  std::shared_ptr<const cv::PelkBook> book;
  int longest = 0;
  std::size_t units = 0;

  explicit Library(int width) : w(width) {
    if (!w.ok) return;
    auto loading = w.app->state().repo().pelkLibrary().book("DA");
    if (!pumpUntil([&] { return loading.isReady(); }) || !loading.hasValue() || !loading.value()) return;
    book = loading.value();
    std::size_t most = 0;
    for (std::size_t c = 0; c < book->chapters().size(); ++c) {
      std::size_t length = 0;
      for (const std::u16string& p : book->chapters()[c].paragraphs()) length += p.size();
      if (length > most) most = length, longest = static_cast<int>(c) + 1, units = book->chapters()[c].paragraphs().size();
    }
  }
  bool ok() const { return book != nullptr && longest > 0; }
  cv::ScreenContext& home() { return w.app->shell()->tabContext(cv::RootShell::kHome); }
  cv::PelkChapterScreen* reader() { return dynamic_cast<cv::PelkChapterScreen*>(&home().navigator.topPage()); }
  // Whether the reader on top has painted its first paragraph.
  bool readerShown() {
    cv::PelkChapterScreen* r = reader();
    return r != nullptr && r->get_mapped() && r->host() != nullptr && r->host()->unitView(1) != nullptr &&
           r->host()->unitView(1)->get_mapped();
  }
};

// A tap on the longest chapter's row of the book's page to the first painted frame that shows
// the reader's text; "frame_ms" and "frame_cpu_ms" are that frame's work (the chapter laid out and
// painted), in wall time and in the UI thread's CPU.
void BM_LongestChapterRowToFirstFrame(benchmark::State& state) {
  cv::bench::initGtk();
  Library lib(static_cast<int>(state.range(0)));
  if (!lib.ok()) return state.SkipWithError("the bundle or \"DA\" did not load");
  auto* page = dynamic_cast<cv::PelkBookScreen*>(cv::openScreen("PelkBookScreen", lib.home(), {{"code", "DA"}}));
  if (page == nullptr || !pumpUntil([&] { return page->book() != nullptr && page->get_mapped(); }))
    return state.SkipWithError("the book's page did not open");
  const auto& rows = page->rows();
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const cv::PelkChapterRow& r) { return r.number == lib.longest; });
  if (at == rows.end()) return state.SkipWithError("the chapter has no row");
  const int index = static_cast<int>(at - rows.begin());
  FrameWork frames(lib.w.window);
  double frameMs = 0, frameCpu = 0, frameCpuSum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page->list().scrollToRow(index);
    pumpUntil([&] { return page->list().isBuilt(index); });
    cv::bench::pumpUntilQuiet(lib.w.window, 30);
    auto* row = dynamic_cast<cv::CvActivatableRow*>(page->list().rowWidget(index));
    if (row == nullptr) return state.SkipWithError("the chapter's row was not built");
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    row->activateRow();
    if (!lib.w.untilPainted([&] { return lib.readerShown(); })) return state.SkipWithError("the reader never showed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    frameMs = std::max(frameMs, frames.last);
    frameCpu = std::max(frameCpu, frames.lastCpu);
    frameCpuSum += frames.lastCpu;
    state.PauseTiming();
    lib.home().navigator.pop();
    cv::bench::pumpUntilQuiet(lib.w.window, 30);
    state.ResumeTiming();
  }
  state.counters["frame_ms_worst"] = frameMs;
  state.counters["frame_cpu_ms_worst"] = frameCpu;
  state.counters["frame_cpu_ms_mean"] = frameCpuSum / static_cast<double>(state.iterations());
  state.counters["chapter"] = lib.longest;
  state.counters["paragraphs"] = static_cast<double>(lib.units);
}
BENCHMARK(BM_LongestChapterRowToFirstFrame)->Arg(560)->Arg(1200)->ArgName("width")->UseManualTime()
    ->Iterations(15)->Unit(benchmark::kMillisecond);

// The longest chapter's paragraphs laid out at the reader's text width and painted, each one
// fresh as a newly opened chapter makes it: the height the list asks for, then the paint a
// scroll through the whole chapter brings. The views are made and dropped outside the measured
// part; under callgrind (--collect-atstart=no) only the measured part is counted.
void BM_LongestChapterLaidOutAndPainted(benchmark::State& state) {
  cv::bench::initGtk();
  Library lib(static_cast<int>(state.range(0)));
  if (!lib.ok()) return state.SkipWithError("the bundle or \"DA\" did not load");
  cv::openScreen("PelkChapterScreen", lib.home(),
                 {{"code", "DA"}, {"chapter", std::to_string(lib.longest)}});
  if (!pumpUntil([&] { return lib.readerShown(); }))
    return state.SkipWithError("the reader did not open");
  cv::bench::pumpUntilQuiet(lib.w.window, 50);
  cv::PassageHostPage& host = *lib.reader()->host();
  const int width = host.unitView(1)->textView().get_allocated_width();
  const std::vector<int> units = host.units();
  double cpuSum = 0, cpuFirst = -1, height = 0;
  int measured = 0, handed = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<cv::PassageText>> views;
    for (int unit : units) views.emplace_back(&host.makeUnit(unit));
    // One canvas for all, made like the window's own buffer (so the glyphs are composited
    // where the window's are); paragraphs taller than it paint their top.
    auto surface =
        lib.w.window.get_window()->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, width, 2000);
    auto cr = Cairo::Context::create(surface);
    const cv::RichMeasure::Counts before = views.front()->textView().measure()->counts();
    const Clock::time_point start = Clock::now();
    const double cpu = cv::bench::ThreadSched::now().cpu;
    CALLGRIND_TOGGLE_COLLECT;
    height = 0;
    for (const auto& view : views) {
      cv::CvRichText& text = view->textView();
      // As the list's box asks its rows: the width, then the height at the width it gives.
      int minimum = 0, natural = 0;
      text.get_preferred_width(minimum, natural);
      text.get_preferred_height_for_width(width, minimum, natural);
      text.layout().paint(cr);
      height += natural;
    }
    surface->flush();
    CALLGRIND_TOGGLE_COLLECT;
    const double spent = cv::bench::ThreadSched::now().cpu - cpu;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (cpuFirst < 0) cpuFirst = spent;
    cpuSum += spent;
    const cv::RichMeasure::Counts& after = views.front()->textView().measure()->counts();
    measured = after.measured - before.measured;
    handed = after.laidOut - before.laidOut;
  }
  state.counters["measured"] = measured;
  state.counters["measures_laid_out"] = handed;
  state.counters["cpu_ms_mean"] = cpuSum / static_cast<double>(state.iterations());
  state.counters["cpu_ms_first"] = cpuFirst;
  state.counters["text_width"] = width;
  state.counters["height_px"] = height;
  state.counters["paragraphs"] = static_cast<double>(units.size());
}
BENCHMARK(BM_LongestChapterLaidOutAndPainted)
    ->Arg(560)
    ->Arg(1200)
    ->ArgName("width")
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The longest chapter scrolled from its top to its end at `step` px a frame (a fast fling), one
// pass an iteration; the iteration's time is its worst frame.
void BM_LongestChapterScrollWorstFrame(benchmark::State& state) {
  cv::bench::initGtk();
  Library lib(560);
  if (!lib.ok()) return state.SkipWithError("the bundle or \"DA\" did not load");
  cv::openScreen("PelkChapterScreen", lib.home(), {{"code", "DA"}, {"chapter", std::to_string(lib.longest)}});
  if (!pumpUntil([&] { return lib.readerShown(); })) return state.SkipWithError("the reader did not open");
  cv::bench::pumpUntilQuiet(lib.w.window, 50);
  cv::PassageHostPage& host = *lib.reader()->host();
  const Glib::RefPtr<Gtk::Adjustment> adj = host.adjustment();
  const double step = static_cast<double>(state.range(0));
  FrameWork frames(lib.w.window);
  double worstAll = 0, sum = 0, worstCpu = 0, cpuSum = 0;
  int count = 0;
  for (auto _ : state) {
    double worst = 0;
    bool atEnd = false;
    while (!atEnd) {
      const int seen = frames.painted;
      const double target = std::min(adj->get_value() + step, adj->get_upper() - adj->get_page_size());
      atEnd = target <= adj->get_value();
      adj->set_value(target);
      if (!pumpUntil([&] { return frames.painted > seen; }, 5000)) break;
      worst = std::max(worst, frames.last);
      sum += frames.last;
      worstCpu = std::max(worstCpu, frames.lastCpu);
      cpuSum += frames.lastCpu;
      ++count;
    }
    state.SetIterationTime(worst / 1000.0);
    worstAll = std::max(worstAll, worst);
    state.PauseTiming();
    adj->set_value(0);
    cv::bench::pumpUntilQuiet(lib.w.window, 30);
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worstAll;
  state.counters["mean_ms"] = count > 0 ? sum / count : 0;
  state.counters["worst_cpu_ms"] = worstCpu;
  state.counters["mean_cpu_ms"] = count > 0 ? cpuSum / count : 0;
  state.counters["frames"] = count;
}
BENCHMARK(BM_LongestChapterScrollWorstFrame)->Arg(60)->Arg(200)->ArgName("step")->UseManualTime()
    ->Iterations(3)->Unit(benchmark::kMillisecond);

// A submitted query searched through the whole of "DA" on the search screen, to the painted
// frame with its results. The iteration's time is the longest main-loop turn in that span (what
// holds back a frame); "busy_ms" adds up every turn. Under callgrind (--collect-atstart=no) the
// searches alone are counted, the first one dumped on its own.
void BM_WholeBookSearchMainLoop(benchmark::State& state) {
  cv::bench::initGtk();
  Library lib(560);
  if (!lib.ok()) return state.SkipWithError("the bundle or \"DA\" did not load");
  auto* screen =
      dynamic_cast<cv::PelkBookSearchScreen*>(cv::openScreen("PelkBookSearchScreen", lib.home(), {{"code", "DA"}}));
  if (screen == nullptr || !pumpUntil([&] { return screen->get_mapped(); }))
    return state.SkipWithError("the search did not open");
  const std::string query = state.range(0) == 0 ? "grace" : "the";
  const std::u16string wanted = cv::text::toU16(query);
  FrameWork frames(lib.w.window);
  double longestAll = 0, busy = 0, longestFrame = 0, longestPublish = 0, longestStep = 0, longestCpu = 0;
  // Each search's longest turn in CPU: the first search of the process also shapes its fonts'
  // glyphs and styles its widgets for the first time.
  std::vector<double> searchCpu;
  int turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    screen->field().set_text("");
    cv::bench::pumpUntilQuiet(lib.w.window, 30);
    screen->field().set_text(query);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    const double startCpu = cv::bench::threadCpuMs();
    CALLGRIND_TOGGLE_COLLECT;
    screen->field().activate();
    double longest = msSince(start);
    double searchLongestCpu = cv::bench::threadCpuMs() - startCpu;
    longestCpu = std::max(longestCpu, searchLongestCpu);
    busy += longest;
    int seen = -1;
    bool shown = false;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < giveUp) {
      // Done once a frame has shown the results with every hit's row listed (they come in over
      // a few frames).
      const bool done = !screen->search().searching() && screen->search().shownQuery() == wanted &&
                        screen->allRowsListed();
      if (done && seen < 0) seen = frames.painted;
      if (done && frames.painted > seen) {
        shown = true;
        break;
      }
      const Clock::time_point turn = Clock::now();
      const double turnCpu = cv::bench::threadCpuMs();
      const int framesBefore = frames.painted;
      const bool wasSearching = screen->search().searching();
      if (!g_main_context_iteration(nullptr, FALSE)) {
        g_usleep(200);
        continue;
      }
      const double ms = msSince(turn);
      longest = std::max(longest, ms);
      const double cpu = cv::bench::threadCpuMs() - turnCpu;
      longestCpu = std::max(longestCpu, cpu);
      searchLongestCpu = std::max(searchLongestCpu, cpu);
      // A turn that painted a frame, the turn that published the results, or a search step.
      if (frames.painted > framesBefore) {
        longestFrame = std::max(longestFrame, ms);
      } else if (wasSearching && !screen->search().searching()) {
        longestPublish = std::max(longestPublish, ms);
      } else {
        longestStep = std::max(longestStep, ms);
      }
      busy += ms;
      ++turns;
    }
    CALLGRIND_TOGGLE_COLLECT;
    if (!shown) return state.SkipWithError("the results never showed");
    if (searchCpu.empty()) CALLGRIND_DUMP_STATS_AT("first search");
    searchCpu.push_back(searchLongestCpu);
    state.SetIterationTime(longest / 1000.0);
    longestAll = std::max(longestAll, longest);
  }
  CALLGRIND_DUMP_STATS_AT("later searches");
  state.counters["longest_turn_ms"] = longestAll;
  state.counters["longest_turn_cpu_ms"] = longestCpu;
  state.counters["first_search_longest_turn_cpu_ms"] = searchCpu.front();
  std::sort(searchCpu.begin(), searchCpu.end());
  state.counters["median_longest_turn_cpu_ms"] = searchCpu[searchCpu.size() / 2];
  state.counters["longest_frame_turn_ms"] = longestFrame;
  state.counters["longest_publish_turn_ms"] = longestPublish;
  state.counters["longest_step_turn_ms"] = longestStep;
  state.counters["busy_ms_per_search"] = busy / static_cast<double>(state.iterations());
  state.counters["turns"] = turns / static_cast<double>(state.iterations());
  state.counters["hits"] = static_cast<double>(screen->search().hits().size());
  state.counters["total"] = screen->search().total();
}
BENCHMARK(BM_WholeBookSearchMainLoop)->Arg(0)->Arg(1)->ArgName("the")->UseManualTime()->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// Resident memory with the KJV, the WEB, the Strong's index, the lexicon and the library's two
// largest books loaded, then with the reader open on the longest chapter of "DA".
void BM_ResidentWithBiblesStrongsAndTwoBooks(benchmark::State& state) {
  cv::bench::initGtk();
  Library lib(560);
  if (!lib.ok()) return state.SkipWithError("the bundle or \"DA\" did not load");
  cv::ContentRepository& repo = lib.w.app->state().repo();
  std::vector<cv::PelkBookRef> books = repo.pelkBooks();
  std::sort(books.begin(), books.end(), [](const auto& a, const auto& b) { return a.words() > b.words(); });
  if (books.size() < 2) return state.SkipWithError("fewer than two books");
  // Loaded one after another, so each one's share shows: resident and heap in use after each.
  auto mark = [&](const char* name) {
    cv::bench::pumpUntilQuiet(lib.w.window, 50);
    state.counters[std::string("rss_") + name + "_MiB"] = static_cast<double>(cv::bench::statusKiB("VmRSS")) / 1024.0;
    state.counters[std::string("heap_") + name + "_MiB"] = static_cast<double>(mallinfo2().uordblks) / 1048576.0;
    state.counters[std::string("peak_") + name + "_MiB"] = static_cast<double>(cv::bench::statusKiB("VmHWM")) / 1024.0;
  };
  mark("0_kjv_da");
  auto web = repo.ensureBible("web");
  bool ok = pumpUntil([&] { return web.isReady(); }) && web.hasValue();
  mark("1_web");
  auto strongs = repo.strongs();
  ok = ok && pumpUntil([&] { return strongs.isReady(); }) && strongs.hasValue();
  mark("2_strongs");
  auto lexicon = repo.strongsLexicon();
  ok = ok && pumpUntil([&] { return lexicon.isReady(); }) && lexicon.hasValue();
  mark("3_lexicon");
  auto first = repo.pelkLibrary().book(books[0].code());
  auto second = repo.pelkLibrary().book(books[1].code());
  ok = ok && pumpUntil([&] { return first.isReady() && second.isReady(); }) && first.hasValue() && second.hasValue();
  mark("4_books");
  if (!ok) return state.SkipWithError("something did not load");
  cv::bench::pumpUntilQuiet(lib.w.window, 200);
  const long loadedKiB = cv::bench::statusKiB("VmRSS");
  cv::openScreen("PelkChapterScreen", lib.home(), {{"code", "DA"}, {"chapter", std::to_string(lib.longest)}});
  pumpUntil([&] { return lib.readerShown(); });
  cv::bench::pumpUntilQuiet(lib.w.window, 200);
  const long readerKiB = cv::bench::statusKiB("VmRSS");
  const long hwmKiB = cv::bench::statusKiB("VmHWM");
  state.counters["reader_anon_MiB"] = static_cast<double>(cv::bench::statusKiB("RssAnon")) / 1024.0;
  state.counters["reader_file_MiB"] = static_cast<double>(cv::bench::statusKiB("RssFile")) / 1024.0;
  state.counters["reader_heap_MiB"] = static_cast<double>(mallinfo2().uordblks) / 1048576.0;
  const bool kept = repo.pelkLibrary().cachedCodes().size() == 2;
  malloc_trim(0);
  const long trimmedKiB = cv::bench::statusKiB("VmRSS");
  for (auto _ : state) benchmark::DoNotOptimize(readerKiB);
  state.counters["loaded_MiB"] = static_cast<double>(loadedKiB) / 1024.0;
  state.counters["reader_MiB"] = static_cast<double>(readerKiB) / 1024.0;
  state.counters["VmHWM_MiB"] = static_cast<double>(hwmKiB) / 1024.0;
  state.counters["trimmed_MiB"] = static_cast<double>(trimmedKiB) / 1024.0;
  state.counters["two_books_cached"] = kept ? 1 : 0;
}
BENCHMARK(BM_ResidentWithBiblesStrongsAndTwoBooks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
