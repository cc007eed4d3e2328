// The real reader on the bundled KJV, driven by the X server's pointer and keyboard: press,
// hold and drag across verses; the tint and the handles; wheel scrolling that moves the
// handles and hides them past the edge; a handle dragged past the other; the edge auto-scroll;
// a verse drag low on the screen that the action bar must not set running; and the arrow keys
// turning the chapter after a click or an opening by Enter.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <utility>
#include <vector>

#include "corvella_app_gtk.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/bible_screen.h"
#include "screens/bible/reader_bars.h"
#include "screens/bible/reader_selection.h"
#include "screens/bible/verse_tile.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "widgets/selection_handles.h"
#include "widgets/word_action_bar.h"

namespace cv {
namespace {

using test::pumpFor;
using test::runUntil;

const std::string kBundleData = std::string(CV_BUNDLE_DIR) + "/data";

struct ReaderWindow : test::AppWindow {
  BibleReaderScreen* reader = nullptr;

  explicit ReaderWindow(int width = 560, int height = 900)
      : test::AppWindow({.width = width, .height = height, .atOrigin = true, .dataDir = kBundleData}) {}

  BibleReaderScreen& open(int book, int chapter) {
    app->shell()->selectTab(RootShell::kBible);
    Gtk::Widget* page = openScreen("BibleReaderScreen", app->shell()->tabContext(RootShell::kBible),
                                   {{"book", std::to_string(book)}, {"chapter", std::to_string(chapter)}});
    EXPECT_NE(page, nullptr);
    reader = dynamic_cast<BibleReaderScreen*>(page);
    EXPECT_TRUE(runUntil([&] {
      return reader->get_mapped() && !reader->loading() && reader->tileOf(4) != nullptr &&
             reader->paragraphOf(4)->get_mapped() && reader->list().get_allocated_height() > 100;
    }));
    EXPECT_TRUE(test::waitForFrame(*reader));
    return *reader;
  }

