// The Home tab on the fixture content: the dashboard, its sections and what they open, and the
// reminders-blocked message it shares with Settings.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app_state.h"
#include "cv_tokens.h"
#include "theme.h"
#include "corvella_app_gtk.h"
#include "l10n.h"
#include "platform/prefs_store.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_context.h"
#include "screens/home/home_screen.h"
#include "support/app_harness.h"
#include "support/fake_clipboard.h"
#include "support/fixtures.h"
#include "support/app_state_harness.h"
#include "support/fake_clock.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "screens/home/cv_home.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_verse_card.h"
#include "widgets/cv_wrap_label.h"
#include "widgets/cv_toast_host.h"
#include "widgets/reminders_blocked.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using test::pumpFor;
using test::runUntil;

// A copy of the fixture content to change: `programme` gives the library's "DA" the chapters the
// church programme reads; `devotional` adds the sample devotionals; `dailyVerses` keeps them.
std::string contentCopy(bool programme, bool devotional, bool dailyVerses = true) {
  const fs::path dir = test::makeTempDir("home-content");
  fs::copy(fs::path(CV_FIXTURES_DIR) / "content", dir, fs::copy_options::recursive);
  if (devotional) {
    fs::copy(fs::path(CV_FIXTURES_DIR) / "app_state", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  if (!dailyVerses) fs::remove(dir / "assets/data/daily_verses.json");
  if (programme) {
    const fs::path index = dir / "assets/data/pelk_index.json";
    std::string t = test::readFile(index);
    const std::string from = R"("c": "DA", "t": "The Desire of Ages", "y": 1898, "cat": "Life of Christ", "ch": 3)";
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) t.replace(at + from.size() - 1, 1, "88");
    std::ofstream(index, std::ios::trunc) << t;
  }
  return dir.string();
}

struct HomeSetup {
  int width = 560;
  int height = 900;
  CivilDate day{2026, 10, 5};
  int hour = 9, minute = 0, second = 0;
  std::string content = {};  // empty: the fixture content
  LocalNotificationScheduler* scheduler = nullptr;
};

// The app in a window on the fixture content with a fake clock standing on `day`.
struct HomeApp : LocalClockBase, test::AppWindow {
  explicit HomeApp(HomeSetup setup = HomeSetup())
      : LocalClockBase(setup.day, setup.hour, setup.minute, setup.second),
        test::AppWindow({.width = setup.width,
                         .height = setup.height,
                         .dataDir = setup.content,
                         .clock = &clock,
                         .app = [scheduler = setup.scheduler](CorvellaApp::Options& o) { o.scheduler = scheduler; }}) {
    if (app->shell() == nullptr) return;
    EXPECT_TRUE(runUntil([this] { return screen() != nullptr && screen()->get_mapped(); }));
    if (screen() != nullptr) {
      screen()->setOpener([this](const std::string& name, const ScreenArgs& args) { opened.push_back({name, args}); });
      screen()->setPlanRunOpener([this](const PlanDef& plan, const ChapterRun&, int day) {
        opened.push_back({"run:" + plan.id, {{"day", std::to_string(day)}}});
      });
    }
  }

  CvNavigator& home() { return app->shell()->tabNavigator(RootShell::kHome); }
  ScreenContext context() { return app->shell()->tabContext(RootShell::kHome); }
  HomeScreen* screen() { return dynamic_cast<HomeScreen*>(&home().rootPage()); }
  template <class T = Gtk::Widget>
  T* find(const std::string& name) {
    return dynamic_cast<T*>(test::findByName(*screen(), name));
  }
  bool shows(const std::string& name) {
    Gtk::Widget* w = find(name);
    return w != nullptr && w->get_mapped();
  }
  // Drawn with every section built.
  void settle() {
    EXPECT_TRUE(runUntil([this] { return screen()->complete(); }));
    test::waitForFrame(*screen());
    pumpFor(30);
  }

  std::vector<std::pair<std::string, ScreenArgs>> opened;
};

// The Home tab's context with a fake clipboard in place of the system's.
ScreenContext withClipboard(const ScreenContext& c, Clipboard& clipboard) {
  return ScreenContext{c.state, c.navigator, c.theme, c.toasts, clipboard, c.launcher, c.clock, c.frames, c.timers,
                       c.bundle, c.userDirs};
}

TEST(RemindersBlocked, ReplacesTheMessageShowingAndItsActionOpensTheSystemSettings) {
  test::FakeScheduler scheduler;
  HomeApp h({.scheduler = &scheduler});
  ASSERT_NE(h.app->shell(), nullptr);
  ScreenContext ctx = h.context();
  CvToastHost& toasts = h.app->toasts();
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


TEST(HomeScreen, GreetingFollowsTheDayWatchAndTheToggleGoesToTheOppositeBrightness) {
  HomeApp h({.hour = 11, .minute = 59, .second = 59});
  ASSERT_NE(h.screen(), nullptr);
  CvTextBlock& header = h.screen()->headerText();
  EXPECT_EQ(header.text("greeting"), "Good morning");
  const std::string dateLine = header.text("dateLine");
  h.clock.setLocal({2026, 10, 5}, 12, 0, 0);
  EXPECT_TRUE(runUntil([&] { return header.text("greeting") == "Good afternoon"; }));
  EXPECT_EQ(header.text("dateLine"), dateLine);

  auto* toggle = h.find<CvIconAction>("homeThemeToggle");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->get_tooltip_text(), L::get("darkMode"));
  // From the system mode on a light desktop: dark.
  ASSERT_EQ(h.state().themeMode(), ThemeMode::system);
  EXPECT_EQ(toggle->glyph(), homeToggleIcon(Brightness::light));
  toggle->activateRow();
  EXPECT_TRUE(runUntil([&] { return h.state().themeMode() == ThemeMode::dark; }));
  EXPECT_TRUE(runUntil([&] { return toggle->glyph() == homeToggleIcon(Brightness::dark); }));
  // From dark: light.
  toggle->activateRow();
  EXPECT_TRUE(runUntil([&] { return h.state().themeMode() == ThemeMode::light; }));
}

TEST(HomeScreen, AnEmptyDashboardHoldsTheRuleTheSpaceAndTheModules) {
  HomeApp h({.content = contentCopy(false, false, false)});
  ASSERT_NE(h.screen(), nullptr);
  h.settle();
  for (const char* name : {"devotionCard", "programmeCard", "planCard", "verseShare"}) {
    EXPECT_FALSE(h.shows(name)) << name;
  }
  EXPECT_TRUE(h.shows("homeRule"));
  EXPECT_TRUE(h.shows("modulesGrid"));
  auto* count = h.find<CvTextBlock>("modulesCount");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->text("text"), "8 modules");
}

