// Test main for the UI tests: starts GTK once with per-run data and config folders; a critical
// or warning logged during a test fails it.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fonts.h"
#include "support/ui_log_guard.h"
#include "support/ui_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery) needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  cv::test::installLogGuard();

  GError* error = nullptr;
  gchar* root = g_dir_make_tmp("corvella-ui-XXXXXX", &error);
  if (root == nullptr) {
    g_printerr("cannot make a temporary folder: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  const std::string base = root;
  g_free(root);
  const std::string data = base + "/data";
  const std::string config = base + "/config";
  g_mkdir_with_parents(data.c_str(), 0700);
  g_mkdir_with_parents(config.c_str(), 0700);
  g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
  cv::test::setTempRoot(base);

  if (!gtk_init_check(&argc, &argv)) {
    g_printerr("cannot open a display (run under xvfb-run)\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  // The vendored fonts from the built bundle, so text measures as it does in the app.
  const cv::fonts::FontRegistration fonts = cv::fonts::registerAppFonts(std::string(CV_BUNDLE_DIR) + "/data");
  if (!fonts.ok()) g_printerr("note: the vendored fonts in %s were not all registered\n", fonts.fontsDir.c_str());

  int status = RUN_ALL_TESTS();
  if (const int outside = cv::test::logFailuresOutsideTests(); outside > 0) {
    g_printerr("%d criticals or warnings were logged outside any test\n", outside);
    status = 1;
  }

  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
  return status;
}
