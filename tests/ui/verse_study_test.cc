// The verse study sheet on real widgets: every tab on the study fixtures (counts, rows, tiles,
// "See also", "Show more", the source chip, copies by long press and right click, the reader
// opened on the tab's stack), a Shona title, the fixture content without study data, the
// bundled content with every version, closing mid-load, and screenshots of every tab.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/prefs_store.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "support/app_harness.h"
#include "support/fake_clipboard.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "screens/bible/commentary_list.h"
#include "screens/bible/compare_list.h"
#include "screens/bible/cross_ref_list.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "screens/bible/verse_study_sheet.h"

namespace cv {
namespace {

using test::findByName;
using test::runUntil;

// The content fixtures with the study overlay, copied once per run.
const std::string& studyData() {
  // The lambda runs on the first call and its result is kept, so every later caller in the same
  // process gets the same folder. A test that wrote into it would change what the tests after it
  // read.
  static const std::string dir = [] {
    const std::string d = test::makeTempDir("study-data");
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not compile
    // in a lambda that must return the path. The study files go into the same folder after the
    // base content.
    EXPECT_TRUE(test::copyTree(std::string(CV_FIXTURES_DIR) + "/content", d));
    EXPECT_TRUE(test::copyTree(std::string(CV_FIXTURES_DIR) + "/verse_study", d));
    return d;
  }();
  return dir;
}
// The same content without the study files, read in place from the fixtures instead of being
// copied.
std::string plainData() { return std::string(CV_FIXTURES_DIR) + "/content"; }
std::string bundleData() { return std::string(CV_BUNDLE_DIR) + "/data"; }

// The app over `dataDir` with a fresh store; sheets open from the home tab with a fake clipboard.
struct StudyWindow : test::AppWindow {
  // Handed to the sheet through ctx, so the tests can read back what a share, a long press or a
  // copy button wrote.
  FakeClipboard clipboard;
  // Optional because it can be filled only in the constructor body, once the base has built the
  // app. It stays empty when the app has no shell, so top(), tab() and open() need a window that
  // has one.
  std::optional<ScreenContext> ctx;

  explicit StudyWindow(const std::string& dataDir, bool dark = false)
      : test::AppWindow({.dataDir = dataDir, .desktopDark = dark}) {
    if (app->shell() == nullptr) return;
    const ScreenContext& home = app->shell()->tabContext(RootShell::kHome);
    // Each service of the home tab is passed on as it is, except the clipboard. Navigation and
    // toasts therefore still happen in the real app, which is why the tests can look for the
    // "Copied" toast on app->toasts() while the text itself lands in the fake.
    ctx.emplace(ScreenContext{.state = home.state,
                              .navigator = home.navigator,
                              .theme = home.theme,
                              .toasts = home.toasts,
                              .clipboard = clipboard,
                              .launcher = home.launcher,
                              .clock = home.clock,
                              .frames = home.frames,
                              .timers = home.timers,
                              .bundle = home.bundle,
                              .userDirs = home.userDirs});
    // Dark is asked for twice, as the desktop's preference in the base options and here as the
    // app's own theme mode.
    if (dark) app->state().setThemeMode(ThemeMode::dark);
  }
  // The sheet is a modal on the outermost navigator, while a reader opened from it is pushed on
  // the home tab's own stack. Tests about closing look at top(), tests about opened pages look at
  // tab().
  CvNavigator& top() { return ctx->outermostNavigator(); }
  CvNavigator& tab() { return ctx->navigator; }
  // Null when nothing is open or when the topmost modal is some other widget, so it can be polled
  // while a sheet opens or closes.
  VerseStudySheet* sheet() { return dynamic_cast<VerseStudySheet*>(top().topModal()); }

