// Every registered screen and sheet, and the screens reached from other screens, opened on the
// bundled content, built, closed and destroyed; then the app goes light, dark and light again,
// steps its text scale up and back, and follows the desktop to dark and back. A closed page
// still listening runs on freed memory then (the sanitizer build stops) or logs a critical.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/saved/reading_history_screen.h"
#include "screens/saved/saved_screen.h"
#include "screens/sabbath_school/ss_day_screen.h"
#include "support/app_harness.h"
#include "support/fake_color_scheme.h"
#include "support/ui_support.h"
#include "theme.h"
#include "screens/home/cv_home.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

using test::runUntil;

// Turns true when the widget's C++ object is destroyed (what breaks its connections).
class Destroyed {
 public:
  explicit Destroyed(Gtk::Widget& widget) : _widget(&widget) { widget.add_destroy_notify_callback(this, &mark); }
  ~Destroyed() {
    if (!_gone) _widget->remove_destroy_notify_callback(this);
  }
  Destroyed(const Destroyed&) = delete;
  Destroyed& operator=(const Destroyed&) = delete;
  bool operator()() const { return _gone; }

 private:
  static void* mark(void* self) {
    static_cast<Destroyed*>(self)->_gone = true;
    return nullptr;
  }
  Gtk::Widget* _widget;
  bool _gone = false;
};

// Nothing in the page is loading: no spinner turns.
bool settled(Gtk::Widget& page) {
  std::vector<Gtk::Spinner*> spinners;
  test::collectAll(page, spinners);
  for (Gtk::Spinner* s : spinners) {
    if (s->get_is_drawable() && s->property_active()) return false;
  }
  return true;
}

// The app on the bundled content, following a desktop colour scheme the test sets. Pages slide
// in and out as in the app, so the page below is still shown (and follows state changes) while
// the one above comes in.
struct RestyleApp {
  RestyleApp()
      : w({.dataDir = test::bundleDataDir(),
           .desktopDark = std::nullopt,
           .instantTransitions = false,
           .app = [this](CorvellaApp::Options& o) { o.colorScheme = &desktop; }}) {}

  AppState& state() { return w.state(); }
  ScreenContext& home() { return w.shell().tabContext(RootShell::kHome); }
  CvNavigator& nav() { return home().navigator; }

  // Waits until `page` is shown, has built what its first screenful shows and has painted.
  static void built(Gtk::Widget& page) {
    ASSERT_TRUE(runUntil([&] { return page.get_mapped() && page.get_allocated_width() > 1; }));
    ASSERT_TRUE(runUntil([&] { return settled(page); }));
    ASSERT_TRUE(test::waitForFrame(page));
    ASSERT_TRUE(test::waitForFrame(page));
  }

  // Runs `close`, waits until `page` is destroyed, then restyles.
  void closeThenRestyle(Gtk::Widget& page, const std::function<void()>& close) {
    Destroyed gone(page);
    close();
    ASSERT_TRUE(runUntil([&] { return gone(); })) << "the closed page is destroyed";
    restyle();
  }
  void popThenRestyle(Gtk::Widget& page) {
    closeThenRestyle(page, [this] { EXPECT_TRUE(nav().pop()); });
  }

  // Each change the settings screen or the desktop makes to the look, each drawn.
  void restyle() {
    AppState& s = state();
    CvThemeHost& theme = w.app->theme();
    const double scale = s.textScale();
    struct Step {
      const char* what;
      std::function<void()> change;
      Brightness brightness;
      double textScale;
    };
    const std::vector<Step> steps = {
        {"light", [&] { s.setThemeMode(ThemeMode::light); }, Brightness::light, scale},
        {"dark", [&] { s.setThemeMode(ThemeMode::dark); }, Brightness::dark, scale},
        {"light again", [&] { s.setThemeMode(ThemeMode::light); }, Brightness::light, scale},
        {"larger text", [&] { s.setTextScale(scale + 0.2); }, Brightness::light, scale + 0.2},
        {"text back", [&] { s.setTextScale(scale); }, Brightness::light, scale},
        {"follow the desktop", [&] { s.setThemeMode(ThemeMode::system); }, Brightness::light, scale},
        {"desktop dark", [&] { desktop.set(DesktopColorScheme::preferDark); }, Brightness::dark, scale},
        {"desktop light", [&] { desktop.set(DesktopColorScheme::preferLight); }, Brightness::light, scale},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change();
      EXPECT_TRUE(runUntil([&] {
        return theme.brightness() == step.brightness && theme.userTextScale() == step.textScale;
      }));
      EXPECT_TRUE(test::waitForFrame(w.window));
    }
    desktop.set(DesktopColorScheme::noPreference);
    test::waitForFrame(w.window);
  }

  FakeColorScheme desktop;
  test::AppWindow w;
};

std::vector<std::string> screenNames() {
  std::vector<std::string> names;
  for (const ScreenEntry& entry : screenRegistry()) names.emplace_back(entry.name);
  return names;
}

class RegistryRestyle : public ::testing::TestWithParam<std::string> {};

// Pushed on the Home tab with its sample arguments, tab roots included.
TEST_P(RegistryRestyle, ClosedScreenListensToNoRestyle) {
  RestyleApp app;
  const ScreenEntry* entry = findScreen(GetParam());
  ASSERT_NE(entry, nullptr);
  Gtk::Widget* page = openScreen(entry->name, app.home(), entry->sample);
  ASSERT_NE(page, nullptr);
  RestyleApp::built(*page);
  app.popThenRestyle(*page);
}