  // Opens the chapter and waits for the study data's commentary chip, which can wrap the chip
  // row onto a second line and move the list's top: what is pressed then stays put.
  BibleReaderScreen& openComplete(int book, int chapter) {
    BibleReaderScreen& r = open(book, chapter);
    EXPECT_TRUE(runUntil([&] { return r.commentaryChip().get_parent()->get_visible(); }, 20000));
    EXPECT_TRUE(test::waitForFrame(r));
    return r;
  }
  // Paragraph-local centre of the word at [start, end) of verse v's text.
  std::pair<double, double> wordCentre(int verse, int start, int end) {
    CvRichText& p = *reader->paragraphOf(verse);
    const int base = p.layout().length() -
                     static_cast<int>((*reader->verses())[static_cast<std::size_t>(verse - 1)].size());
    const auto boxes = p.layout().rangeBoxes(base + start, base + end);
    EXPECT_FALSE(boxes.empty());
    return {boxes[0].x + boxes[0].width / 2, boxes[0].y + boxes[0].height / 2};
  }
  // Offset of `word` in verse v's text.
  int find(int verse, const std::u16string& word) {
    const auto at = (*reader->verses())[static_cast<std::size_t>(verse - 1)].find(word);
    EXPECT_NE(at, std::u16string::npos);
    return static_cast<int>(at);
  }
  // Glides the pointer to the word's centre, less `offset` (a handle drag reports the pointer
  // moved by its offset).
  void moveToWord(int verse, const std::u16string& word, CvPoint offset = {}) {
    const int s = find(verse, word);
    moveToText(verse, s, s + static_cast<int>(word.size()), offset);
  }
  // Glides the pointer to the centre of [start, end) of verse v's text, less `offset`.
  void moveToText(int verse, int start, int end, CvPoint offset = {}) {
    auto target = [&] {
      const auto [x, y] = wordCentre(verse, start, end);
      return test::rootPointOf(*reader->paragraphOf(verse), x - offset.x, y - offset.y);
    };
    // The page can still move while the pointer travels (a chip row that gains a chip when
    // the study data arrives pushes the verses down): glide again until the word stays put.
    Gdk::Point p = target();
    for (int i = 0; i < 5; ++i) {
      test::pointerGlideTo(p.get_x(), p.get_y());
      const Gdk::Point now = target();
      if (now.get_x() == p.get_x() && now.get_y() == p.get_y()) break;
      p.set_x(now.get_x());
      p.set_y(now.get_y());
    }
  }
  // Long-presses the word and waits for the word selection.
  void holdOn(int verse, const std::u16string& word) {
    moveToWord(verse, word);
    test::pointerButton(true);
    ASSERT_TRUE(runUntil([&] { return reader->selection().wordSel().has_value(); }, 10000));
  }
  int handleTop(bool start) {
    Gtk::Widget& h = reader->selectionHandles().handleView(start);
    int x = 0, y = 0;
    h.translate_coordinates(reader->listOverlay(), 0, 0, x, y);
    return y;
  }
  std::string screenshot(const std::string& name) { return test::saveScreenshot(window, name, 300); }
  // Clicks `widget` at its centre with the real pointer.
  void click(Gtk::Widget& widget) {
    const Gdk::Point p = test::rootPointOf(widget, widget.get_allocated_width() / 2.0,
                                           widget.get_allocated_height() / 2.0);
    test::pointerGlideTo(p.get_x(), p.get_y());
    test::pointerButton(true);
    test::pointerButton(false);
  }
  bool at(const std::string& title) {
    return runUntil([&] { return reader->appBar().title() == title && reader->tileOf(1) != nullptr; }, 10000);
  }
};

bool bundleHasKjv() {
  return g_file_test((kBundleData + "/assets/data/bible_kjv.json").c_str(), G_FILE_TEST_EXISTS);
}

TEST(ReaderSelectionView, PressHoldDragSelectsWordsAcrossVersesWithTintAndHandles) {
  if (!bundleHasKjv()) GTEST_SKIP() << "no KJV in the bundle";
  for (int width : {560, 1200}) {
    SCOPED_TRACE(width);
    ReaderWindow w(width, 900);
    BibleReaderScreen& r = w.open(1, 1);  // Genesis 1
    w.holdOn(2, u"without");
    EXPECT_EQ(r.selection().dragMode(), DragMode::words);
    w.moveToWord(4, u"light");
    ASSERT_TRUE(runUntil([&] { return r.selection().wordSel() && r.selection().wordSel()->lastVerse() == 4; }, 5000));
    test::pointerButton(false);
    ASSERT_TRUE(runUntil([&] { return r.selection().dragMode() == DragMode::none; }, 5000));
    const WordSelection sel = *r.selection().wordSel();
    EXPECT_EQ(sel.firstVerse(), 2);
    EXPECT_EQ(sel.anchor, (WordSpan{2, w.find(2, u"without"), w.find(2, u"without") + 7}));
    // The tiles carry the tinted ranges: part of 2, all of 3, the start of 4.
    EXPECT_TRUE(r.tileOf(2)->inputs().wordRange);
    ASSERT_TRUE(r.tileOf(3)->inputs().wordRange);
    EXPECT_EQ(r.tileOf(3)->inputs().wordRange->start, 0);
    EXPECT_FALSE(r.tileOf(1)->inputs().wordRange);
    EXPECT_FALSE(r.selection().hasSel());
    // Both handles show, below the ends of the selection.
    ASSERT_TRUE(runUntil([&] {
      return r.selectionHandles().startShown() && r.selectionHandles().endShown() &&
             r.selectionHandles().handleView(true).get_mapped() &&
             r.selectionHandles().handleView(false).get_mapped();
    }, 5000));
    EXPECT_EQ(r.selectionHandles().startSpot()->unit, 2);
    EXPECT_EQ(r.selectionHandles().endSpot()->unit, 4);
    w.screenshot("reader_words_handles_" + std::to_string(width) + "_light");
    w.app->theme().overrideDesktopDark(true);
    pumpFor(200);
    w.screenshot("reader_words_handles_" + std::to_string(width) + "_dark");
  }
}

TEST(ReaderSelectionView, WheelMovesTheHandlesAndAHandleDraggedPastTheOtherReverses) {
  if (!bundleHasKjv()) GTEST_SKIP() << "no KJV in the bundle";
  ReaderWindow w;
  BibleReaderScreen& r = w.open(1, 1);
  w.holdOn(3, u"light");
  w.moveToWord(4, u"good");
  const bool extended = runUntil([&] { return r.selection().wordSel()->lastVerse() == 4; }, 5000);
  test::pointerButton(false);
  ASSERT_TRUE(extended) << "focus " << r.selection().wordSel()->focus.verse << ":" << r.selection().wordSel()->focus.start;
  // Mapped when shown, placed by the next layout (never placed before, a view is 1 px high).
  ASSERT_TRUE(runUntil([&] {
    Gtk::Widget& start = r.selectionHandles().handleView(true);
    Gtk::Widget& end = r.selectionHandles().handleView(false);
    return start.get_mapped() && end.get_mapped() && start.get_allocated_height() > 1 &&
           end.get_allocated_height() > 1;
  }, 5000));

  // Wheel down over the list: the handles move with the text; the popup's hiding flag is set.
  const int top0 = w.handleTop(true);
  const int endTop0 = w.handleTop(false);
  const double value0 = r.scrollAdjustment()->get_value();
  test::pointerMoveTo(r.listOverlay(), 200, 400);
  test::pointerWheel(1);
  ASSERT_TRUE(runUntil([&] { return r.scrollAdjustment()->get_value() > value0; }, 5000));
  const double moved = r.scrollAdjustment()->get_value() - value0;
  ASSERT_TRUE(runUntil([&] { return std::abs(w.handleTop(true) - (top0 - moved)) <= 1; }, 5000));
  EXPECT_TRUE(r.selection().popupDismissed());
  EXPECT_TRUE(r.selection().wordSel());
  // Far enough and the start line leaves the top: its handle hides.
  for (int i = 0; i < 20 && r.selectionHandles().startShown(); ++i) {
    test::pointerWheel(1);
    runUntil([&] { return !r.selectionHandles().measureQueued(); }, 2000);
  }
  EXPECT_FALSE(r.selectionHandles().startShown());
  EXPECT_FALSE(r.selectionHandles().handleView(true).get_visible());
  test::pointerWheel(-40);
  // A handle shown again is mapped at once but placed only by the next layout: until then its
  // allocation is where it was before it hid, and a press aimed there lands on a verse.
  ASSERT_TRUE(runUntil([&] {
    return r.scrollAdjustment()->get_value() == 0 && r.selectionHandles().startShown() &&
           r.selectionHandles().endShown() && r.selectionHandles().handleView(true).get_mapped() &&
           r.selectionHandles().handleView(false).get_mapped() && w.handleTop(true) == top0 &&
           w.handleTop(false) == endTop0;
  }, 5000)) << "start handle at " << w.handleTop(true) << " (was " << top0 << "), end at "
            << w.handleTop(false) << " (was " << endTop0 << ")";

  // Drag the end handle up past the start handle, onto verse 2.
  Gtk::Widget& end = r.selectionHandles().handleView(false);
  test::pointerMoveTo(end, end.get_allocated_width() / 2.0, end.get_allocated_height() / 2.0);
  test::pointerButton(true);
  // The press is the handle's: its drag begins at once, with no long press on a verse.
  ASSERT_TRUE(runUntil([&] { return r.selection().dragMode() == DragMode::words; }, 5000));
  EXPECT_EQ(r.selection().wordSel()->anchor.verse, 3);
  // The handle reports a point inside the text, the pointer's travel away from where it went down.
  w.moveToWord(2, u"form", r.selectionHandles().dragOffset());
  const bool reversed = runUntil([&] { return r.selection().wordSel()->firstVerse() == 2; }, 5000);
  if (!reversed) test::pointerButton(false);
  ASSERT_TRUE(reversed) << "focus " << r.selection().wordSel()->focus.verse;
  test::pointerButton(false);
  ASSERT_TRUE(runUntil([&] { return r.selection().dragMode() == DragMode::none; }, 5000));
  const WordSelection sel = *r.selection().wordSel();
  EXPECT_EQ(sel.anchor.verse, 3);  // the start end stayed
  EXPECT_EQ(sel.focus.verse, 2);   // the focus now lies before it
  EXPECT_EQ(sel.lastVerse(), 3);
}

// The held row scrolls out of view on the way; its drag goes on.
TEST(ReaderSelectionView, HoldingNearTheBottomEdgeScrollsAndExtends) {
  if (!bundleHasKjv()) GTEST_SKIP() << "no KJV in the bundle";
  ReaderWindow w;
  BibleReaderScreen& r = w.open(1, 1);
  w.holdOn(3, u"light");
  Gtk::Widget& box = r.listOverlay();
  const Gdk::Point edge = test::rootPointOf(box, 200, box.get_allocated_height() - 10);
  test::pointerGlideTo(edge.get_x(), edge.get_y());
  ASSERT_TRUE(runUntil([&] {
    return r.scrollAdjustment()->get_value() > 300 && r.selection().wordSel()->lastVerse() > 10;
  }, 20000));
  EXPECT_TRUE(r.selection().autoScrolling());
  test::pointerButton(false);
  ASSERT_TRUE(runUntil([&] { return !r.selection().autoScrolling(); }, 5000));
  EXPECT_EQ(r.selection().wordSel()->firstVerse(), 3);
}

// A word held low on the page, where the word bar rises after the release: the list scrolls
// until the word's line and both handles stand above the bar.
TEST(ReaderSelectionView, AWordHeldWhereTheBarRisesIsScrolledAboveIt) {
  if (!bundleHasKjv()) GTEST_SKIP() << "no KJV in the bundle";
  ReaderWindow w;
  BibleReaderScreen& r = w.openComplete(1, 1);
  if (HasFailure()) return;
  Gtk::Widget& box = r.listOverlay();
  const int boxTop = test::rootPointOf(box, 0, 0).get_y();
  const int bottom = boxTop + box.get_allocated_height();
  // The first word whose line lies 80 to 120 px above the list's bottom: outside the edge zone,
  // where the bar rises.
  int heldVerse = 0, heldAt = 0;
  for (int verse = 1; verse <= 31 && heldVerse == 0; ++verse) {
    if (r.tileOf(verse) == nullptr || !r.paragraphOf(verse)->get_mapped()) continue;
    const std::u16string& text = (*r.verses())[static_cast<std::size_t>(verse - 1)];
    for (std::size_t at = 0; at < text.size() && heldVerse == 0; at = text.find(u' ', at + 1)) {
      const int s = static_cast<int>(at == 0 ? 0 : at + 1);
      const auto [x, y] = w.wordCentre(verse, s, s + 1);
      const Gdk::Point p = test::rootPointOf(*r.paragraphOf(verse), x, y);
      if (p.get_y() > bottom - 120 && p.get_y() < bottom - 80) {
        heldVerse = verse;
        heldAt = s;
      }
      if (text.find(u' ', at + 1) == std::u16string::npos) break;
    }
  }
  ASSERT_NE(heldVerse, 0);
  w.moveToText(heldVerse, heldAt, heldAt + 1);
  test::pointerButton(true);
  ASSERT_TRUE(runUntil([&] { return r.selection().wordSel().has_value(); }, 10000));
  const int heldY = test::rootPointOf(*r.paragraphOf(heldVerse),
                                      w.wordCentre(heldVerse, heldAt, heldAt + 1).first,
                                      w.wordCentre(heldVerse, heldAt, heldAt + 1).second)
                        .get_y();
  test::pointerButton(false);
  SelectionHandles& handles = r.selectionHandles();
  const auto drawingBottom = [&](bool start) {
    const HandleBoxes b = handleBoxes(start, 0);
    return test::rootPointOf(handles.handleView(start), 0, b.drawing.bottom() - b.hit.top())
        .get_y();
  };
  ASSERT_TRUE(
      runUntil([&] { return r.bars().wordBar() != nullptr && r.bars().wordBar()->get_mapped(); }));
  EXPECT_GT(heldY, test::rootPointOf(*r.bars().wordBar(), 0, 0).get_y() - 20)
      << "the word was held clear of the bar";
  EXPECT_TRUE(runUntil(
      [&] {
        WordActionBar* bar = r.bars().wordBar();
        if (bar == nullptr || !bar->get_mapped() || !handles.handleView(true).get_mapped() ||
            !handles.handleView(false).get_mapped()) {
          return false;
        }
        const int barTop = test::rootPointOf(*bar, 0, 0).get_y();
        return drawingBottom(true) <= barTop && drawingBottom(false) <= barTop;
      },
      10000))
      << "the handles end at " << drawingBottom(false) << ", the list at " << bottom;
  EXPECT_TRUE(r.selection().wordSel().has_value());
}

// Real key presses reach the window's focus: after a click on a control of the reader, and
// when Enter in the Bible tab's field opened it (the field, on the page below, kept the focus),
// Left and Right still turn the chapter.
TEST(ReaderSelectionView, ArrowKeysTurnTheChapterAfterAClickAndAfterEnterOpenedTheReader) {
  if (!bundleHasKjv()) GTEST_SKIP() << "no KJV in the bundle";
  ReaderWindow w;
  RootShell& shell = *w.app->shell();
  shell.selectTab(RootShell::kBible);
  auto& books = dynamic_cast<BibleScreen&>(shell.currentNavigator().rootPage());
  ASSERT_TRUE(runUntil([&] { return books.field().get_mapped(); }));
  w.click(books.field());
  books.field().set_text("Psalm 119");
  books.field().set_position(-1);
  // The first fake key after the pointer's click can go astray: a Left in the field first.
  test::keyTap(GDK_KEY_Left);
  test::keyTap(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] {
    return (w.reader = dynamic_cast<BibleReaderScreen*>(&shell.currentNavigator().topPage())) != nullptr;
  }));
  ASSERT_TRUE(w.at("Psalms 119"));
  pumpFor(100);
  test::keyTap(GDK_KEY_Right);
  ASSERT_TRUE(w.at("Psalms 120")) << "after an opening by Enter";
  test::keyTap(GDK_KEY_Left);
  ASSERT_TRUE(w.at("Psalms 119"));