  // Opens the sheet and waits until it is mapped, not until its data is there; callers wait for
  // the list or the counts they need. With `end` the passage is a range, so verse 5 and end 7 give
  // "John 3:5-7". With chapterScope the title leaves the verse out, as in "John 3". The returned
  // reference is good only while that sheet lives.
  VerseStudySheet& open(int book, int chapter, StudyTab tab, int verse, bool chapterScope = false,
                        std::optional<int> end = std::nullopt) {
    // Kept so that a test can wait for the sheet's end with isReady(). Each open() replaces it, so
    // it speaks for the latest sheet.
    closed = showVerseStudySheet(*ctx, book, chapter, tab, verse, chapterScope, end);
    EXPECT_TRUE(runUntil([&] { return sheet() != nullptr && sheet()->get_mapped(); }));
    return *sheet();
  }
  // Waits until the commentary and cross references have loaded (their counts are settled).
  bool studyLoaded() {
    // The KJV is waited for as well because a cross reference falls back to its text when the
    // primary version has none. Loaded does not mean there is any data: this also turns true on
    // the content without study files.
    return runUntil([&] {
      return state().repo().studyData().loaded() && state().repo().loadedCrossRefs() != nullptr &&
             state().repo().bibleResident("kjv");
    });
  }
  std::string screenshot(const std::string& name) {
    const std::string dir = std::string(CV_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    // The picture is read from the window's own pixels, so a redraw is queued and the main loop
    // run for a while first; otherwise the file could show the state before the last change.
    window.queue_draw();
    test::pumpFor(200);
    auto win = window.get_window();
    auto pixbuf = Gdk::Pixbuf::create(win, 0, 0, win->get_width(), win->get_height());
    // An empty pixbuf means the window could not be read. No file is written then, and the path is
    // returned all the same.
    if (pixbuf) pixbuf->save(path, "png");
    return path;
  }

  // Completes when the sheet opened last has closed.
  Future<void> closed;
};

std::string u8(const std::u16string& s) { return text::u8(s); }

TEST(VerseStudySheet, CrossReferencesOnTheFixtures) {
  StudyWindow w(studyData());
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::crossRefs, 16);
  ASSERT_TRUE(w.studyLoaded());
  // The repository can be done before the sheet has taken the result in, so the sheet's own count
  // is awaited too. The checks below then need no waiting.
  ASSERT_TRUE(runUntil([&] { return sheet.crossRefList() != nullptr && sheet.counts().commentary == 3; }));
  EXPECT_EQ(sheet.titleText(), "John 3:16");
  EXPECT_EQ(sheet.subtitleText(), "Cross-references");
  EXPECT_EQ(sheet.segmentText(StudyTab::crossRefs), "3");
  EXPECT_EQ(sheet.segmentText(StudyTab::commentary), "3");
  EXPECT_TRUE(sheet.segment(StudyTab::crossRefs).get_active());
  EXPECT_FALSE(sheet.segment(StudyTab::commentary).get_active());
  EXPECT_EQ(sheet.segment(StudyTab::crossRefs).get_tooltip_text(), "Cross-references");
  EXPECT_TRUE(sheet.credit().get_visible());

  CrossRefList& list = *sheet.crossRefList();
  ASSERT_EQ(list.rowCount(), 3);
  EXPECT_EQ(u8(list.rowModel(0).label), "Genesis 1:1");
  EXPECT_EQ(u8(list.rowModel(1).label), "Psalms 23:1-3");
  // A reference to several verses carries the verse numbers in its text, while the single verse of
  // row 0 has none.
  EXPECT_TRUE(u8(list.rowModel(1).shown).starts_with("1 The LORD is my shepherd"));
  auto* firstText = dynamic_cast<Gtk::Label*>(findByName(list.rowButton(0), "crossRefText"));
  ASSERT_NE(firstText, nullptr);
  EXPECT_EQ(firstText->get_text(), "In the beginning God created the heaven and the earth.");
  // The primary version is the KJV here and has the verse itself, so nothing is marked as borrowed
  // from it.
  EXPECT_FALSE(findByName(list.rowButton(0), "crossRefKjvBadge")->get_visible());

  // The share button copies the tab: heading, labels, credit and link.
  sheet.shareButton().clicked();
  // The share is waited for, unlike the row copies further down, which are checked straight after
  // the gesture.
  ASSERT_TRUE(runUntil([&] { return !w.clipboard.texts().empty(); }));
  EXPECT_TRUE(w.clipboard.last().starts_with("Cross-references — John 3:16\n\nGenesis 1:1\nPsalms 23:1-3\nJohn 3:3\n\n"))
      << w.clipboard.last();
  EXPECT_TRUE(w.clipboard.last().ends_with("/bible/John.3.16"));
  EXPECT_TRUE(runUntil([&] { return w.app->toasts().text() == L::get("copiedToShare"); }));

  // A long press copies the row, and the release that ends it opens nothing.
  int requests = 0;
  // Counts what the sheet asks for when a row is activated, so an unwanted opening shows up even
  // before any page is pushed.
  sheet.signal_readerRequested().connect([&](const ScreenArgs&) { ++requests; });
  // The gesture's signal is emitted directly with an x and a y, with no real pointer involved. The
  // clicked() after it plays the release, which GTK would report as an ordinary click on the
  // button. The row has to remember that the hold was already used up.
  g_signal_emit_by_name(list.longPress(1)->gobj(), "pressed", 10.0, 10.0);
  list.rowButton(1).clicked();
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(w.sheet() != nullptr) << "a long press leaves the sheet open";
  EXPECT_EQ(w.clipboard.last(), crossRefCopyText(list.rowModel(1).text.text, u"Psalms 23:1-3"));
  EXPECT_TRUE(w.clipboard.last().starts_with("1 The LORD is my shepherd; I shall not want. 2 He maketh"));
  EXPECT_TRUE(runUntil([&] { return w.app->toasts().text() == "Copied"; }));

