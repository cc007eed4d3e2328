// The program's window under a bare X server: size, title, icon, when it appears, one per start.
#include <gtest/gtest.h>
#include <glib.h>

#include <sys/wait.h>

#include <string>

#include "support/ui_support.h"

namespace {

using cv::test::ChildProcess;
using cv::test::XWindowInfo;

constexpr int kStartTimeoutMs = 30000;

// Requiring the mapped state makes a wait with this predicate last until the window is shown, not
// merely created.
bool isMainWindow(const XWindowInfo& w) { return w.title == "Corvella" && w.mapped; }

// Reads the probe's record; the value of the first line with `key`, or nullptr-like empty.
std::string probeValue(const std::string& path, const std::string& key) {
  // A missing file, a missing key and an empty value all come back as an empty string, so callers
  // can only wait for keys whose value is not empty.
  gchar* contents = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr)) return {};
  std::string text = contents;
  g_free(contents);
  // The trailing space makes the match cover the whole key: "mapped-at" would not match a
  // "mapped-at-entry" line.
  const std::string prefix = key + " ";
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // With a start position of 0, rfind can only match at the beginning of the line, so this is a
    // prefix test.
    if (line.rfind(prefix, 0) == 0) {
      gchar* value = g_strcompress(line.c_str() + prefix.size());
      std::string result = value;
      g_free(value);
      return result;
    }
    // Steps over the newline. For a last line without one, end equals text.size(), so this lands
    // past the end and stops the loop.
    at = end + 1;
  }
  return {};
}

TEST(HostWindow, OpensAt560By900TitledCorvellaWithIcon) {
  ChildProcess app;
  ASSERT_TRUE(cv::test::startBundle(app));
  XWindowInfo window;
  ASSERT_TRUE(cv::test::waitForWindow(app.pid(), isMainWindow, kStartTimeoutMs, &window))
      << app.stderrText();
  EXPECT_EQ(window.width, 560);
  EXPECT_EQ(window.height, 900);
  EXPECT_TRUE(window.hasIcon);
  // Checks that the process is still alive after its window was found, not that it showed one and
  // quit.
  EXPECT_TRUE(app.running());
}

TEST(HostWindow, ClosingTheWindowEndsTheProcessCleanly) {
  ChildProcess app;
  ASSERT_TRUE(cv::test::startBundle(app, {"https://corvella.example/bible/John.3.16"}));
  XWindowInfo window;
  ASSERT_TRUE(cv::test::waitForWindow(app.pid(), isMainWindow, kStartTimeoutMs, &window))
      << app.stderrText();
  ASSERT_TRUE(cv::test::requestClose(window.id));
  ASSERT_TRUE(app.waitForExit(kStartTimeoutMs));
  // WEXITSTATUS only has meaning when WIFEXITED is true, so the order matters; death by a signal
  // fails the first half.
  EXPECT_TRUE(WIFEXITED(app.waitStatus()) && WEXITSTATUS(app.waitStatus()) == 0)
      << "status " << app.waitStatus() << "\n" << app.stderrText();
}

TEST(HostWindow, StaysUnmappedUntilTheAppHasPaintedItsFirstFrame) {
  const std::string bundle = cv::test::copyBundle(CV_UI_PROBE);
  ASSERT_FALSE(bundle.empty());
  const std::string record = cv::test::makeTempDir("probe") + "/record";
  ChildProcess app;
  // The 1500 ms hold keeps the app's entry busy long enough for the unmapped window to be observed
  // before the first paint.
  ASSERT_TRUE(cv::test::startBundle(app, {}, bundle,
                                    {{"CV_PROBE_OUT", record}, {"CV_PROBE_HOLD_MS", "1500"}}));

  // While the app's entry is still busy, the window exists but is not mapped.
  ASSERT_TRUE(cv::test::runUntil([&] { return probeValue(record, "mapped-at-entry") != ""; },
                                 kStartTimeoutMs))
      << app.stderrText();
  XWindowInfo early;
  // Matches on title alone, since isMainWindow would reject the hidden window this step is looking
  // for. The 1000 ms limit is shorter than the 1500 ms hold.
  ASSERT_TRUE(cv::test::waitForWindow(
      app.pid(), [](const XWindowInfo& w) { return w.title == "Corvella"; }, 1000, &early));
  EXPECT_FALSE(early.mapped);
  EXPECT_EQ(probeValue(record, "mapped-at-entry"), "0");

  XWindowInfo shown;
  ASSERT_TRUE(cv::test::waitForWindow(app.pid(), isMainWindow, kStartTimeoutMs, &shown))
      << app.stderrText();
  // The same id shows that the hidden window itself was mapped, rather than a second one being
  // created in its place.
  EXPECT_EQ(shown.id, early.id);
  // The app's first paint happened before the window was shown.
  EXPECT_EQ(probeValue(record, "mapped-at-paint"), "0");
}

TEST(HostWindow, TwoStartsGiveTwoProcessesWithAWindowEach) {
  ChildProcess first;
  ChildProcess second;
  // Both processes are started before either window is awaited, so their startups can overlap.
  ASSERT_TRUE(cv::test::startBundle(first));
  ASSERT_TRUE(cv::test::startBundle(second));
  XWindowInfo a;
  XWindowInfo b;
  ASSERT_TRUE(cv::test::waitForWindow(first.pid(), isMainWindow, kStartTimeoutMs, &a))
      << first.stderrText();
  ASSERT_TRUE(cv::test::waitForWindow(second.pid(), isMainWindow, kStartTimeoutMs, &b))
      << second.stderrText();
  EXPECT_NE(a.id, b.id);
  // Distinct ids alone would not be enough: a start that handed its work to the other process and
  // exited would fail here.
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(second.running());
}

TEST(HostWindow, StartsWithoutIconFile) {
  const std::string bundle = cv::test::copyBundle(std::string(CV_BUNDLE_DIR) + "/lib/libapp_snapshot.so",
                                                  /*withIcon=*/false);
  ASSERT_FALSE(bundle.empty());
  // Confirms the precondition: with an icon file still in the copy, the hasIcon check at the end
  // would not be testing the missing-file case.
  ASSERT_FALSE(g_file_test((bundle + "/data/app_icon.png").c_str(), G_FILE_TEST_EXISTS));
  ChildProcess app;
  ASSERT_TRUE(cv::test::startBundle(app, {}, bundle));
  XWindowInfo window;
  ASSERT_TRUE(cv::test::waitForWindow(app.pid(), isMainWindow, kStartTimeoutMs, &window))
      << app.stderrText();
  // The size must match the start with an icon, so a missing file may cost the window its icon and
  // nothing else checked here.
  EXPECT_EQ(window.width, 560);
  EXPECT_EQ(window.height, 900);
  EXPECT_FALSE(window.hasIcon);
  EXPECT_TRUE(app.running());
}

}  // namespace