  // A click on the chapter bar's button gives it the focus; the keys still turn the chapter.
  w.click(w.reader->nextButton());
  ASSERT_TRUE(w.at("Psalms 120"));
  test::keyTap(GDK_KEY_Right);
  ASSERT_TRUE(w.at("Psalms 121")) << "after a click on a button";
  test::keyTap(GDK_KEY_Left);
  ASSERT_TRUE(w.at("Psalms 120"));
  // Alt+Left stays the back key.
  test::keyTap(GDK_KEY_Left, /*alt=*/true);
  EXPECT_TRUE(runUntil([&] { return shell.currentNavigator().pageCount() == 1; }));
}

// A verse drag started low on the screen: the verse action bar, taller than the chapter bar,
// waits for the release, so the list keeps its height under the held press and no auto-scroll
// starts by itself.
// The centre of each built, shown verse number among verses 1..40, in `box`'s coordinates.
std::vector<std::pair<int, Gdk::Point>> verseNumberCentres(BibleReaderScreen& r, Gtk::Widget& box) {
  std::vector<std::pair<int, Gdk::Point>> centres;
  for (int v = 1; v <= 40; ++v) {
    VerseTile* tile = r.tileOf(v);
    if (tile == nullptr || !tile->get_child_visible()) continue;
    const auto boxes = tile->paragraph().layout().rangeBoxes(0, 1);
    if (boxes.empty()) continue;
    int bx = 0, by = 0;
    tile->paragraph().translate_coordinates(box, static_cast<int>(boxes[0].x + boxes[0].width / 2),
                                            static_cast<int>(boxes[0].y + boxes[0].height / 2), bx, by);
    centres.emplace_back(v, Gdk::Point(bx, by));
  }
  return centres;
}