TEST(HomeScreen, KeyedButtonsCardsAndTilesOpenTheirTargets) {
  test::FakeScheduler scheduler;
  HomeApp h({.content = contentCopy(true, true), .scheduler = &scheduler});
  ASSERT_NE(h.screen(), nullptr);
  h.settle();
  const auto last = [&] { return h.opened.empty() ? std::string() : h.opened.back().first; };

  h.find<CvIconAction>("homeSettings")->activateRow();
  EXPECT_EQ(last(), "SettingsScreen");
  ASSERT_TRUE(h.shows("programmeReadNow")) << "not joined on day 5";
  // Enter on the action inside the card opens the day's run, not the card's plan.
  auto* readNow = h.find<CvOutlinedAction>("programmeReadNow");
  ASSERT_NE(readNow, nullptr);
  readNow->grab_focus();
  test::sendKey(h.window, GDK_KEY_Return);
  EXPECT_EQ(last(), "run:zi27-DA");
  EXPECT_EQ(h.opened.back().second.text("day"), "5");
  h.find<CvActivatableRow>("programmeCard")->activateRow();
  EXPECT_EQ(last(), "PlanDetailScreen");
  EXPECT_EQ(h.opened.back().second.text("plan"), "zi27-DA");
  EXPECT_FALSE(h.shows("reminderPrompt")) << "only once joined";

  ASSERT_TRUE(h.shows("devotionReadNow"));
  auto* devotionRead = h.find<CvOutlinedAction>("devotionReadNow");
  ASSERT_NE(devotionRead, nullptr);
  EXPECT_TRUE(devotionRead->get_can_focus());
  EXPECT_EQ(devotionRead->get_accessible()->get_name(), devotionRead->label());
  devotionRead->grab_focus();
  test::sendKey(h.window, GDK_KEY_Return);
  EXPECT_EQ(last(), "DevotionalDayScreen");
  EXPECT_EQ(h.opened.back().second.text("date"), "2026-10-05");

  const std::pair<const char*, const char*> tiles[] = {
      {"module_bible", "BibleScreen"},           {"module_christInSong", "CisHymnalScreen"},
      {"module_sdaHymnal", "HymnalScreen"},      {"module_bibleDoctrines", "LessonsScreen"},
      {"module_sabbathSchool", "SabbathSchoolScreen"}, {"module_fundamentalBeliefs", "BeliefsScreen"},
      {"module_pelkLibrary", "PelkLibraryScreen"}, {"module_readingPlans", "PlansScreen"},
  };
  for (const auto& [tile, screen] : tiles) {
    auto* row = h.find<CvModuleTile>(tile);
    ASSERT_NE(row, nullptr) << tile;
    row->activateRow();
    EXPECT_EQ(last(), screen) << tile;
  }

  // Joined and behind: today's pages and the behind link, and the reminder offer.
  h.state().setPlanDaysUpTo("zi27-DA", 2);
  EXPECT_TRUE(runUntil([&] { h.screen()->queue_draw(); return h.shows("programmeReadToday"); }));
  ASSERT_TRUE(h.shows("programmeBehind"));
  h.find<Gtk::Button>("programmeBehind")->clicked();
  EXPECT_EQ(last(), "PlanDetailScreen");
  h.find<CvOutlinedAction>("programmeReadToday")->activateRow();
  EXPECT_EQ(last(), "run:zi27-DA");
  EXPECT_TRUE(h.shows("reminderPrompt"));
}

TEST(HomeScreen, TheReminderOfferStoresTheAnswerAndARefusalExplainsItself) {
  {
    HomeApp h({.content = contentCopy(true, false)});
    ASSERT_NE(h.screen(), nullptr);
    h.state().setPlanDay("zi27-DA", 1, true);
    EXPECT_TRUE(runUntil([&] { return h.shows("programmeTodayDone") || h.shows("programmeReadToday"); }));
    EXPECT_FALSE(h.shows("reminderPrompt")) << "no scheduler, no offer";
  }
  test::FakeScheduler scheduler;
  scheduler.grantOnRequest = false;
  HomeApp h({.content = contentCopy(true, false), .scheduler = &scheduler});
  ASSERT_NE(h.screen(), nullptr);
  h.state().setPlanDay("zi27-DA", 1, true);
  ASSERT_TRUE(runUntil([&] { return h.shows("reminderPrompt"); }));
  h.find<Gtk::Button>("reminderPromptYes")->clicked();
  EXPECT_TRUE(runUntil([&] { return h.app->toasts().isShowing(); }));
  EXPECT_EQ(h.app->toasts().text(), L::get("remindersBlocked"));
  EXPECT_EQ(scheduler.requests, 1);
  EXPECT_TRUE(runUntil([&] { return !h.shows("reminderPrompt"); })) << "the answer is stored all the same";
}

TEST(HomeScreen, TheDoneCardsTomorrowLineTakesTheBrightnessInForce) {
  HomeApp h({.content = contentCopy(true, false)});
  ASSERT_NE(h.screen(), nullptr);
  h.state().setThemeMode(ThemeMode::dark);
  // 2026-10-05 is the programme's fifth day.
  h.state().setPlanDaysUpTo("zi27-DA", 5);
  const auto mutedShown = [&](Brightness b) {
    auto* text = h.find<CvWrapLabel>("programmeDoneText");
    return text != nullptr && text->get_label().find(tokensOf(buildTheme(b)).muted.hex()) != Glib::ustring::npos;
  };
  EXPECT_TRUE(runUntil([&] { return mutedShown(Brightness::dark); }));
  h.state().setThemeMode(ThemeMode::light);
  EXPECT_TRUE(runUntil([&] { return mutedShown(Brightness::light); }));
}

TEST(HomeScreen, NotNowDismissesTheOffer) {
  test::FakeScheduler scheduler;
  HomeApp h({.content = contentCopy(true, false), .scheduler = &scheduler});
  ASSERT_NE(h.screen(), nullptr);
  h.state().setPlanDay("zi27-DA", 1, true);
  ASSERT_TRUE(runUntil([&] { return h.shows("reminderPrompt"); }));
  h.find<Gtk::Button>("reminderPromptNo")->clicked();
  EXPECT_TRUE(runUntil([&] { return !h.shows("reminderPrompt"); }));
  EXPECT_EQ(scheduler.requests, 0);
  EXPECT_TRUE(h.state().reminderPromptDone());
}

TEST(HomeScreen, BookmarkTwiceLeavesTheBookmarksAndShareCopiesTheLinkedVerse) {
  HomeApp h({.content = contentCopy(false, true)});
  ASSERT_NE(h.screen(), nullptr);
  h.settle();
  auto* mark = h.find<CvIconAction>("devotionBookmark");
  ASSERT_NE(mark, nullptr);
  ASSERT_TRUE(homeDevotion(h.state(), [](std::string_view k) { return L::get(k); }));
  const std::string key = homeDevotion(h.state(), [](std::string_view k) { return L::get(k); })->bookmarkKey;
  const std::size_t before = h.state().devotionBookmarks().size();
  ASSERT_FALSE(h.state().isBookmarked(key));
  // The notify changes the button in place; no section is built again.
  const char* sections[] = {"weekStrip", "verseCard", "devotionCard", "modulesGrid"};
  std::vector<Gtk::Widget*> built;
  for (const char* name : sections) {
    built.push_back(h.find(name));
    ASSERT_NE(built.back(), nullptr) << name;
  }
  const auto filled = [&] {
    return mark->font() == CvIconFont::phosphorFill &&
           (mark->get_state_flags() & Gtk::STATE_FLAG_CHECKED) != 0;
  };
  EXPECT_FALSE(filled());
  mark->activateRow();
  EXPECT_TRUE(h.state().isBookmarked(key));
  EXPECT_TRUE(runUntil(filled));
  h.settle();
  EXPECT_EQ(h.find<CvIconAction>("devotionBookmark"), mark);
  for (std::size_t i = 0; i < built.size(); ++i) EXPECT_EQ(h.find(sections[i]), built[i]) << sections[i];
  mark->activateRow();
  EXPECT_TRUE(runUntil([&] { return !h.state().isBookmarked(key) && !filled(); }));
  EXPECT_EQ(h.state().devotionBookmarks().size(), before);

  // A screen of its own on a fake clipboard, to read what Share copies.
  FakeClipboard clipboard;
  ScreenContext base = h.context();
  ScreenContext ctx = withClipboard(base, clipboard);
  auto* page = Gtk::make_managed<HomeScreen>(ctx);
  h.home().push(*page);
  ASSERT_TRUE(runUntil([&] { return page->get_mapped(); }));
  auto* share = dynamic_cast<CvIconAction*>(test::findByName(*page, "verseShare"));
  ASSERT_NE(share, nullptr);
  share->activateRow();
  ASSERT_TRUE(runUntil([&] { return !clipboard.texts().empty(); }));
  const HomeVerseView verse = *homeVerse(h.state());
  EXPECT_EQ(clipboard.last(), verse.shareText);
  EXPECT_EQ(clipboard.last().rfind("\u201C", 0), 0u);
}

