// The hymn screens on the bundle with its main hymnal swapped for 1,000 generated hymns, in a
// window under an X server (run it with xvfb-run): the list filter as a pure model; a keystroke
// in the list's search to the list's painted frame; the list scrolled frame by frame; a row's
// click and the page's arrow (a swipe's page turn) to the hymn page's frame; the presentation
// opened to its first frame; and slide changes by key and by a touchpad swipe, frame by frame.
// Width 560 runs at text scale 1; 1920 (x 1080) at text scale 1.8. The row click and the page
// turn also say where their wall time went (Span): the action, the wait for the frame, the UI
// thread's CPU, its time queued for a core, and the X server's CPU when CV_BENCH_XSERVER_PID
// names the server's process.
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app_state.h"
#include "bench_action_span.h"
#include "bench_window.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/hymns/hymn_detail_screen.h"
#include "screens/hymns/hymn_presentation_screen.h"
#include "screens/hymns/hymnal_model.h"
#include "screens/hymns/hymnal_screen.h"
#include "support/fake_immersive_mode.h"
#include "support/scroll_events.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"
#include "widgets/swipe_navigator.h"

namespace {

namespace fs = std::filesystem;
using cv::bench::Clock;
using cv::bench::threadCpuMs;

constexpr int kHymns = 1000;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// 1,000 hymns numbered from 1, titled and worded from a small vocabulary; four verses of four
// lines, and a chorus on every even number, so a word query keeps a part of the list.
std::string generatedHymnal() {
  static const std::array<const char*, 24> words = {
      "grace", "love",  "light", "morning", "peace", "shepherd", "river", "mercy",
      "glory", "rock",  "home",  "praise",  "holy",  "faith",    "hope",  "joy",
      "Lord",  "savior", "heaven", "cross", "song",  "land",     "king",  "dawn"};
  unsigned seed = 12345;
  auto word = [&] {
    seed = seed * 1103515245u + 12345u;
    return std::string(words[(seed >> 16) % words.size()]);
  };
  auto line = [&] {
    std::string out = word();
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    for (int i = 0; i < 6; ++i) out += " " + word();
    return out;
  };
  std::string json = "[";
  for (int n = 1; n <= kHymns; ++n) {
    if (n > 1) json += ",";
    std::string title = word() + " " + word();
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    json += "{\"number\":" + std::to_string(n) + ",\"title\":\"" + title + "\",\"verses\":[";
    for (int v = 0; v < 4; ++v) {
      json += std::string(v > 0 ? "," : "") + "\"" + line() + "\\n" + line() + "\\n" + line() + "\\n" + line() + "\"";
    }
    json += "]";
    if (n % 2 == 0) json += ",\"chorus\":\"" + line() + "\\n" + line() + "\"";
    json += "}";
  }
  return json + "]";
}

// A copy of the bundle's data folder whose main hymnal is the generated one. Copied, not linked:
// the bundle reads no file that resolves outside its folder.
fs::path generatedBundle() {
  const fs::path root = fs::temp_directory_path() / ("cv-bench-hymns-data-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::copy(cv::bench::bundleDataDir(), root, fs::copy_options::recursive);
  std::ofstream(root / "assets" / "data" / "hymnal_new.json", std::ios::trunc) << generatedHymnal();
  return root;
}

using cv::bench::span::Span;

// The work of every frame the window paints: before-paint to after-paint, wall and UI thread CPU.
struct FrameMeter {
  Clock::time_point before;
  double cpuBefore = 0;
  double lastWork = 0, lastCpu = 0;
  Clock::time_point lastAt;
  int painted = 0;

  void attach(Gtk::Window& window) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                       auto* m = static_cast<FrameMeter*>(self);
                       m->before = Clock::now();
                       m->cpuBefore = cv::bench::threadCpuMs();
                     }),
                     this);
    g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer self) {
                       auto* m = static_cast<FrameMeter*>(self);
                       m->lastWork = msSince(m->before);
                       m->lastCpu = cv::bench::threadCpuMs() - m->cpuBefore;
                       m->lastAt = Clock::now();
                       ++m->painted;
                     }),
                     this);
  }
  // Pumps until one more frame is painted; false if none comes.
  bool nextFrame() {
    const int seen = painted;
    return cv::bench::pumpUntil([&] { return painted > seen; }, 2000);
  }
};

