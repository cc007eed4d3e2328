// The Bible tab on real widgets: from the book list through the chapter and verse grids to the
// reader and back, the filter and reference field, Shona names, commentary and highlight badges.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "data/item_keys.h"
#include "data/study_data.h"
#include "data/word_selection.h"
#include "models/records.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_chapter_screen.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/bible_screen.h"
#include "screens/bible/bible_verse_screen.h"
#include "routes/screen_registry.h"
#include "support/app_harness.h"
#include "support/scroll_events.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "screens/bible/bible_version_chip.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "screens/bible/verse_grid.h"
#include "screens/bible/verse_jump_sheet.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using test::runUntil;

std::string bundleData() { return std::string(CV_BUNDLE_DIR) + "/data"; }

// The app in a window over `dataDir` with a fresh store, on the Bible tab.
struct BibleTab : test::AppWindow {
  explicit BibleTab(const std::string& dataDir, int width = 560, bool dark = false)
      : test::AppWindow({.width = width, .dataDir = dataDir, .desktopDark = dark, .waitForShell = false}) {
    if (!waitForShell()) return;
    app->shell()->selectTab(RootShell::kBible);
  }
  bool ok() const { return app->shell() != nullptr; }
  CvNavigator& nav() { return app->shell()->tabNavigator(RootShell::kBible); }
  BibleScreen& books() { return dynamic_cast<BibleScreen&>(nav().rootPage()); }
  template <class T>
  T* top() {
    return dynamic_cast<T*>(&nav().topPage());
  }
  std::string topName() { return nav().topPage().get_name(); }
  bool shown(Gtk::Widget& w) { return w.get_mapped() && w.get_allocated_width() > 1; }
  bool shown(VerseGrid& grid, int cell) { return shown(grid) && grid.cellRect(cell).get_width() > 1; }
  // A click on the middle of the grid's cell, through the grid's own hit test.
  void click(VerseGrid& grid, int cell) {
    const Gdk::Rectangle r = grid.cellRect(cell);
    test::sendClick(grid, r.get_x() + r.get_width() / 2.0, r.get_y() + r.get_height() / 2.0);
  }
  // Opens book `book`'s chapter grid from the book list; null if it did not show.
  BibleChapterScreen* openBook(int book) {
    if (!runUntil([&] { return shown(books()); })) return nullptr;
    books().bookRow(book)->clicked();
    auto* chapters = top<BibleChapterScreen>();
    if (chapters == nullptr || !runUntil([&] { return shown(chapters->grid(), 1); })) return nullptr;
    return chapters;
  }
  void key(guint keyval, GdkModifierType state = GdkModifierType(0)) { test::sendKey(window, keyval, state); }
  void type(const std::string& text) {
    for (const gunichar c : Glib::ustring(text)) key(gdk_unicode_to_keyval(c));
  }
};

bool readerRegistered() { return findScreen("BibleReaderScreen") != nullptr; }

// Cell `cell` shows whole inside the grid's visible area.
bool inView(VerseGrid& grid, int cell) {
  const Gdk::Rectangle r = grid.cellRect(cell);
  return r.get_width() > 1 && r.get_y() >= 0 && r.get_y() + r.get_height() <= grid.get_allocated_height();
}

// Scrolls `grid` by smooth scroll events until cell `cell` is in view; false if the scrolling
// stopped before.
bool smoothScrollTo(VerseGrid& grid, int cell) {
  const Glib::RefPtr<Gtk::Adjustment> adj = grid.get_vadjustment();
  for (int i = 0; i < 200 && !inView(grid, cell); ++i) {
    const double before = adj->get_value();
    test::sendSmoothScroll(grid, 0, 1);
    if (!runUntil([&] { return adj->get_value() != before; }, 3000)) return false;
  }
  return inView(grid, cell);
}

