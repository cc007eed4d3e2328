// The root shell on a real X display: tab stacks, re-selecting a tab, back and quitting, the
// More sheet above the tab bar, the storage-full banner and the incoming-link subscription.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtkmm.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "data/verse_links.h"
#include "routes/screen_registry.h"
#include "support/app_state_harness.h"
#include "support/fake_clock.h"
#include "l10n.h"
#include "root_shell_gtk.h"
#include "screens/placeholders/placeholder_screen.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_back_keys.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

using test::pumpFor;
using test::runUntil;

// Depth-first search that tests the widget itself before its children, so when a name occurs twice
// the outermost or earliest match wins. Returns null when nothing below `w` has the name, so
// callers check before using it.
Gtk::Widget* findByName(Gtk::Widget& w, const std::string& name) {
  if (w.get_name() == name) return &w;
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : c->get_children()) {
      if (Gtk::Widget* found = findByName(*child, name)) return found;
    }
  }
  return nullptr;
}

// Appends matches in pre-order and goes on below a match, so an outer widget comes before those
// nested in it and siblings keep their container's order. The More sheet test relies on this when
// it takes `bars[0]` as the page's own bar. `out` is not cleared first.
template <class T>
void collect(Gtk::Widget& w, std::vector<T*>& out) {
  if (auto* t = dynamic_cast<T*>(&w)) out.push_back(t);
  if (auto* c = dynamic_cast<Gtk::Container*>(&w)) {
    for (Gtk::Widget* child : c->get_children()) collect(*child, out);
  }
}

// Links handed out by the test; counts subscriptions.
class FakeLinks final : public engine::LinkStream {
 public:
  // Moves the handler in for the test to call directly as an arriving link. The fixed id 7 is the
  // token that `unsubscribe` compares, so a shell that cancelled with another id would leave
  // `unsubscribed` at 0.
  unsigned subscribe(LinkHandler onLink) override {
    ++subscribed;
    handler = std::move(onLink);
    return 7;
  }
  void unsubscribe(unsigned id) override {
    if (id == 7) ++unsubscribed;
    handler = nullptr;
  }
  int subscribed = 0;
  int unsubscribed = 0;
  LinkHandler handler;
};

// The app root in a window on the fixture content, with a fresh store, run until the shell shows.
struct Shell : test::AppWindow {
  // The base class is constructed before `quits`, so the quit hook stores `this` there but must
  // not run until construction is over. With `quitHook` false the option is set to null, which
  // leaves the app its default way of closing.
  explicit Shell(std::function<void(CorvellaApp::Options&)> tweak = {}, bool quitHook = true)
      : test::AppWindow({.app = [this, tweak, quitHook](CorvellaApp::Options& o) {
          if (quitHook) {
            o.quit = [this] { ++quits; };
          } else {
            o.quit = nullptr;
          }
          // Runs after the quit hook is set, so a test's own options have the last word. Whatever
          // the tweak points to, such as a clock, scheduler or link source, has to be declared
          // before the Shell to outlive it.
          if (tweak) tweak(o);
        }}) {
    // A fatal assertion cannot be used in a constructor, so a timeout here is recorded and
    // construction goes on. That is why the tests check `app->shell()` again before they
    // dereference it.
    EXPECT_TRUE(runUntil([this] { return app->shell() != nullptr && app->shell()->tabBar().get_mapped(); }));
  }

  void choose(int entry) { shell().tabBar().button(entry).clicked(); }
  // A throwaway page whose widget name is what the tests read back through `topPage().get_name()`.
  // The label is managed, so the container it is put in takes it over and the test never deletes
  // it.
  Gtk::Widget& page(const std::string& name) {
    auto* l = Gtk::make_managed<Gtk::Label>(name);
    l->set_name(name);
    return *l;
  }

  // Feeds a synthetic Alt+Left to GTK's own dispatcher instead of through the X server.
  // `gtk_main_do_event` delivers it before returning, so page counts can be checked on the next
  // line.
  void sendAltLeft() {
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    // The event owns a reference to its window and `gdk_event_free` releases it. Without the extra
    // `g_object_ref` the window would lose a reference it still needs.
    ev->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    ev->key.keyval = GDK_KEY_Left;
    ev->key.state = GDK_MOD1_MASK;
    ev->key.send_event = TRUE;
    ev->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }
  void sendMouseBack() {
    GdkEvent* ev = gdk_event_new(GDK_BUTTON_PRESS);
    ev->button.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    ev->button.button = 8;
    ev->button.send_event = TRUE;
    ev->button.time = GDK_CURRENT_TIME;
    // A button event carries the seat's pointer where the key event carries its keyboard, because
    // GTK looks up grabs and state through the event's device.
    gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }

  int quits = 0;
};

TEST(RootShell, TabsKeepTheirStacksAndReselectingPopsToRoot) {
  Shell s;
  ASSERT_NE(s.app->shell(), nullptr);
  EXPECT_EQ(s.shell().currentTab(), RootShell::kHome);
  // Indexed by tab number, so the order here has to follow the shell's tab constants, with one
  // root name for each of the `kTabCount` tabs.
  const char* roots[] = {"HomeScreen", "BibleScreen", "HymnalsHubScreen", "SabbathSchoolScreen"};
  for (int i = 0; i < RootShell::kTabCount; ++i) {
    EXPECT_EQ(s.shell().tabNavigator(i).rootPage().get_name(), roots[i]);
  }
  s.shell().tabNavigator(RootShell::kHome).push(s.page("home-deep"));
  s.choose(RootShell::kBible);
  EXPECT_EQ(s.shell().currentTab(), RootShell::kBible);
  EXPECT_EQ(s.shell().tabBar().selected(), RootShell::kBible);
  // Together with the root page this makes three pages on the Bible stack, the count expected
  // below after Home has been popped.
  s.shell().currentNavigator().push(s.page("bible-1"));
  s.shell().currentNavigator().push(s.page("bible-2"));

  s.choose(RootShell::kHome);  // the other tab shows its last page again
  EXPECT_EQ(s.shell().currentNavigator().topPage().get_name(), "home-deep");
  s.choose(RootShell::kHome);  // the current tab again: back to its root
  EXPECT_EQ(s.shell().currentNavigator().pageCount(), 1);
  EXPECT_EQ(s.shell().tabNavigator(RootShell::kBible).pageCount(), 3);  // the other stack is untouched
  s.choose(RootShell::kBible);
  EXPECT_EQ(s.shell().currentNavigator().topPage().get_name(), "bible-2");
  // The stacks change at once, but which page is on screen follows through the main loop, so the
  // mapped state is waited for rather than read.
  EXPECT_TRUE(runUntil([&] {
    return s.shell().currentNavigator().topPage().get_mapped() &&
           !s.shell().tabNavigator(RootShell::kHome).get_mapped();
  }));
}

TEST(RootShell, BackPopsTheCurrentTabAndQuitsAtItsRoot) {
  Shell s;
  ASSERT_NE(s.app->shell(), nullptr);
  s.shell().tabNavigator(RootShell::kHome).push(s.page("home-deep"));
  s.choose(RootShell::kBible);
  s.shell().currentNavigator().push(s.page("bible-1"));
  s.shell().currentNavigator().push(s.page("bible-2"));
  // Two kinds of back input take the stack from 3 pages to 2 and then to 1. The third back finds
  // the root alone and becomes a quit request, while Home keeps its 2 pages throughout.
  s.sendAltLeft();
  EXPECT_EQ(s.shell().currentNavigator().pageCount(), 2);
  s.sendMouseBack();
  EXPECT_EQ(s.shell().currentNavigator().pageCount(), 1);
  EXPECT_EQ(s.shell().tabNavigator(RootShell::kHome).pageCount(), 2);  // only the current tab pops
  EXPECT_EQ(s.quits, 0);
  s.sendAltLeft();  // at the root: the app is asked to close
  EXPECT_EQ(s.quits, 1);
  EXPECT_EQ(s.shell().currentTab(), RootShell::kBible);
}

TEST(RootShell, BackAtARootClosesTheWindowByDefault) {
  Shell s({}, /*quitHook=*/false);
  ASSERT_NE(s.app->shell(), nullptr);
  int closes = 0;
  s.window.signal_delete_event().connect([&](GdkEventAny*) {
    ++closes;
    return true;  // keep the window for the test
  });
  s.shell().currentNavigator().push(s.page("deep"));
  ASSERT_NE(s.app->backKeys(), nullptr);
  // Back reports true both for popping a page and for asking the window to close, so the return
  // value cannot tell them apart; the `closes` counter does. Pumping the loop after the first back
  // gives a wrongly requested close time to show up.
  EXPECT_TRUE(s.app->backKeys()->back());
  pumpFor(30);
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(s.app->backKeys()->back());
  // The result of the wait is not needed: after a timeout `closes` is still 0, and a repeated
  // request would make it 2, so the comparison below catches both.
  runUntil([&] { return closes > 0; });
  EXPECT_EQ(closes, 1);
}

