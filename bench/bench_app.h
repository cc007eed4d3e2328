// The compiled app on the bundle in a window, for the benchmarks that drive real widgets under
// an X server: main-loop pumping and the app started with its store in a temporary folder.
#pragma once

#include <gtkmm.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench_assets.h"
#include "bench_desktop.h"
#include "bench_main_loop.h"
#include "corvella_app_gtk.h"
#include "platform/fonts.h"
#include "platform/prefs_store.h"

namespace cv::bench {

// GTK and gtkmm on the display, with the bundle's fonts; once per program.
inline void initGtk() {
  g_setenv("GDK_GL", "disable", FALSE);  // as the corvella program starts GTK
  gtk_init(nullptr, nullptr);
  Gtk::Main::init_gtkmm_internals();
  standInForAWindowManager();
  fonts::registerAppFonts(bundleDataDir().string());
}

// Starts the app on the bundle's data (see bundleDataDir) in a `width` x `height` `window`, its store
// and settings in a fresh temporary folder named by `tag`, the reader's warm-up on when
// `warmReader` (as in the app); false when it did not come up.
inline bool startBundleApp(Gtk::Window& window, CorvellaApp*& app, const std::string& tag, int width = 560,
                           int height = 900, bool warmReader = false) {
  const std::string root =
      std::filesystem::temp_directory_path() / ("cv-bench-" + tag + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  CorvellaApp::Options o;
  o.dataDirectory = bundleDataDir().string();
  o.openPrefs = [root] { return std::make_unique<PrefsStore>(root + "/prefs.sqlite3"); };
  o.quit = [] {};
  o.warmReader = warmReader;
  window.set_default_size(width, height);
  app = Gtk::make_managed<CorvellaApp>(std::move(o));
  window.add(*app);
  window.show_all();
  return pumpUntil([&] { return app->shell() != nullptr && window.get_mapped(); });
}

}  // namespace cv::bench