TEST(HomeScreen, TheLegendScrollsToTodaysReadingOnlyWhenTheListCanScroll) {
  HomeApp h({.width = 560, .height = 640, .content = contentCopy(true, true)});
  ASSERT_NE(h.screen(), nullptr);
  h.settle();
  // Once the sections above it are built at the real width (the verse is fitted to it after the
  // first layout), today's section stays where it is from one frame to the next.
  int before = -1;
  EXPECT_TRUE(runUntil([&] {
    test::waitForFrame(*h.screen());
    int x = 0, y = 0;
    h.screen()->todaySection().translate_coordinates(*h.screen(), 0, 0, x, y);
    const bool still = y == before;
    before = y;
    return still;
  }));
  auto* legend = h.find<CvActivatableRow>("programmeLegendButton");
  ASSERT_NE(legend, nullptr);
  CvScrollView& list = h.screen()->list();
  ASSERT_GT(list.get_vadjustment()->get_upper() - list.get_vadjustment()->get_page_size(), 0) << "a short window scrolls";
  legend->activateRow();
  EXPECT_TRUE(h.screen()->animating());
  EXPECT_TRUE(runUntil([&] { return !h.screen()->animating(); }));
  h.settle();
  int x = 0, y = 0;
  ASSERT_TRUE(h.screen()->todaySection().translate_coordinates(list, 0, 0, x, y));
  const auto adj = list.get_vadjustment();
  if (adj->get_value() < adj->get_upper() - adj->get_page_size() - 1) {
    EXPECT_NEAR(y, 12, 1);
  }

  HomeApp tall({.width = 1200, .height = 1400, .content = contentCopy(true, false, false)});
  ASSERT_NE(tall.screen(), nullptr);
  tall.settle();
  auto* legend2 = tall.find<CvActivatableRow>("programmeLegendButton");
  ASSERT_NE(legend2, nullptr);
  legend2->activateRow();
  EXPECT_FALSE(tall.screen()->animating()) << "nothing to scroll";

  // Asked for before its first layout, a new dashboard builds what waits below, and scrolls
  // once that is laid out.
  ScreenContext context = h.context();
  auto* page = Gtk::make_managed<HomeScreen>(context);
  h.home().push(*page);
  ASSERT_FALSE(page->complete());
  page->showTodaysReading();
  EXPECT_TRUE(page->complete());
  EXPECT_TRUE(page->animating());
  EXPECT_TRUE(runUntil([&] { return !page->animating(); }));
  test::waitForFrame(*page);
  ASSERT_TRUE(page->todaySection().translate_coordinates(page->list(), 0, 0, x, y));
  EXPECT_NEAR(y, 12, 1);
}

// The week strip on a programme day: a programme bar on each day done, in the last 10 of the
// 29 parts of its slot, and none on a day not done.
TEST(HomeScreen, TheWeekStripShowsTheProgrammeDaysDone) {
  HomeApp h({.content = contentCopy(true, false)});
  ASSERT_NE(h.screen(), nullptr);
  h.state().markActiveToday();
  h.state().setPlanDaysUpTo("zi27-DA", 5);  // Sunday 4 and Monday 5 October
  const auto strip = [&] { return h.find<CvWeekStrip>("weekStrip"); };
  EXPECT_TRUE(runUntil([&] {
    return strip() != nullptr && strip()->day(0).programme && strip()->day(1).programme;
  }));
  h.settle();
  ASSERT_NE(strip(), nullptr);
  EXPECT_FALSE(strip()->day(2).programme);
  for (int i : {0, 1}) {
    const CvWeekStrip::Day day = strip()->day(i);
    ASSERT_TRUE(day.programme) << i;
    const double part = day.slot.get_width() / 29.0;
    EXPECT_NEAR(day.programme->get_width(), 10 * part, 1.5) << i;
    EXPECT_NEAR(day.programme->get_x() - day.slot.get_x(), 19 * part, 1.5) << i;
    EXPECT_EQ(day.programme->get_height(), 19) << i;
    EXPECT_EQ(day.programme->get_y() + 19, day.slot.get_y() + day.slot.get_height()) << i;
  }
  // Today was read: its read bar takes the first 17 parts, the slot's full height.
  const CvWeekStrip::Day today = strip()->day(strip()->fields().today);
  ASSERT_TRUE(today.read);
  EXPECT_NEAR(today.read->get_width(), 17 * today.slot.get_width() / 29.0, 1.5);
  EXPECT_EQ(today.read->get_x(), today.slot.get_x());
  EXPECT_EQ(today.read->get_height(), CvWeekStrip::kSlotHeight);
}

TEST(HomeScreen, ModuleColumnsFollowTheWindowWidth) {
  for (const auto& [width, columns] : {std::pair{560, 2}, std::pair{950, 3}, std::pair{1200, 4}}) {
    HomeApp h({.width = width});
    ASSERT_NE(h.screen(), nullptr);
    EXPECT_TRUE(runUntil([&] { return h.screen()->moduleColumns() == columns; })) << width;
    auto* grid = h.find<Gtk::Grid>("modulesGrid");
    ASSERT_NE(grid, nullptr);
    auto* first = h.find<Gtk::Widget>("module_bible");
    auto* last = h.find<Gtk::Widget>("module_readingPlans");
    h.settle();
    EXPECT_EQ(first->get_allocated_width(), last->get_allocated_width()) << "a short row keeps its empty slots";
  }
}

// The header above the week with no band left over, at the text scales where the zone fits and
// where it takes half the body and scrolls within it.
TEST(HomeScreen, TopZoneIsItsContentsHeightUpToHalfTheBody) {
  for (const auto& [scale, height] : {std::pair{1.0, 900}, std::pair{1.8, 360}}) {
    HomeApp h({.height = height});
    ASSERT_NE(h.screen(), nullptr);
    h.state().setTextScale(scale);
    h.settle();
    HomeScreen& home = *h.screen();
    Gtk::Widget& top = home.topZone();
    Gtk::Widget* week = h.find("homeWeek");
    ASSERT_NE(week, nullptr);
    const auto yIn = [&](Gtk::Widget& w) {
      int x = 0, y = 0;
      w.translate_coordinates(home, 0, 0, x, y);
      return y;
    };
    const auto content = [&] {
      int min = 0, natural = 0;
      home.topContent().get_preferred_height_for_width(std::max(1, top.get_allocated_width()), min,
                                                       natural);
      return natural;
    };
    // Laid out once the zone's height is its content's, or half the body.
    const auto settled = [&] {
      return std::abs(top.get_allocated_height() -
                      std::min(content(), home.get_allocated_height() / 2)) <= 1;
    };
    EXPECT_TRUE(runUntil(settled)) << scale;
    h.settle();
    EXPECT_GE(yIn(*week), yIn(home.header()) + home.header().get_allocated_height() + 14) << scale;
    EXPECT_EQ(yIn(top), 0) << scale;
    if (scale == 1.0) {
      EXPECT_EQ(home.topScroll(), nullptr) << "a zone its content fits does not scroll";
      EXPECT_NEAR(top.get_allocated_height(), content(), 1) << "no empty band below the week";
      EXPECT_NEAR(yIn(*week) + week->get_allocated_height() + 14, top.get_allocated_height(), 1);
    } else {
      ASSERT_NE(home.topScroll(), nullptr);
      EXPECT_NEAR(top.get_allocated_height(), home.get_allocated_height() / 2, 1);
      EXPECT_GT(home.topScroll()->get_vadjustment()->get_upper(), top.get_allocated_height())
          << "the header scrolls in its zone";
      EXPECT_GE(home.list().get_allocated_height(), home.get_allocated_height() / 2 - 2) << "the list keeps the rest";
    }
  }
}