TEST(ReaderSelectionView, AVerseDragLowOnTheScreenStaysWhereItIsUntilReleased) {
  if (!bundleHasKjv()) GTEST_SKIP() << "no KJV in the bundle";
  ReaderWindow w;
  BibleReaderScreen& r = w.openComplete(19, 119);
  if (HasFailure()) return;
  Gtk::Widget& box = r.listOverlay();
  const int height = box.get_allocated_height();
  // The lowest built verse whose number lies between 80 and 140 px above the list's bottom:
  // outside the edge zone, within the zone once the list would shrink by the taller bar.
  int verse = 0;
  double x = 0, y = 0;
  for (const auto& [v, at] : verseNumberCentres(r, box)) {
    if (at.get_y() > height - 140 && at.get_y() < height - 80) {
      verse = v;
      x = at.get_x();
      y = at.get_y();
    }
  }
  ASSERT_GT(verse, 0);
  const Gdk::Point p = test::rootPointOf(box, x, y);
  test::pointerGlideTo(p.get_x(), p.get_y());
  test::pointerButton(true);
  ASSERT_TRUE(runUntil([&] { return r.selection().dragMode() == DragMode::verses; }, 10000));
  const double value = r.scrollAdjustment()->get_value();
  test::pointerMoveTo(p.get_x() + 3, p.get_y());
  test::pointerMoveTo(p.get_x(), p.get_y());
  pumpFor(300);
  EXPECT_FALSE(r.selection().autoScrolling());
  EXPECT_EQ(r.scrollAdjustment()->get_value(), value);
  EXPECT_EQ(r.selected(), std::set<int>{verse});
  EXPECT_EQ(box.get_allocated_height(), height) << "the list keeps its height under the press";
  EXPECT_EQ(r.bars().bottom(), ReaderBars::Bottom::chapter);
  test::pointerButton(false);
  ASSERT_TRUE(runUntil([&] { return r.bars().bottom() == ReaderBars::Bottom::verses; }));
  EXPECT_EQ(r.selected(), std::set<int>{verse});
  pumpFor(200);
  EXPECT_FALSE(r.selection().autoScrolling());
  EXPECT_EQ(r.scrollAdjustment()->get_value(), value);
}