// Turns the real wheel over the middle of `grid` until cell `cell` is in view; false if a click
// moved nothing first.
bool wheelTo(VerseGrid& grid, int cell, int direction = 1) {
  const Glib::RefPtr<Gtk::Adjustment> adj = grid.get_vadjustment();
  test::pointerMoveTo(grid, grid.get_allocated_width() / 2.0, grid.get_allocated_height() / 2.0);
  for (int i = 0; i < 200 && !inView(grid, cell); ++i) {
    const double before = adj->get_value();
    test::pointerWheel(direction);
    if (!runUntil([&] { return adj->get_value() != before; }, 3000)) return false;
  }
  return inView(grid, cell);
}

TEST(BibleTab, ClicksFromTheBookListToPsalm119Verse105AndBackStepByStep) {
  BibleTab t(bundleData());
  ASSERT_TRUE(t.ok());
  BibleScreen& books = t.books();
  ASSERT_TRUE(runUntil([&] { return t.shown(books); }));
  ASSERT_NE(books.bookRow(19), nullptr);
  EXPECT_EQ(t.nav().pageCount(), 1);

  books.bookRow(19)->clicked();
  auto* chapters = t.top<BibleChapterScreen>();
  ASSERT_NE(chapters, nullptr);
  EXPECT_EQ(chapters->appBar().title(), "Psalms");
  EXPECT_EQ(chapters->grid().count(), 150);
  ASSERT_TRUE(runUntil([&] { return t.shown(chapters->grid(), 1); }));
  {
    // Scrolled to the end, the last row clears the floating tab bar by the grid's 16.
    const Glib::RefPtr<Gtk::Adjustment> scroll = chapters->grid().get_vadjustment();
    scroll->set_value(scroll->get_upper());
    const Gdk::Rectangle last = chapters->grid().cellRect(150);
    int x = 0, bottom = 0, barX = 0, barTop = 0;
    ASSERT_TRUE(chapters->grid().translate_coordinates(t.window, last.get_x(), last.get_y() + last.get_height(), x, bottom));
    ASSERT_TRUE(t.app->shell()->tabBar().translate_coordinates(t.window, 0, 0, barX, barTop));
    EXPECT_NEAR(bottom + 16, barTop, 2);
    scroll->set_value(0);
  }

  t.click(chapters->grid(), 119);
  auto* verses = t.top<BibleVerseScreen>();
  ASSERT_NE(verses, nullptr);
  EXPECT_EQ(verses->appBar().title(), "Psalms 119");
  ASSERT_TRUE(runUntil([&] { return verses->grid().count() == 176; })) << "the primary Bible is in memory";
  ASSERT_TRUE(runUntil([&] { return t.shown(verses->grid(), 105); }));

  // "Read whole chapter" and a verse both open the reader, when one is registered.
  const int depth = t.nav().pageCount();
  verses->wholeChapterButton().clicked();
  if (readerRegistered()) {
    ASSERT_EQ(t.nav().pageCount(), depth + 1);
    auto* whole = t.top<BibleReaderScreen>();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->book(), 19);
    EXPECT_EQ(whole->chapter(), 119);
    EXPECT_EQ(whole->pendingVerse(), std::nullopt) << "the chapter's top";
    EXPECT_TRUE(t.nav().handleBack());
    ASSERT_EQ(t.nav().pageCount(), depth);
  } else {
    EXPECT_EQ(t.nav().pageCount(), depth) << "no reader: nothing is pushed";
  }
  t.click(verses->grid(), 105);
  if (readerRegistered()) {
    ASSERT_EQ(t.nav().pageCount(), depth + 1);
    auto* reader = t.top<BibleReaderScreen>();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->book(), 19);
    EXPECT_EQ(reader->chapter(), 119);
    EXPECT_EQ(reader->pendingVerse(), 105);
    ASSERT_TRUE(runUntil([&] { return t.shown(t.nav().topPage()); }));
    t.key(GDK_KEY_Left, GDK_MOD1_MASK);  // system back
    EXPECT_EQ(t.nav().pageCount(), depth);
  }

  // Back walks back one screen at a time.
  for (const char* name : {"BibleVerseScreen", "BibleChapterScreen", "BibleScreen"}) {
    EXPECT_EQ(t.topName(), name);
    if (std::string(name) != "BibleScreen") {
      ASSERT_TRUE(runUntil([&] { return t.shown(t.nav().topPage()); }));
      t.key(GDK_KEY_Left, GDK_MOD1_MASK);
    }
  }
  EXPECT_EQ(t.nav().pageCount(), 1);
}