  // A right click copies too.
  g_signal_emit_by_name(list.rightClick(0)->gobj(), "pressed", 1, 10.0, 10.0);
  EXPECT_EQ(w.clipboard.last(), crossRefCopyText(list.rowModel(0).text.text, u"Genesis 1:1"));
}

// The real held button (XTest): the copy comes while the button is still down, and the release
// that ends the hold opens nothing.
TEST(VerseStudySheetPointer, AHeldButtonCopiesTheRowAndItsReleaseOpensNothing) {
  StudyWindow w(studyData());
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::crossRefs, 16);
  ASSERT_TRUE(w.studyLoaded());
  ASSERT_TRUE(runUntil([&] { return sheet.crossRefList() != nullptr && sheet.crossRefList()->rowCount() == 3; }));
  CrossRefList& list = *sheet.crossRefList();
  Gtk::Button& held = list.rowButton(1);
  // GTK gives a widget a 1 by 1 allocation until it is laid out. Without this wait the centre
  // computed below could lie outside the row and the pointer would press something else.
  ASSERT_TRUE(runUntil([&] { return held.get_mapped() && held.get_allocated_height() > 1; }));
  int requests = 0;
  sheet.signal_readerRequested().connect([&](const ScreenArgs&) { ++requests; });

  test::pointerMoveTo(held, held.get_allocated_width() / 2.0, held.get_allocated_height() / 2.0);
  test::pointerButton(true);
  // The button stays down until the copy is seen, which proves that the hold alone makes it. The
  // hold has to run its full time on the real clock, so the wait has its own limit.
  ASSERT_TRUE(runUntil([&] { return !w.clipboard.texts().empty(); }, 10000)) << "no copy while held";
  EXPECT_EQ(w.clipboard.last(), crossRefCopyText(list.rowModel(1).text.text, u"Psalms 23:1-3"));
  EXPECT_TRUE(runUntil([&] { return w.app->toasts().text() == "Copied"; }));
  test::pointerButton(false);
  // The release comes through the X server as an event. The loop must run before the absence of a
  // request means anything.
  test::pumpFor(100);
  EXPECT_EQ(requests, 0) << "the release after a hold opens nothing";
  EXPECT_TRUE(w.sheet() != nullptr);
  EXPECT_EQ(w.clipboard.texts().size(), 1u) << "one copy per hold";
}

TEST(VerseStudySheet, ARowOpensTheReaderOnTheTabStackAndUnknownBooksStay) {
  StudyWindow w(studyData());
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::crossRefs, 5, false, 7);
  ASSERT_TRUE(w.studyLoaded());
  ASSERT_TRUE(runUntil([&] { return sheet.crossRefList() != nullptr; }));
  EXPECT_EQ(sheet.titleText(), "John 3:5-7");
  CrossRefList& list = *sheet.crossRefList();
  // The title covers the whole range 5-7, but the references are looked up by its first verse.
  ASSERT_EQ(list.rowCount(), 4) << "the targets of verse 5 alone";
  EXPECT_EQ(u8(list.rowModel(0).label), "Psalms 23:5-9");
  // Book 70 lies outside the 66 books and has no name, so its number stands in the label and the
  // text shows the placeholder.
  EXPECT_EQ(u8(list.rowModel(2).label), "70 1:1");
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(findByName(list.rowButton(2), "crossRefText"))->get_text(),
            "[ omitted in this version ]");

  std::vector<ScreenArgs> requests;
  sheet.signal_readerRequested().connect([&](const ScreenArgs& a) { requests.push_back(a); });
  // An unknown book neither opens nor copies.
  list.rowButton(2).clicked();
  // Called directly, since the row has to refuse the copy itself and not merely lack a gesture for
  // it.
  list.copyRow(2);
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(w.clipboard.texts().empty());
  EXPECT_TRUE(w.top().hasModal());

  // Taken before the click so that the page pushed by the reader can be told from those already on
  // the stack.
  const int pages = w.tab().pageCount();
  list.rowButton(3).clicked();  // Jude 1:1-2
  ASSERT_EQ(requests.size(), 1u);
  // The request carries the start of the passage alone: Jude 1:1-2 becomes book 65, chapter 1,
  // verse 1, all as strings.
  EXPECT_EQ(requests[0], (ScreenArgs{{"book", "65"}, {"chapter", "1"}, {"verse", "1"}}));
  // Pages are counted after the modal has gone and its future has completed, so the navigation
  // that goes with closing is over.
  ASSERT_TRUE(runUntil([&] { return !w.top().hasModal() && w.closed.isReady(); }));
  if (findScreen("BibleReaderScreen") != nullptr) {
    EXPECT_EQ(w.tab().pageCount(), pages + 1) << "pushed on the home tab's stack";
    EXPECT_EQ(w.tab().topPage().get_name(), "BibleReaderScreen");
  } else {
    EXPECT_EQ(w.tab().pageCount(), pages) << "no reader in this build: nothing pushed";
  }
}