TEST(HomeScreen, TheRailShowsTheNewestResolvableEntriesAndOpensThem) {
  HomeApp h;
  ASSERT_NE(h.screen(), nullptr);
  EXPECT_FALSE(h.shows("resumeRail")) << "an empty history shows no rail";
  std::vector<ScreenRoute> routes;
  h.screen()->setEntryOpener([&](ScreenContext&, const ScreenRoute& route) { routes.push_back(route); });
  for (int chapter = 12; chapter >= 1; --chapter) h.state().recordRead("bible:43:" + std::to_string(chapter));
  h.state().recordRead("bible:99:1");  // no such book: passed over
  EXPECT_TRUE(runUntil([&] { return h.shows("resumeRail"); }));
  h.settle();
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(h.find("resumeCard" + std::to_string(i)) != nullptr) << i;
  EXPECT_EQ(h.find("resumeCard10"), nullptr) << "at most 10 cards";

  auto* first = h.find<CvResumeCard>("resumeCard0");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->category(), "bible");
  first->activateRow();
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_EQ(routes[0].screen, "BibleReaderScreen");
  EXPECT_EQ(routes[0].args.text("book"), "43");
  EXPECT_EQ(routes[0].args.text("chapter"), "1");
  h.find<CvIconAction>("railHistory")->activateRow();
  ASSERT_FALSE(h.opened.empty());
  EXPECT_EQ(h.opened.back().first, "ReadingHistoryScreen");

  // The sideways wheel moves the rail up to its end, where it stays.
  auto* rail = h.find<CvResumeRail>("resumeRail");
  ASSERT_NE(rail, nullptr);
  Glib::RefPtr<Gtk::Adjustment> adj = rail->get_hadjustment();
  ASSERT_GT(adj->get_upper(), adj->get_page_size()) << "ten cards are wider than 560";
  const auto sideways = [&](GdkScrollDirection direction) {
    GdkEvent* ev = gdk_event_new(GDK_SCROLL);
    ev->scroll.window = GDK_WINDOW(g_object_ref(rail->get_window()->gobj()));
    ev->scroll.direction = direction;
    ev->scroll.time = GDK_CURRENT_TIME;
    ev->scroll.send_event = TRUE;
    gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    const bool taken = gtk_widget_event(GTK_WIDGET(rail->gobj()), ev) != 0;
    gdk_event_free(ev);
    return taken;
  };
  const double start = adj->get_value();
  EXPECT_TRUE(sideways(GDK_SCROLL_LEFT)) << "at the start the rail keeps its sideways wheel";
  EXPECT_EQ(adj->get_value(), start);
  EXPECT_TRUE(sideways(GDK_SCROLL_RIGHT));
  EXPECT_GT(adj->get_value(), 0);
  int notches = 0;
  while (adj->get_value() < adj->get_upper() - adj->get_page_size() - 0.5 && notches < 1000) {
    sideways(GDK_SCROLL_RIGHT);
    ++notches;
  }
  EXPECT_NEAR(adj->get_value(), adj->get_upper() - adj->get_page_size(), 0.5);
  h.settle();
  Gtk::Widget* last = h.find("resumeCard9");
  ASSERT_NE(last, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(last->translate_coordinates(*rail, 0, 0, x, y));
  EXPECT_NEAR(x + last->get_allocated_width(), rail->get_allocated_width(), 1)
      << "the last card ends at the rail's end";
}

// Over the continue-reading rail the vertical wheel scrolls the page and leaves the rail where it
// is; the sideways wheel, Shift with the wheel and a touchpad's sideways motion move the rail.
// The X server's own wheel, through the window.
TEST(HomePointer, TheVerticalWheelOverTheRailScrollsThePage) {
  HomeApp h({.width = 560, .height = 640});
  ASSERT_NE(h.screen(), nullptr);
  for (int chapter = 12; chapter >= 1; --chapter) h.state().recordRead("bible:43:" + std::to_string(chapter));
  ASSERT_TRUE(runUntil([&] { return h.shows("resumeRail"); }));
  h.settle();
  auto* rail = h.find<CvResumeRail>("resumeRail");
  ASSERT_NE(rail, nullptr);
  const Glib::RefPtr<Gtk::Adjustment> sideways = rail->get_hadjustment();
  const Glib::RefPtr<Gtk::Adjustment> page = h.screen()->list().get_vadjustment();
  ASSERT_GT(sideways->get_upper(), sideways->get_page_size());
  ASSERT_GT(page->get_upper() - page->get_page_size(), 100) << "the page must scroll";
  // The rail in the middle of the list's view, and the pointer on it.
  const auto pointAtRail = [&] {
    int x = 0, y = 0;
    rail->translate_coordinates(h.screen()->list(), 0, 0, x, y);
    const double middle = h.screen()->list().get_allocated_height() / 2.0;
    page->set_value(std::clamp(page->get_value() + y + rail->get_allocated_height() / 2.0 - middle, 0.0,
                               page->get_upper() - page->get_page_size() - 40));
    test::waitForFrame(*h.screen());
    test::pointerMoveTo(*rail, rail->get_allocated_width() / 2.0, rail->get_allocated_height() / 2.0);
  };
  pointAtRail();
  const double railAt = sideways->get_value(), pageAt = page->get_value();

  test::pointerWheel(1);
  ASSERT_TRUE(runUntil([&] { return page->get_value() > pageAt; })) << "the wheel down scrolls the page";
  EXPECT_EQ(sideways->get_value(), railAt) << "and leaves the rail";
  pointAtRail();
  const double pageBack = page->get_value();
  test::pointerWheel(-1);
  ASSERT_TRUE(runUntil([&] { return page->get_value() < pageBack; }));
  EXPECT_EQ(sideways->get_value(), railAt);

  // Wheel button 7: the sideways wheel's turn to the right.
  pointAtRail();
  const double pageStill = page->get_value();
  test::pointerButton(true, 7);
  test::pointerButton(false, 7);
  ASSERT_TRUE(runUntil([&] { return sideways->get_value() > railAt; }));
  EXPECT_EQ(page->get_value(), pageStill);

  // Shift with the wheel, and a touchpad's motion, through the window as GDK hands them over.
  struct Case {
    const char* what;
    GdkScrollDirection direction;
    double dx, dy;
    bool shift;
    bool movesRail;
  };
  const Case cases[] = {
      {"Shift with the wheel down", GDK_SCROLL_DOWN, 0, 0, true, true},
      {"a touchpad's sideways motion", GDK_SCROLL_SMOOTH, 1.5, 0.2, false, true},
      {"Shift with a touchpad's vertical motion", GDK_SCROLL_SMOOTH, 0, 1.5, true, true},
      {"a touchpad's vertical motion", GDK_SCROLL_SMOOTH, 0.2, 1.5, false, false},
  };
  for (const Case& c : cases) {
    pointAtRail();
    const double r = sideways->get_value(), p = page->get_value();
    GdkEvent* ev = gdk_event_new(GDK_SCROLL);
    ev->scroll.window = GDK_WINDOW(g_object_ref(rail->get_window()->gobj()));
    ev->scroll.direction = c.direction;
    ev->scroll.delta_x = c.dx;
    ev->scroll.delta_y = c.dy;
    ev->scroll.state = c.shift ? GDK_SHIFT_MASK : GdkModifierType(0);
    ev->scroll.x = rail->get_allocated_width() / 2.0;
    ev->scroll.y = rail->get_allocated_height() / 2.0;
    ev->scroll.time = GDK_CURRENT_TIME;
    ev->scroll.send_event = TRUE;
    gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
    if (c.movesRail) {
      EXPECT_TRUE(runUntil([&] { return sideways->get_value() > r; })) << c.what;
      EXPECT_EQ(page->get_value(), p) << c.what;
    } else {
      EXPECT_TRUE(runUntil([&] { return page->get_value() > p; })) << c.what;
      EXPECT_EQ(sideways->get_value(), r) << c.what;
    }
  }
}