// Worst and summed figures over a benchmark's frames.
struct Worst {
  double work = 0, cpu = 0, gap = 0, sum = 0;
  int frames = 0;
  void add(const FrameMeter& m) {
    work = std::max(work, m.lastWork);
    cpu = std::max(cpu, m.lastCpu);
    sum += m.lastWork;
    ++frames;
  }
  void report(benchmark::State& state) const {
    state.counters["frame_max_ms"] = work;
    state.counters["frame_cpu_max_ms"] = cpu;
    state.counters["frame_ms"] = frames > 0 ? sum / frames : 0;
    if (gap > 0) state.counters["gap_max_ms"] = gap;
  }
};

// The app on the generated hymnal, once for the program; each benchmark sets the window's size
// and the text scale it runs at.
struct Bench {
  fs::path data;
  std::unique_ptr<cv::bench::AppWindow> w;
  FrameMeter meter;
  cv::FakeImmersiveMode immersive;

  Bench() {
    cv::bench::initGtk();
    data = generatedBundle();
    setenv("CV_BENCH_BUNDLE_DATA", data.c_str(), 1);
    w = std::make_unique<cv::bench::AppWindow>();
    if (!ok()) return;
    w->app->shell()->selectTab(cv::RootShell::kHymns);
    w->app->shell()->tabContext(cv::RootShell::kHymns).outermostNavigator().setTransitionDuration(0);
    meter.attach(w->window);
  }
  ~Bench() {
    std::error_code ignored;
    fs::remove_all(data, ignored);
  }
  bool ok() const { return w && w->ok && w->app->state().repo().hymns().size() == kHymns; }
  // Why ok() is false.
  std::string why() const {
    if (!w || !w->ok) return "the app did not start on " + data.string();
    return "the hymnal has " + std::to_string(w->app->state().repo().hymns().size()) + " hymns, not 1,000";
  }

  cv::ScreenContext& context() { return w->app->shell()->tabContext(cv::RootShell::kHymns); }
  cv::CvNavigator& nav() { return w->nav(cv::RootShell::kHymns); }
  cv::CvNavigator& outer() { return context().outermostNavigator(); }

  // 560 x 900 at scale 1, or 1920 x 1080 at 1.8.
  void configure(int width) {
    const int height = width >= 1920 ? 1080 : 900;
    w->app->state().setTextScale(width >= 1920 ? 1.8 : 1.0);
    w->window.resize(width, height);
    cv::bench::pumpUntil([&] {
      return w->window.get_allocated_width() == width && w->window.get_allocated_height() == height;
    }, 3000);
    cv::bench::pumpUntilQuiet(w->window, 50);
  }
  void home() {
    nav().popToRoot();
    cv::bench::pumpUntilQuiet(w->window, 50);
  }
  cv::HymnalScreen* openList() {
    home();
    auto* list = Gtk::make_managed<cv::HymnalScreen>(context());
    nav().push(*list);
    cv::bench::pumpUntil([&] { return list->get_mapped() && list->list().isBuilt(0); });
    cv::bench::pumpUntilQuiet(w->window, 50);
    return list;
  }
  cv::HymnDetailScreen* openHymn(int number) {
    home();
    cv::openScreen("HymnDetailScreen", context(), {{"hymnal", "new"}, {"number", std::to_string(number)}});
    cv::HymnDetailScreen* page = nullptr;
    cv::bench::pumpUntil([&] {
      page = dynamic_cast<cv::HymnDetailScreen*>(&nav().topPage());
      return page != nullptr && page->get_mapped();
    });
    cv::bench::pumpUntilQuiet(w->window, 50);
    return page;
  }
  cv::HymnPresentationScreen* presentation() { return dynamic_cast<cv::HymnPresentationScreen*>(&outer().topPage()); }
};

Bench& bench() {
  static Bench b;
  return b;
}