TEST(VerseStudySheet, CommentaryTilesKeepTheirStateAcrossNotifications) {
  StudyWindow w(studyData());
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::commentary, 16);
  ASSERT_TRUE(w.studyLoaded());
  ASSERT_TRUE(runUntil([&] { return sheet.commentaryList() != nullptr; }));
  EXPECT_EQ(sheet.subtitleText(), "Pelk comment");
  EXPECT_FALSE(sheet.credit().get_visible());
  CommentaryList& list = *sheet.commentaryList();
  ASSERT_EQ(list.tiles().size(), 3u);
  EXPECT_EQ(list.headings(), std::vector<std::string>{"ON THIS CHAPTER"});

  CommentTile& longTile = *list.tiles()[1];
  // Tile 1 is the long comment. Collapsed, it shows one paragraph ending in an ellipsis; expanded,
  // it shows all 4 and loses its button. Tile 0 is short enough to have no button at all.
  ASSERT_NE(longTile.showMoreButton(), nullptr);
  ASSERT_EQ(longTile.shownParagraphs().size(), 1u);
  EXPECT_TRUE(longTile.shownParagraphs()[0].ends_with("…"));
  EXPECT_EQ(list.tiles()[0]->showMoreButton(), nullptr);
  longTile.showMoreButton()->clicked();
  ASSERT_TRUE(runUntil([&] { return longTile.showMoreButton() == nullptr; }));
  EXPECT_EQ(longTile.shownParagraphs().size(), 4u);
  EXPECT_EQ(list.tiles()[2]->shownParagraphs(),
            (std::vector<std::string>{"A ruler comes by night.", "He leaves with a question."}));

  Gtk::Button& chip = longTile.sourceChip();
  // Fetches the chip's child on each call, so the answer stays right even if a click puts a new
  // label in.
  auto chipText = [&] { return dynamic_cast<Gtk::Label*>(chip.get_child())->get_text(); };
  EXPECT_EQ(chipText(), "DA");
  chip.clicked();
  EXPECT_EQ(chipText(), "Days of Advent");

  // Notifications (a setting, the compare loads) change nothing in the body.
  auto scroll = list.scroller()->get_vadjustment();
  // An adjustment clamps its value to upper minus page size. There must be more than 40 pixels to
  // scroll, or set_value(40) would settle lower and the check below would fail for the wrong
  // reason.
  ASSERT_TRUE(runUntil([&] { return scroll->get_upper() - scroll->get_page_size() > 40; }));
  scroll->set_value(40);
  // An unchanged build count together with the same list pointer shows that the body was left in
  // place. Comparing texts alone would not notice a rebuild, which would lose the expanded tile,
  // the chip and the scroll position.
  const int builds = sheet.bodyBuilds();
  // Two different sources of notifications: a setting that is flipped, whatever it was, and a
  // version starting to load.
  w.state().setRedLetter(!w.state().redLetter());
  w.state().ensureBibleLoaded("web");
  test::pumpFor(100);
  EXPECT_EQ(sheet.bodyBuilds(), builds);
  EXPECT_EQ(sheet.commentaryList(), &list);
  EXPECT_TRUE(longTile.expanded());
  EXPECT_EQ(chipText(), "Days of Advent");
  EXPECT_EQ(scroll->get_value(), 40);
  chip.clicked();
  EXPECT_EQ(chipText(), "DA");

  // Sharing the tab: every comment in list order, then the link.
  sheet.shareButton().clicked();
  ASSERT_TRUE(runUntil([&] { return !w.clipboard.texts().empty(); }));
  // The source is written out in full, although the chip was just clicked back to "DA": the copy
  // does not depend on what the chip shows.
  EXPECT_TRUE(w.clipboard.last().starts_with(
      "John 3:16\n\n16. The gift is the measure of the love that gave it.\n— Days of Advent\n\n14-17. Lifted up\n"))
      << w.clipboard.last();
  EXPECT_TRUE(w.clipboard.last().ends_with("— Notes on Teaching\n\n" + studyLink(*w.state().repo().bibleBook(43), sheet.target())));
}