TEST(BibleTab, FieldFiltersInPlaceAndOpensATypedReference) {
  BibleTab t(bundleData());
  ASSERT_TRUE(t.ok());
  BibleScreen& books = t.books();
  ASSERT_TRUE(runUntil([&] { return t.shown(books); }));
  Gtk::Button* psalms = books.bookRow(19);
  EXPECT_EQ(books.chip().get_visible(), t.state().repo().versions().size() >= 2);

  // Typed keys: only Psalms stays, under its header; the same row widget, the field keeps
  // its focus, text and cursor.
  books.field().grab_focus();
  t.type("Amahubo");
  EXPECT_EQ(books.field().get_text(), "Amahubo");
  EXPECT_TRUE(books.field().is_focus());
  EXPECT_EQ(books.field().get_position(), 7);
  EXPECT_EQ(books.bookRow(19), psalms);
  int shown = 0;
  for (int n = 1; n <= 66; ++n) shown += books.bookShown(n) ? 1 : 0;
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(books.bookShown(19));
  EXPECT_TRUE(books.oldTestamentHeader().get_visible());
  EXPECT_FALSE(books.newTestamentHeader().get_visible());
  EXPECT_FALSE(books.noResultsLabel().get_visible());

  // A notification (a new primary version) updates the rows it has, and leaves the field be.
  books.field().set_position(3);
  t.state().setBibleLang(t.state().repo().versions().back().key());
  EXPECT_EQ(books.bookRow(19), psalms);
  EXPECT_TRUE(books.field().is_focus());
  EXPECT_EQ(books.field().get_position(), 3);
  EXPECT_EQ(books.field().get_text(), "Amahubo");
  t.state().setBibleLang("kjv");

  // Nothing matches: "No results" alone.
  books.field().set_text("xyz");
  EXPECT_TRUE(books.noResultsLabel().get_visible());
  EXPECT_FALSE(books.oldTestamentHeader().get_visible());
  EXPECT_FALSE(books.newTestamentHeader().get_visible());
  EXPECT_TRUE(books.suggestionRows().empty());

  // A reference: the card and no headers; Enter opens the reader at it.
  books.field().set_text("");
  books.field().grab_focus();
  t.type("John 3:16");
  EXPECT_FALSE(books.oldTestamentHeader().get_visible());
  EXPECT_FALSE(books.newTestamentHeader().get_visible());
  ASSERT_EQ(books.suggestionRows().size(), 1u);
  t.key(GDK_KEY_Return);
  if (readerRegistered()) {
    ASSERT_EQ(t.nav().pageCount(), 2);
    auto* reader = t.top<BibleReaderScreen>();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->book(), 43);
    EXPECT_EQ(reader->chapter(), 3);
    t.nav().pop();
  }
  EXPECT_EQ(t.nav().pageCount(), 1);

  // Several candidates: Enter does nothing, the card lists them.
  books.field().set_text("Jo 3");
  EXPECT_GE(books.suggestionRows().size(), 2u);
  books.submit();
  EXPECT_EQ(t.nav().pageCount(), 1);

  // The search button pushes full-text search, when it is registered.
  books.searchButton().clicked();
  EXPECT_EQ(t.nav().pageCount(), findScreen("BibleSearchScreen") != nullptr ? 2 : 1);
}

