// The app root on a real X display: the splash until start-up ends, then the shell; the stored
// theme mode from the first frame, live theme and text-scale changes, the state scope, and the
// window's one toast host. Writes screenshots of the shell for a person to look at.
#include <gtest/gtest.h>
#include <glib.h>
#include <gtkmm.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvella_app_gtk.h"
#include "l10n.h"
#include "platform/clipboard.h"
#include "root_shell_gtk.h"
#include "screens/placeholders/placeholder_screen.h"
#include "share_gtk.h"
#include "theme.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "support/fake_clipboard.h"

namespace cv {
namespace {

using test::pumpFor;
using test::runUntil;

using test::collectAll;
using test::findByName;

// The app root in a window on the fixture content and the store at `prefs`.
struct Root : test::AppWindow {
  explicit Root(const std::string& prefs, int width = 560, int height = 900, bool wait = true)
      : test::AppWindow({.width = width,
                         .height = height,
                         .prefsPath = prefs,
                         .instantTransitions = false,
                         .waitForShell = false}) {
    if (wait) waitForTabs();
  }
  void waitForTabs() {
    EXPECT_TRUE(waitForShell());
    EXPECT_TRUE(runUntil([this] { return app->shell() != nullptr && app->shell()->tabBar().get_mapped(); }));
    ASSERT_NE(app->shell(), nullptr);
  }
};

std::string freshPrefs() { return test::makeTempDir("root") + "/prefs.sqlite3"; }

TEST(AppRoot, SplashUntilReadyThenTheShell) {
  Root r(freshPrefs(), 560, 900, /*wait=*/false);
  // Start-up is still running: only the spinner shows.
  ASSERT_TRUE(r.app->showingSplash());
  EXPECT_FALSE(r.app->state().ready());
  Gtk::Widget* splash = findByName(*r.app, "splash");
  ASSERT_NE(splash, nullptr);
  std::vector<Gtk::Spinner*> spinners;
  collectAll(*splash, spinners);
  std::vector<Gtk::Label*> labels;
  collectAll(*splash, labels);
  std::vector<Gtk::Button*> buttons;
  collectAll(*splash, buttons);
  EXPECT_EQ(spinners.size(), 1u);
  EXPECT_TRUE(labels.empty());
  EXPECT_TRUE(buttons.empty());
  EXPECT_EQ(findByName(*r.app, "tabBar"), nullptr);
  EXPECT_EQ(findByName(*r.app, "storageBanner"), nullptr);

  r.waitForTabs();
  EXPECT_TRUE(r.app->state().ready());
  EXPECT_EQ(findByName(*r.app, "splash"), nullptr);
  EXPECT_NE(findByName(*r.app, "RootShell"), nullptr);
  EXPECT_TRUE(r.app->shell()->tabBar().get_mapped());
  EXPECT_EQ(r.app->rootNavigator()->rootPage().get_name(), "RootShell");
  // Every screen is handed the one state and its own tab's stack; views below the root,
  // sheets included, find the app's theme.
  RootShell& shell = *r.app->shell();
  for (int tab = 0; tab < RootShell::kTabCount; ++tab) {
    EXPECT_EQ(&shell.tabContext(tab).state, &r.app->state());
    EXPECT_EQ(&shell.tabContext(tab).navigator, &shell.tabNavigator(tab));
    EXPECT_EQ(&shell.tabContext(tab).outermostNavigator(), r.app->rootNavigator());
    EXPECT_EQ(&shell.tabContext(tab).toasts, &r.app->toasts());
  }
  EXPECT_EQ(&shell.rootContext().navigator, r.app->rootNavigator());
  EXPECT_EQ(CvThemeHost::of(shell.tabNavigator(RootShell::kHome).rootPage()), &r.app->theme());
  CvBottomSheet* more = shell.openMore();
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(CvThemeHost::of(more->content()), &r.app->theme());
}

TEST(AppRoot, ThemeModeRestylesTheWindowAndIsReadBeforeTheFirstFrame) {
  const std::string prefs = freshPrefs();
  {
    Root r(prefs);
    // A page with a plain app bar, pushed on the Home tab.
    CvNavigator& home = r.app->shell()->tabNavigator(RootShell::kHome);
    home.setTransitionDuration(0);
    ScreenContext context = r.app->screenContext(home);
    auto& screen = *Gtk::make_managed<PlaceholderScreen>(context, PlaceholderView{"ThemeProbe", "Theme probe"});
    home.push(screen);
    Gtk::Label& title = screen.appBar().titleLabel();
    auto colour = [&] { return title.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL); };
    const Gdk::RGBA light = cvRgba(buildTheme(Brightness::light).colors.onSurface);
    const Gdk::RGBA dark = cvRgba(buildTheme(Brightness::dark).colors.onSurface);
    EXPECT_EQ(r.app->theme().brightness(), Brightness::light);
    EXPECT_EQ(colour(), light);

    r.app->state().setThemeMode(ThemeMode::dark);
    EXPECT_EQ(r.app->theme().brightness(), Brightness::dark);
    // Colours glide over 200 ms, then stand at the dark values.
    EXPECT_TRUE(runUntil([&] { return colour() == dark; }));
    EXPECT_TRUE(r.window.get_style_context()->has_class("cv-window"));

    // System mode follows the desktop.
    r.app->state().setThemeMode(ThemeMode::system);
    EXPECT_EQ(r.app->theme().brightness(), Brightness::light);
    r.app->theme().overrideDesktopDark(true);
    EXPECT_EQ(r.app->theme().brightness(), Brightness::dark);
    r.app->state().setThemeMode(ThemeMode::dark);
    ASSERT_TRUE(r.app->state().prefs() != nullptr);
    auto flushed = const_cast<PrefsStore*>(r.app->state().prefs())->flush();
    runUntil([&] { return flushed.isReady(); });
  }
  // The stored mode is in force while the splash shows.
  Root again(prefs, 560, 900, /*wait=*/false);
  EXPECT_TRUE(again.app->showingSplash());
  EXPECT_EQ(again.app->theme().mode(), ThemeMode::dark);
  EXPECT_EQ(again.app->theme().brightness(), Brightness::dark);
  again.waitForTabs();
}

TEST(AppRoot, UserTextScaleComposesWithTheDesktopsAndReachesEveryText) {
  Root r(freshPrefs());
  CvNavigator& home = r.app->shell()->tabNavigator(RootShell::kHome);
  home.setTransitionDuration(0);
  ScreenContext context = r.app->screenContext(home);
  auto& screen = *Gtk::make_managed<PlaceholderScreen>(context, PlaceholderView{"ScaleProbe", "Scale probe"});
  home.push(screen);
  Gtk::Label& title = screen.appBar().titleLabel();
  Gtk::Widget& tabLabel = r.app->shell()->tabBar().button(0);
  auto sizeOf = [](Gtk::Widget& w) {
    return w.get_style_context()->get_font(Gtk::STATE_FLAG_NORMAL).get_size() / double(PANGO_SCALE);
  };
  const double system = r.app->theme().systemTextScale();
  const double before = sizeOf(title);
  const double tabBefore = sizeOf(tabLabel);
  ASSERT_GT(before, 0);
  struct Case {
    double user;
  } cases[] = {{1.6}, {0.5}, {1.0}};
  for (const Case& c : cases) {
    r.app->state().setTextScale(c.user);
    const double expected = composeTextScaler(system, c.user) / composeTextScaler(system, 1.0);
    EXPECT_DOUBLE_EQ(r.app->theme().textScale(), composeTextScaler(system, c.user));
    EXPECT_TRUE(runUntil([&] { return std::abs(sizeOf(title) - before * expected) < 0.3; }))
        << c.user << ": " << sizeOf(title) << " vs " << before * expected;
    EXPECT_NEAR(sizeOf(tabLabel), tabBefore * expected, 0.3) << c.user;
  }
}

TEST(AppRoot, TwoQuickSharesShowOneToast) {
  Root r(freshPrefs());
  FakeClipboard clipboard;
  Gtk::Widget& page = r.app->shell()->currentNavigator().rootPage();
  auto a = shareFrom(page, "John 3:16", clipboard);
  auto b = shareFrom(page, "John 3:17", clipboard);
  runUntil([&] { return a.isReady() && b.isReady(); });
  EXPECT_EQ(clipboard.texts(), (std::vector<std::string>{"John 3:16", "John 3:17"}));
  std::vector<CvToastHost*> hosts;
  collectAll(r.window, hosts);
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(hosts[0], &r.app->toasts());
  EXPECT_TRUE(hosts[0]->isShowing());
  EXPECT_EQ(hosts[0]->text(), L::get("copiedToShare"));
  // The message stands above the floating tab bar, also when larger text makes the bar taller.
  Gtk::Widget& box = r.app->shell()->tabBar().box();
  auto clearOfBar = [&] {
    int tx = 0, ty = 0, bx = 0, by = 0;
    hosts[0]->translate_coordinates(r.window, 0, 0, tx, ty);
    box.translate_coordinates(r.window, 0, 0, bx, by);
    return hosts[0]->get_allocated_height() > 1 && ty + hosts[0]->get_allocated_height() <= by;
  };
  EXPECT_TRUE(runUntil(clearOfBar));
  const int before = box.get_allocated_height();
  r.app->state().setTextScale(1.8);
  EXPECT_TRUE(runUntil([&] { return box.get_allocated_height() > before + 4; }));
  EXPECT_TRUE(runUntil(clearOfBar));
}

// The shell at both window widths in both brightnesses, written as PNG files.
// A window made narrow and then wide again at once (a resize dragged in and back out, or the
// program's own) keeps the wide size: the window only asks again for a smaller size the desktop
// gave while its pages have not yet fitted it.
TEST(AppRoot, AWindowNarrowedAndWidenedAgainAtOnceKeepsTheWiderSize) {
  Root r(freshPrefs(), 1200, 900);
  Gtk::Widget& home = r.app->shell()->tabNavigator(RootShell::kHome).topPage();
  const auto laidOutAt = [&](int w) {
    return runUntil([&] {
             return r.window.get_allocated_width() == w && home.get_allocated_width() == w;
           }) &&
           test::waitForFrame(home);
  };
  ASSERT_TRUE(laidOutAt(1200));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    r.window.resize(560, 900);
    ASSERT_TRUE(laidOutAt(560));
    r.window.resize(1200, 900);
    ASSERT_TRUE(laidOutAt(1200));
    // Anything the window asks for again comes within a frame or two of its layout.
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(test::waitForFrame(home));
    EXPECT_EQ(r.window.get_allocated_width(), 1200);
  }
}

