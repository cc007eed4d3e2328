// Long notes on the real KJV in a window under an X server (run it with xvfb-run): John 3 with a
// 1 MB note on a verse, from a push to its first painted frame and on until every row's height
// is exact (the note card measured), and the note editor opened on that note to its first frame.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench_app.h"
#include "bench_window.h"
#include "corvella_app_gtk.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/reader_warmup.h"
#include "widgets/cv_navigator.h"
#include "widgets/note_editor.h"

namespace {

using Clock = std::chrono::steady_clock;
using cv::bench::pumpUntil;
using cv::bench::threadCpuMs;

constexpr int kJohn = 43;
constexpr int kQuietBeforeMs = 50;
const std::string kNoteKey = "bible:43:3:15-15";

// About a megabyte of prose: sentences in paragraphs of some 500 characters.
std::u16string megabyteNote() {
  std::u16string text;
  const std::u16string sentence =
      u"For God so loved the world, that he gave his only begotten Son. ";
  while (text.size() < (1u << 20)) {
    for (int i = 0; i < 8; ++i) text += sentence;
    text += u"\n";
  }
  return text;
}

// The slowest frame's work (before-paint to after-paint) while it lives.
struct FrameWork {
  GdkFrameClock* clock;
  Clock::time_point begin;
  double maxMs = 0;
  gulong before, after;
  explicit FrameWork(Gtk::Window& window)
      : clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    before = g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                static_cast<FrameWork*>(data)->begin = Clock::now();
                              }),
                              this);
    after = g_signal_connect(
        clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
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

// The app in a 560 × 900 window on the bundle, the Bible tab selected, the 1 MB note stored.
struct App {
  Gtk::Window window;
  cv::CorvellaApp* app = nullptr;
  bool ok = false;

  App() {
    ok = cv::bench::startBundleApp(window, app, "notes-", 560, 900, true) &&
         pumpUntil([&] { return app->state().repo().bibleResident("kjv"); }) &&
         pumpUntil([&] { return app->readerWarmup() != nullptr && app->readerWarmup()->done(); });
    if (!ok) return;
    cv::RichNote note = cv::RichNote::plain(megabyteNote());
    note.ref = "John 3:16";
    app->state().setRichNote(kNoteKey, note);
    app->shell()->selectTab(cv::RootShell::kBible);
    nav().setTransitionDuration(0);
    cv::bench::settle();
  }
  cv::CvNavigator& nav() { return app->shell()->tabNavigator(cv::RootShell::kBible); }
  cv::ScreenContext& tab() { return app->shell()->tabContext(cv::RootShell::kBible); }
  template <class F>
  bool untilPainted(F ready) {
    gdk_frame_clock_request_phase(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj())),
                                  GDK_FRAME_CLOCK_PHASE_PAINT);
    return cv::bench::untilPainted(window, ready);
  }
};

App& app() {
  static App* a = [] {
    cv::bench::initGtk();
    return new App();
  }();
  return *a;
}

// A push of the reader on John 3, whose last row is the card of a 1 MB note, to its first
// painted frame (goal: one frame's work, 16 ms). `exact_ms` runs on until every row's height is
// exact, the card's included; `frame_max_ms` is the slowest frame's work in all that time and
// `cpu_ms` the UI thread's work to the first frame.
void BM_John3WithAMegabyteNoteToFirstFrame(benchmark::State& state) {
  App& a = app();
  if (!a.ok) return state.SkipWithError("the bundle did not start");
  double cpuMs = 0, exactMs = 0, frameMaxMs = 0;
  int runs = 0;
  for (auto _ : state) {
    if (!cv::bench::pumpUntilQuiet(a.window, kQuietBeforeMs))
      return state.SkipWithError("never quiet");
    FrameWork work(a.window);
    const double cpu = threadCpuMs();
    const auto start = Clock::now();
    auto* r = dynamic_cast<cv::BibleReaderScreen*>(openScreen(
        "BibleReaderScreen", a.tab(), {{"book", std::to_string(kJohn)}, {"chapter", "3"}}));
    if (!a.untilPainted([&] {
          return r != nullptr && r->get_mapped() && !r->loading() && r->chapter() == 3;
        })) {
      return state.SkipWithError("no frame");
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    cpuMs += threadCpuMs() - cpu;
    if (!pumpUntil([&] { return r->exactEstimates(); })) return state.SkipWithError("never exact");
    exactMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    frameMaxMs = std::max(frameMaxMs, work.maxMs);
    ++runs;
    a.nav().pop();
    cv::bench::settle();
  }
  if (runs == 0) return;
  state.counters["cpu_ms"] = cpuMs / runs;
  state.counters["exact_ms"] = exactMs / runs;
  state.counters["frame_max_ms"] = frameMaxMs;
}
BENCHMARK(BM_John3WithAMegabyteNoteToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A tap on that card: the note editor opened on the whole 1 MB note, to its first painted
// frame; `frame_max_ms` is the slowest frame's work until the editor has the focus.
void BM_NoteEditorOnAMegabyteNoteToFirstFrame(benchmark::State& state) {
  App& a = app();
  if (!a.ok) return state.SkipWithError("the bundle did not start");
  auto* page = Gtk::make_managed<Gtk::Label>("page");
  a.nav().push(*page);
  cv::bench::settle();
  double frameMaxMs = 0;
  for (auto _ : state) {
    if (!cv::bench::pumpUntilQuiet(a.window, kQuietBeforeMs))
      return state.SkipWithError("never quiet");
    FrameWork work(a.window);
    const auto start = Clock::now();
    cv::showNoteEditor(*page, a.app->state(), kNoteKey, "John 3:16");
    cv::CvNavigator* root = a.app->rootNavigator();
    if (!a.untilPainted([&] {
          return root != nullptr && root->hasModal() && root->topModal()->get_mapped();
        })) {
      return state.SkipWithError("no frame");
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    cv::bench::pumpFor(150);
    frameMaxMs = std::max(frameMaxMs, work.maxMs);
    root->topModal()->close();
    pumpUntil([&] { return !root->hasModal(); });
    cv::bench::settle();
  }
  state.counters["frame_max_ms"] = frameMaxMs;
  a.nav().pop();
  cv::bench::settle();
}
BENCHMARK(BM_NoteEditorOnAMegabyteNoteToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