TEST(VerseStudySheet, SeeAlsoReopensTheSheetOnThePointedPassage) {
  StudyWindow w(studyData());
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::commentary, 9);
  ASSERT_TRUE(w.studyLoaded());
  ASSERT_TRUE(runUntil([&] { return sheet.commentaryList() != nullptr; }));
  CommentTile* pointer = nullptr;
  // The tile is found by its button and not by position, so the test does not rest on where the
  // list sorts it.
  for (CommentTile* t : sheet.commentaryList()->tiles()) {
    if (t->seeAlsoButton() != nullptr) pointer = t;
  }
  ASSERT_NE(pointer, nullptr);
  // A comment that only points elsewhere has no text of its own, just the button.
  EXPECT_TRUE(pointer->shownParagraphs().empty());
  std::vector<Gtk::Label*> labels;
  test::collectAll(*pointer->seeAlsoButton(), labels);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back()->get_text(), "See also: Genesis 1:1");
  pointer->seeAlsoButton()->clicked();
  // The old sheet is replaced and not covered: a different sheet must be on top and the modal
  // count must be back at 1. From here on only `next` is used, as the first sheet may be gone.
  ASSERT_TRUE(runUntil([&] { return w.sheet() != nullptr && w.sheet() != &sheet && w.top().modalCount() == 1; }));
  VerseStudySheet& next = *w.sheet();
  EXPECT_EQ(next.target().book, 1);
  EXPECT_EQ(next.target().verse, 1);
  EXPECT_FALSE(next.target().chapterScope);
  EXPECT_EQ(next.titleText(), "Genesis 1:1");
  ASSERT_TRUE(runUntil([&] { return next.commentaryList() != nullptr; }));
  EXPECT_EQ(next.shownTab(), StudyTab::commentary);
}

TEST(VerseStudySheet, CompareListsTheLoadedVersionsAndSwitchesThePrimary) {
  StudyWindow w(studyData());
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::compare, 16);
  ASSERT_TRUE(runUntil([&] { return sheet.compareList() != nullptr && sheet.compareList()->ready(); }));
  BibleCompareList& list = *sheet.compareList();
  EXPECT_EQ(list.loadsStarted(), 1);
  // The fixtures bundle no ASV, BSB or Ndebele: they have no row.
  ASSERT_EQ(list.rowCount(), 3);
  EXPECT_EQ(list.rowModel(0).version.key(), "kjv");
  EXPECT_EQ(list.rowModel(1).version.key(), "web");
  EXPECT_EQ(list.rowModel(2).version.key(), "sn");
  ASSERT_TRUE(runUntil([&] { return sheet.segmentText(StudyTab::compare) == "3"; }));
  EXPECT_TRUE(list.ticked(0));
  EXPECT_FALSE(list.ticked(1));
  // This Shona content has no text for John 3:16. The version keeps its row and shows the
  // placeholder there.
  auto* omitted = dynamic_cast<Gtk::Label*>(findByName(list.rowButton(2), "compareText"));
  EXPECT_EQ(omitted->get_text(), "[ omitted in this version ]");

  list.copyButton(2).clicked();
  // The reference is named in the copied version's own language, "Johane", even though the primary
  // version is still the KJV.
  EXPECT_EQ(w.clipboard.last(), "[ omitted in this version ]\n— Johane 3:16 (Shona)");
  EXPECT_TRUE(runUntil([&] { return w.app->toasts().text() == "Copied"; }));

  // Choosing a version changes the primary for the whole app, so the sheet is notified while it is
  // open. The same list and build count show that only the ticks moved.
  const int builds = sheet.bodyBuilds();
  list.rowButton(1).clicked();
  EXPECT_EQ(w.state().bibleLang(), "web");
  test::pumpFor(50);
  EXPECT_EQ(w.sheet(), &sheet) << "the sheet stays open";
  EXPECT_EQ(sheet.compareList(), &list);
  EXPECT_EQ(sheet.bodyBuilds(), builds);
  EXPECT_TRUE(list.ticked(1));
  EXPECT_FALSE(list.ticked(0));

  // Shona primary: the title follows.
  list.rowButton(2).clicked();
  ASSERT_TRUE(runUntil([&] { return sheet.titleText() == "Johane 3:16"; }));
  EXPECT_TRUE(list.ticked(2));
  EXPECT_EQ(list.loadsStarted(), 1) << "loads start once";

  sheet.shareButton().clicked();
  // The row copied earlier was the first text, so the share is the second.
  ASSERT_TRUE(runUntil([&] { return w.clipboard.texts().size() == 2; }));
  // The share follows the order of the rows and starts with the KJV, although Shona is the primary
  // by now.
  EXPECT_TRUE(w.clipboard.last().starts_with("KJV · John 3:16\nFor God so loved")) << w.clipboard.last();
}