TEST(RootShell, MoreSheetOpensEachScreenAboveTheTabBar) {
  Shell s;
  ASSERT_NE(s.app->shell(), nullptr);
  struct Case {
    const char* entry;
    const char* screen;
    const char* title;
    char32_t glyph;
  } cases[] = {
      {"more_readingPlans", "PlansScreen", "Reading Plans", 0xE712},
      {"more_bibleDoctrines", "LessonsScreen", "Bible Doctrines", 0xE62C},
      {"more_fundamentalBeliefs", "BeliefsScreen", "28 Fundamental Beliefs", 0xE6A2},
      {"more_pelkLibrary", "PelkLibraryScreen", "Pelk Library", 0xE758},
      {"more_saved", "SavedScreen", "Saved", 0xE0EA},
      {"more_settings", "SettingsScreen", "Settings", 0xE272},
  };
  // Starts from a tab other than the initial Home, so that a More entry which reset the tab or its
  // highlight would be noticed.
  s.choose(RootShell::kHymns);
  for (const Case& c : cases) {
    s.choose(RootShell::kMore);
    ASSERT_TRUE(s.root().hasModal()) << c.entry;
    EXPECT_EQ(s.shell().currentTab(), RootShell::kHymns);  // More is never a tab
    EXPECT_EQ(s.shell().tabBar().selected(), RootShell::kHymns);
    auto* sheet = dynamic_cast<CvBottomSheet*>(s.root().topModal());
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(sheet->maxHeightFraction(), 1.0);
    std::vector<Gtk::Button*> buttons;
    collect(sheet->content(), buttons);
    // Six buttons for six cases: an entry added to the sheet without a row in the table fails
    // here.
    ASSERT_EQ(buttons.size(), 6u);
    auto* button = dynamic_cast<Gtk::Button*>(findByName(sheet->content(), c.entry));
    ASSERT_NE(button, nullptr) << c.entry;
    std::vector<CvIcon*> icons;
    collect(*button, icons);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]->glyph(), c.glyph);
    EXPECT_EQ(icons[0]->font(), CvIconFont::phosphorRegular);
    // The click closes the sheet and pushes the screen on the root navigator within the same call,
    // so neither is waited for. The page count of 2 is the shell itself plus the screen.
    button->clicked();
    EXPECT_FALSE(s.root().hasModal());
    ASSERT_EQ(s.root().pageCount(), 2);
    EXPECT_EQ(s.root().topPage().get_name(), c.screen);
    Gtk::Widget* screen = &s.root().topPage();
    // A built screen or its stand-in: the first app bar is the page's own.
    std::vector<CvAppBar*> bars;
    collect(*screen, bars);
    ASSERT_FALSE(bars.empty()) << c.screen;
    // `rfind` with position 0 can match at the very start alone, which makes this a prefix test:
    // "Saved" followed by a second language passes, while a title with "Saved" further in gives a
    // different result from 0.
    EXPECT_EQ(bars[0]->title().rfind(c.title, 0), 0u) << bars[0]->title();  // bilingual titles go on
    // Waits for the end of the transition: the page is on the stack at once, but the tab bar stays
    // mapped until the screen has fully covered it.
    EXPECT_TRUE(runUntil([&] { return screen->get_mapped() && !s.shell().tabBar().get_mapped(); }))
        << "the screen covers the tab bar";
    EXPECT_TRUE(runUntil([&] { return bars[0]->backShown(); }));
    s.sendAltLeft();  // the root stack pops the screen before the shell sees back
    EXPECT_EQ(s.root().pageCount(), 1);
    EXPECT_EQ(s.quits, 0);
    EXPECT_EQ(s.shell().currentTab(), RootShell::kHymns);
    EXPECT_TRUE(runUntil([&] { return s.shell().tabBar().get_mapped(); }));
  }
  // Dismissing the sheet opens nothing.
  s.choose(RootShell::kMore);
  // With the sheet open, back goes to the modal first: it closes the sheet, pops no page and does
  // not reach the quit hook.
  s.sendAltLeft();
  EXPECT_FALSE(s.root().hasModal());
  EXPECT_EQ(s.root().pageCount(), 1);
  EXPECT_EQ(s.quits, 0);
}