// On a date the devotional lacks the card says which day it shows, in the devotional screen's
// words; on a date it has, no note. (The fixture devotional has 10 and 11 March.)
TEST(HomeScreen, TheDevotionCardNamesTheDayItShowsWhenItIsNotToday) {
  struct Case {
    CivilDate day;
    const char* title;
    std::string note;
  };
  const std::string nearest = " · This book has no reading for that date. The nearest earlier day is shown.";
  const Case cases[] = {{{2026, 3, 10}, "Called to serve", ""},
                        {{2026, 3, 12}, "Called to rest", "MAR 11" + nearest},
                        {{2026, 10, 5}, "Called to rest", "MAR 11" + nearest}};
  for (const Case& c : cases) {
    HomeApp h({.day = c.day, .content = contentCopy(false, true)});
    ASSERT_NE(h.screen(), nullptr);
    h.settle();
    ASSERT_TRUE(runUntil([&] { return h.shows("devotionCard"); }));
    const auto d = homeDevotion(h.state(), [](std::string_view k) { return L::get(k); });
    ASSERT_TRUE(d);
    EXPECT_EQ(text::toU8(d->title), c.title) << c.day.month << "/" << c.day.day;
    auto* note = h.find<CvTextBlock>("devotionShownDay");
    if (c.note.empty()) {
      EXPECT_EQ(note, nullptr);
    } else {
      ASSERT_NE(note, nullptr) << c.day.month << "/" << c.day.day;
      EXPECT_TRUE(note->get_mapped());
      EXPECT_EQ(note->text("text"), c.note);
    }
  }
}

// A dashboard pushed onto a tab that has its width builds the sections that follow the width
// (the module grid, the fitted verse card) once, at that width: what its first frame shows is
// what stays, at 3 columns at 950.
TEST(HomeScreen, WidthSectionsAreBuiltOnceAtTheLandingWidth) {
  HomeApp h({.width = 950, .content = contentCopy(false, true)});
  ASSERT_NE(h.screen(), nullptr);
  h.settle();
  ScreenContext context = h.context();
  auto* page = Gtk::make_managed<HomeScreen>(context);
  h.home().push(*page);
  ASSERT_TRUE(runUntil([&] { return page->get_mapped(); }));
  ASSERT_TRUE(test::waitForFrame(*page));
  ASSERT_TRUE(runUntil([&] { return page->complete(); }));
  Gtk::Widget* grid = test::findByName(*page, "modulesGrid");
  Gtk::Widget* verse = test::findByName(*page, "verseCard");
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(verse, nullptr);
  EXPECT_EQ(page->moduleColumns(), 3);
  test::waitForFrame(*page);
  pumpFor(100);
  EXPECT_EQ(test::findByName(*page, "modulesGrid"), grid);
  EXPECT_EQ(test::findByName(*page, "verseCard"), verse);
}

// Each code point the dashboard draws, in the font it draws it with, is in the vendored
// Phosphor fonts: the table of every one the Home code names, and each icon a full dashboard shows.
TEST(HomeScreen, EveryIconCodePointIsInThePhosphorFonts) {
  test::FakeScheduler scheduler;
  HomeApp h({.content = contentCopy(true, true), .scheduler = &scheduler});
  ASSERT_NE(h.screen(), nullptr);
  h.state().setPlanDaysUpTo("zi27-DA", 2);
  h.state().recordRead("bible:43:3");
  EXPECT_TRUE(runUntil([&] { return h.shows("reminderPrompt") && h.shows("resumeRail"); }));
  // The module grid follows the width: it is built in the page's first layout, not before.
  h.settle();
  const auto has = [&](char32_t cp, CvIconFont font) {
    Glib::RefPtr<Pango::Context> context = h.screen()->get_pango_context();
    Pango::FontDescription desc;
    desc.set_family(cvIconFamily(font));
    desc.set_size(16 * PANGO_SCALE);
    Glib::RefPtr<Pango::Font> loaded = context->load_font(desc);
    return loaded && pango_font_has_char(loaded->gobj(), static_cast<gunichar>(cp)) != 0;
  };
  const char32_t regular[] = {0xE0CE, 57490, 57572, 57574, 57578, 57658, 57970, 58160, 58176, 58376, 58482,
                              58484,  58530, 58806, 58924, 59022, 59042, 59154, 59224, 59316};
  for (char32_t cp : regular) EXPECT_TRUE(has(cp, CvIconFont::phosphorRegular)) << "U+" << std::hex << static_cast<unsigned>(cp);
  for (char32_t cp : {char32_t{57578}, char32_t{57732}}) {
    EXPECT_TRUE(has(cp, CvIconFont::phosphorFill)) << "fill U+" << std::hex << static_cast<unsigned>(cp);
  }
  std::vector<CvIcon*> icons;
  test::collectAll(*h.screen(), icons);
  for (CvIcon* icon : icons) {
    ASSERT_NE(icon->font(), CvIconFont::material) << "U+" << std::hex << static_cast<unsigned>(icon->glyph());
    EXPECT_TRUE(has(icon->glyph(), icon->font())) << "U+" << std::hex << static_cast<unsigned>(icon->glyph());
  }
  // The tiles draw their glyphs themselves, in the regular face.
  std::vector<CvModuleTile*> tiles;
  test::collectAll(*h.screen(), tiles);
  EXPECT_FALSE(tiles.empty());
  // The icon actions draw theirs too; each takes focus and is named by its label.
  std::vector<CvIconAction*> actions;
  test::collectAll(*h.screen(), actions);
  EXPECT_GE(actions.size(), 5u) << "the header's two, share, bookmark, history";
  for (CvIconAction* action : actions) {
    EXPECT_TRUE(has(action->glyph(), action->font()))
        << "U+" << std::hex << static_cast<unsigned>(action->glyph());
    EXPECT_TRUE(action->get_can_focus()) << action->get_name();
    EXPECT_EQ(action->get_accessible()->get_name(), action->get_tooltip_text())
        << action->get_name();
  }
  EXPECT_GT(icons.size() + tiles.size() + actions.size(), 10u);
  for (CvModuleTile* tile : tiles) {
    EXPECT_TRUE(has(tile->glyph(), CvIconFont::phosphorRegular)) << "U+" << std::hex << static_cast<unsigned>(tile->glyph());
  }
}

// The widget drawn into an image of its own size, at the end of a frame.
Cairo::RefPtr<Cairo::ImageSurface> drawn(Gtk::Widget& widget) {
  auto image = test::drawnAtFrameEnd(widget);
  EXPECT_TRUE(static_cast<bool>(image));
  return image;
}

std::array<int, 3> pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& image, int x, int y) {
  const unsigned char* p = image->get_data() + y * image->get_stride() + x * 4;
  return {p[2], p[1], p[0]};
}

// One glow, fixed at the screen's top start corner: the list's left gutter keeps its colour when
// the list scrolls under it. (A glow of the list's own would stand 60 nearer the probe at first,
// then 150 further up.)
TEST(HomeScreen, TheGlowStaysFixedWhileTheListScrolls) {
  HomeApp h({.height = 700});
  ASSERT_NE(h.screen(), nullptr);
  h.settle();
  HomeScreen& home = *h.screen();
  Glib::RefPtr<Gtk::Adjustment> adj = home.list().get_vadjustment();
  ASSERT_GT(adj->get_upper() - adj->get_page_size(), 150) << "the list must scroll";
  int x = 0, listTop = 0;
  home.list().translate_coordinates(home, 0, 0, x, listTop);
  const auto probe = [&] { return pixelAt(drawn(home), 6, listTop + 60); };
  const std::array<int, 3> still = probe();
  adj->set_value(150);
  h.settle();
  const std::array<int, 3> scrolled = probe();
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(scrolled[c], still[c], 1) << c;

  // Drawn on a surface of the window's kind, the glow comes from the surface kept for it: the
  // colours a drawing of the gradient gives.
  const int w = home.get_allocated_width(), h2 = home.get_allocated_height();
  cairo_surface_t* similar = gdk_window_create_similar_surface(home.get_window()->gobj(),
                                                               CAIRO_CONTENT_COLOR_ALPHA, w, h2);
  ASSERT_EQ(cairo_surface_get_type(similar), CAIRO_SURFACE_TYPE_XLIB);
  cairo_t* onWindow = cairo_create(similar);
  gtk_widget_draw(GTK_WIDGET(home.gobj()), onWindow);
  cairo_destroy(onWindow);
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h2);
  cairo_t* copy = cairo_create(image->cobj());
  cairo_set_source_surface(copy, similar, 0, 0);
  cairo_paint(copy);
  cairo_destroy(copy);
  cairo_surface_destroy(similar);
  image->flush();
  const Cairo::RefPtr<Cairo::ImageSurface> direct = drawn(home);
  for (int y : {listTop + 10, 40, 120}) {
    const std::array<int, 3> kept = pixelAt(image, 6, y), painted = pixelAt(direct, 6, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(kept[c], painted[c], 1) << y << " " << c;
  }
}