// Back from each grid screen destroys it without a GLib or GTK critical or warning.
TEST(BibleTab, BackFromTheGridsLogsNothing) {
  BibleTab t(bundleData());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(runUntil([&] { return t.shown(t.books()); }));
  test::LogWatch log;
  bool chaptersGone = false, versesGone = false;
  auto gone = [](void* flag) -> void* {
    *static_cast<bool*>(flag) = true;
    return nullptr;
  };
  t.books().bookRow(1)->clicked();
  auto* chapters = t.top<BibleChapterScreen>();
  ASSERT_NE(chapters, nullptr);
  chapters->add_destroy_notify_callback(&chaptersGone, gone);
  ASSERT_TRUE(runUntil([&] { return t.shown(chapters->grid(), 1); }));
  t.click(chapters->grid(), 1);
  auto* verses = t.top<BibleVerseScreen>();
  ASSERT_NE(verses, nullptr);
  verses->add_destroy_notify_callback(&versesGone, gone);
  ASSERT_TRUE(runUntil([&] { return t.shown(verses->grid(), 1); }));
  t.key(GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(runUntil([&] { return versesGone; }));
  ASSERT_TRUE(runUntil([&] { return t.shown(t.nav().topPage()); }));
  t.key(GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(runUntil([&] { return chaptersGone; }));
  EXPECT_EQ(t.nav().pageCount(), 1);
  std::string logged;
  for (const std::string& m : log.messages()) logged += m + "\n";
  EXPECT_TRUE(log.messages().empty()) << logged;
}

// Page Down, Page Up, Home, End and the arrows move the focused cell and scroll it into view,
// from the moment the page shows; a touchpad's smooth scrolling reaches the grid's window.
TEST(BibleTab, KeysAndTheTouchpadScrollThePsalmsAndPsalm119Grids) {
  BibleTab t(bundleData());
  ASSERT_TRUE(t.ok());
  BibleChapterScreen* chapters = t.openBook(19);
  ASSERT_NE(chapters, nullptr);
  VerseGrid& psalms = chapters->grid();
  const Glib::RefPtr<Gtk::Adjustment> adj = psalms.get_vadjustment();
  ASSERT_TRUE(adj);
  ASSERT_FALSE(inView(psalms, 119));
  EXPECT_TRUE(psalms.get_window()->get_events() & Gdk::SMOOTH_SCROLL_MASK);
  EXPECT_TRUE(psalms.get_window()->get_events() & Gdk::SCROLL_MASK);

  // Straight after the push the keys go to the grid.
  for (int i = 0; i < 20 && !inView(psalms, 150); ++i) {
    const double before = adj->get_value();
    t.key(GDK_KEY_Page_Down);
    ASSERT_TRUE(runUntil([&] { return adj->get_value() > before; }, 3000)) << "Page Down " << i + 1;
    EXPECT_TRUE(inView(psalms, psalms.focusedCell())) << psalms.focusedCell();
  }
  EXPECT_TRUE(inView(psalms, 150));
  t.key(GDK_KEY_Page_Up);
  EXPECT_TRUE(inView(psalms, psalms.focusedCell()));
  t.key(GDK_KEY_Home);
  EXPECT_EQ(psalms.focusedCell(), 1);
  ASSERT_TRUE(runUntil([&] { return adj->get_value() == 0; }, 3000));
  t.key(GDK_KEY_End);
  EXPECT_EQ(psalms.focusedCell(), 150);
  ASSERT_TRUE(runUntil([&] { return inView(psalms, 150); }, 3000));
  t.key(GDK_KEY_Home);
  ASSERT_TRUE(runUntil([&] { return adj->get_value() == 0; }, 3000));
  for (int i = 0; i < 40 && !inView(psalms, 119) ; ++i) t.key(GDK_KEY_Down);
  EXPECT_TRUE(inView(psalms, psalms.focusedCell()));
  EXPECT_GT(adj->get_value(), 0) << "the arrows scrolled the focus into view";

  // The touchpad down to Psalm 119, and its verse grid down to verse 176.
  t.key(GDK_KEY_Home);
  ASSERT_TRUE(runUntil([&] { return adj->get_value() == 0; }, 3000));
  ASSERT_TRUE(smoothScrollTo(psalms, 119));
  t.click(psalms, 119);
  auto* verses = t.top<BibleVerseScreen>();
  ASSERT_NE(verses, nullptr);
  ASSERT_TRUE(runUntil([&] { return verses->grid().count() == 176 && t.shown(verses->grid(), 1); }));
  ASSERT_TRUE(smoothScrollTo(verses->grid(), 176));
  t.key(GDK_KEY_Home);
  ASSERT_TRUE(runUntil([&] { return verses->grid().get_vadjustment()->get_value() == 0; }, 3000));
  t.key(GDK_KEY_Page_Down);
  ASSERT_TRUE(runUntil([&] { return verses->grid().get_vadjustment()->get_value() > 0; }, 3000));
}

// The real wheel over the grids (X events routed by the server and GDK, as a user's are): down
// the Psalms to chapter 119, and down its verse grid to verse 176 and back up.
TEST(BibleGridsPointer, TheWheelScrollsThePsalmsAndPsalm119Grids) {
  BibleTab t(bundleData());
  ASSERT_TRUE(t.ok());
  BibleChapterScreen* chapters = t.openBook(19);
  ASSERT_NE(chapters, nullptr);
  ASSERT_FALSE(inView(chapters->grid(), 119));
  ASSERT_TRUE(wheelTo(chapters->grid(), 119)) << "stopped at " << chapters->grid().get_vadjustment()->get_value();
  t.click(chapters->grid(), 119);
  auto* verses = t.top<BibleVerseScreen>();
  ASSERT_NE(verses, nullptr);
  ASSERT_TRUE(runUntil([&] { return verses->grid().count() == 176 && t.shown(verses->grid(), 1); }));
  ASSERT_TRUE(wheelTo(verses->grid(), 176));
  ASSERT_TRUE(wheelTo(verses->grid(), 1, -1));
}

// The fixture content with a Shona Bible and a commentary on the Psalms as a whole only.
std::string fixtureWithShonaAndCommentary() {
  const std::string root = test::makeTempDir("content");
  EXPECT_TRUE(test::copyTree(std::string(CV_FIXTURES_DIR) + "/content/assets", root + "/assets"));
  const fs::path data = fs::path(root) / "assets" / "data";
  fs::copy_file(data / "bible_kjv.json", data / "bible_sn.json");
  std::ofstream(data / "pelk_commentary.json")
      << R"({"19": {"0": [{"t": "On the Psalms", "x": "The whole book.", "src": "PP"}]}})";
  std::ofstream(data / "pelk_commentary_sources.json") << R"([{"c": "PP", "t": "Patriarchs and Prophets"}])";
  return root;
}

TEST(BibleTab, ShonaNamesEnglishFilterAndBadgesAsDataArrives) {
  BibleTab t(fixtureWithShonaAndCommentary());
  ASSERT_TRUE(t.ok());
  BibleScreen& books = t.books();
  AppState& app = t.state();
  const BibleBook& psalms = *app.repo().bibleBook(19);
  const std::string english = text::toU8(psalms.nameEn()), shona = text::toU8(psalms.nameSn());
  ASSERT_NE(english, shona);
  EXPECT_EQ(books.bookTitle(19), english);

  // A Shona primary: Shona names in the list, yet an English name still filters.
  app.setBibleLang("sn");
  ASSERT_TRUE(runUntil([&] { return app.repo().bibleResident("sn"); }));
  EXPECT_EQ(books.bookTitle(19), shona);
  books.field().set_text(english);
  EXPECT_TRUE(books.bookShown(19));
  EXPECT_FALSE(books.bookShown(1));
  books.field().set_text("");

  // The Psalms have only whole-book comments: every chapter is badged once the study data the
  // book list asked for is in, and no verse is.
  books.bookRow(19)->clicked();
  auto* chapters = t.top<BibleChapterScreen>();
  ASSERT_NE(chapters, nullptr);
  EXPECT_EQ(chapters->appBar().title(), shona);
  ASSERT_EQ(chapters->grid().count(), 150);
  ASSERT_TRUE(runUntil([&] { return app.repo().studyData().loaded(); })) << "the book list started the load";
  ASSERT_TRUE(runUntil([&] {
    for (int c = 1; c <= 150; ++c) {
      if (!chapters->grid().cellModel(c).commentary) return false;
    }
    return true;
  }));
  EXPECT_FALSE(chapters->grid().cellModel(23).highlight);

  // A word mark alone gives the chapter its highlight badge, at once.
  app.setWordHighlights(bibleKey(19, 23), "kjv", {{1, 0, 4}}, "default", HighlightStyle::fill);
  EXPECT_TRUE(chapters->grid().cellModel(23).highlight);
  EXPECT_FALSE(chapters->grid().cellModel(24).highlight);

  chapters->grid().activate(23);
  auto* verses = t.top<BibleVerseScreen>();
  ASSERT_NE(verses, nullptr);
  EXPECT_EQ(verses->appBar().title(), shona + " 23");
  ASSERT_EQ(verses->grid().count(), 6);
  for (int v = 1; v <= 6; ++v) EXPECT_FALSE(verses->grid().cellModel(v).commentary) << v;

  // No Bible in memory has Exodus 3: an empty grid under the button, and nothing loads.
  Gtk::Widget* exodus = openScreen("BibleVerseScreen", t.app->shell()->tabContext(RootShell::kBible),
                                   {{"book", "2"}, {"chapter", "3"}});
  ASSERT_NE(exodus, nullptr);
  EXPECT_EQ(dynamic_cast<BibleVerseScreen&>(*exodus).grid().count(), 0);
}

// For a person to look at: the book list (at the top and at its end), the Psalms grid (at the top and scrolled to the end),
// the Psalm 119 verse grid and the jump sheet over it, light and dark, 560 and 1200 wide, under
// <build>/screenshots/.
TEST(BibleTabScreenshots, BookListAndGrids) {
  for (const bool dark : {false, true}) {
    for (const int width : {560, 1200}) {
      BibleTab t(bundleData(), width, dark);
      ASSERT_TRUE(t.ok());
      const std::string suffix = std::string(dark ? "dark" : "light") + "_" + std::to_string(width);
      auto snap = [&](const std::string& name) {
        ASSERT_TRUE(runUntil([&] { return t.shown(t.nav().topPage()); }));
        test::saveScreenshot(t.window, "bible_" + name + "_" + suffix, 200);
      };
      snap("books");
      // The book list at its end: Revelation wholly above the floating tab bar.
      {
        Gtk::ScrolledWindow* bookScroll = nullptr;
        std::function<void(Gtk::Widget&)> find = [&](Gtk::Widget& w) {
          if (bookScroll == nullptr) bookScroll = dynamic_cast<Gtk::ScrolledWindow*>(&w);
          if (auto* c = dynamic_cast<Gtk::Container*>(&w); c && bookScroll == nullptr) {
            for (Gtk::Widget* child : c->get_children()) find(*child);
          }
        };
        find(t.books());
        ASSERT_NE(bookScroll, nullptr);
        auto adjustment = bookScroll->get_vadjustment();
        adjustment->set_value(adjustment->get_upper());
        snap("books_end");
        adjustment->set_value(0);
      }
      t.books().bookRow(19)->clicked();
      snap("psalms");
      auto* chapters = t.top<BibleChapterScreen>();
      ASSERT_NE(chapters, nullptr);
      // Scrolled to the end: the last chapters drawn under the scroll offset.
      const Glib::RefPtr<Gtk::Adjustment> scroll = chapters->grid().get_vadjustment();
      ASSERT_TRUE(scroll);
      scroll->set_value(scroll->get_upper());
      snap("psalms_end");
      scroll->set_value(0);
      // Scrolled as a touchpad does until Psalm 119 shows.
      ASSERT_TRUE(smoothScrollTo(chapters->grid(), 119));
      snap("psalms_wheel");
      scroll->set_value(0);
      chapters->grid().activate(119);
      auto* verses = t.top<BibleVerseScreen>();
      ASSERT_NE(verses, nullptr);
      ASSERT_TRUE(runUntil([&] { return verses->grid().count() == 176; }));
      snap("psalm119");
      // The reader's jump sheet over it, verse 105 selected, once it has slid in.
      showVerseJumpSheet(t.app->shell()->tabContext(RootShell::kBible), 19, 119, 105);
      CvNavigator& outer = t.app->shell()->tabContext(RootShell::kBible).outermostNavigator();
      ASSERT_TRUE(runUntil([&] { return outer.hasModal() && outer.topModal()->get_mapped(); }));
      test::saveScreenshot(t.window, "bible_jump_" + suffix, 1000);
    }
  }
}

}  // namespace
}  // namespace cv