// The compare tab's sheet is as tall as its rows need, up to its cap: every version's row shows
// whole, and only a sheet at its cap scrolls the rest. On the fixtures (three short verses) at
// 560 × 900, and on the bundle's versions at 560 and 1200 wide.
TEST(VerseStudySheet, TheCompareSheetShowsEveryVersionOrScrollsAtItsCap) {
  for (const auto& [data, width] : {std::pair{studyData(), 560}, {bundleData(), 560}, {bundleData(), 1200}}) {
    SCOPED_TRACE(data + " at " + std::to_string(width));
    StudyWindow w(data);
    w.window.resize(width, 900);
    // The width must have reached the window before the sheet opens, because it decides how the
    // verses wrap and so how tall the rows are.
    ASSERT_TRUE(runUntil([&] { return w.window.get_allocated_width() == width; }));
    VerseStudySheet& sheet = w.open(43, 3, StudyTab::compare, 16);
    ASSERT_TRUE(runUntil([&] { return sheet.compareList() != nullptr && sheet.compareList()->ready(); }));
    BibleCompareList& list = *sheet.compareList();
    ASSERT_GE(list.rowCount(), 3);
    auto* scroll = dynamic_cast<Gtk::ScrolledWindow*>(findByName(list, "compareRows"));
    ASSERT_NE(scroll, nullptr);
    // The cap is a share of the navigator's height, cut down to whole pixels. The check against it
    // below allows one pixel for that.
    const int cap = static_cast<int>(w.top().get_allocated_height() * VerseStudySheet::kMaxHeight);
    // Settled: the rows are laid out and the sheet placed for them.
    Gtk::Widget& last = list.rowButton(list.rowCount() - 1);
    // An adjustment or a row that is not laid out yet would make the sheet look as if it had
    // nothing to scroll, so real sizes are awaited before the choice between the two cases.
    ASSERT_TRUE(runUntil([&] {
      return last.get_allocated_height() > 1 && scroll->get_vadjustment()->get_upper() > 1 && sheet.get_realized();
    }));
    test::pumpFor(100);
    const Glib::RefPtr<Gtk::Adjustment> adj = scroll->get_vadjustment();
    const bool scrolls = adj->get_upper() > adj->get_page_size() + 1;
    if (scrolls) {
      EXPECT_GE(sheet.get_allocated_height(), cap - 1) << "a sheet below its cap cuts its rows off";
      // The last row can be scrolled to.
      int x = 0, y = 0;
      // Measured against the scrolled content: the bottom of the last row has to lie within the
      // adjustment's upper bound, or no scrolling could bring it into view.
      ASSERT_TRUE(last.translate_coordinates(*scroll->get_child(), 0, 0, x, y));
      EXPECT_LE(y + last.get_allocated_height(), adj->get_upper() + 1);
    } else {
      for (int i = 0; i < list.rowCount(); ++i) {
        Gtk::Widget& row = list.rowButton(i);
        int x = 0, y = 0;
        // Measured against the scroller itself: with nothing to scroll, the bottom of each row has
        // to lie within its visible height.
        ASSERT_TRUE(row.translate_coordinates(*scroll, 0, 0, x, y));
        EXPECT_LE(y + row.get_allocated_height(), scroll->get_allocated_height()) << "row " << i << " is cut off";
      }
    }
    if (width == 560 && data == bundleData()) w.screenshot("study_compare_bundle_560");
  }
}

TEST(VerseStudySheet, ShonaTitleAndTheKingJamesFallback) {
  StudyWindow w(studyData());
  w.state().setBibleLang("sn");
  // The title is checked right after opening, without a wait, so the Shona text has to be resident
  // beforehand.
  ASSERT_TRUE(runUntil([&] { return w.state().repo().bibleResident("sn"); }));
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::crossRefs, 16);
  EXPECT_EQ(sheet.titleText(), "Johane 3:16");
  ASSERT_TRUE(w.studyLoaded());
  ASSERT_TRUE(runUntil([&] {
    // Row 0 has no Shona text, so the KJV's is put in and the badge says so. Its label is still
    // Shona, "Genesisi 1:1". Row 2 has a Shona text of its own and therefore no badge.
    return sheet.crossRefList() != nullptr && sheet.crossRefList()->rowModel(0).text.fromKjv;
  }));
  CrossRefList& list = *sheet.crossRefList();
  EXPECT_EQ(u8(list.rowModel(0).label), "Genesisi 1:1");
  EXPECT_TRUE(findByName(list.rowButton(0), "crossRefKjvBadge")->get_visible());
  EXPECT_FALSE(findByName(list.rowButton(2), "crossRefKjvBadge")->get_visible());
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(findByName(list.rowButton(2), "crossRefText"))->get_text(), "Shona John 3:3");

  // Back to English: labels and texts follow in place, the scroll and the list stay.
  const int builds = sheet.bodyBuilds();
  w.state().setBibleLang("kjv");
  ASSERT_TRUE(runUntil([&] { return sheet.titleText() == "John 3:16"; }));
  // The language change rewrites labels, texts and badges in the existing rows, so `list` can
  // still be used below.
  EXPECT_EQ(sheet.bodyBuilds(), builds);
  EXPECT_EQ(u8(list.rowModel(0).label), "Genesis 1:1");
  EXPECT_FALSE(findByName(list.rowButton(0), "crossRefKjvBadge")->get_visible());
}

