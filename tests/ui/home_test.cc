// The reminders-blocked message the Home programme card and Settings show.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <string>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "l10n.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "routes/screen_context.h"
#include "support/app_state_harness.h"
#include "support/fake_clock.h"
#include "support/ui_support.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/reminders_blocked.h"

namespace cv {
namespace {

using test::runUntil;

TEST(RemindersBlocked, ReplacesTheMessageShowingAndItsActionOpensTheSystemSettings) {
  FakeClock clock;
  clock.setLocal(CivilDate{2026, 10, 5}, 9, 0, 0);
  test::FakeScheduler scheduler;
  CorvellaApp::Options o;
  o.dataDirectory = std::string(CV_FIXTURES_DIR) + "/content";
  const std::string path = test::makeTempDir("home") + "/prefs.sqlite3";
  o.openPrefs = [path] { return std::make_unique<PrefsStore>(path); };
  o.clock = &clock;
  o.scheduler = &scheduler;
  o.quit = [] {};
  Gtk::Window window;
  window.set_default_size(560, 900);
  auto* app = Gtk::make_managed<CorvellaApp>(std::move(o));
  window.add(*app);
  window.show_all();
  ASSERT_TRUE(runUntil([&] { return app->shell() != nullptr && window.get_mapped(); }));
  ScreenContext ctx = app->shell()->tabContext(RootShell::kHome);
  CvToastHost& toasts = app->toasts();
  toasts.show("earlier");
  const int before = toasts.shownCount();
  showRemindersBlocked(ctx);
  EXPECT_EQ(toasts.shownCount(), before + 1);
  EXPECT_EQ(toasts.text(), L::get("remindersBlocked"));
  ASSERT_TRUE(toasts.actionButton().get_visible());
  EXPECT_EQ(toasts.actionButton().get_label(), L::get("openSettings"));
  toasts.actionButton().clicked();
  EXPECT_TRUE(runUntil([&] { return scheduler.settingsOpened == 1; }));
  EXPECT_TRUE(runUntil([&] { return !toasts.isShowing(); }));
}

}  // namespace
}  // namespace cv
