// The Bible tab's frames on the real bundle, in a window under an X server (run it with
// xvfb-run): a filter keystroke in the book list to the first frame that shows the updated
// list, and a tap to the first frame of the Psalms chapter grid (150 cells) and of the Psalm 119
// verse grid (176 cells).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <time.h>

#include <algorithm>
#include <vector>

#include "bench_window.h"
#include "screens/bible_chapter_screen.h"
#include "screens/bible_screen.h"

namespace {

using cv::bench::Clock;

using cv::bench::threadCpuMs;

// Times one user action to the first painted frame that shows its result: wall time as the
// iteration's time, the UI thread's CPU over the same span as "ui_cpu_ms", and the frames
// painted in it as "frames" (1 when the result shows in the first frame after the action); the
// median wall time as "median_ms", which other work on a shared machine moves less than the mean.
struct Span {
  Span(benchmark::State& s, Gtk::Window& window) : state(s) {
    _clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    _hook = g_signal_connect(_clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                               auto* self = static_cast<Span*>(data);
                               if (self->_timing) ++self->_frames;
                             }),
                             this);
  }
  ~Span() {
    g_signal_handler_disconnect(_clock, _hook);
    state.counters["ui_cpu_ms"] = benchmark::Counter(_cpu, benchmark::Counter::kAvgIterations);
    state.counters["frames"] = benchmark::Counter(_frames, benchmark::Counter::kAvgIterations);
    if (!_walls.empty()) {
      std::sort(_walls.begin(), _walls.end());
      state.counters["median_ms"] = _walls[_walls.size() / 2];
    }
  }
  void begin() {
    cv::bench::pumpFor(25);  // idle past the last frame, as between a user's actions
    _timing = true;
    _start = Clock::now();
    _cpuStart = threadCpuMs();
  }
  void end() {
    _cpu += threadCpuMs() - _cpuStart;
    const double wall = std::chrono::duration<double>(Clock::now() - _start).count();
    _walls.push_back(wall * 1e3);
    state.SetIterationTime(wall);
    _timing = false;
  }

  benchmark::State& state;

 private:
  GdkFrameClock* _clock = nullptr;
  gulong _hook = 0;
  bool _timing = false;
  double _frames = 0;
  double _cpu = 0;
  double _cpuStart = 0;
  Clock::time_point _start{};
  std::vector<double> _walls;  // ms
};

struct Tab : cv::bench::AppWindow {
  Tab() {
    if (!ok) return;
    app->shell()->selectTab(cv::RootShell::kBible);
    ok = cv::bench::pumpUntil([&] { return books().get_mapped(); });
  }
  cv::CvNavigator& nav() { return AppWindow::nav(cv::RootShell::kBible); }
  cv::BibleScreen& books() { return dynamic_cast<cv::BibleScreen&>(nav().rootPage()); }
  // Back, and past the navigator's removal of the page left (30 ms after the pop), so that
  // tearing it down falls in no timed span.
  void popAndSettle() {
    nav().pop();
    cv::bench::pumpFor(40);
  }
};

Tab& tab() {
  static Tab* t = [] {
    cv::bench::initGtk();  // with the bundle\'s fonts, as the app registers them
    return new Tab();
  }();
  return *t;
}

void BM_FilterKeystrokeToFrame(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  Gtk::Entry& field = t.books().field();
  field.set_text("");
  field.grab_focus();
  // "p" leaves out Genesis, the Backspace after it brings every book back.
  bool narrow = false;
  Span span(state, t.window);
  for (auto _ : state) {
    narrow = !narrow;
    span.begin();
    cv::bench::pressKey(t.window, narrow ? GDK_KEY_p : GDK_KEY_BackSpace);
    t.untilPainted([&] { return t.books().bookShown(1) != narrow; });
    span.end();
    t.settle();
  }
  if (field.get_text() != "" && field.get_text() != "p") state.SkipWithError("the keys did not reach the field");
  field.set_text("");
}
BENCHMARK(BM_FilterKeystrokeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapToPsalmsChapterGrid(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  Span span(state, t.window);
  for (auto _ : state) {
    span.begin();
    t.books().bookRow(19)->clicked();
    t.untilPainted([&] { return t.nav().pageCount() == 2 && t.nav().topPage().get_mapped(); });
    span.end();
    t.popAndSettle();
  }
}
BENCHMARK(BM_TapToPsalmsChapterGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapToPsalm119VerseGrid(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  t.books().bookRow(19)->clicked();
  auto& chapters = dynamic_cast<cv::BibleChapterScreen&>(t.nav().topPage());
  t.untilPainted([&] { return chapters.get_mapped(); });
  Span span(state, t.window);
  for (auto _ : state) {
    span.begin();
    chapters.grid().activate(119);
    t.untilPainted([&] { return t.nav().pageCount() == 3 && t.nav().topPage().get_mapped(); });
    span.end();
    t.popAndSettle();
  }
  t.popAndSettle();
}
BENCHMARK(BM_TapToPsalm119VerseGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