TEST(VerseStudySheet, WithoutStudyDataTheSegmentsAreOffAndTheTabsSayWhy) {
  StudyWindow w(plainData());
  {
    // Chapter scope: the verse passed is 1, but the title is "John 3".
    VerseStudySheet& sheet = w.open(43, 3, StudyTab::commentary, 1, true);
    EXPECT_EQ(sheet.titleText(), "John 3");
    ASSERT_TRUE(runUntil([&] { return sheet.commentaryList() != nullptr; }));
    EXPECT_NE(findByName(*sheet.commentaryList(), "studyEmpty"), nullptr);
    EXPECT_EQ(dynamic_cast<Gtk::Label*>(findByName(*sheet.commentaryList(), "studyEmpty"))->get_text(),
              "No Pelk comment on this passage");
    // Compare is off here as well, though the same content turns it on for a single verse further
    // down. The commentary segment stays active while insensitive, so the sheet still shows which
    // tab it is on.
    for (StudyTab t : {StudyTab::crossRefs, StudyTab::commentary, StudyTab::compare}) {
      EXPECT_FALSE(sheet.segment(t).get_sensitive()) << static_cast<int>(t);
    }
    EXPECT_TRUE(sheet.segment(StudyTab::commentary).get_active());
    sheet.dismiss();
    // The next open() waits for any mapped sheet, so this one must have left the navigator first
    // or it could be taken for the new one.
    ASSERT_TRUE(runUntil([&] { return !w.top().hasModal(); }));
  }
  // A verse: no references, no comments; the comparison is the tab with data.
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::crossRefs, 16);
  ASSERT_TRUE(w.studyLoaded());
  // The sheet was asked for cross references. Once the loads show there are none, it moves by
  // itself to the tab that has entries.
  ASSERT_TRUE(runUntil([&] { return sheet.compareList() != nullptr; }));
  EXPECT_FALSE(sheet.segment(StudyTab::crossRefs).get_sensitive());
  EXPECT_FALSE(sheet.segment(StudyTab::commentary).get_sensitive());
  EXPECT_TRUE(sheet.segment(StudyTab::compare).get_sensitive());
  // Sharing an empty tab does nothing; the empty cross-reference list says so.
  sheet.segment(StudyTab::crossRefs).set_active(true);
  EXPECT_EQ(sheet.shownTab(), StudyTab::compare) << "a tab without entries cannot be chosen";
}

TEST(VerseStudySheet, ClosingWhileLoadingIsHarmless) {
  StudyWindow w(bundleData());
  // Dropping cached content first gives the sheets something to load, so that dismiss() can come
  // while a load is under way.
  w.state().repo().evictLargeCaches();
  // The two tabs wait for different data: the references and the comments in one case, every
  // version's text in the other.
  for (StudyTab tab : {StudyTab::crossRefs, StudyTab::compare}) {
    VerseStudySheet& sheet = w.open(43, 3, tab, 16);
    sheet.dismiss();
    ASSERT_TRUE(runUntil([&] { return !w.top().hasModal() && w.closed.isReady(); }));
  }
  // The loads end with nobody to show them.
  EXPECT_TRUE(w.studyLoaded());
  EXPECT_TRUE(runUntil([&] { return compareReady(w.state().repo()); }));
  test::pumpFor(100);
}

TEST(VerseStudySheetOnTheBundle, EveryBundledVersionRealCommentaryAndReferences) {
  StudyWindow w(bundleData());
  VerseStudySheet& sheet = w.open(43, 3, StudyTab::compare, 16);
  ASSERT_TRUE(runUntil([&] { return sheet.compareList() != nullptr && sheet.compareList()->ready(); }));
  BibleCompareList& list = *sheet.compareList();
  const auto& versions = w.state().repo().versions();
  ASSERT_EQ(list.rowCount(), static_cast<int>(versions.size()));
  ASSERT_GE(list.rowCount(), 2);
  // The position depends on which versions are bundled, so the row is found by its key; -1 means
  // it was not there.
  int web = -1;
  for (int i = 0; i < list.rowCount(); ++i) {
    EXPECT_EQ(list.rowModel(i).version.key(), versions[static_cast<std::size_t>(i)].key());
    EXPECT_FALSE(list.rowModel(i).text.empty()) << list.rowModel(i).version.key();
    if (list.rowModel(i).version.key() == "web") web = i;
  }
  ASSERT_GE(web, 0);
  list.rowButton(web).clicked();
  EXPECT_EQ(w.state().bibleLang(), "web");
  EXPECT_EQ(w.state().repo().primaryKey(), "web");
  test::pumpFor(50);
  EXPECT_EQ(w.sheet(), &sheet);
  EXPECT_TRUE(list.ticked(web));

  // The real commentary and cross references give counts on John 3:16.
  ASSERT_TRUE(w.studyLoaded());
  // The sheet was opened on the comparison, yet it keeps the counts of the other tabs up to date
  // for their segments.
  ASSERT_TRUE(runUntil([&] { return sheet.counts().crossRefs > 0 && sheet.counts().commentary > 0; }));
  sheet.segment(StudyTab::crossRefs).set_active(true);
  // Checked without a wait: with the data loaded, choosing the tab builds its list at once.
  ASSERT_NE(sheet.crossRefList(), nullptr);
  EXPECT_EQ(sheet.crossRefList()->rowCount(), sheet.counts().crossRefs);
  for (int i = 0; i < sheet.crossRefList()->rowCount(); ++i) {
    // The primary is the WEB by now, so each text is either its own or the fallback from the KJV.
    EXPECT_FALSE(sheet.crossRefList()->rowModel(i).text.text.empty()) << u8(sheet.crossRefList()->rowModel(i).label);
  }
  sheet.segment(StudyTab::commentary).set_active(true);
  ASSERT_NE(sheet.commentaryList(), nullptr);
  EXPECT_FALSE(sheet.commentaryList()->tiles().empty());
}