// The filter over the 1,000 hymns, as a keystroke runs it. Queries: blank, a number prefix, a
// longer number, a common word, two words, and a word no hymn has.
void BM_HymnFilter(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.why().c_str());
  static const std::array<const char16_t*, 6> queries = {u"", u"1", u"120", u"grace", u"holy dawn", u"zzzz"};
  const std::u16string query = queries[static_cast<std::size_t>(state.range(0))];
  const cv::AppState& app = b.w->app->state();
  const std::vector<cv::Hymn>& hymns = app.repo().hymns();
  std::size_t kept = 0;
  for (auto _ : state) {
    const std::vector<const cv::Hymn*> out = cv::filterHymns(app, "new", hymns, query, false);
    kept = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(cv::text::toU8(query));
  state.counters["kept"] = static_cast<double>(kept);
}
BENCHMARK(BM_HymnFilter)->DenseRange(0, 5)->ArgName("query")->Unit(benchmark::kMicrosecond);

// A key typed in the list's search field to the painted frame that shows the filtered list:
// "1", "2", two backspaces, "g", "r", "a", "c", "e", five backspaces, over and over.
void BM_HymnListKeystrokeToFrame(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.why().c_str());
  b.configure(static_cast<int>(state.range(0)));
  cv::HymnalScreen* list = b.openList();
  list->field().grab_focus();
  cv::bench::pumpUntilQuiet(b.w->window, 50);
  static const std::vector<guint> keys = {
      GDK_KEY_1, GDK_KEY_2, GDK_KEY_BackSpace, GDK_KEY_BackSpace, GDK_KEY_g, GDK_KEY_r, GDK_KEY_a,
      GDK_KEY_c, GDK_KEY_e, GDK_KEY_BackSpace, GDK_KEY_BackSpace, GDK_KEY_BackSpace, GDK_KEY_BackSpace,
      GDK_KEY_BackSpace};
  std::string expected;
  std::size_t next = 0;
  Worst worst;
  double cpuSum = 0;
  for (auto _ : state) {
    const guint key = keys[next++ % keys.size()];
    if (key == GDK_KEY_BackSpace) {
      expected.pop_back();
    } else {
      expected += static_cast<char>(gdk_keyval_to_unicode(key));
    }
    const double cpu = cv::bench::threadCpuMs();
    const Clock::time_point start = Clock::now();
    cv::bench::pressKey(b.w->window, key);
    if (!b.w->untilPainted([&] { return list->field().get_text() == expected; })) {
      return state.SkipWithError("the typed key never showed");
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    cpuSum += cv::bench::threadCpuMs() - cpu;
    worst.add(b.meter);
    state.PauseTiming();
    cv::bench::pumpUntilQuiet(b.w->window, 20);
    state.ResumeTiming();
  }
  worst.report(state);
  state.counters["cpu_ms"] = cpuSum / static_cast<double>(state.iterations());
  state.counters["shown"] = static_cast<double>(list->shown().size());
}
BENCHMARK(BM_HymnListKeystrokeToFrame)
    ->Arg(560)->Arg(1920)->ArgName("width")->UseManualTime()->Iterations(56)->Unit(benchmark::kMillisecond);

// The unfiltered list scrolled 40 px a frame, down to the end and back to the top: each frame's
// work, and the longest step between two painted frames.
void BM_HymnListScrollFrames(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.why().c_str());
  b.configure(static_cast<int>(state.range(0)));
  cv::HymnalScreen* list = b.openList();
  auto adjustment = list->list().vadjustment();
  Worst worst;
  double step = 40;
  for (auto _ : state) {
    const double max = adjustment->get_upper() - adjustment->get_page_size();
    double next = adjustment->get_value() + step;
    if (next > max || next < 0) {
      step = -step;
      next = std::clamp(next, 0.0, max);
    }
    const Clock::time_point start = Clock::now();
    adjustment->set_value(next);
    if (!b.meter.nextFrame()) return state.SkipWithError("no frame came");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    worst.add(b.meter);
  }
  worst.report(state);
}
BENCHMARK(BM_HymnListScrollFrames)
    ->Arg(560)->Arg(1920)->ArgName("width")->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