TEST(AppRoot, ShellScreenshots) {
  const std::string dir = std::string(CV_BINARY_DIR) + "/screenshots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  for (int w : {560, 1200}) {
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
      Root r(freshPrefs(), w, 900);
      r.app->state().setThemeMode(mode);
      r.app->shell()->tabNavigator(RootShell::kHome).setTransitionDuration(0);
      auto win = r.window.get_window();
      ASSERT_TRUE(runUntil([&] { return win->get_width() == w; })) << win->get_width();
      pumpFor(400);  // the colours glide to the mode's; the picture is only for a person
      auto shot = [&](const std::string& what) {
        auto pixbuf = Gdk::Pixbuf::create(win, 0, 0, win->get_width(), win->get_height());
        ASSERT_TRUE(pixbuf);
        const std::string path = dir + "/shell_" + what + "_" + std::to_string(w) + "x900_" +
                                 std::string(themeModeName(mode)) + ".png";
        pixbuf->save(path, "png");
        EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) << path;
      };
      shot("home");
      CvBottomSheet* more = r.app->shell()->openMore();
      ASSERT_NE(more, nullptr);
      runUntil([&] { return more->get_mapped(); });
      pumpFor(500);  // the sheet slides in; the picture is only for a person
      shot("more");
    }
  }
}

}  // namespace
}  // namespace cv