INSTANTIATE_TEST_SUITE_P(Registry, RegistryRestyle, ::testing::ValuesIn(screenNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(RegistryRestyleSheets, ClosedSheetsListenToNoRestyle) {
  RestyleApp app;
  CvNavigator& top = app.home().outermostNavigator();
  for (const SheetEntry& entry : sheetRegistry()) {
    SCOPED_TRACE(std::string(entry.name));
    entry.open(app.home(), entry.sample);
    // A sheet may load what it shows first.
    ASSERT_TRUE(runUntil([&] { return top.modalCount() == 1; }));
    CvModal* sheet = top.topModal();
    RestyleApp::built(*sheet);
    app.closeThenRestyle(*sheet, [&] { EXPECT_TRUE(top.dismissTopModal()); });
  }
}

// The route of the first shown saved row with `key`; -1 when none.
int savedRow(const SavedScreen& saved, const std::string& key) {
  const SavedView& view = saved.view();
  for (std::size_t i = 0; i < view.shown.size(); ++i) {
    if (view.entries[static_cast<std::size_t>(view.shown[i])].key == key) return static_cast<int>(i);
  }
  return -1;
}

// A library book chapter and a lesson day, opened from Saved, then Saved itself.
TEST(RegistryRestyleReached, SavedBookChapterAndLessonDay) {
  RestyleApp app;
  AppState& state = app.state();
  std::vector<std::string> keys;
  for (const PelkBookRef& b : state.repo().pelkBooks()) {
    if (b.chapters() >= 1) {
      keys.push_back(pelkKey(b.code(), 1));
      break;
    }
  }
  for (const SsQuarterRef& ref : state.repo().ssQuarterRefs()) {
    const SsQuarter* q = state.repo().ssQuarter(ref.lang(), ref.id());
    if (ref.lang().ends_with("-teacher") || q == nullptr || q->weeks().empty() || q->weeks()[0].days().empty()) continue;
    keys.push_back(ssDayKey(ref.lang(), ref.id(), q->weeks()[0].number(), q->weeks()[0].days()[0].number()));
    break;
  }
  ASSERT_EQ(keys.size(), 2u) << "the bundle holds a book and a lesson quarter";
  for (const std::string& key : keys) state.setHighlight(key, 0);
  auto* saved = dynamic_cast<SavedScreen*>(openScreen("SavedScreen", app.home()));
  ASSERT_NE(saved, nullptr);
  RestyleApp::built(*saved);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const int row = savedRow(*saved, key);
    ASSERT_GE(row, 0);
    saved->openRow(row);
    ASSERT_TRUE(runUntil([&] { return &app.nav().topPage() != saved; }));
    Gtk::Widget& page = app.nav().topPage();
    RestyleApp::built(page);
    app.popThenRestyle(page);
  }
  app.popThenRestyle(*saved);
}

// A Bible chapter opened from the reading history, then the history itself.
TEST(RegistryRestyleReached, ReadingHistoryChapter) {
  RestyleApp app;
  app.state().recordRead(bibleKey(43, 3));
  auto* history = dynamic_cast<ReadingHistoryScreen*>(openScreen("ReadingHistoryScreen", app.home()));
  ASSERT_NE(history, nullptr);
  RestyleApp::built(*history);
  ASSERT_EQ(history->entries().size(), 1u);
  history->openRow(0);
  ASSERT_TRUE(runUntil([&] { return &app.nav().topPage() != history; }));
  Gtk::Widget& reader = app.nav().topPage();
  EXPECT_EQ(reader.get_name(), "BibleReaderScreen");
  RestyleApp::built(reader);
  app.popThenRestyle(reader);
  app.popThenRestyle(*history);
}

// The reader opened from Home's continue-reading rail as a user opens it (the card takes the
// focus), and left by the system back. Reading an older card moves it to the front, so the rail
// is built again while the reader slides in; back on Home, the focus goes to where it was.
TEST(RegistryRestyleReached, HomeRailReader) {
  RestyleApp app;
  app.state().recordRead(bibleKey(43, 3));
  app.state().recordRead(bibleKey(43, 4));
  Gtk::Widget& homePage = app.nav().rootPage();
  CvResumeCard* card = nullptr;
  ASSERT_TRUE(runUntil([&] {
    card = dynamic_cast<CvResumeCard*>(test::findByName(homePage, "resumeCard1"));
    return card != nullptr && card->get_mapped();
  }));
  card->grab_focus();
  app.w.sendKey(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return app.nav().pageCount() == 2; }));
  Gtk::Widget& reader = app.nav().topPage();
  EXPECT_EQ(reader.get_name(), "BibleReaderScreen");
  RestyleApp::built(reader);
  app.closeThenRestyle(reader, [&] { app.w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK); });
  RestyleApp::built(homePage);
}

// A lesson day replaced by another day of its week, as the day strip does.
TEST(RegistryRestyleReached, LessonDayReplacedByAnother) {
  RestyleApp app;
  const ScreenEntry* entry = findScreen("SsDayScreen");
  ASSERT_NE(entry, nullptr);
  auto* day = dynamic_cast<SsDayScreen*>(openScreen(entry->name, app.home(), entry->sample));
  ASSERT_NE(day, nullptr);
  RestyleApp::built(*day);
  const int other = day->dayIndex() == 0 ? 1 : 0;
  app.closeThenRestyle(*day, [&] { day->openDay(other); });
  auto* next = dynamic_cast<SsDayScreen*>(&app.nav().topPage());
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->dayIndex(), other);
  app.popThenRestyle(*next);
}

}  // namespace
}  // namespace cv
