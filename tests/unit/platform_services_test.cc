// The thin platform services: user folder fallback, link schemes, lifecycle and memory signals.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <glib.h>

#include <filesystem>
#include <fstream>

#include "platform/lifecycle.h"
#include "platform/memory_pressure.h"
#include "platform/url_launcher.h"
#include "platform/user_dirs.h"
#include "support/fake_memory_pressure.h"
#include "support/fake_url_launcher.h"

namespace cv {
namespace {

// Checks the thin layer between the app and the desktop: which folder is offered, which links may
// leave the app, and which signals reach listeners. Folder and link rules are tested as plain
// functions over tables of cases, then through the service classes. The lifecycle and memory tests
// connect counters to signals and compare the counts after each stage, including after a
// disconnect or after the service is destroyed. Two tests depend on the machine they run on, so
// they accept either valid folder outcome or skip when no memory monitor is available.
TEST(UserDirs, FallsBackToHomeUnlessTheFolderExists) {
  gchar* made = g_dir_make_tmp("cv-dirs-XXXXXX", nullptr);
  const std::string tmp = made;
  // GLib allocated the path and the string above holds its own copy, so the original is freed
  // here.
  g_free(made);
  const std::string file = tmp + "/a-file";
  // The temporary stream closes at the end of this statement, so the file exists before the cases
  // run.
  std::ofstream(file) << "x";
  const std::string home = "/home/reader";
  struct Case {
    const char* name;
    const char* special;
    std::string expected;
  };
  // The last two cases point into the strings file and tmp, which must outlive the loop.
  const Case cases[] = {
      {"not configured", nullptr, home},
      {"configured empty", "", home},
      {"configured but gone", "/no/such/folder/Downloads", home},
      {"a file, not a folder", file.c_str(), home},
      {"existing folder", tmp.c_str(), tmp},
  };
  for (const Case& c : cases) EXPECT_EQ(userDirOrHome(c.special, home), c.expected) << c.name;
  std::filesystem::remove_all(tmp);
}

TEST(UserDirs, SystemFoldersAreExistingFolders) {
  SystemUserDirs dirs;
  for (const std::string& dir : {dirs.downloads(), dirs.documents()}) {
    // The real folders differ by machine, so the check allows the home fallback or an existing
    // folder and names neither.
    EXPECT_TRUE(dir == dirs.home() || g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) << dir;
  }
}

TEST(UrlLauncher, LaunchesOnlyWebMailAndFileLinks) {
  struct Case {
    const char* url;
    bool launchable;
  };
  // The scheme is compared without regard to case. A raw space or line break rejects a link even
  // when its scheme is allowed, while the encoded %20 passes. Paths without a scheme are refused
  // too.
  const Case cases[] = {
      {"https://corvella.example/bible/John.3.16", true},
      {"HTTP://Example.org/Path", true},
      {"mailto:someone@example.org?subject=Hi", true},
      {"file:///tmp/My%20Notes.pdf", true},
      {"javascript:alert(1)", false},
      {"ftp://example.org/file", false},
      {"smb://server/share", false},
      {"x-custom-handler:run", false},
      {"relative/path.html", false},
      {"/tmp/notes.pdf", false},
      {"https://example.org/a b", false},
      {"https://example.org/\nnext", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLaunchableUrl(c.url), c.launchable) << c.url;
  GioUrlLauncher launcher;
  // Uses the real launcher only with a link it must refuse, so the test opens no application.
  EXPECT_FALSE(launcher.launch("javascript:alert(1)"));
}

TEST(UrlLauncher, ForwardingPassesOnlyLaunchableLinksAndTheServicesAnswer) {
  FakeUrlLauncher service;
  ForwardingUrlLauncher<FakeUrlLauncher> launcher(service);
  EXPECT_TRUE(launcher.launch("https://example.org/"));
  EXPECT_FALSE(launcher.launch("x-custom-handler:run"));
  // From here the service itself reports failure. The link still reaches it, and its answer comes
  // back to the caller.
  service.setResult(false);
  EXPECT_FALSE(launcher.launch("mailto:someone@example.org"));
  // The refused scheme is absent from the list, so it was stopped before the service and not
  // merely answered with false.
  EXPECT_EQ(service.urls(),
            (std::vector<std::string>{"https://example.org/", "mailto:someone@example.org"}));
}

TEST(Lifecycle, ResumedFiresOnEachReturnToTheForeground) {
  WindowLifecycle lifecycle;
  int resumed = 0;
  sigc::connection c = lifecycle.signalResumed().connect([&] { ++resumed; });
  struct Step {
    bool active;
    int resumedAfter;
  };
  // The app starts in the foreground, so the first "active" is no return.
  const Step steps[] = {{true, 0}, {false, 0}, {false, 0}, {true, 1}, {true, 1}, {false, 1},
                        {true, 2}};
  for (const Step& s : steps) {
    lifecycle.setActive(s.active);
    EXPECT_EQ(resumed, s.resumedAfter);
  }
  // After the disconnect another full return to the foreground must leave the count at 2.
  c.disconnect();
  lifecycle.setActive(false);
  lifecycle.setActive(true);
  EXPECT_EQ(resumed, 2);
}

TEST(MemoryPressure, FakeReachesEveryListenerUntilDisconnected) {
  FakeMemoryPressure pressure;
  int first = 0;
  int second = 0;
  sigc::connection a = pressure.signalLowMemory().connect([&] { ++first; });
  // The connection is not kept, which does not end it: this listener still hears the second
  // signal.
  pressure.signalLowMemory().connect([&] { ++second; });
  pressure.fire();
  a.disconnect();
  pressure.fire();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST(MemoryPressure, GioWarningsOfEveryLevelEmit) {
  int warnings = 0;
  {
    // The inner scope destroys the service before the last part of the test. The counter lives
    // outside it because the handler refers to it.
    GioMemoryPressure pressure;
    if (!pressure.available()) GTEST_SKIP() << "no memory monitor on this system";
    pressure.signalLowMemory().connect([&] { ++warnings; });
    // GIO hands out a new reference to the shared default monitor, so signals emitted on it reach
    // the service, and the reference has to be released afterwards.
    GMemoryMonitor* monitor = g_memory_monitor_dup_default();
    for (auto level : {G_MEMORY_MONITOR_WARNING_LEVEL_LOW, G_MEMORY_MONITOR_WARNING_LEVEL_MEDIUM,
                       G_MEMORY_MONITOR_WARNING_LEVEL_CRITICAL}) {
      // Emits the signal by hand, so no real memory shortage is needed.
      g_signal_emit_by_name(monitor, "low-memory-warning", level);
    }
    EXPECT_EQ(warnings, 3);
    g_object_unref(monitor);
  }
  // Once the service is gone, a warning reaches nobody (and does not touch freed memory).
  GMemoryMonitor* monitor = g_memory_monitor_dup_default();
  g_signal_emit_by_name(monitor, "low-memory-warning", G_MEMORY_MONITOR_WARNING_LEVEL_LOW);
  g_object_unref(monitor);
  // Still 3, one for each level emitted while the service was alive.
  EXPECT_EQ(warnings, 3);
}

}  // namespace
}  // namespace cv