TEST(RootShell, TabBarEntriesAndWeights) {
  Shell s;
  ASSERT_NE(s.app->shell(), nullptr);
  struct Case {
    const char* label;
    char32_t glyph;
  } cases[] = {{"Home", 0xE2C2}, {"Bible", 0xE0E4}, {"Hymns", 0xE33C}, {"Lesson", 0xE472}, {"More", 0xE1FE}};
  CvFloatingTabBar& bar = s.shell().tabBar();
  // Fatal on purpose, since the loop below indexes both the bar and the five cases by the same
  // number.
  ASSERT_EQ(bar.itemCount(), 5);
  for (int i = 0; i < 5; ++i) {
    std::vector<Gtk::Label*> labels;
    collect(bar.button(i), labels);
    std::vector<CvIcon*> icons;
    collect(bar.button(i), icons);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]->glyph(), cases[i].glyph);
    bool hasLabel = false;
    // An icon is itself a label here, so `collect` returns it among the labels too. It is left out
    // so that its glyph text is not taken for the entry's name.
    for (Gtk::Label* l : labels) hasLabel |= l != icons[0] && l->get_text() == cases[i].label;
    EXPECT_TRUE(hasLabel) << cases[i].label;
    // Only the selected tab draws its glyph filled; More never is.
    EXPECT_EQ(icons[0]->font(), i == 0 ? CvIconFont::phosphorFill : CvIconFont::phosphorRegular) << i;
  }
  // Choosing More opens its sheet but does not select the entry, so its icon has to keep the
  // regular font even while the sheet is up.
  s.choose(RootShell::kMore);
  std::vector<CvIcon*> moreIcons;
  collect(bar.button(RootShell::kMore), moreIcons);
  EXPECT_EQ(moreIcons[0]->font(), CvIconFont::phosphorRegular);
}

TEST(RootShell, FailedUserDataWriteShowsTheBannerAndDismissHidesIt) {
  // A store that opened and then is held locked by another connection: every write fails. (A
  // store that cannot be opened at all says so from the start; see below.)
  const std::string path = test::makeTempDir("locked") + "/prefs.sqlite3";
  Shell s([&](CorvellaApp::Options& o) {
    o.openPrefs = [path] {
      PrefsStore::Options impatient;
      // Each blocked write waits this long for the lock before it fails. A short limit lets the
      // failure arrive well within the test's wait.
      impatient.busyTimeoutMs = 50;
      return std::make_unique<PrefsStore>(path, impatient);
    };
  });
  ASSERT_NE(s.app->shell(), nullptr);
  AppState& state = s.app->state();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // `BEGIN IMMEDIATE` takes SQLite's write lock straight away and keeps it until the rollback at
  // the end. It has to come after the Shell is built, so that the store opens normally and fails
  // only in its later writes.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto waitFor = [&](bool shown) {
    return runUntil([&] {
      s.window.queue_draw();  // the warning notifies after a drawn frame
      return s.shell().bannerShown() == shown;
    });
  };
  // Whatever start-up wrote, the banner follows the warning.
  state.acknowledgeStorageWarning();
  EXPECT_TRUE(waitFor(false));

  // The edit is accepted in memory and its write then runs into the lock. The failure is reported
  // later, hence the wait for the banner.
  state.toggleBookmark("hymn:new:1");
  EXPECT_TRUE(waitFor(true));
  EXPECT_TRUE(state.storageWarning());
  EXPECT_EQ(s.shell().storageBanner().message(), L::get("storageFull"));
  EXPECT_EQ(s.shell().storageBanner().actionButton().get_label(), L::get("dismiss"));
  // The banner takes room from the tabs; the window keeps its size and the bar stays in it.
  auto barBottom = [&] {
    int bx = 0, by = 0;
    s.shell().tabBar().box().translate_coordinates(s.window, 0, 0, bx, by);
    return by + s.shell().tabBar().box().get_allocated_height();
  };
  EXPECT_TRUE(runUntil([&] {
    return s.shell().storageBanner().get_mapped() && s.shell().storageBanner().get_allocated_height() > 1 &&
           barBottom() <= 900;
  })) << barBottom();
  EXPECT_EQ(s.window.get_window()->get_height(), 900);
  {  // for a person to look at
    const std::string shots = std::string(CV_BINARY_DIR) + "/screenshots";
    g_mkdir_with_parents(shots.c_str(), 0755);
    auto win = s.window.get_window();
    if (auto pixbuf = Gdk::Pixbuf::create(win, 0, 0, win->get_width(), win->get_height())) {
      pixbuf->save(shots + "/shell_storage_banner_560x900_light.png", "png");
    }
  }

  // An on-screen keyboard hides the banner and the tab bar.
  s.shell().setKeyboardInset(300);
  EXPECT_FALSE(s.shell().bannerShown());
  EXPECT_FALSE(s.shell().tabBar().get_visible());
  s.shell().setKeyboardInset(0);
  EXPECT_TRUE(s.shell().bannerShown());
  EXPECT_TRUE(s.shell().tabBar().get_visible());

  // The button clears the warning in the state as well as hiding the banner. The lock is still
  // held, so the next edit fails afresh and must raise the warning a second time.
  s.shell().storageBanner().actionButton().clicked();
  EXPECT_FALSE(state.storageWarning());
  EXPECT_FALSE(s.shell().bannerShown());

  // A later failure brings it back.
  state.toggleFavBelief(3);
  EXPECT_TRUE(waitFor(true));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// Opens the store as "nobody" when the test runs as root, whose writes no folder mode stops.