// A shape drawn through cvHomeKeptPaint on a surface of the window's kind is painted once for
// its key and size and composited from then on, with the pixels a direct painting gives; on an
// image or at a fraction of a pixel it is painted each time.
TEST(CvHomeKeptPaint, PaintsOnceForAKeyAndSizeAndLooksAsPaintedDirectly) {
  Gtk::Window window;
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  area->set_size_request(80, 60);
  window.add(*area);
  window.show_all();
  ASSERT_TRUE(runUntil([&] { return area->get_realized(); }));
  int paints = 0;
  const auto ring = [&paints](const Cairo::RefPtr<Cairo::Context>& c) {
    ++paints;
    cvRoundedRectPath(c, 0.5, 0.5, 59, 39, 12);
    c->set_source_rgba(0.2, 0.4, 0.9, 0.8);
    c->set_line_width(1);
    c->stroke();
  };
  const auto windowSurface = [&] {
    cairo_surface_t* s = gdk_window_create_similar_surface(area->get_window()->gobj(),
                                                           CAIRO_CONTENT_COLOR_ALPHA, 80, 60);
    EXPECT_EQ(cairo_surface_get_type(s), CAIRO_SURFACE_TYPE_XLIB);
    return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(s, true));
  };
  const auto pixels = [](const Cairo::RefPtr<Cairo::Surface>& from) {
    auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 80, 60);
    auto copy = Cairo::Context::create(image);
    copy->set_source(from, 0, 0);
    copy->paint();
    image->flush();
    return image;
  };

  const Cairo::RefPtr<Cairo::Surface> kept = windowSurface();
  auto onWindow = Cairo::Context::create(kept);
  onWindow->translate(10, 10);
  cvHomeKeptPaint(*area, onWindow, "testRing", 60, 40, ring);
  cvHomeKeptPaint(*area, onWindow, "testRing", 60, 40, ring);
  EXPECT_EQ(paints, 1);
  cvHomeKeptPaint(*area, onWindow, "testRing", 61, 40, ring);
  cvHomeKeptPaint(*area, onWindow, "otherTestRing", 60, 40, ring);
  EXPECT_EQ(paints, 3) << "a new size or key is painted anew";
  auto shifted = Cairo::Context::create(windowSurface());
  shifted->translate(0.5, 0);
  cvHomeKeptPaint(*area, shifted, "testRing", 60, 40, ring);
  auto onImage = Cairo::Context::create(Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 80, 60));
  cvHomeKeptPaint(*area, onImage, "testRing", 60, 40, ring);
  EXPECT_EQ(paints, 5) << "a shifted context and an image are painted directly";

  // The kept copy, composited twice over the same place, against the ring painted there twice.
  const Cairo::RefPtr<Cairo::Surface> expected = windowSurface(), actual = windowSurface();
  auto direct = Cairo::Context::create(expected);
  direct->translate(10, 10);
  ring(direct);
  ring(direct);
  auto composited = Cairo::Context::create(actual);
  composited->translate(10, 10);
  cvHomeKeptPaint(*area, composited, "testRing", 60, 40, ring);
  cvHomeKeptPaint(*area, composited, "testRing", 60, 40, ring);
  const auto want = pixels(expected), got = pixels(actual);
  int inked = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) {
      const std::array<int, 3> a = pixelAt(want, x, y), b = pixelAt(got, x, y);
      inked += a != std::array<int, 3>{0, 0, 0} ? 1 : 0;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(a[c], b[c], 1) << x << "," << y << " " << c;
    }
  }
  EXPECT_GT(inked, 150) << "the ring is drawn";
}

// Clip art (a picture with transparent parts) stays above the kicker and the title; an opaque
// picture still covers the card. The picture is pure red so its pixels can be told apart.
// The containers that keep their own children, deleted from C++ as a row box deletes the rows it
// took out: each lets its children go with it. A child left behind lives on with the freed
// container as its parent, and GTK walks that parent when the child had the focus (a page shown
// again hands the focus back to the card that opened the page above).
TEST(HomeContainers, DeletedFromCodeTheyLetTheirChildrenGo) {
  using Make = std::function<Gtk::Container*(Gtk::Widget& child)>;
  struct Case {
    const char* what;
    Make make;
  };
  const auto action = [] {
    return Gtk::make_managed<CvIconAction>(0xE2CA, "action", CvIconAction::Look::flat,
                                          [](const Theme& t) { return t.colors.onSurface; });
  };
  const Case cases[] = {
      {"rail", [](Gtk::Widget& c) { auto* r = new CvResumeRail(10); r->append(c); return r; }},
      {"reference row",
       [](Gtk::Widget& c) { return new detail::ReferenceRow(*Gtk::make_managed<Gtk::Label>("John 3:16"), &c); }},
      {"scroll view", [](Gtk::Widget& c) { auto* v = new CvScrollView(); v->add(c); return v; }},
  };
  Gtk::Window window;
  Gtk::Box box;
  window.add(box);
  window.set_default_size(400, 300);
  window.show_all();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CvIconAction* child = action();
    bool gone = false;
    child->add_destroy_notify_callback(&gone, [](void* flag) -> void* {
      *static_cast<bool*>(flag) = true;
      return nullptr;
    });
    Gtk::Container* container = c.make(*child);
    box.pack_start(*container);
    container->show_all();
    ASSERT_TRUE(runUntil([&] { return child->get_mapped(); }));
    child->grab_focus();
    ASSERT_TRUE(child->is_focus());
    delete container;
    EXPECT_TRUE(gone) << "the child went with its container";
    if (!gone) child->remove_destroy_notify_callback(&gone);
    EXPECT_EQ(window.get_focus(), nullptr);
  }
}

TEST(CvResumeCard, ClipArtStaysAboveTheTextsAndAPhotoCoversTheCard) {
  for (bool clipArt : {true, false}) {
    Gtk::OffscreenWindow window;
    auto* card = Gtk::make_managed<CvResumeCard>("bible", "Holy Bible · KJV", "Lamentations 3 and more words", 0.5);
    window.add(*card);
    window.show_all();
    // Clip art: red art inside a transparent border, as the bundled tiles have; a photo: opaque red.
    Glib::RefPtr<Gdk::Pixbuf> picture = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, clipArt, 8, 108, 106);
    picture->fill(clipArt ? 0x00000000 : 0xFF0000FF);
    if (clipArt) {
      auto art = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, true, 8, 80, 80);
      art->fill(0xFF0000FF);
      art->copy_area(0, 0, 80, 80, picture, 14, 13);
    }
    card->setPicture(picture);
    ASSERT_TRUE(runUntil([&] { return card->get_allocated_width() > 1 && card->get_mapped(); }));
    const auto image = drawn(*card);
    const int textTop = static_cast<int>(std::floor(card->textTop()));
    const auto red = [&](int x, int y) {
      const std::array<int, 3> p = pixelAt(image, x, y);
      return p[0] - std::max(p[1], p[2]) > 40;
    };
    int above = 0, inTexts = 0;
    for (int y = 0; y < image->get_height() - 4; ++y) {
      for (int x = 8; x < image->get_width() - 8; ++x) (y < textTop ? above : inTexts) += red(x, y) ? 1 : 0;
    }
    EXPECT_GT(above, 200) << clipArt;
    if (clipArt) {
      EXPECT_EQ(inTexts, 0) << "the art keeps clear of the kicker and title";
    } else {
      EXPECT_GT(inTexts, 200) << "a photo covers the card under its shade";
    }
  }
}

