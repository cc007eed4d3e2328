// The Bible tab's frames on the real bundle, in a window under an X server (run it with
// xvfb-run): a filter keystroke in the book list to the first frame that shows the updated
// list, and a tap to the first frame of the Psalms chapter grid (150 cells) and of the Psalm 119
// verse grid (176 cells).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench_window.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "screens/bible_chapter_screen.h"
#include "screens/bible_screen.h"
#include "widgets/cv_navigator.h"

namespace {

using Clock = cv::bench::WallClock;
using cv::bench::pumpUntil;

struct Tab {
  Gtk::Window window;
  cv::CorvellaApp* app = nullptr;
  bool ok = false;

  Tab() {
    const std::string root = std::filesystem::temp_directory_path() / ("cv-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    cv::CorvellaApp::Options o;
    o.dataDirectory = std::string(CV_BUNDLE_DIR) + "/data";
    o.openPrefs = [root] { return std::make_unique<cv::PrefsStore>(root + "/prefs.sqlite3"); };
    o.quit = [] {};
    window.set_default_size(560, 900);
    app = Gtk::make_managed<cv::CorvellaApp>(std::move(o));
    window.add(*app);
    window.show_all();
    ok = pumpUntil([&] { return app->shell() != nullptr && window.get_mapped(); }) &&
         pumpUntil([&] { return app->state().repo().bibleResident("kjv"); });
    if (!ok) return;
    app->shell()->selectTab(cv::RootShell::kBible);
    nav().setTransitionDuration(0);
    ok = pumpUntil([&] { return books().get_mapped(); });
  }
  cv::CvNavigator& nav() { return app->shell()->tabNavigator(cv::RootShell::kBible); }
  cv::BibleScreen& books() { return dynamic_cast<cv::BibleScreen&>(nav().rootPage()); }

  template <class F>
  bool untilPainted(F ready) {
    return cv::bench::untilPainted(window, ready);
  }
  void settle() { cv::bench::settle(); }
};

Tab& tab() {
  static Tab* t = [] {
    gtk_init(nullptr, nullptr);
    Gtk::Main::init_gtkmm_internals();
    return new Tab();
  }();
  return *t;
}

void BM_FilterKeystrokeToFrame(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  Gtk::Entry& field = t.books().field();
  bool narrow = false;
  for (auto _ : state) {
    narrow = !narrow;
    const auto start = Clock::now();
    field.set_text(narrow ? "Ps" : "");
    t.untilPainted([&] { return t.books().bookShown(1) != narrow; });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    t.settle();
  }
  field.set_text("");
}
BENCHMARK(BM_FilterKeystrokeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapToPsalmsChapterGrid(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  for (auto _ : state) {
    const auto start = Clock::now();
    t.books().bookRow(19)->clicked();
    t.untilPainted([&] { return t.nav().pageCount() == 2 && t.nav().topPage().get_mapped(); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    t.nav().pop();
    t.settle();
  }
}
BENCHMARK(BM_TapToPsalmsChapterGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapToPsalm119VerseGrid(benchmark::State& state) {
  Tab& t = tab();
  if (!t.ok) return state.SkipWithError("the bundle did not start");
  t.books().bookRow(19)->clicked();
  auto& chapters = dynamic_cast<cv::BibleChapterScreen&>(t.nav().topPage());
  t.untilPainted([&] { return chapters.get_mapped(); });
  for (auto _ : state) {
    const auto start = Clock::now();
    chapters.grid().cell(119)->clicked();
    t.untilPainted([&] { return t.nav().pageCount() == 3 && t.nav().topPage().get_mapped(); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    t.nav().pop();
    t.settle();
  }
  t.nav().pop();
  t.settle();
}
BENCHMARK(BM_TapToPsalm119VerseGrid)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