std::unique_ptr<PrefsStore> openUnprivileged(const std::string& path) {
  const bool root = geteuid() == 0;
  // The group is dropped before the user, because a process that is no longer root may not change
  // its group. The way back runs in the opposite order: user 0 first, which restores the right to
  // set the group.
  if (root && (setegid(65534) != 0 || seteuid(65534) != 0)) ADD_FAILURE() << "cannot act as nobody";
  auto store = std::make_unique<PrefsStore>(path);
  if (root && (seteuid(0) != 0 || setegid(0) != 0)) ADD_FAILURE() << "cannot act as root again";
  return store;
}

TEST(RootShell, StoreUnreadableReadOnlyOrFullAtStartIsToldInTheBanner) {
  // Under /tmp itself, so that "nobody" can reach the folders.
  gchar* made = g_dir_make_tmp("cv-startup-XXXXXX", nullptr);
  ASSERT_NE(made, nullptr);
  const std::string dir = made;
  g_free(made);
  // `g_dir_make_tmp` creates the folder for its owner alone. Others need read and search
  // permission to reach the folders inside once the user has been switched.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  const std::string garbage = dir + "/garbage/prefs.sqlite3";
  const std::string readOnly = dir + "/read-only";
  const std::string full = dir + "/full/prefs.sqlite3";
  std::filesystem::create_directories(dir + "/garbage");
  std::filesystem::create_directories(readOnly);
  ASSERT_TRUE(g_file_set_contents(garbage.c_str(), "not a database", -1, nullptr));
  // Set after the folder exists and before any store is opened in it: reading and entering stay
  // possible, creating a database file does not.
  ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);

  // One way of starting with a bad store. `open` runs while the Shell is built; `message` is
  // called afterwards because the path of the file moved aside is known only once the store has
  // opened. `editsStored` separates a store that was replaced by a fresh one from a store that
  // cannot keep anything.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<PrefsStore>()> open;
    // The banner's text, from what the store found.
    std::function<std::string(const StoreOpening&)> message;
    bool editsStored;
    const char* shot;
  } cases[] = {
      {"unreadable file", [&] { return std::make_unique<PrefsStore>(garbage); },
       [](const StoreOpening& o) { return L::fill(L::get("storageRecovered"), "{path}", o.movedAside); }, true,
       "recovered"},
      {"read-only folder", [&] { return openUnprivileged(readOnly + "/prefs.sqlite3"); },
       [&](const StoreOpening&) { return L::fill(L::get("storageUnusableReadOnly"), "{folder}", readOnly); }, false,
       "read_only"},
      {"full disk",
       [&] {
         PrefsStore::Options noRoom;
         // The first page of an SQLite file holds its schema and a table needs a page of its own,
         // so a limit of one page makes creating a table fail as on a full disk.
         noRoom.maxPageCount = 1;
         return std::make_unique<PrefsStore>(full, noRoom);
       },
       [](const StoreOpening&) { return L::get("storageUnusableFull"); }, false, "full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s([&](CorvellaApp::Options& o) { o.openPrefs = c.open; });
    ASSERT_NE(s.app->shell(), nullptr);
    AppState& state = s.state();
    const std::string message = c.message(state.storeOpening());
    if (c.editsStored) {
      ASSERT_FALSE(state.storeOpening().movedAside.empty());
    }
    // Shown from the first frame of the shell, before anything is changed.
    EXPECT_TRUE(s.shell().bannerShown());
    EXPECT_EQ(s.shell().storageBanner().message(), message);
    EXPECT_TRUE(runUntil([&] { return s.shell().storageBanner().get_mapped(); }));
    s.screenshot(std::string("shell_store_notice_") + c.shot + "_560x900_light");
    s.shell().storageBanner().actionButton().clicked();
    EXPECT_FALSE(s.shell().bannerShown());

    state.toggleBookmark("hymn:new:1");
    if (c.editsStored) {
      // The fresh store takes the edit: no warning, and it is on disk.
      // The flush's listener runs after those of the write issued before it.
      bool settled = false;
      // `prefs()` gives read-only access while `flush` changes the store, hence the cast. The
      // flush serves as a marker behind the bookmark's write: once it completes, that write has
      // finished too.
      const_cast<PrefsStore*>(state.prefs())->flush().onComplete([&](const Future<bool>&) { settled = true; });
      ASSERT_TRUE(runUntil([&] { return settled; }));
      EXPECT_FALSE(state.storageWarning());
      EXPECT_FALSE(s.shell().bannerShown());
      // Opens the file a second time, so the value is read from disk and not from the running
      // app's memory. The bookmark "hymn:new:1" is kept as the entry "1" in the list
      // "favHymnal_new".
      EXPECT_EQ(PrefsStore(garbage).getStringList("favHymnal_new"), PrefsStore::StringList{"1"});
      EXPECT_EQ(test::readFile(state.storeOpening().movedAside), "not a database") << "the old file is kept";
    } else {
      // Nothing can be kept: the edit brings back why, never a claim that it was saved.
      EXPECT_TRUE(runUntil([&] {
        s.window.queue_draw();
        return s.shell().bannerShown();
      }));
      EXPECT_EQ(s.shell().storageBanner().message(), message);
      EXPECT_TRUE(state.isBookmarked("hymn:new:1")) << "the edit holds for the session";
    }
  }
  // Gives the write permission back so that the clean-up can remove whatever is in the folder. The
  // error code overload keeps a failed removal from throwing.
  chmod(readOnly.c_str(), 0755);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(RootShell, IncomingLinksAreSubscribedUnlessATestRunIsMarked) {
  for (bool marked : {true, false}) {
    // Declared outside the Shell's block because the shell calls `unsubscribe` while it is
    // destroyed, and the counter is read after that.
    FakeLinks links;
    if (marked) {
      // The marker has to be in place before the Shell is built, as the subscription is already
      // decided when its constructor returns.
      g_setenv(RootShell::kTestRunMarker, "", TRUE);  // only its presence counts
    } else {
      g_unsetenv(RootShell::kTestRunMarker);
    }
    {
      Shell s([&](CorvellaApp::Options& o) { o.links = &links; });
      ASSERT_NE(s.app->shell(), nullptr);
      EXPECT_EQ(s.shell().linkSubscribed(), !marked);
      EXPECT_EQ(links.subscribed, marked ? 0 : 1);
      if (!marked) {
        ASSERT_TRUE(links.handler);
        links.handler(verseLink(*s.app->state().repo().bibleBook(43), 3, 16));
        EXPECT_EQ(s.shell().currentTab(), RootShell::kBible);
      }
    }
    // The shell cancels its subscription when it goes.
    EXPECT_EQ(links.unsubscribed, marked ? 0 : 1);
  }
  g_unsetenv(RootShell::kTestRunMarker);
}

TEST(RootShell, VerseLinksOpenTheReaderOnTheBibleStackUnderAnOpenMoreScreen) {
  // The environment the tests are started in may carry the marker; with it the shell would not
  // subscribe and `links.handler` would stay empty.
  g_unsetenv(RootShell::kTestRunMarker);
  FakeLinks links;
  Shell s([&](CorvellaApp::Options& o) { o.links = &links; });
  ASSERT_TRUE(links.handler);
  CvNavigator& bible = s.shell().tabNavigator(RootShell::kBible);
  bible.push(s.page("deep"));
  s.root().push(s.page("moreScreen"));
  ASSERT_TRUE(runUntil([&] { return s.root().topPage().get_name() == "moreScreen"; }));

  // The first link names an unknown book, the second a real verse on a foreign host. Both must
  // leave the tab and the 2 pages of the Bible stack as they were.
  links.handler("https://corvella.example/bible/Nobook.3.16");
  links.handler("https://elsewhere.example/bible/John.3.16");
  EXPECT_EQ(s.shell().currentTab(), RootShell::kHome) << "a link that does not parse changes nothing";
  EXPECT_EQ(bible.pageCount(), 2);

  links.handler(verseLink(*s.app->state().repo().bibleBook(43), 3, 16));
  EXPECT_EQ(s.shell().currentTab(), RootShell::kBible);
  EXPECT_EQ(s.root().topPage().get_name(), "moreScreen") << "the More screen stays on top";
  if (findScreen("BibleReaderScreen") != nullptr) {
    // The count was 2 before the link as well, with "deep" on top. It is the page name on the next
    // line that shows "deep" was popped and the reader pushed in its place.
    ASSERT_EQ(bible.pageCount(), 2) << "popped to the book list, then the reader";
    EXPECT_EQ(bible.topPage().get_name(), "BibleReaderScreen");
  } else {
    EXPECT_EQ(bible.pageCount(), 1) << "popped to the book list";
  }
}

// The fixture content with a library whose "DA" has the programme's 88 chapters.
std::string contentWithProgrammeBook() {
  namespace fs = std::filesystem;
  // Works on a copy in a temporary folder, since the index is rewritten below and the shared
  // fixtures must stay as they are for other tests.
  const fs::path dir = fs::path(test::makeTempDir("da88")) / "content";
  fs::copy(fs::path(CV_FIXTURES_DIR) / "content", dir, fs::copy_options::recursive);
  const fs::path index = dir / "assets/data/pelk_index.json";
  std::ifstream in(index);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string from = R"("c": "DA", "t": "The Desire of Ages", "y": 1898, "cat": "Life of Christ", "ch": 3)";
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos);
  // The search text ends in the chapter count, so its last character is the digit 3. Replacing
  // that one character turns `"ch": 3` into `"ch": 88` and leaves the rest of the index untouched.
  if (at != std::string::npos) text.replace(at + from.size() - 1, 1, "88");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the path is handed to the app.
  std::ofstream(index, std::ios::trunc) << text;
  return dir.string();
}

