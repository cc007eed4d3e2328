// The version chip and the version pickers on real widgets: the primary picker on the bundled
// content, and the search picker over four versions with a stale stored key.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "root_shell_gtk.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "screens/bible/bible_version_chip.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "screens/bible/verse_grid.h"
#include "screens/bible/verse_jump_sheet.h"
#include "widgets/version_sheet.h"

namespace cv {
namespace {

using test::runUntil;

// One app window over `dataDir` and the store at `prefs`.
struct PickerWindow : test::AppWindow {
  // The shell is not awaited here, so the constructor returns before it may be there. Call
  // started() and check its result first: home() dereferences app->shell(), and top(), sheet() and
  // pushChip() go through home().
  PickerWindow(const std::string& dataDir, const std::string& prefs, int width = 560)
      : test::AppWindow({.width = width, .dataDir = dataDir, .prefsPath = prefs, .waitForShell = false}) {}
  bool started() { return waitForShell(); }
  ScreenContext& home() { return app->shell()->tabContext(RootShell::kHome); }
  CvNavigator& top() { return home().outermostNavigator(); }
  // Null both when no modal is open and when the top one is of another type, which is why the
  // tests wait for a non-null result before they touch the sheet.
  VersionSheet* sheet() { return dynamic_cast<VersionSheet*>(top().topModal()); }
  // A page holding the chip, pushed on the home tab.
  BibleVersionChip& pushChip() {
    // Both widgets are managed, so their containers own them. The reference handed back is good
    // only while the page lives, and the page goes with the window.
    auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto* chip = Gtk::make_managed<BibleVersionChip>(home());
    page->pack_start(*chip, Gtk::PACK_SHRINK);
    page->show_all();
    // Set before the push, so that the page arrives without a transition the caller would have to
    // wait out.
    home().navigator.setTransitionDuration(0);
    home().navigator.push(*page);
    return *chip;
  }
};

// Replaces the whole file, with line ends kept as given. If the file can't be opened the stream is
// already in a failed state, the write does nothing and the result is false.
bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Two windows run one after the other over the same store file. The first picks WEB and flushes
// the store; the second has to show WEB from the file alone.
TEST(VersionPicker, ChipPicksWebAtOnceAndKeepsItAfterARestart) {
  const std::string data = std::string(CV_BUNDLE_DIR) + "/data";
  // A new directory means no stored choice, so the first window shows the default, KJV. The path
  // is kept in a variable because the second window must open the same file.
  const std::string prefs = test::makeTempDir("chip") + "/prefs.sqlite3";
  {
    // The inner block destroys this window before the second one opens the same store.
    PickerWindow w(data, prefs);
    ASSERT_TRUE(w.started());
    BibleVersionChip& chip = w.pushChip();
    EXPECT_EQ(chip.labelText(), "KJV · King James Version");
    chip.clicked();
    // Being on top of the navigator is not enough: the sheet must also be mapped before its rows
    // are clicked.
    ASSERT_TRUE(runUntil([&] { return w.sheet() != nullptr && w.sheet()->get_mapped(); }, 5000));
    VersionSheet& sheet = *w.sheet();

    // Every bundled English version sits under one "ENGLISH" heading, the primary ticked.
    int english = 0;
    for (const BibleVersion& v : w.app->state().repo().versions()) {
      if (v.language() != "en") continue;
      ++english;
      ASSERT_NE(sheet.row(v.key()), nullptr) << v.key();
    }
    // Without this, a bundle with no English versions would let the loop above pass having checked
    // nothing.
    EXPECT_GE(english, 2);
    EXPECT_EQ(sheet.selection(), (std::set<std::string>{"kjv"}));
    ASSERT_NE(sheet.row("web"), nullptr);

    // The pick closes the sheet, so neither `sheet` nor its rows are used after this click.
    sheet.row("web")->clicked();
    EXPECT_EQ(chip.labelText(), "WEB · World English Bible") << "relabelled at once";
    EXPECT_EQ(w.app->state().bibleLang(), "web");
    EXPECT_TRUE(runUntil([&] { return !w.top().hasModal(); }, 5000)) << "a pick closes the sheet";
    // The write lands before the window goes.
    ASSERT_TRUE(runUntil([&] { return w.app->state().prefs() != nullptr; }, 5000));
    // prefs() gives out a const pointer and flush() needs a mutable one, hence the cast. The
    // returned future is polled below, which keeps the window alive until the flush is done.
    auto flushed = const_cast<PrefsStore*>(w.app->state().prefs())->flush();
    ASSERT_TRUE(runUntil([&] { return flushed.isReady(); }));
  }
  PickerWindow again(data, prefs);
  ASSERT_TRUE(again.started());
  // The label was KJV on an empty store, so WEB here can only have come from what the first window
  // wrote.
  EXPECT_EQ(again.pushChip().labelText(), "WEB · World English Bible");
}

// Opens the sheet afresh for each way of closing it, then checks that a drag of 10 leaves it open
// where one of 120 closed it.
TEST(VersionPicker, SheetClosesOnEscapeScrimAndHandleDrag) {
  const std::string data = std::string(CV_FIXTURES_DIR) + "/content";
  PickerWindow w(data, test::makeTempDir("close") + "/prefs.sqlite3");
  ASSERT_TRUE(w.started());
  for (int way = 0; way < 2; ++way) {
    showBibleVersionPicker(w.home());
    ASSERT_TRUE(runUntil([&] { return w.sheet() != nullptr && w.sheet()->get_mapped(); }, 5000));
    if (way == 0) {
      EXPECT_TRUE(w.top().dismissTopModal());  // what Escape and a scrim click do
    } else {
      // Emits the gesture's end directly, with the x and y offsets as arguments. They pass through
      // C varargs, so they must be written as doubles: a plain 0 or 120 would be read with the
      // wrong type.
      g_signal_emit_by_name(w.sheet()->handleDrag()->gobj(), "drag-end", 0.0, 120.0);
    }
    EXPECT_TRUE(runUntil([&] { return !w.top().hasModal(); }, 5000)) << way;
  }
  // A short drag keeps it open.
  showBibleVersionPicker(w.home());
  ASSERT_TRUE(runUntil([&] { return w.sheet() != nullptr; }, 5000));
  g_signal_emit_by_name(w.sheet()->handleDrag()->gobj(), "drag-end", 0.0, 10.0);
  // There is no event to wait for when nothing should happen, so the main loop runs for a while to
  // give a wrong close the chance to show.
  test::pumpFor(50);
  EXPECT_TRUE(w.top().hasModal());
  w.top().dismissTopModal();
}

// Builds its own content tree, stores a selection holding a version that then drops out, and walks
// the ticks from one up to the cap of three and back to two.
TEST(VersionPicker, SearchPickerCapsAtThreeAndIgnoresAStaleKey) {
  // Five listed versions; the ASV file is garbage, so it leaves the list once loaded.
  const std::string root = test::makeTempDir("search");
  // Works on a copy because the test overwrites and adds files, and other tests read the same
  // fixtures.
  ASSERT_TRUE(test::copyTree(std::string(CV_FIXTURES_DIR) + "/content/assets", root + "/assets"));
  const std::string d = root + "/assets/data/";
  ASSERT_TRUE(writeFile(d + "bible_asv.json", "{ not json"));
  std::ifstream kjv(d + "bible_kjv.json");
  // The extra parentheses round the first iterator matter: without them this line would declare a
  // function instead of a string.
  const std::string kjvText((std::istreambuf_iterator<char>(kjv)), std::istreambuf_iterator<char>());
  // The two added versions reuse the KJV text, so their content parses and they stay listed; only
  // the file names set them apart.
  ASSERT_TRUE(writeFile(d + "bible_sn.json", kjvText));
  ASSERT_TRUE(writeFile(d + "bible_nd.json", kjvText));
  ASSERT_TRUE(writeFile(root + "/assets/AssetManifest.json",
                        R"(["assets/data/bible_books.json","assets/data/bible_kjv.json","assets/data/bible_asv.json",)"
                        R"("assets/data/bible_web.json","assets/data/bible_sn.json","assets/data/bible_nd.json"])"));
  PickerWindow w(root, root + "/prefs.sqlite3");
  ASSERT_TRUE(w.started());
  AppState& app = w.app->state();
  // Five, since listing goes by the manifest: the broken ASV file still counts until something
  // tries to load it.
  ASSERT_EQ(app.repo().versions().size(), 5u);
  // Stored while ASV is still listed; the failed load below is what makes this key stale.
  app.setSearchVersions({"asv", "kjv"});
  bool loaded = false;
  app.ensureBibleLoaded("asv").onComplete([&](const Future<void>&) { loaded = true; });
  // Waits for both the end of the load and the loss of the version, as the callback alone does not
  // show that the list has changed.
  ASSERT_TRUE(runUntil([&] { return loaded && !app.repo().versionFor("asv"); }, 10000));
  ASSERT_EQ(app.repo().versions().size(), 4u);

  showBibleSearchVersionPicker(w.home());
  ASSERT_TRUE(runUntil([&] { return w.sheet() != nullptr && w.sheet()->get_mapped(); }, 5000));
  VersionSheet& sheet = *w.sheet();
  EXPECT_EQ(sheet.row("asv"), nullptr);
  EXPECT_EQ(sheet.selection(), (std::set<std::string>{"kjv"})) << "the stale key is not counted";

  // The last visible tick stays; the store never gets an empty list.
  sheet.row("kjv")->clicked();
  EXPECT_EQ(app.searchVersions(), (std::vector<std::string>{"kjv"}));

  sheet.row("nd")->clicked();
  // Third tick: kjv, nd, web. A counted "asv" would have filled the cap at nd and blocked this
  // one. The click order is nd then web, while the stored order below has web first.
  sheet.row("web")->clicked();
  EXPECT_EQ(app.searchVersions(), (std::vector<std::string>{"kjv", "web", "nd"})) << "table order";
  EXPECT_FALSE(sheet.row("sn")->get_sensitive()) << "disabled at the cap";
  EXPECT_TRUE(sheet.row("web")->get_sensitive());
  // The same click that was refused earlier now works, because two other ticks remain. Three
  // become two, which frees the "sn" row.
  sheet.row("kjv")->clicked();
  EXPECT_TRUE(sheet.row("sn")->get_sensitive()) << "enabled again below the cap";
  EXPECT_EQ(app.searchVersions(), (std::vector<std::string>{"web", "nd"}));
  EXPECT_TRUE(w.top().hasModal()) << "the search picker stays open";
  w.top().dismissTopModal();
  EXPECT_TRUE(runUntil([&] { return !w.top().hasModal(); }, 5000));
}

// This picker hands its answer to the caller through a future and leaves the state alone, so both
// the split and the primary language are checked for being unchanged.
TEST(VersionPicker, SecondPickerReturnsThePickAndChangesNothing) {
  PickerWindow w(std::string(CV_FIXTURES_DIR) + "/content", test::makeTempDir("second") + "/prefs.sqlite3");
  ASSERT_TRUE(w.started());
  std::optional<std::string> got;
  bool done = false;
  showBibleSecondVersionPicker(w.home()).onComplete([&](const Future<std::optional<std::string>>& f) {
    // An empty optional is a possible answer too, so `done` is kept apart from `got` to tell
    // "answered with nothing" from "not answered yet".
    got = *f.peek();
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return w.sheet() != nullptr && w.sheet()->get_mapped(); }, 5000));
  EXPECT_EQ(w.sheet()->row("kjv"), nullptr) << "the primary is not offered";
  ASSERT_NE(w.sheet()->row("web"), nullptr);
  w.sheet()->row("web")->clicked();
  ASSERT_TRUE(runUntil([&] { return done; }, 5000));
  EXPECT_EQ(got, std::optional<std::string>("web"));
  EXPECT_EQ(w.app->state().bibleSplitLang(), std::nullopt);
  EXPECT_EQ(w.app->state().bibleLang(), "kjv");
}

// The grid in a scrolled window of its own, 176 verses, verse 105 selected, verse 3 commented.
struct GridWindow {
  Gtk::Window window;
  Gtk::ScrolledWindow* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  std::vector<int> taps;
  // The callback captures `this`, so the struct must stay where it was built. The insets of 16 are
  // where the 16s in the tests below come from.
  VerseGrid* grid = Gtk::make_managed<VerseGrid>(176, [this](int v) { taps.push_back(v); }, 105,
                                                 CvInsets{16, 16, 16, 16}, std::set<int>{3});
  GridWindow() {
    // With no sideways scrolling the grid has to fit the window's width, so its column count
    // follows a resize.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->add(*grid);
    window.add(*scroll);
    window.set_default_size(560, 600);
    window.show_all();
  }
  // The rectangle is in the grid's own coordinates and moves with layout and scrolling, so take
  // the point after a resize or scroll, not before.
  CvPoint middle(int cell) const {
    const Gdk::Rectangle r = grid->cellRect(cell);
    return {r.get_x() + r.get_width() / 2.0, r.get_y() + r.get_height() / 2.0};
  }
};

TEST(VerseGridUi, ReflowsOnResizeKeepingItsCellsAndNames) {
  GridWindow w;
  VerseGrid& grid = *w.grid;
  ASSERT_TRUE(runUntil([&] { return grid.get_allocated_width() > 500; }, 5000));
  // The first row is therefore 1 to 5, which is why cell 6 serves as the one below cell 1 further
  // down.
  EXPECT_EQ(grid.columns(), 5);
  EXPECT_EQ(grid.cellModel(105).name, "verse105");
  EXPECT_TRUE(grid.cellModel(105).selected);
  EXPECT_EQ(grid.cellNamed("commentedVerse3"), 3);
  // A comment changes the cell's name rather than adding a second one. Cells count from 1, so 0
  // means no such cell.
  EXPECT_EQ(grid.cellNamed("verse3"), 0);
  EXPECT_TRUE(grid.get_can_focus());
  // Row by row, square, ten apart.
  const Gdk::Rectangle first = grid.cellRect(1), second = grid.cellRect(2), below = grid.cellRect(6);
  EXPECT_EQ(first.get_x(), 16);
  EXPECT_EQ(first.get_width(), first.get_height());
  EXPECT_NEAR(second.get_x() - first.get_x(), first.get_width() + 10, 1);
  EXPECT_EQ(below.get_x(), first.get_x());
  EXPECT_NEAR(below.get_y() - first.get_y(), first.get_height() + 10, 1);
  // Top padding, the distance from the first row to the last, the last row's height and the bottom
  // padding. The tolerance of 1 allows for rounding to whole pixels.
  EXPECT_NEAR(grid.contentHeight(),
              grid.cellRect(176).get_y() - grid.cellRect(1).get_y() + 16 + grid.cellRect(176).get_height() + 16, 1);

  w.window.resize(1200, 600);
  ASSERT_TRUE(runUntil([&] { return grid.columns() > 5; }, 5000));
  EXPECT_EQ(grid.columns(), verseGridColumns(grid.get_allocated_width(), CvInsets{16, 16, 16, 16}));
  const int columns = grid.columns();
  EXPECT_EQ(grid.cellRect(columns).get_y(), grid.cellRect(1).get_y()) << "a full first row";
  EXPECT_EQ(grid.cellRect(columns + 1).get_x(), 16) << "the next row starts at the left";
  EXPECT_GT(grid.cellRect(columns + 1).get_y(), grid.cellRect(1).get_y());
  EXPECT_EQ(grid.cellModel(105).name, "verse105") << "the same cells, moved";
  const CvPoint at = w.middle(105);
  test::sendClick(grid, at.x, at.y);
  EXPECT_EQ(w.taps, std::vector<int>{105});

  grid.setCount(3);
  EXPECT_EQ(grid.count(), 3);
  // A cell past the count gives an empty rectangle and can't be activated, so old numbers do no
  // harm after the grid shrinks.
  EXPECT_EQ(grid.cellRect(105).get_width(), 0);
  EXPECT_FALSE(grid.activate(105));
  int minimum = 0, natural = 0;
  grid.get_preferred_height_for_width(grid.get_allocated_width(), minimum, natural);
  EXPECT_NEAR(natural, 16 + grid.cellRect(1).get_height() + 16, 1) << "one row of three";
}

TEST(VerseGridUi, ThePointerTapsOnlyWhenItLetsGoOverTheCellItPressed) {
  GridWindow w;
  VerseGrid& grid = *w.grid;
  ASSERT_TRUE(runUntil([&] { return grid.cellRect(1).get_width() > 1; }, 5000));
  const Gdk::Rectangle one = grid.cellRect(1);
  struct Case {
    const char* what;
    CvPoint press, release;
    std::vector<int> taps;
  };
  // Tiles are 10 apart, so 5 past the right edge of cell 1 is the middle of the gap.
  const CvPoint gap{one.get_x() + one.get_width() + 5.0, one.get_y() + 10.0};  // between 1 and 2
  // The corner case presses and releases at different points of one cell, so the cell counts and
  // not the exact spot. In the last case x = 20 lies under cell 176, which starts its row, so the
  // bottom padding alone makes it a miss.
  for (const Case& c : {Case{"on cell 7", w.middle(7), w.middle(7), {7}},
                        Case{"a tile's corner", {one.get_x() + 1.0, one.get_y() + 1.0}, w.middle(1), {1}},
                        Case{"pressed 7, let go on 8", w.middle(7), w.middle(8), {}},
                        Case{"in the gap", gap, gap, {}},
                        Case{"in the padding", {4, 4}, {4, 4}, {}},
                        Case{"below the last row", {20, grid.contentHeight() - 4.0},
                             {20, grid.contentHeight() - 4.0}, {}}}) {
    w.taps.clear();
    test::sendPointer(grid, GDK_BUTTON_PRESS, c.press.x, c.press.y);
    if (!c.taps.empty()) {
      EXPECT_EQ(grid.pressedCell(), c.taps[0]) << c.what;
    }
    test::sendPointer(grid, GDK_BUTTON_RELEASE, c.release.x, c.release.y);
    EXPECT_EQ(w.taps, c.taps) << c.what;
    // The pressed cell is cleared by the release whether or not it tapped; a leftover would spoil
    // the next case.
    EXPECT_EQ(grid.pressedCell(), 0) << c.what;
  }
  // Hover follows the pointer over the tiles only.
  test::sendPointer(grid, GDK_MOTION_NOTIFY, w.middle(12).x, w.middle(12).y);
  EXPECT_EQ(grid.hoveredCell(), 12);
  test::sendPointer(grid, GDK_MOTION_NOTIFY, gap.x, gap.y);
  EXPECT_EQ(grid.hoveredCell(), 0);
}

// In a scrolled window the grid is the scrolled child itself: it gets the visible height, sets
// the scroll range to its rows, and draws and hit-tests under the offset.
TEST(VerseGridUi, ScrollsItselfInAScrolledWindow) {
  GridWindow w;
  VerseGrid& grid = *w.grid;
  ASSERT_TRUE(runUntil([&] { return grid.cellRect(1).get_width() > 1; }, 5000));
  // GTK puts a viewport round a child that can't scroll itself, so a direct parent shows that the
  // grid is taken as scrollable.
  EXPECT_EQ(grid.get_parent(), w.scroll) << "no viewport in between";
  const Glib::RefPtr<Gtk::Adjustment> adj = w.scroll->get_vadjustment();
  EXPECT_EQ(grid.get_allocated_height(), w.scroll->get_allocated_height());
  EXPECT_EQ(adj->get_upper(), grid.contentHeight());
  EXPECT_EQ(adj->get_page_size(), grid.get_allocated_height());
  const Gdk::Rectangle top = grid.cellRect(100);
  // Adding the cell's y less 40 leaves its top at 40: a cell at 1900 needs 1860 more offset.
  adj->set_value(adj->get_value() + top.get_y() - 40);
  EXPECT_EQ(grid.cellRect(100).get_y(), 40) << "cells move up by the offset";
  EXPECT_EQ(grid.cellRect(100).get_x(), top.get_x());
  const CvPoint at = w.middle(100);
  test::sendClick(grid, at.x, at.y);
  EXPECT_EQ(w.taps, std::vector<int>{100});
  // A press on a cell cut by the bottom edge takes the focus without scrolling: the release,
  // where the pointer still is, taps that cell.
  const int page = grid.get_allocated_height();
  int cut = 0;
  // Steps by whole rows, looking at the first cell of each, and stops at the first that crosses
  // the bottom edge. At least 4 pixels of it must show, so the click 2 below its top lands on the
  // visible part.
  for (int n = 1; n <= grid.count() && cut == 0; n += grid.columns()) {
    const Gdk::Rectangle r = grid.cellRect(n);
    if (r.get_y() < page - 4 && r.get_y() + r.get_height() > page) cut = n;
  }
  ASSERT_GT(cut, 0);
  const double offset = adj->get_value();
  w.taps.clear();
  test::sendClick(grid, w.middle(cut).x, grid.cellRect(cut).get_y() + 2.0);
  EXPECT_EQ(w.taps, std::vector<int>{cut});
  EXPECT_EQ(adj->get_value(), offset);
  // Past the end the value is clamped to the last page, and a shorter grid pulls it back.
  adj->set_value(1e6);
  EXPECT_EQ(adj->get_value(), adj->get_upper() - adj->get_page_size());
  // Twelve cells in five columns make three rows, which fit the window, so there is nothing left
  // to scroll and the offset must return to 0.
  grid.setCount(12);
  ASSERT_TRUE(runUntil([&] { return adj->get_upper() <= grid.get_allocated_height(); }, 5000));
  EXPECT_EQ(adj->get_value(), 0);
  EXPECT_EQ(grid.cellRect(1).get_y(), 16);
}

TEST(VerseGridUi, KeysMoveTheFocusBetweenCellsKeepItInViewAndTap) {
  GridWindow w;
  VerseGrid& grid = *w.grid;
  ASSERT_TRUE(runUntil([&] { return grid.cellRect(1).get_width() > 1; }, 5000));
  grid.grab_focus();
  ASSERT_TRUE(grid.is_focus());
  EXPECT_EQ(grid.focusedCell(), 105) << "the focus starts on the selected verse";
  struct Case {
    guint key;
    int want;
  };
  // 5 columns: 176 is alone in its row. (A step off the grid is the model's table.)
  for (const Case& c : {Case{GDK_KEY_Home, 1}, Case{GDK_KEY_Right, 2}, Case{GDK_KEY_Down, 7},
                        Case{GDK_KEY_KP_Right, 8}, Case{GDK_KEY_End, 176}, Case{GDK_KEY_Up, 171},
                        Case{GDK_KEY_Right, 172}, Case{GDK_KEY_Left, 171}, Case{GDK_KEY_Left, 170},
                        Case{GDK_KEY_Right, 171}}) {
    // Sent to the window, not the grid, so the key arrives by way of the keyboard focus.
    test::sendKey(w.window, c.key);
    EXPECT_EQ(grid.focusedCell(), c.want) << gdk_keyval_name(c.key);
  }
  // The focused cell came into view: the window is 600 high and 171 sits near the end.
  int x = 0, y = 0;
  ASSERT_TRUE(grid.translate_coordinates(*w.scroll, grid.cellRect(171).get_x(), grid.cellRect(171).get_y(), x, y));
  EXPECT_GE(y, 0);
  EXPECT_LE(y + grid.cellRect(171).get_height(), w.scroll->get_allocated_height());
  EXPECT_TRUE(w.taps.empty());
  test::sendKey(w.window, GDK_KEY_Return);
  test::sendKey(w.window, GDK_KEY_Left);
  test::sendKey(w.window, GDK_KEY_space);
  // Two taps in all: Return on 171, then Space on 170 after the step left. The arrow itself adds
  // none.
  EXPECT_EQ(w.taps, (std::vector<int>{171, 170}));
  EXPECT_TRUE(grid.is_focus());
}

TEST(VerseJumpSheet, OffersTheChaptersVersesAndAnswersTheTappedOne) {
  PickerWindow w(std::string(CV_BUNDLE_DIR) + "/data", test::makeTempDir("jump") + "/prefs.sqlite3");
  ASSERT_TRUE(w.started());
  bool loaded = false;
  w.app->state().ensureBibleLoaded("kjv").onComplete([&](const Future<void>&) { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 30000));

  bool empty = false;
  // Nothing is found for book 99, so the future answers with an empty optional and no sheet opens.
  // `empty` turns true only on that answer, not while it is pending.
  showVerseJumpSheet(w.home(), 99, 1).onComplete([&](const Future<std::optional<int>>& f) {
    empty = !f.peek()->has_value();
  });
  EXPECT_TRUE(runUntil([&] { return empty; }, 5000)) << "no verses: nothing to jump to";
  EXPECT_FALSE(w.top().hasModal());

  std::optional<int> got;
  showVerseJumpSheet(w.home(), 19, 119, 3).onComplete([&](const Future<std::optional<int>>& f) { got = *f.peek(); });
  // Asks the navigator for the modal as a plain widget, because sheet() recognises a VersionSheet
  // only.
  ASSERT_TRUE(runUntil([&] { return w.top().hasModal() && w.top().topModal()->get_mapped(); }, 5000));
  Gtk::Widget& sheet = *w.top().topModal();
  std::vector<VerseGrid*> grids;
  test::collectAll(sheet, grids);
  ASSERT_EQ(grids.size(), 1u);
  EXPECT_EQ(grids[0]->count(), 176);
  std::vector<Gtk::Label*> labels;
  test::collectAll(sheet, labels);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[0]->get_text(), "Psalms 119 · Jump to verse");
  // A mapped sheet may not have its cells laid out yet, and a click worked out from an empty
  // rectangle would miss.
  ASSERT_TRUE(runUntil([&] { return grids[0]->cellRect(105).get_width() > 1; }, 5000));
  test::saveScreenshot(w.window, "verse_jump_sheet", 1000);  // once the sheet has slid in
  // Read after the screenshot's wait, so the click uses the cell's place in the settled sheet.
  const Gdk::Rectangle cell = grids[0]->cellRect(105);
  test::sendClick(*grids[0], cell.get_x() + cell.get_width() / 2.0, cell.get_y() + cell.get_height() / 2.0);
  ASSERT_TRUE(runUntil([&] { return got.has_value(); }, 5000));
  EXPECT_EQ(*got, 105);
  EXPECT_TRUE(runUntil([&] { return !w.top().hasModal(); }, 5000));
}

}  // namespace
}  // namespace cv