// A click on one of the first rows of the unfiltered list to the hymn page's first painted frame.
void BM_HymnRowClickToPageFrame(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.why().c_str());
  b.configure(static_cast<int>(state.range(0)));
  cv::HymnalScreen* list = b.openList();
  int index = 0;
  Worst worst;
  Span span(state, b.w->window);
  for (auto _ : state) {
    auto* row = dynamic_cast<cv::CvActivatableRow*>(list->list().rowWidget(index));
    if (row == nullptr) return state.SkipWithError("the row is not built");
    const int number = list->shown()[static_cast<std::size_t>(index)]->number();
    span.begin();
    row->activateRow();
    span.acted();
    if (!b.w->untilPainted([&] {
          auto* page = dynamic_cast<cv::HymnDetailScreen*>(&b.nav().topPage());
          return page != nullptr && page->get_mapped() && page->hymn().number() == number;
        })) {
      return state.SkipWithError("the page never showed");
    }
    span.end();
    worst.add(b.meter);
    state.PauseTiming();
    b.nav().pop();
    cv::bench::pumpUntil([&] { return list->get_mapped(); });
    cv::bench::pumpUntilQuiet(b.w->window, 20);
    index = (index + 1) % 5;
    state.ResumeTiming();
  }
  worst.report(state);
}
BENCHMARK(BM_HymnRowClickToPageFrame)
    ->Arg(560)->Arg(1920)->ArgName("width")->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The hymn page's Right and Left arrows (what a swipe does once it turns the page) to the next