TEST(RootShell, RemindersOpenOnHomeOnceAtLaunchAndByTap) {
  FakeClock clock;
  clock.setLocal(CivilDate{2026, 10, 1}, 9, 0, 0);
  test::FakeScheduler scheduler;
  scheduler.launch = "zi27";
  scheduler.granted = true;
  const std::string data = contentWithProgrammeBook();
  Shell s([&](CorvellaApp::Options& o) {
    o.dataDirectory = data;
    o.clock = &clock;
    o.scheduler = &scheduler;
  });
  ASSERT_NE(s.app->shell(), nullptr);
  CvNavigator& home = s.shell().tabNavigator(RootShell::kHome);
  // At launch: day 1 of the programme, a library reading, opened by the default opener.
  EXPECT_TRUE(runUntil([&] { home.queue_draw(); return home.topPage().get_name() == "PelkChapterScreen"; }));
  EXPECT_FALSE(s.app->state().pendingReminder()) << "a payload is taken once";
  // Leaves time for a second opening of the same payload, which would make the count 3 instead of
  // the root plus one reading.
  pumpFor(100);
  EXPECT_EQ(home.pageCount(), 2);

  struct Opened {
    std::string plan;
    ChapterRun run;
    int day;
  };
  std::vector<Opened> opened;
  // From here on a programme reading is recorded instead of opened, so no page is pushed for it
  // and a tap leaves Home at its single root page.
  s.shell().setPlanRunOpener([&](ScreenContext&, const PlanDef& plan, const ChapterRun& run, int day) {
    opened.push_back({plan.id, run, day});
  });
  ASSERT_TRUE(scheduler.onTap);
  // Moves away from Home and puts an extra page on its stack first, so that both the switch back
  // to Home and the pop to its root are visible effects of the tap. Returns once the payload has
  // been taken and Home is the current tab.
  const auto tap = [&](const std::string& payload) {
    s.shell().selectTab(RootShell::kBible);
    home.push(s.page("deep"));
    scheduler.onTap(payload);
    EXPECT_TRUE(runUntil([&] {
      s.shell().queue_draw();
      return !s.app->state().pendingReminder() && s.shell().currentTab() == RootShell::kHome;
    })) << payload;
  };

  tap("zi27");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].plan, "zi27-DA");
  EXPECT_EQ(opened[0].day, 1);
  EXPECT_EQ(opened[0].run, (ChapterRun{0, 2, 2, 0, 5}));
  EXPECT_EQ(home.pageCount(), 1) << "Home is popped to its first page";

  // With 1 October 2026 as day 1, these dates are the day before the start and day 362. Neither
  // may reach the opener, which the unchanged size of `opened` confirms after the loop.
  for (CivilDate day : {CivilDate{2026, 9, 30}, CivilDate{2027, 9, 27}}) {
    clock.setLocal(day, 9, 0, 0);
    tap("zi27");
    EXPECT_EQ(home.pageCount(), 1);
  }
  tap("other");
  EXPECT_EQ(opened.size(), 1u) << "outside the programme, or another payload: only Home";

  // This payload opens a page of its own without going through the plan opener, so the replaced
  // opener does not hide it.
  tap("devotion");
  EXPECT_EQ(home.topPage().get_name(), "DevotionalDayScreen");
}