// A held verse drag while the chip row above the list changes height (the commentary chip
// arriving late can wrap the row onto a second line, and unwrap it again): the verses stay
// where they are on the screen, so the pointer stays on the verse it pressed, the selection
// keeps that verse and nothing scrolls by itself.
TEST(ReaderSelectionView, AHeldVerseDragKeepsItsVerseWhileTheChipRowChangesHeight) {
  if (!bundleHasKjv()) GTEST_SKIP() << "no KJV in the bundle";
  ReaderWindow w;
  BibleReaderScreen& r = w.openComplete(19, 119);
  if (HasFailure()) return;
  Gtk::Widget& box = r.listOverlay();
  // The built verse whose number lies nearest the list's middle.
  int verse = 0;
  int bestDistance = 1 << 20;
  Gdk::Point press;
  for (const auto& [v, at] : verseNumberCentres(r, box)) {
    if (std::abs(at.get_y() - box.get_allocated_height() / 2) < bestDistance) {
      bestDistance = std::abs(at.get_y() - box.get_allocated_height() / 2);
      verse = v;
      press = test::rootPointOf(box, at.get_x(), at.get_y());
    }
  }
  ASSERT_GT(verse, 0);
  test::pointerGlideTo(press.get_x(), press.get_y());
  test::pointerButton(true);
  ASSERT_TRUE(runUntil([&] { return r.selection().dragMode() == DragMode::verses; }, 10000));
  auto rowTop = [&] { return test::rootPointOf(*r.tileOf(verse), 0, 0).get_y(); };
  auto listTop = [&] { return test::rootPointOf(box, 0, 0).get_y(); };
  const int row = rowTop();
  const int list = listTop();
  Gtk::Widget* chips = test::findByName(r, "readerChips");
  ASSERT_NE(chips, nullptr);
  const int margin = chips->get_margin_top();
  for (int grow : {120, 0}) {
    SCOPED_TRACE(grow);
    chips->set_margin_top(margin + grow);
    ASSERT_TRUE(runUntil([&] { return listTop() == list + grow; }));
    ASSERT_TRUE(test::waitForFrame(r));
    EXPECT_EQ(rowTop(), row) << "the pressed verse stays under the pointer";
    test::pointerMoveTo(press.get_x() + 3, press.get_y());
    test::pointerMoveTo(press.get_x(), press.get_y());
    pumpFor(250);
    EXPECT_EQ(r.selected(), std::set<int>{verse});
    EXPECT_FALSE(r.selection().autoScrolling());
  }
  test::pointerButton(false);
  ASSERT_TRUE(runUntil([&] { return r.bars().bottom() == ReaderBars::Bottom::verses; }));
  EXPECT_EQ(r.selected(), std::set<int>{verse});
  // Released, the list no longer makes up for the row above it: it moves with the page.
  chips->set_margin_top(margin + 40);
  ASSERT_TRUE(runUntil([&] { return listTop() == list + 40; }));
  ASSERT_TRUE(test::waitForFrame(r));
  EXPECT_EQ(rowTop(), row + 40);
}

}  // namespace
}  // namespace cv