// The dashboard's list scrolls itself: wheel notches and smooth deltas move it (clamped to its
// end), the indicator shows meanwhile and hides a second after, a press at the end edge brings
// the page there and a drag follows; content that fits leaves the wheel to the widgets above.
TEST(CvScrollView, TheWheelAndTheEdgeScrollItAndTheIndicatorShowsMeanwhile) {
  Gtk::OffscreenWindow window;
  CvScrollView view;
  view.set_size_request(200, 300);
  auto* tall = Gtk::make_managed<Gtk::DrawingArea>();
  tall->set_size_request(200, 1000);
  view.add(*tall);
  window.add(view);
  window.show_all();
  const Glib::RefPtr<Gtk::Adjustment> adj = view.get_vadjustment();
  ASSERT_TRUE(runUntil([&] { return view.get_mapped() && adj->get_page_size() == 300; }));
  EXPECT_EQ(view.get_child(), tall);
  EXPECT_DOUBLE_EQ(adj->get_upper(), 1000);
  EXPECT_FALSE(view.indicatorShown()) << "a list only shown shows no indicator";
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  const auto send = [&](GdkEventType type, const std::function<void(GdkEvent*)>& fill) {
    GdkEvent* e = gdk_event_new(type);
    e->any.window = GDK_WINDOW(g_object_ref(view.get_window()->gobj()));
    e->any.send_event = TRUE;
    gdk_event_set_device(e, pointer);
    fill(e);
    const bool handled = gtk_widget_event(GTK_WIDGET(static_cast<Gtk::Widget&>(view).gobj()), e);
    gdk_event_free(e);
    return handled;
  };
  const auto wheel = [&](GdkScrollDirection direction, double dy) {
    return send(GDK_SCROLL, [&](GdkEvent* e) {
      e->scroll.x = 100;
      e->scroll.y = 150;
      e->scroll.direction = direction;
      e->scroll.delta_y = dy;
    });
  };
  const auto button = [&](GdkEventType type, double x, double y) {
    return send(type, [&](GdkEvent* e) {
      e->button.x = x;
      e->button.y = y;
      e->button.button = 1;
    });
  };
  const auto motion = [&](double x, double y) {
    return send(GDK_MOTION_NOTIFY, [&](GdkEvent* e) {
      e->motion.x = x;
      e->motion.y = y;
    });
  };
  const double notch = std::pow(300.0, 2.0 / 3.0);
  const auto edgeAlpha = [&] {
    const auto image = drawn(view);
    // The thumb's middle at the top of the track: 3 wide at the end edge.
    return image->get_data()[60 * image->get_stride() + 198 * 4 + 3];
  };
  EXPECT_EQ(edgeAlpha(), 0);

  EXPECT_TRUE(wheel(GDK_SCROLL_DOWN, 0));
  EXPECT_NEAR(adj->get_value(), notch, 1e-9);
  EXPECT_TRUE(view.indicatorShown());
  EXPECT_GT(edgeAlpha(), 0) << "the indicator is drawn at the end edge";
  EXPECT_TRUE(wheel(GDK_SCROLL_SMOOTH, 100));
  EXPECT_DOUBLE_EQ(adj->get_value(), 700) << "clamped to the end";
  EXPECT_TRUE(wheel(GDK_SCROLL_UP, 0));
  EXPECT_NEAR(adj->get_value(), 700 - notch, 1e-9);
  EXPECT_TRUE(runUntil([&] { return !view.indicatorShown(); })) << "it hides once the wheel rests";

  // Away from the edge a press is not the list's; at the edge it brings the thumb under the
  // pointer, and a drag carries it.
  EXPECT_FALSE(button(GDK_BUTTON_PRESS, 100, 290));
  EXPECT_NEAR(adj->get_value(), 700 - notch, 1e-9);
  EXPECT_TRUE(button(GDK_BUTTON_PRESS, 196, 296));
  EXPECT_DOUBLE_EQ(adj->get_value(), 700);
  EXPECT_TRUE(motion(196, 150));
  EXPECT_NEAR(adj->get_value(), 350, 2);
  EXPECT_TRUE(motion(100, -40)) << "the drag keeps the pointer beyond the list";
  EXPECT_DOUBLE_EQ(adj->get_value(), 0);
  EXPECT_TRUE(button(GDK_BUTTON_RELEASE, 100, -40));
  EXPECT_FALSE(motion(100, 100)) << "released, motion only shows the indicator";
  EXPECT_DOUBLE_EQ(adj->get_value(), 0);
  EXPECT_TRUE(view.indicatorShown());

  tall->set_size_request(200, 100);
  ASSERT_TRUE(runUntil([&] { return adj->get_upper() == 300; }));
  EXPECT_FALSE(wheel(GDK_SCROLL_DOWN, 0)) << "content that fits leaves the wheel to the page";
  EXPECT_FALSE(button(GDK_BUTTON_PRESS, 196, 296));
  EXPECT_DOUBLE_EQ(adj->get_value(), 0);
}

// The reference shows whole wherever it takes at most 0.7 of its row: on the bundle's daily
// verse of 10 March (Lamentations 3:24) at both widths.
TEST(HomeScreen, TheVerseReferenceShowsWholeWhereItFits) {
  for (int width : {560, 1200}) {
    HomeApp h({.width = width, .day = {2026, 3, 10}, .content = std::string(CV_BUNDLE_DIR) + "/data"});
    ASSERT_NE(h.screen(), nullptr);
    CvTextBlock* reference = nullptr;
    Gtk::Widget* row = nullptr;
    ASSERT_TRUE(runUntil([&] {
      reference = h.find<CvTextBlock>("verseCardReference");
      row = h.find("verseReferenceRow");
      return reference != nullptr && row != nullptr && row->get_allocated_width() > 100 && reference->get_mapped();
    })) << width;
    h.settle();
    reference = h.find<CvTextBlock>("verseCardReference");
    row = h.find("verseReferenceRow");
    ASSERT_TRUE(reference != nullptr && row != nullptr) << width;
    const std::string text = reference->text("reference");
    EXPECT_EQ(text.rfind("LAMENTATIONS 3:", 0), 0u) << text;
    int min = 0, natural = 0;
    reference->get_preferred_width(min, natural);
    ASSERT_LE(natural, 0.7 * row->get_allocated_width()) << width;
    EXPECT_FALSE(reference->layout().ellipsized(0)) << width << " " << text;
    EXPECT_EQ(reference->layout().lineCount(0), 1) << width;
  }
}

// At 180 % text every kicker of the dashboard shows whole: the label wraps in the width its
// trailing view leaves (on the bundle the devotion's, "DAILY DEVOTION · 1 MIN" beside the
// devotional's title, was cut).
TEST(HomeScreen, EveryKickerShowsWholeAtLargeText) {
  HomeApp h({.content = std::string(CV_BUNDLE_DIR) + "/data"});
  ASSERT_NE(h.screen(), nullptr);
  h.state().setTextScale(1.8);
  EXPECT_TRUE(runUntil([&] { return h.shows("devotionCard") && h.shows("programmeCard"); }));
  h.settle();
  std::vector<CvTextBlock*> all;
  test::collectAll(*h.screen(), all);
  int kickers = 0;
  bool devotion = false;
  for (CvTextBlock* kicker : all) {
    if (kicker->get_name() != "homeKickerLabel" || !kicker->get_mapped()) continue;
    ++kickers;
    const std::string label = kicker->text("text");
    devotion = devotion || label.rfind("DAILY DEVOTION", 0) == 0;
    const int width = kicker->get_allocated_width();
    EXPECT_FALSE(kicker->layout().ellipsized(0)) << label;
    int w = 0, lh = 0;
    kicker->layout().layoutOf(0)->get_pixel_size(w, lh);
    EXPECT_GE(kicker->get_allocated_height(), kicker->layout().heightAt(width)) << label;
    EXPECT_LE(w, width) << label;
    // Beside the trailing view, within the row.
    const Gtk::Widget* row = kicker->get_parent();
    EXPECT_LE(kicker->get_allocation().get_x() + width, row->get_allocation().get_x() + row->get_allocated_width())
        << label;
  }
  EXPECT_GE(kickers, 4) << "the week, the devotion, the programme and the library";
  EXPECT_TRUE(devotion);
}

