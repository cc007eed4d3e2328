// The verse image card and the text-size slider on the bundled app, in a window under an X server
// (run it with xvfb-run). The card: ten verses of 70 units each (the card's 700-unit budget)
// laid out and painted into the 1080-wide image on the UI thread, as a save captures it. The
// slider: one step on the settings screen, with the reader open on Psalm 119 in the Bible tab,
// to the first painted frame after it.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <string>
#include <vector>

#include "app_state.h"
#include "bench_window.h"
#include "data/repository.h"
#include "models/bible.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/bible_reader_screen.h"
#include "screens/settings_screen.h"
#include "text/headless_fonts.h"
#include "text/verse_card_painter.h"
#include "widgets/cv_theme_host.h"

namespace {

using cv::bench::Clock;

cv::bench::AppWindow& window() {
  static cv::bench::AppWindow* w = [] {
    cv::bench::initGtk();
    return new cv::bench::AppWindow();
  }();
  return *w;
}

// Ten verses of Psalm 119 cut to 70 units each, with an italic word in every other verse.
cv::VerseCardContent tenVerses(const cv::AppState& state) {
  cv::VerseCardContent c;
  c.reference = u"Psalms 119:1-10";
  c.versionName = "King James Version";
  c.abbreviation = "KJV";
  std::u16string text;
  if (const cv::ContentRepository::BiblePtr kjv = state.repo().bibleIfLoaded("kjv")) {
    for (const std::u16string& verse : kjv->chapter(19, 119)) text += verse + u" ";
  }
  while (text.size() < 700) text += u"Blessed are the undefiled in the way, who walk in the law of the LORD. ";
  for (int v = 1; v <= 10; ++v) {
    c.verses.push_back({v, text.substr(static_cast<std::size_t>(v - 1) * 70, 70)});
    if (v % 2 == 0) c.italics[v] = {{10, 16}};
  }
  return c;
}

void BM_VerseCardLayoutAndPaint3x(benchmark::State& state) {
  cv::bench::AppWindow& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  const cv::VerseCardContent content = tenVerses(w.app->state());
  const cv::Theme theme = cv::cvThemeOf(*w.app);
  cv::VerseCardPainter painter(cv::headlessPangoContext());
  double setMs = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    painter.set(content, theme);
    setMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Cairo::RefPtr<Cairo::ImageSurface> image = painter.render(cv::kCardPixelRatio);
    benchmark::DoNotOptimize(image->get_data());
  }
  state.counters["layout_ms"] = setMs / static_cast<double>(state.iterations());
  state.counters["height"] = painter.height();
  state.counters["cut"] = painter.cut() ? 1 : 0;
}
BENCHMARK(BM_VerseCardLayoutAndPaint3x)->Unit(benchmark::kMillisecond);

// Steps `slider` between 100 % and 110 %, timing each step to the after-paint of the next frame.
void stepFrames(benchmark::State& state, cv::bench::AppWindow& w, Gtk::Scale& slider) {
  double cpu = 0;
  int step = 0;
  for (auto _ : state) {
    const double value = step++ % 2 == 0 ? 1.1 : 1.0;
    const double cpuStart = cv::bench::threadCpuMs();
    const Clock::time_point start = Clock::now();
    slider.set_value(value);
    w.window.queue_draw();
    if (!w.untilPainted([] { return true; })) return state.SkipWithError("no frame");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    cpu += cv::bench::threadCpuMs() - cpuStart;
    state.PauseTiming();
    cv::bench::pumpUntilQuiet(w.window, 30);
    state.ResumeTiming();
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

// One step of the settings screen's text-size slider (Home tab), to the after-paint of the next
// frame; `cpu_ms` is the UI thread's CPU time. Argument 1: the reader open on Psalm 119 in the
// Bible tab (the goal's case); 0: before the reader is opened, for its share.
void BM_TextScaleStepToFrame(benchmark::State& state) {
  cv::bench::AppWindow& w = window();
  if (!w.ok) return state.SkipWithError("the bundle did not start");
  cv::RootShell& shell = *w.app->shell();
  if (state.range(0) == 1) {
    shell.selectTab(cv::RootShell::kBible);
    auto* reader = dynamic_cast<cv::BibleReaderScreen*>(cv::openScreen(
        "BibleReaderScreen", shell.tabContext(cv::RootShell::kBible), {{"book", "19"}, {"chapter", "119"}}));
    if (reader == nullptr) return state.SkipWithError("no reader");
    if (!cv::bench::pumpUntil([&] { return reader->get_mapped() && !reader->loading(); })) {
      return state.SkipWithError("the reader did not open");
    }
    cv::bench::pumpUntilQuiet(w.window, 50);
  }
  shell.selectTab(cv::RootShell::kHome);
  cv::ScreenContext& home = shell.tabContext(cv::RootShell::kHome);
  auto* settings = Gtk::make_managed<cv::SettingsScreen>(home);
  home.navigator.push(*settings);
  if (!cv::bench::pumpUntil([&] { return settings->get_mapped(); })) return state.SkipWithError("no settings");
  cv::bench::pumpUntilQuiet(w.window, 50);
  stepFrames(state, w, settings->textScale());
  home.navigator.pop();
  cv::bench::settle();
}
BENCHMARK(BM_TextScaleStepToFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
