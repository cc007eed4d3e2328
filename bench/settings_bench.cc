// The verse image card and the text-size slider on the bundled app, in a window under an X server
// (run it with xvfb-run). The card: ten verses of 70 units each (the card's 700-unit budget)
// laid out and painted into the 1080-wide image on the UI thread, as a save captures it. The
// slider: one step on the settings screen, with the reader open on Psalm 119 in the Bible tab,
// to the first painted frame after it. Under callgrind (--collect-atstart=no) only the steps,
// each to its painted frame, are counted.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "app_state.h"
#include "bench_window.h"
#include "data/repository.h"
#include "models/bible.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/settings/settings_screen.h"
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

// Where a frame's time goes: the frame clock's update, the end of its layout (style validation,
// measuring, allocating) and the end of its paint, each stamped by a handler that runs after the
// toolkit's own.
struct FramePhases {
  Clock::time_point update, layout, paint;
  gulong ids[3] = {0, 0, 0};
  GdkFrameClock* clock = nullptr;
  explicit FramePhases(Gtk::Window& window) : clock(gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()))) {
    auto stamp = +[](GdkFrameClock*, gpointer at) { *static_cast<Clock::time_point*>(at) = Clock::now(); };
    ids[0] = g_signal_connect(clock, "update", G_CALLBACK(stamp), &update);
    ids[1] = g_signal_connect_after(clock, "layout", G_CALLBACK(stamp), &layout);
    ids[2] = g_signal_connect_after(clock, "paint", G_CALLBACK(stamp), &paint);
  }
  ~FramePhases() {
    for (gulong id : ids) g_signal_handler_disconnect(clock, id);
  }
};

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Steps `slider` between 100 % and 110 %, timing each step to the after-paint of the next frame:
// `cpu_ms` the UI thread's CPU time in all, `set_ms` the step itself (the setting, its listeners,
// the style sheet's reload), `layout_ms` the frame's layout phase, `paint_ms` its paint.
void stepFrames(benchmark::State& state, cv::bench::AppWindow& w, Gtk::Scale& slider) {
  double cpu = 0, set = 0, layout = 0, paint = 0;
  int step = 0;
  FramePhases phases(w.window);
  for (auto _ : state) {
    const double value = step++ % 2 == 0 ? 1.1 : 1.0;
    const double cpuStart = cv::bench::threadCpuMs();
    const Clock::time_point start = Clock::now();
    CALLGRIND_TOGGLE_COLLECT;
    slider.set_value(value);
    const Clock::time_point setDone = Clock::now();
    w.window.queue_draw();
    const bool painted = w.untilPainted([] { return true; });
    CALLGRIND_TOGGLE_COLLECT;
    if (!painted) return state.SkipWithError("no frame");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    cpu += cv::bench::threadCpuMs() - cpuStart;
    set += msBetween(start, setDone);
    layout += msBetween(phases.update, phases.layout);
    paint += msBetween(phases.layout, phases.paint);
    state.PauseTiming();
    cv::bench::pumpUntilQuiet(w.window, 30);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / n;
  state.counters["set_ms"] = set / n;
  state.counters["layout_ms"] = layout / n;
  state.counters["paint_ms"] = paint / n;
}

// Shows again every tab and page the navigators hide while they are not in sight, as they all
// were before the navigators hid them (their stacks only unmap them).
void showCovered(cv::CorvellaApp& app) {
  std::vector<cv::CvNavigator*> navs{app.rootNavigator()};
  for (int i = 0; i < cv::RootShell::kTabCount; ++i) navs.push_back(&app.shell()->tabNavigator(i));
  for (cv::CvNavigator* nav : navs) {
    nav->show();
    for (Gtk::Widget* page : nav->pages()) page->show();
  }
}

// One step of the settings screen's text-size slider (Home tab), to the after-paint of the next
// frame. First argument 1: the reader open on Psalm 119 in the Bible tab (the goal's case); 0:
// without it, for its share. Second argument 1: the tabs and pages out of sight shown again, for
// what hiding them saves.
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
  if (state.range(1) == 1) showCovered(*w.app);
  cv::bench::pumpUntilQuiet(w.window, 50);
  stepFrames(state, w, settings->textScale());
  home.navigator.pop();
  // The next run opens its own reader.
  if (state.range(0) == 1) shell.tabNavigator(cv::RootShell::kBible).popToRoot();
  cv::bench::pumpUntilQuiet(w.window, 100);
}
BENCHMARK(BM_TextScaleStepToFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