// page's first painted frame: twenty hymns forward, twenty back.
void BM_HymnPageTurnToFrame(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.why().c_str());
  b.configure(static_cast<int>(state.range(0)));
  cv::HymnDetailScreen* first = b.openHymn(500);
  if (first == nullptr) return state.SkipWithError("the page never showed");
  first->swiper().grab_focus();  // as a click in the page leaves it
  int number = 500, step = 0;
  Worst worst;
  Span span(state, b.w->window);
  for (auto _ : state) {
    const bool forward = (step++ / 20) % 2 == 0;
    number += forward ? 1 : -1;
    span.begin();
    cv::bench::pressKey(b.w->window, forward ? GDK_KEY_Right : GDK_KEY_Left);
    span.acted();
    if (!b.w->untilPainted([&] {
          auto* page = dynamic_cast<cv::HymnDetailScreen*>(&b.nav().topPage());
          return page != nullptr && page->get_mapped() && page->hymn().number() == number;
        })) {
      return state.SkipWithError("the next page never showed");
    }
    span.end();
    worst.add(b.meter);
    state.PauseTiming();
    cv::bench::pumpUntilQuiet(b.w->window, 20);
    state.ResumeTiming();
  }
  worst.report(state);
}
BENCHMARK(BM_HymnPageTurnToFrame)
    ->Arg(560)->Arg(1920)->ArgName("width")->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The hymn page's Present to the presentation's first painted frame (eight slides: four verses,
// each with the chorus after it).
void BM_HymnPresentationOpenToFrame(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.why().c_str());
  b.configure(1920);
  cv::HymnDetailScreen* page = b.openHymn(2);
  if (page == nullptr) return state.SkipWithError("the page never showed");
  page->setImmersiveMode(&b.immersive);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    page->present();
    if (!b.w->untilPainted([&] {
          cv::HymnPresentationScreen* s = b.presentation();
          return s != nullptr && s->get_mapped() && s->pager() != nullptr && s->pager()->get_allocated_width() > 1;
        })) {
      return state.SkipWithError("the presentation never showed");
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.PauseTiming();
    b.presentation()->close();
    cv::bench::pumpUntil([&] { return b.presentation() == nullptr && page->get_mapped(); });
    cv::bench::pumpUntilQuiet(b.w->window, 20);
    state.ResumeTiming();
  }
  state.counters["slides"] = 8;
}
BENCHMARK(BM_HymnPresentationOpenToFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The presentation at 1920 x 1080, text scale 1.8, on hymn 2 with its settle on the frame clock.
cv::HymnPresentationScreen* openPresentation(Bench& b) {
  b.configure(1920);
  cv::HymnDetailScreen* page = b.openHymn(2);
  if (page == nullptr) return nullptr;
  page->setImmersiveMode(&b.immersive);
  cv::HymnPresentationScreen::setSettleMs(220);
  page->present();
  cv::HymnPresentationScreen* s = nullptr;
  cv::bench::pumpUntil([&] { return (s = b.presentation()) != nullptr && s->get_mapped(); });
  cv::bench::pumpUntilQuiet(b.w->window, 50);
  return s != nullptr && s->slideCount() == 8 ? s : nullptr;
}

// Right (or Left at the last slide) to the slide at rest: one iteration is one change, timed
// from the key to the first frame that moved; counted: the worst frame of every settle and the
// longest step between two of its frames.
void BM_HymnSlideKeyFrames(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.why().c_str());
  cv::HymnPresentationScreen* s = openPresentation(b);
  if (s == nullptr) return state.SkipWithError("the presentation never showed");
  Worst worst;
  int direction = 1;
  double framesPerChange = 0;
  for (auto _ : state) {
    if (s->index() + direction < 0 || s->index() + direction >= s->slideCount()) direction = -direction;
    const int target = s->index() + direction;
    const Clock::time_point start = Clock::now();
    cv::bench::pressKey(b.w->window, direction > 0 ? GDK_KEY_Right : GDK_KEY_Left);
    if (!b.meter.nextFrame()) return state.SkipWithError("no frame came");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.PauseTiming();
    worst.add(b.meter);
    Clock::time_point last = b.meter.lastAt;
    int frames = 1;
    while (s->pager()->settling() || s->pager()->position() != target) {
      if (!b.meter.nextFrame()) return state.SkipWithError("the settle stopped");
      worst.add(b.meter);
      worst.gap = std::max(worst.gap, std::chrono::duration<double, std::milli>(b.meter.lastAt - last).count());
      last = b.meter.lastAt;
      ++frames;
    }
    framesPerChange += frames;
    state.ResumeTiming();
  }
  worst.report(state);
  state.counters["frames_per_change"] = framesPerChange / static_cast<double>(state.iterations());
  s->close();
  cv::bench::pumpUntil([&] { return b.presentation() == nullptr; });
}
BENCHMARK(BM_HymnSlideKeyFrames)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// A swipe over a touchpad: the slides follow the fingers frame by frame (one scroll step a
// frame, 60% of the width in all), then settle on the next slide (the previous one at the end).
// One iteration is one followed frame; the settle's frames count in the worst figures.
void BM_HymnSlideSwipeFrames(benchmark::State& state) {
  Bench& b = bench();
  if (!b.ok()) return state.SkipWithError(b.why().c_str());
  cv::HymnPresentationScreen* s = openPresentation(b);
  if (s == nullptr) return state.SkipWithError("the presentation never showed");
  Worst worst;
  int direction = 1, steps = 0;
  constexpr int kStepsPerSwipe = 12;
  constexpr double kStep = 4.8;  // scroll units of 20 px: 96 px a frame, 60% of 1920 px in all
  for (auto _ : state) {
    if (steps == 0 && (s->index() + direction < 0 || s->index() + direction >= s->slideCount())) {
      direction = -direction;
    }
    const Clock::time_point start = Clock::now();
    cv::test::sendHorizontalScroll(*s, kStep * direction, false);
    if (!b.meter.nextFrame()) return state.SkipWithError("no frame came");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    worst.add(b.meter);
    if (++steps == kStepsPerSwipe) {
      state.PauseTiming();
      steps = 0;
      cv::test::sendHorizontalScroll(*s, 0, true);
      while (s->pager()->settling()) {
        if (!b.meter.nextFrame()) return state.SkipWithError("the settle stopped");
        worst.add(b.meter);
      }
      state.ResumeTiming();
    }
  }
  worst.report(state);
  s->close();
  cv::bench::pumpUntil([&] { return b.presentation() == nullptr; });
}
BENCHMARK(BM_HymnSlideSwipeFrames)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
