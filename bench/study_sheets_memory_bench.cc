// Resident memory of the app on the real bundle once the study sheets have opened: the verse
// study sheet's compare tab (it loads every bundled Bible, the commentary and the cross
// references), then the Strong's sheet (the KJV's Strong's index and the lexicon). Needs an X
// server (run it with xvfb-run).
#include <benchmark/benchmark.h>
#include <gtkmm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <malloc.h>
#include <unistd.h>

#include "bench_status.h"
#include "bench_app.h"
#include "bench_assets.h"
#include "bench_main_loop.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "routes/screen_context.h"
#include "screens/bible/compare_list.h"
#include "widgets/cv_navigator.h"
#include "screens/bible/strongs_sheet.h"
#include "screens/bible/verse_study_sheet.h"

namespace {

using cv::bench::pumpFor;
using cv::bench::pumpUntil;

using cv::bench::statusKiB;

void BM_ResidentAfterStudySheets(benchmark::State& state) {
  cv::bench::initGtk();  // with the bundle\'s fonts, as the app registers them
  const std::string root =
      std::filesystem::temp_directory_path() / ("cv-bench-sheets-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);

  Gtk::Window window;
  cv::CorvellaApp::Options o;
  o.dataDirectory = cv::bench::bundleDataDir().string();
  o.openPrefs = [root] { return std::make_unique<cv::PrefsStore>(root + "/prefs.sqlite3"); };
  o.quit = [] {};
  window.set_default_size(560, 900);
  auto* app = Gtk::make_managed<cv::CorvellaApp>(std::move(o));
  window.add(*app);
  window.show_all();
  if (!pumpUntil([&] { return app->shell() != nullptr && window.get_mapped(); }, 60000) ||
      !pumpUntil([&] { return app->state().repo().bibleResident("kjv"); })) {
    return state.SkipWithError("the bundle did not start");
  }
  const long startedKiB = statusKiB("VmRSS");
  cv::ScreenContext& ctx = app->shell()->tabContext(cv::RootShell::kHome);
  cv::ContentRepository& repo = app->state().repo();
  cv::CvNavigator& top = ctx.outermostNavigator();

  // John 3:16 in the study sheet's compare tab: every bundled version loads.
  cv::showVerseStudySheet(ctx, 43, 3, cv::StudyTab::compare, 16);
  bool compared = pumpUntil([&] {
    auto* sheet = dynamic_cast<cv::VerseStudySheet*>(top.topModal());
    return sheet && sheet->compareList() && sheet->compareList()->ready() &&
           sheet->compareList()->rowCount() > 0;
  });
  std::size_t bibles = 0;
  for (const auto& v : repo.versions()) bibles += repo.bibleResident(v.key()) ? 1 : 0;
  top.pop();
  pumpFor(300);

  // Then the Strong's sheet on the same verse, with the index and the lexicon.
  cv::showStrongsSheet(ctx, 43, 3, std::nullopt, 16);
  auto lexicon = repo.strongsLexicon();
  const bool strongs = pumpUntil([&] {
    return repo.loadedStrongs() != nullptr && lexicon.isReady() && repo.studyData().loaded() &&
           repo.loadedCrossRefs() != nullptr;
  });
  pumpFor(500);  // the sheet's last stage and its frames
  const long rssKiB = statusKiB("VmRSS");
  const long hwmKiB = statusKiB("VmHWM");
  if (!compared || !strongs) state.SkipWithError("a sheet did not finish loading");
  // How much of that the allocator holds only as freed memory (parse buffers and the like): the
  // drop once it gives its free pages back. Measured after the figure above, so it changes nothing.
  malloc_trim(0);
  const long trimmedKiB = statusKiB("VmRSS");

  for (auto _ : state) benchmark::DoNotOptimize(rssKiB);
  state.counters["VmRSS_MiB"] = static_cast<double>(rssKiB) / 1024.0;
  state.counters["VmHWM_MiB"] = static_cast<double>(hwmKiB) / 1024.0;
  state.counters["trimmed_MiB"] = static_cast<double>(trimmedKiB) / 1024.0;
  state.counters["started_MiB"] = static_cast<double>(startedKiB) / 1024.0;
  state.counters["bibles"] = static_cast<double>(bibles);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_ResidentAfterStudySheets)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