// The tooltip window GTK shows, when one is mapped.
Gtk::Window* mappedTooltip() {
  // Recognises the tooltip by its CSS name, as GTK creates that window itself and gives the
  // application no handle to it. Windows that are not mapped are skipped, so a tooltip that has
  // been hidden counts as gone.
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
    if (w->get_mapped() &&
        std::string(gtk_widget_class_get_css_name(GTK_WIDGET_GET_CLASS(w->gobj()))) == "tooltip")
      return w;
  }
  return nullptr;
}

// The bar floats on an upper layer of the shell's overlay, above the page, and still shows
// each entry's name under the real pointer: whole and on the screen, with the window at the
// screen's right edge, for the first entry and for the last one.
TEST(RootShellPointer, TabBarEntriesShowTheirNameAsATooltip) {
  Shell s;
  const int screenWidth = s.window.get_screen()->get_width();
  const int screenHeight = s.window.get_screen()->get_height();
  // Puts the window's right edge on the screen's: a window 560 wide on a screen 1280 wide goes to
  // x = 720. The move is a request to the display, so the loop below waits until the origin has
  // really changed.
  s.window.move(screenWidth - s.window.get_allocated_width(), 0);
  ASSERT_TRUE(runUntil([&] {
    int x = 0, y = 0;
    s.window.get_window()->get_origin(x, y);
    return x + s.window.get_allocated_width() == screenWidth;
  }));
  CvFloatingTabBar& bar = s.shell().tabBar();
  for (const int entry : {0, RootShell::kMore}) {
    SCOPED_TRACE(entry);
    // Parks the pointer in the bottom left corner and waits for the old tooltip to go; otherwise
    // the second round could find the first entry's tooltip and check that.
    test::pointerMoveTo(0, screenHeight - 1);
    ASSERT_TRUE(runUntil([] { return mappedTooltip() == nullptr; }));
    Gtk::Button& button = bar.button(entry);
    // Half way across the button and 8 pixels below its top edge, converted to root coordinates
    // because the real pointer is moved on the screen.
    const Gdk::Point over = test::rootPointOf(button, button.get_allocated_width() / 2.0, 8);
    test::pointerGlideTo(over.get_x(), over.get_y());
    ASSERT_TRUE(runUntil([] { return mappedTooltip() != nullptr; })) << "no tooltip over the entry";
    Gtk::Window& tip = *mappedTooltip();
    std::vector<Gtk::Label*> labels;
    test::collectAll(tip, labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->get_text(), button.get_tooltip_text());
    // No ellipsis and a single line together mean that the name is shown whole and has not been
    // squeezed by the screen's edge.
    EXPECT_FALSE(labels[0]->get_layout()->is_ellipsized());
    EXPECT_EQ(labels[0]->get_layout()->get_line_count(), 1);
    int x = 0, y = 0;
    tip.get_window()->get_origin(x, y);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + tip.get_allocated_width(), screenWidth);
    EXPECT_GE(y, 0);
    EXPECT_LE(y + tip.get_allocated_height(), screenHeight);
  }
}

}  // namespace
}  // namespace cv

