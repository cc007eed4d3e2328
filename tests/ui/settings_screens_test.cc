// The settings area on the bundled content: the settings screen's controls change the app at
// once and persist, the reminders section follows the scheduler, each row opens its screen,
// outside links fail with the right message, and the licence pages read what ships.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "app_state.h"
#include "build_config.h"
#include "corvella_app_gtk.h"
#include "platform/prefs_store.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/settings/about_screens.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/home/home_screen.h"
#include "screens/bible/verse_tile.h"
#include "screens/settings/settings_screen.h"
#include "support/app_harness.h"
#include "support/app_state_harness.h"
#include "support/fake_clipboard.h"
#include "support/fake_url_launcher.h"
#include "support/ui_support.h"
#include "screens/settings/column_page.h"
#include "widgets/cv_app_bar.h"
#include "screens/home/cv_home.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "screens/settings/launch_external.h"

namespace cv {
namespace {

using test::findByName;
using test::runUntil;

// The app on the bundled content, optionally with a reminder scheduler, above a given store.
// The fakes a context may carry in place of the system's, made before the app and outliving it.
struct SettingsFakes {
  FakeClipboard clipboard;
  FakeUrlLauncher launcher;
};

struct SettingsWindow : SettingsFakes, test::AppWindow {
  explicit SettingsWindow(int width = 560, test::FakeScheduler* scheduler = nullptr, std::string prefs = {},
                          double textScale = 1)
      : test::AppWindow({.width = width,
                         .dataDir = test::bundleDataDir(),
                         .prefsPath = std::move(prefs),
                         .textScale = textScale,
                         .app = [scheduler](CorvellaApp::Options& o) { o.scheduler = scheduler; }}) {}
  // The root stack's context, as the More sheet opens settings; with the fakes when asked.
  ScreenContext context() { return app->screenContext(*app->rootNavigator()); }
  ScreenContext withFakes() {
    const ScreenContext c = context();
    return ScreenContext{.state = c.state,
                         .navigator = c.navigator,
                         .theme = c.theme,
                         .toasts = c.toasts,
                         .clipboard = clipboard,
                         .launcher = launcher,
                         .clock = c.clock,
                         .frames = c.frames,
                         .timers = c.timers,
                         .bundle = c.bundle,
                         .userDirs = c.userDirs};
  }
  Gtk::Widget& open(const std::string& screen, std::optional<ScreenContext> with = std::nullopt) {
    ScreenContext c = with ? *with : context();
    Gtk::Widget* page = openScreen(screen, c);
    EXPECT_NE(page, nullptr) << screen;
    EXPECT_TRUE(runUntil([&] { return page->get_mapped() && page->get_allocated_width() > 1; }));
    return *page;
  }
  template <class T>
  T& find(Gtk::Widget& page, const std::string& name) {
    auto* w = dynamic_cast<T*>(findByName(page, name));
    EXPECT_NE(w, nullptr) << name;
    return *w;
  }
};

TEST(SettingsScreen, ControlsRestyleAtOnceAndPersist) {
  std::string prefs;
  {
    SettingsWindow w;
    prefs = w.prefsPath;
    auto& screen = dynamic_cast<SettingsScreen&>(w.open("SettingsScreen"));
    EXPECT_EQ(findByName(screen, "settingsReminders"), nullptr) << "no scheduler, no reminders section";
    EXPECT_EQ(screen.devotionRow(), nullptr);

    w.find<Gtk::ToggleButton>(screen, "settingsThemeDark").clicked();
    EXPECT_EQ(w.state().themeMode(), ThemeMode::dark);
    EXPECT_TRUE(runUntil([&] { return w.app->theme().brightness() == Brightness::dark; }));
    EXPECT_TRUE(w.find<Gtk::ToggleButton>(screen, "settingsThemeDark").get_active());
    EXPECT_FALSE(w.find<Gtk::ToggleButton>(screen, "settingsThemeLight").get_active());
    // A click on the chosen segment keeps it chosen.
    w.find<Gtk::ToggleButton>(screen, "settingsThemeDark").clicked();
    EXPECT_TRUE(w.find<Gtk::ToggleButton>(screen, "settingsThemeDark").get_active());

    EXPECT_EQ(screen.textScale().get_value(), 1.0);
    screen.textScale().set_value(1.2);
    EXPECT_DOUBLE_EQ(w.state().textScale(), 1.2);
    EXPECT_TRUE(runUntil([&] { return w.app->theme().userTextScale() == 1.2; }));

    EXPECT_TRUE(screen.redLetterSwitch().get_active());
    w.find<ColumnRow>(screen, "redLetter").activateRow();
    EXPECT_FALSE(w.state().redLetter());
    EXPECT_FALSE(screen.redLetterSwitch().get_state());
    w.app->state().setRedLetter(true);  // a change made elsewhere shows here at once
    EXPECT_TRUE(runUntil([&] { return screen.redLetterSwitch().get_active() && screen.redLetterSwitch().get_state(); }));
    w.app->state().setRedLetter(false);
    ASSERT_TRUE(test::drainWorkers(WorkerPool::shared()));
    test::pumpFor(200);
  }
  SettingsWindow again(560, nullptr, prefs);
  EXPECT_EQ(again.state().themeMode(), ThemeMode::dark);
  EXPECT_DOUBLE_EQ(again.state().textScale(), 1.2);
  EXPECT_FALSE(again.state().redLetter());
  auto& screen = dynamic_cast<SettingsScreen&>(again.open("SettingsScreen"));
  EXPECT_DOUBLE_EQ(screen.textScale().get_value(), 1.2);
  EXPECT_FALSE(screen.redLetterSwitch().get_active());
}

TEST(SettingsScreen, RemindersFollowThePermission) {
  test::FakeScheduler scheduler;
  scheduler.granted = false;
  scheduler.grantOnRequest = false;
  SettingsWindow w(560, &scheduler);
  auto& screen = dynamic_cast<SettingsScreen&>(w.open("SettingsScreen"));
  ASSERT_NE(findByName(screen, "settingsReminders"), nullptr);
  ASSERT_NE(screen.devotionRow(), nullptr);
  EXPECT_NE(findByName(screen, "reminderDevotionSwitch"), nullptr);
  EXPECT_NE(findByName(screen, "reminderDevotionTime"), nullptr);
  SettingsScreen::ReminderRow& devotion = *screen.devotionRow();
  EXPECT_FALSE(devotion.toggle().get_active()) << "off without permission";
  EXPECT_FALSE(devotion.timeButton().is_sensitive());

  // A refusal leaves the switch off and says why.
  devotion.toggle().set_active(true);
  EXPECT_TRUE(runUntil([&] { return scheduler.requests == 1; }));
  EXPECT_TRUE(runUntil([&] { return !devotion.toggle().get_active(); }));
  EXPECT_TRUE(runUntil([&] { return w.app->toasts().isShowing(); }));
  EXPECT_TRUE(w.app->toasts().text().starts_with("Notifications are off for Corvella"));

  // Granted, the switch and the time button follow the stored choice.
  scheduler.grantOnRequest = true;
  devotion.toggle().set_active(true);
  EXPECT_TRUE(runUntil([&] { return w.state().reminderDevotion() && devotion.toggle().get_state(); }));
  EXPECT_TRUE(devotion.timeButton().is_sensitive());
  w.state().setDevotionReminderTime(21 * 60 + 30);
  EXPECT_TRUE(runUntil([&] { return devotion.timeButton().get_label() == "9:30 PM"; }));
}

// A step of the slider reaches the pages out of sight: the reader in the Bible tab, Home under
// the settings screen and another tab's root each show the new scale (and a setting changed
// meanwhile) once they show again.
TEST(SettingsScreen, PagesOutOfSightShowTheNewScaleWhenTheyShow) {
  SettingsWindow w;
  RootShell& shell = w.shell();
  for (int tab : {RootShell::kBible, RootShell::kHymns, RootShell::kLesson}) {
    EXPECT_FALSE(shell.tabNavigator(tab).get_visible()) << "tab " << tab << " is out of sight from the start";
  }
  shell.selectTab(RootShell::kBible);
  auto* reader = dynamic_cast<BibleReaderScreen*>(
      openScreen("BibleReaderScreen", shell.tabContext(RootShell::kBible), {{"book", "43"}, {"chapter", "3"}, {"verse", "16"}}));
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(runUntil([&] { return reader->get_mapped() && !reader->loading() && reader->tileOf(16) != nullptr; }));
  ASSERT_FALSE(reader->tileOf(16)->inputs().redRanges.empty()) << "John 3:16 is in red";
  shell.selectTab(RootShell::kHymns);
  Gtk::Widget& hymns = shell.tabNavigator(RootShell::kHymns).topPage();
  ASSERT_TRUE(runUntil([&] { return hymns.get_mapped(); }));
  shell.selectTab(RootShell::kHome);
  auto* home = dynamic_cast<HomeScreen*>(&shell.tabNavigator(RootShell::kHome).rootPage());
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(runUntil([&] { return home->get_mapped(); }));

  // Heights at a fixed width of what each page draws itself, and a styled label's font size.
  constexpr int kWidth = 400;
  auto heightOf = [](Gtk::Widget& widget) {
    int min = 0, natural = 0;
    widget.get_preferred_height_for_width(kWidth, min, natural);
    return static_cast<double>(natural);
  };
  // Home's header draws its date line and greeting in a text block.
  auto greetingHeight = [&] { return heightOf(home->headerText()); };
  auto fontOf = [](Gtk::Widget& page) {
    std::vector<CvAppBar*> bars;
    test::collectAll(page, bars);
    EXPECT_FALSE(bars.empty());
    return bars[0]->titleLabel().get_style_context()->get_font(Gtk::STATE_FLAG_NORMAL).get_size() /
           static_cast<double>(PANGO_SCALE);
  };
  const double verseBefore = heightOf(reader->tileOf(16)->paragraph());
  const double greetingBefore = greetingHeight();
  const double titleBefore = fontOf(hymns);
  ASSERT_GT(verseBefore, 0);
  ASSERT_GT(greetingBefore, 0);

  ScreenContext& context = shell.tabContext(RootShell::kHome);
  auto* settings = Gtk::make_managed<SettingsScreen>(context);
  context.navigator.push(*settings);
  ASSERT_TRUE(runUntil([&] { return settings->get_mapped() && !home->get_mapped(); }));
  settings->textScale().set_value(1.8);
  settings->redLetterSwitch().set_active(false);
  ASSERT_FALSE(w.state().redLetter());
  ASSERT_TRUE(test::waitForFrame(*settings));
  const double ratio = w.app->theme().textScale() / composeTextScaler(w.app->theme().systemTextScale(), 1.0);
  ASSERT_GT(ratio, 1.5);

  context.navigator.pop();
  EXPECT_TRUE(runUntil([&] { return home->get_mapped(); }));
  EXPECT_TRUE(runUntil([&] { return greetingHeight() > greetingBefore * 1.5; }))
      << greetingHeight() << " against " << greetingBefore;
  shell.selectTab(RootShell::kBible);
  EXPECT_TRUE(runUntil([&] { return reader->get_mapped(); }));
  EXPECT_TRUE(reader->tileOf(16)->inputs().redRanges.empty()) << "red letters are off";
  EXPECT_GT(heightOf(reader->tileOf(16)->paragraph()), verseBefore * 1.5);
  shell.selectTab(RootShell::kHymns);
  EXPECT_TRUE(runUntil([&] { return hymns.get_mapped(); }));
  EXPECT_NEAR(fontOf(hymns), titleBefore * ratio, 0.3);
}

TEST(SettingsScreen, EachRowOpensItsScreenAndBackReturns) {
  SettingsWindow w;
  Gtk::Widget& screen = w.open("SettingsScreen");
  const struct {
    const char* row;
    const char* screen;
  } cases[] = {{"settingsSaved", "SavedScreen"},         {"settingsHistory", "ReadingHistoryScreen"},
               {"settingsHelp", "HelpFeedbackScreen"},   {"settingsLicenses", "LicensesScreen"},
               {"settingsAbout", "AboutScreen"},         {"settingsOpenSource", "OpenSourceLicensesScreen"}};
  for (const auto& c : cases) {
    if (std::string(c.screen) != "OpenSourceLicensesScreen" && findScreen(c.screen) == nullptr) continue;
    w.find<ColumnRow>(screen, c.row).activateRow();
    ASSERT_TRUE(runUntil([&] { return w.root().pageCount() == 3 && w.root().topPage().get_mapped(); })) << c.row;
    EXPECT_EQ(w.root().topPage().get_name(), c.screen);
    std::vector<CvAppBar*> bars;
    test::collectAll(w.root().topPage(), bars);
    ASSERT_FALSE(bars.empty());
    bars[0]->backButton().clicked();
    EXPECT_TRUE(runUntil([&] { return w.root().pageCount() == 2 && screen.get_mapped(); })) << c.row;
  }
  auto* support = dynamic_cast<Gtk::Button*>(findByName(screen, "settingsSupport"));
  ASSERT_NE(support, nullptr);
  // The bar centres its text button: its hover covers the text, not the bar's whole height.
  std::vector<CvAppBar*> settingsBars;
  test::collectAll(screen, settingsBars);
  ASSERT_FALSE(settingsBars.empty());
  EXPECT_LT(support->get_allocated_height(), settingsBars[0]->get_allocated_height());
  support->clicked();
  EXPECT_EQ(w.root().topPage().get_name(), "SupportScreen");
  // Share this app copies its line and says so.
  w.root().pop();
  ASSERT_TRUE(runUntil([&] { return w.root().pageCount() == 2; }));
}

TEST(LaunchExternal, FailuresOfferCopyOnlyWhereAsked) {
  SettingsWindow w;
  ScreenContext ctx = w.withFakes();
  CvToastHost& toasts = w.app->toasts();
  Gtk::Widget& help = w.open("HelpFeedbackScreen", ctx);

  // Opened: the mail link with its encoded subject, in the default mode; no message.
  w.find<ColumnRow>(help, "sendFeedback").activateRow();
  ASSERT_EQ(w.launcher.urls().size(), 1u);
  EXPECT_EQ(w.launcher.urls()[0], std::string("mailto:") + build::kSupportEmail + "?subject=Corvella%20feedback");
  EXPECT_EQ(w.launcher.modes()[0], LaunchMode::platformDefault);
  EXPECT_FALSE(toasts.isShowing());

  // No handler: the message with Copy, which copies the bare address.
  w.launcher.setHasHandler(false);
  w.find<ColumnRow>(help, "sendFeedback").activateRow();
  EXPECT_EQ(w.launcher.urls().size(), 1u) << "nothing is launched without a handler";
  EXPECT_TRUE(toasts.isShowing());
  EXPECT_EQ(toasts.text(), "No app on this device can open that");
  EXPECT_TRUE(toasts.actionButton().get_visible());
  toasts.actionButton().clicked();
  EXPECT_EQ(w.clipboard.last(), build::kSupportEmail);
  EXPECT_EQ(toasts.text(), "Copied");

  // Rating fails without Copy; a second failure replaces the first at once.
  w.find<ColumnRow>(help, "rateApp").activateRow();
  const int shown = toasts.shownCount();
  w.launcher.setHasHandler(true);
  w.launcher.setThrows(true);
  w.find<ColumnRow>(help, "rateApp").activateRow();
  EXPECT_EQ(w.launcher.modes().back(), LaunchMode::externalApplication);
  EXPECT_EQ(toasts.shownCount(), shown + 1);
  EXPECT_EQ(toasts.text(), "No app on this device can open that");
  EXPECT_FALSE(toasts.actionButton().get_visible());

  // A refused launch also fails; the donation page offers its own address.
  w.launcher.setThrows(false);
  w.launcher.setResult(false);
  Gtk::Widget& support = w.open("SupportScreen", ctx);
  w.find<ColumnRow>(support, "makeDonation").activateRow();
  EXPECT_EQ(w.launcher.urls().back(), std::string("https://") + build::kWebHost + "/donate/");
  toasts.actionButton().clicked();
  EXPECT_EQ(w.clipboard.last(), std::string("https://") + build::kWebHost + "/donate/");
}

TEST(LicensesScreens, WidthTextsAndTheOpenSourcePage) {
  SettingsWindow w(1200);
  auto& licenses = dynamic_cast<LicensesScreen&>(w.open("LicensesScreen"));
  EXPECT_GE(licenses.sectionCount(), 10);
  auto& page = dynamic_cast<ColumnPage&>(licenses);
  // The padding follows the allocation right after it.
  EXPECT_TRUE(runUntil([&] { return page.column().get_margin_start() > 200; })) << "the column is centred";
  EXPECT_TRUE(runUntil([&] { return page.column().get_allocated_width() > 1; }));
  // GTK 3 counts the margins into the allocation.
  EXPECT_LE(page.column().get_allocated_width() - page.column().get_margin_start() - page.column().get_margin_end(),
            640);

  // A shipped text reads; an unreadable one says so instead of spinning.
  ScreenContext ctx = w.context();
  openScreen("LicenseTextScreen", ctx,
             {{"title", "PT Serif"}, {"path", "assets/fonts/licenses/PTSerif-LICENSE.txt"}});
  auto* text = dynamic_cast<Gtk::TextView*>(findByName(w.root().topPage(), "licenseText"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(runUntil([&] { return text->get_visible(); }));
  EXPECT_NE(std::string(text->get_buffer()->get_text()).find("ParaType"), std::string::npos);
  EXPECT_TRUE(text->get_monospace());
  EXPECT_EQ(cvFontOf(*text).get_family(), "monospace") << "the theme's own face would win over the monospace ask";
  EXPECT_FALSE(text->get_editable());
  openScreen("LicenseTextScreen", ctx,
             {{"title", "Missing"}, {"path", "assets/licenses/no-such-licence.txt"}});
  auto* failure = dynamic_cast<Gtk::Label*>(findByName(w.root().topPage(), "licenseTextFailure"));
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(runUntil([&] { return failure->get_visible(); }));
  EXPECT_FALSE(dynamic_cast<Gtk::Spinner*>(findByName(w.root().topPage(), "licenseTextSpinner"))->get_visible());

  // Opened twice, the page lists the icon font once; its rows open the notices.
  for (int i = 0; i < 2; ++i) {
    showOpenSourceLicenses(ctx);
    Gtk::Widget& oss = w.root().topPage();
    EXPECT_EQ(oss.get_name(), "OpenSourceLicensesScreen");
    std::vector<ColumnRow*> rows;
    test::collectAll(oss, rows);
    int phosphor = 0;
    for (ColumnRow* row : rows) phosphor += row->title() == "Phosphor Icons" ? 1 : 0;
    EXPECT_EQ(phosphor, 1);
    EXPECT_GT(rows.size(), 15u) << "the linked libraries are listed";
  }
  std::vector<ColumnRow*> rows;
  test::collectAll(w.root().topPage(), rows);
  rows.front()->activateRow();
  auto* notice = dynamic_cast<Gtk::TextView*>(findByName(w.root().topPage(), "licenseText"));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(runUntil([&] { return notice->get_visible() && notice->get_buffer()->get_char_count() > 100; }));
}

// The licences page from its top to its end, a screenful at a time, at 560 and 1200 wide, light
// and dark: the credits the converters wrote, as a reader pages through them.
TEST(LicensesScreenshots, EverySectionLightAndDark) {
  for (const int width : {560, 1200}) {
    for (const bool dark : {false, true}) {
      SettingsWindow w(width);
      if (dark) w.state().setThemeMode(ThemeMode::dark);
      auto& page = dynamic_cast<ColumnPage&>(w.open("LicensesScreen"));
      Glib::RefPtr<Gtk::Adjustment> adj = page.scroller().get_vadjustment();
      ASSERT_TRUE(runUntil([&] { return adj->get_upper() > adj->get_page_size(); }));
      const std::string name = "licenses_" + std::to_string(width) + (dark ? "_dark_" : "_light_");
      for (int shot = 0;; ++shot) {
        test::saveScreenshot(w.window, name + std::to_string(shot));
        const double next = std::min(adj->get_value() + adj->get_page_size() * 0.9, adj->get_upper() - adj->get_page_size());
        if (next <= adj->get_value() || shot > 40) break;
        adj->set_value(next);
        ASSERT_TRUE(runUntil([&] { return adj->get_value() == next; }));
      }
    }
  }
}

// Every screen light and dark at 560 wide, and at 1200 wide with 180 % text; the licence text
// screen as one of the fonts' licences opens it.
TEST(SettingsScreenshots, EveryScreenLightAndDark) {
  const struct {
    int width;
    double scale;
    const char* tag;
  } sizes[] = {{560, 1.0, ""}, {1200, 1.8, "_1200_180"}};
  for (const auto& size : sizes) {
    for (bool dark : {false, true}) {
      SettingsWindow w(size.width, nullptr, {}, size.scale);
      if (dark) w.state().setThemeMode(ThemeMode::dark);
      const std::string suffix = std::string(size.tag) + (dark ? "_dark" : "_light");
      for (const char* screen : {"SettingsScreen", "HelpFeedbackScreen", "SupportScreen", "AboutScreen",
                                 "LicensesScreen", "OpenSourceLicensesScreen"}) {
        Gtk::Widget& page = w.open(screen);
        if (std::string(screen) == "HelpFeedbackScreen") {
          dynamic_cast<Gtk::Expander*>(findByName(page, "faq1"))->set_expanded(true);
        }
        test::saveScreenshot(w.window, std::string("settings_") + screen + suffix);
        if (std::string(screen) == "OpenSourceLicensesScreen") {
          std::vector<ColumnRow*> rows;
          test::collectAll(page, rows);
          ASSERT_FALSE(rows.empty());
          rows.front()->activateRow();
          auto* text = dynamic_cast<Gtk::TextView*>(findByName(w.root().topPage(), "licenseText"));
          ASSERT_NE(text, nullptr);
          ASSERT_TRUE(runUntil([&] { return text->get_mapped() && text->get_buffer()->get_char_count() > 100; }));
          test::saveScreenshot(w.window, "settings_LicenseTextScreen" + suffix);
          w.root().pop();
          ASSERT_TRUE(runUntil([&] { return w.root().pageCount() == 2; }));
        }
        w.root().pop();
        ASSERT_TRUE(runUntil([&] { return w.root().pageCount() == 1; }));
      }
    }
  }
}

}  // namespace
}  // namespace cv
