// The Bible tab's frames on the real bundle, in a window under an X server (run it with
// xvfb-run): a filter keystroke in the book list to the first frame that shows the updated
// list, and a tap to the first frame of the Psalms chapter grid (150 cells) and of the Psalm 119
// verse grid (176 cells).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_action_span.h"
#include "bench_window.h"
#include "screens/bible/bible_chapter_screen.h"
#include "screens/bible/bible_screen.h"

namespace {

using cv::bench::Clock;

using cv::bench::threadCpuMs;
using cv::bench::span::msSince;
using cv::bench::span::Span;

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
    span.acted();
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
    span.acted();
    t.untilPainted([&] { return t.nav().pageCount() == 3 && t.nav().topPage().get_mapped(); });
    span.end();
    t.popAndSettle();
  }
  t.popAndSettle();
}
BENCHMARK(BM_TapToPsalm119VerseGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