// The module tiles and the week strip draw their own texts: a tile is one focusable widget, as
// tall as its texts, and both follow a change of the text scale while they show.
TEST(HomeScreen, TilesAndWeekLettersHoldTheirTextsAndFollowTheScale) {
  HomeApp h({.content = std::string(CV_BUNDLE_DIR) + "/data"});
  ASSERT_NE(h.screen(), nullptr);
  h.settle();
  const auto sizeOf = [](const Glib::RefPtr<Pango::Layout>& layout) {
    return pango_font_description_get_size(pango_layout_get_font_description(layout->gobj())) / double(PANGO_SCALE);
  };
  const auto weightOf = [](const Glib::RefPtr<Pango::Layout>& layout) {
    return static_cast<int>(pango_font_description_get_weight(pango_layout_get_font_description(layout->gobj())));
  };
  // A layout with no font of its own: the size of its context's.
  const auto contextSizeOf = [](const Glib::RefPtr<Pango::Layout>& layout) {
    return layout->get_context()->get_font_description().get_size() / double(PANGO_SCALE);
  };
  double actionText = 0;
  for (double scale : {1.0, 1.8}) {
    SCOPED_TRACE(scale);
    if (scale != 1.0) {
      h.state().setTextScale(scale);
      EXPECT_TRUE(runUntil([&] {
        auto* strip = h.find<CvWeekStrip>("weekStrip");
        return strip != nullptr && std::abs(sizeOf(strip->letter(0)) - 11 * scale) < 0.1;
      }));
      h.settle();
    }
    std::vector<CvModuleTile*> tiles;
    test::collectAll(*h.screen(), tiles);
    ASSERT_EQ(tiles.size(), 8u);
    for (CvModuleTile* tile : tiles) {
      SCOPED_TRACE(tile->label());
      EXPECT_EQ(tile->get_child(), nullptr);
      EXPECT_TRUE(tile->get_can_focus());
      EXPECT_EQ(tile->get_tooltip_text(), tile->label());
      EXPECT_NEAR(sizeOf(tile->labelLayout()), 14 * scale, 0.1);
      int lw = 0, lh = 0, sw = 0, sh = 0;
      tile->labelLayout()->get_pixel_size(lw, lh);
      tile->subtitleLayout()->get_pixel_size(sw, sh);
      EXPECT_LE(tile->labelLayout()->get_line_count(), 2);
      EXPECT_FALSE(pango_layout_is_ellipsized(tile->subtitleLayout()->gobj()));
      EXPECT_LE(std::max(lw, sw), tile->get_allocated_width() - 2 * CvModuleTile::kPad);
      EXPECT_GE(tile->get_allocated_height(),
                2 * CvModuleTile::kPad + CvModuleTile::kDisc + 2 * CvModuleTile::kGap + lh + sh);
    }
    // The devotion's outlined action holds its label whole at its natural width, the label's
    // font following the scale.
    auto* action = h.find<CvOutlinedAction>("devotionReadNow");
    ASSERT_NE(action, nullptr);
    int aw = 0, ah = 0;
    action->labelLayout()->get_pixel_size(aw, ah);
    EXPECT_FALSE(pango_layout_is_ellipsized(action->labelLayout()->gobj()));
    EXPECT_GE(action->get_allocated_height(),
              ah + 2 * (CvOutlinedAction::kPadY + CvOutlinedAction::kBorder));
    if (scale == 1.0) {
      actionText = contextSizeOf(action->labelLayout());
    } else {
      EXPECT_NEAR(contextSizeOf(action->labelLayout()), actionText * scale, 0.5);
    }
    auto* strip = h.find<CvWeekStrip>("weekStrip");
    ASSERT_NE(strip, nullptr);
    const int today = strip->fields().today;
    ASSERT_EQ(strip->fields().letters.size(), 7u);
    int tallest = 0;
    for (int i = 0; i < 7; ++i) {
      int w = 0, lh = 0;
      strip->letter(i)->get_pixel_size(w, lh);
      tallest = std::max(tallest, lh);
      EXPECT_EQ(weightOf(strip->letter(i)), i == today ? 700 : 500) << i;
    }
    EXPECT_EQ(strip->get_allocated_height(), CvWeekStrip::kSlotHeight + CvWeekStrip::kLetterGap + tallest);
    // The day slots stand in their seventh of the width, right above the letters.
    for (int i = 0; i < 7; ++i) {
      const Gdk::Rectangle slot = strip->day(i).slot;
      EXPECT_EQ(slot.get_y(), 0) << i;
      EXPECT_NEAR(slot.get_x(), strip->get_allocated_width() * i / 7.0 + 2, 1.5) << i;
      EXPECT_EQ(slot.get_height(), CvWeekStrip::kSlotHeight) << i;
    }
  }
}

TEST(HomeScreenScreenshots, BundleOnAProgrammeDayAndOutsideIt) {
  for (bool dark : {false, true}) {
    for (const auto& [width, scale] : {std::pair{560, 1.0}, std::pair{950, 1.0}, std::pair{1200, 1.0},
                                       std::pair{560, 1.8}, std::pair{1200, 1.8}}) {
      for (CivilDate day : {CivilDate{2026, 10, 5}, CivilDate{2026, 3, 10}}) {
        HomeApp h({.width = width, .day = day, .content = std::string(CV_BUNDLE_DIR) + "/data"});
        ASSERT_NE(h.screen(), nullptr);
        if (dark) h.state().setThemeMode(ThemeMode::dark);
        if (scale != 1.0) h.state().setTextScale(scale);
        h.settle();
        pumpFor(300);
        char name[96];
        std::snprintf(name, sizeof name, "home-%s-%d%s-%04d%02d%02d", dark ? "dark" : "light", width,
                      scale != 1.0 ? "-large" : "", day.year, day.month, day.day);
        test::saveScreenshot(h.window, name);
        // The end of the list, above the tab bar.
        Glib::RefPtr<Gtk::Adjustment> adj = h.screen()->list().get_vadjustment();
        adj->set_value(adj->get_upper() - adj->get_page_size());
        h.settle();
        pumpFor(100);
        test::saveScreenshot(h.window, std::string(name) + "-end");
      }
    }
  }
  // The continue-reading rail, scrolled into view, light and dark.
  for (bool dark : {false, true}) {
    HomeApp h({.width = 560, .content = std::string(CV_BUNDLE_DIR) + "/data"});
    ASSERT_NE(h.screen(), nullptr);
    if (dark) h.state().setThemeMode(ThemeMode::dark);
    for (const char* key : {"pelk:DA:2", "hymn:new:12", "bible:19:23", "lesson:1", "belief:1", "bible:43:3"}) {
      h.state().recordRead(key, std::nullopt, std::string(key) == "bible:43:3" ? std::optional<int>(12) : std::nullopt);
    }
    EXPECT_TRUE(runUntil([&] { return h.shows("resumeRail"); }));
    h.settle();
    int x = 0, y = 0;
    h.screen()->railSection().translate_coordinates(*h.screen()->list().get_child(), 0, 0, x, y);
    h.screen()->list().get_vadjustment()->set_value(y - 40);
    h.settle();
    pumpFor(300);
    test::saveScreenshot(h.window, dark ? "home-dark-560-rail" : "home-light-560-rail");
  }
  HomeApp big({.width = 560, .content = std::string(CV_BUNDLE_DIR) + "/data"});
  big.state().setTextScale(1.8);
  big.settle();
  pumpFor(300);
  test::saveScreenshot(big.window, "home-light-560-large");
}

}  // namespace
}  // namespace cv