TEST(VerseStudySheetOnTheBundle, AVerseTheWebLeavesOutShowsTheOmittedText) {
  StudyWindow w(bundleData());
  ASSERT_TRUE(runUntil([&] { return w.state().repo().bibleResident("kjv"); }));
  // The request is repeated at each poll until the text is resident, so asking for a version that
  // is already loading has to be harmless.
  ASSERT_TRUE(test::runUntil([&] {
    w.state().ensureBibleLoaded("web");
    return w.state().repo().bibleResident("web");
  }));
  // The first verse the WEB leaves empty where the KJV has text.
  const auto& web = *w.state().repo().bible("web");
  // Zero stands for "not found", as verses count from 1. It also ends the search: the inner loop
  // stops once verse is set, and the two breaks leave the chapter and book loops.
  int book = 0, chapter = 0, verse = 0;
  for (const auto& [b, chapters] : web.books()) {
    for (const auto& [c, verses] : chapters) {
      for (std::size_t i = 0; i < verses.size() && verse == 0; ++i) {
        // The comma operators make the three assignments one statement under the if. The list
        // counts from 0, so an empty entry at index 36 is verse 37.
        if (verses[i].empty()) book = b, chapter = c, verse = static_cast<int>(i) + 1;
      }
      if (verse) break;
    }
    if (verse) break;
  }
  ASSERT_GT(verse, 0) << "the bundled WEB leaves no verse out";
  VerseStudySheet& sheet = w.open(book, chapter, StudyTab::compare, verse);
  ASSERT_TRUE(runUntil([&] { return sheet.compareList() != nullptr && sheet.compareList()->ready(); }));
  BibleCompareList& list = *sheet.compareList();
  for (int i = 0; i < list.rowCount(); ++i) {
    // Other versions may well have the verse; the placeholder is expected in the WEB's row alone.
    if (list.rowModel(i).version.key() != "web") continue;
    EXPECT_EQ(dynamic_cast<Gtk::Label*>(findByName(list.rowButton(i), "compareText"))->get_text(),
              "[ omitted in this version ]");
  }
}

TEST(VerseStudySheetScreenshots, EveryTabLightAndDark) {
  for (bool dark : {false, true}) {
    // A fresh window for each theme, so that no tab choice or loaded state carries over from the
    // light pictures to the dark ones.
    StudyWindow w(studyData(), dark);
    const std::string theme = dark ? "dark" : "light";
    VerseStudySheet& sheet = w.open(43, 3, StudyTab::crossRefs, 16);
    ASSERT_TRUE(w.studyLoaded());
    ASSERT_TRUE(runUntil([&] { return sheet.crossRefList() != nullptr; }));
    w.screenshot("study_crossrefs_" + theme);
    sheet.segment(StudyTab::commentary).set_active(true);
    ASSERT_NE(sheet.commentaryList(), nullptr);
    w.screenshot("study_commentary_" + theme);
    sheet.segment(StudyTab::compare).set_active(true);
    // The comparison needs every version's text and is waited for, while the commentary above is
    // there as soon as its tab is chosen.
    ASSERT_TRUE(runUntil([&] { return sheet.compareList() != nullptr && sheet.compareList()->ready(); }));
    w.screenshot("study_compare_" + theme);
    sheet.dismiss();
    ASSERT_TRUE(runUntil([&] { return !w.top().hasModal(); }));
    VerseStudySheet& chapter = w.open(43, 3, StudyTab::commentary, 1, true);
    ASSERT_TRUE(runUntil([&] { return chapter.commentaryList() != nullptr; }));
    w.screenshot("study_chapter_" + theme);
  }
  // The empty state needs content without study files, hence a window of its own, in the light
  // theme only.
  StudyWindow w(plainData());
  w.open(43, 3, StudyTab::commentary, 1, true);
  ASSERT_TRUE(runUntil([&] { return w.sheet()->commentaryList() != nullptr; }));
  w.screenshot("study_empty_light");
}

}  // namespace
}  // namespace cv
