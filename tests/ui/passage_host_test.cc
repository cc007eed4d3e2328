// Passage selection in a small book-chapter host on a real X display: press-and-hold and drag
// across paragraphs, the bottom edge zone scrolling a long chapter, the selection handles
// following the scroll and dragging either end with the real pointer, clicks on note ranges and
// references, the action bar's copy text, Back clearing the selection before it pops, reading
// progress over a restart, the same on a lazy list of 400 paragraphs, the passage's one state
// listener, and screenshots in both brightnesses.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <fstream>
#include <sstream>

#include "cv_tokens.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/text.h"
#include "support/app_harness.h"
#include "support/fake_clipboard.h"
#include "support/passage_chapter_host.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/record_read.h"
#include "widgets/selection_handles_model.h"

namespace cv {
namespace {

using test::AppWindow;
using test::ChapterHost;
using test::runUntil;

const std::u16string kUnit1 = u"Man was originally endowed with noble powers and a well-balanced mind.";
const std::u16string kUnit2 = u"He was perfect in his being, as John 3:16 tells of the love that sought him.";
// U+10FFFD: a non-BMP code point that a bundled font draws (the icon font has a picture there).
const std::u16string kUnit3 = u"The goat \U0010FFFD of the atonement and Ps. 23:1-4, 6 speak of rest beside still waters.";
const std::u16string kUnit5 = u"Only the closing part is folded away until the reader opens it.";
const std::u16string kUnit6 = u"Then its paragraphs count on after the heading that they follow.";

std::vector<std::u16string> psalm119() {
  std::ifstream in(std::string(CV_BUNDLE_DIR) + "/data/assets/data/bible_kjv.json");
  std::stringstream buffer;
  buffer << in.rdbuf();
  const Bible bible = Bible::fromJson(json::parse(buffer.str()).as_object());
  return bible.chapter(19, 119);
}

// 400 paragraphs of two to five lines each, numbered in their text.
std::map<int, std::u16string> fourHundredParagraphs() {
  std::map<int, std::u16string> texts;
  for (int unit = 1; unit <= 400; ++unit) {
    std::u16string text = u"Paragraph " + text::toU16(std::to_string(unit)) + u" opens here";
    for (int i = 0; i < 2 + unit % 4; ++i) {
      text += u", and the reader follows the thought of the writer through another clause of it";
    }
    texts[unit] = text + u".";
  }
  return texts;
}

std::map<int, std::u16string> textsFor(ChapterHost::Mode mode) {
  switch (mode) {
    case ChapterHost::Mode::longChapter: {
      std::map<int, std::u16string> texts;
      const auto verses = psalm119();
      for (std::size_t i = 0; i < verses.size(); ++i) texts[static_cast<int>(i) + 1] = verses[i];
      return texts;
    }
    case ChapterHost::Mode::lazyChapter:
      return fourHundredParagraphs();
    default:
      return {{1, kUnit1}, {2, kUnit2}, {3, kUnit3}, {5, kUnit5}, {6, kUnit6}};
  }
}

// The host pushed on a window's current tab; tapped references are collected in `opened`.
struct Hosted {
  explicit Hosted(ChapterHost::Mode mode, int height = 900, std::string progressKey = {}, std::string prefs = {},
                  int width = 560)
      : w(width, height, {}, prefs),
        base(w.app->screenContext(w.tab())),
        context{base.state,    base.navigator, base.theme,  base.toasts, clipboard,
                base.launcher, base.clock,     base.frames, base.timers, base.bundle, base.userDirs} {
    host = Gtk::make_managed<ChapterHost>(context, mode, textsFor(mode), std::move(progressKey),
                                          [this](const ScreenContext&, const RefMatch& ref) {
                                            opened.push_back(ref.toString());
                                          });
    w.pushPage(*host);
    EXPECT_TRUE(runUntil([&] { return !host->selection().builtUnits().empty(); }));
  }
  AppWindow w;
  ScreenContext base;
  FakeClipboard clipboard;
  ScreenContext context;
  ChapterHost* host = nullptr;
  std::vector<std::string> opened;
};

int at(const std::u16string& text, std::u16string_view word) { return static_cast<int>(text.find(word)); }

TEST(PassageHost, HoldAndDragAcrossParagraphsThenCopy) {
  Hosted h(ChapterHost::Mode::book);
  ChapterHost& host = *h.host;
  EXPECT_FALSE(host.bar().showing());
  host.holdAt(1, at(kUnit1, u"noble") + 1);
  ASSERT_TRUE(host.selection().active());
  EXPECT_EQ(host.selection().ranges(), (std::vector<UnitRange>{{1, 32, 37}}));
  host.dragTo(2, at(kUnit2, u"perfect") + 2);
  host.dragTo(3, at(kUnit3, u"atonement") + 1);
  host.unit(1).holdEnded();
  EXPECT_EQ(host.selection().ranges().size(), 3u);
  ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
  EXPECT_EQ(host.bar().titleLabel().get_text(), "Steps to Christ \u00B7 Chapter 2");

  // The shared word bar's own buttons drive the passage actions, once it is laid out to be
  // pressed.
  ASSERT_TRUE(runUntil([&] { return host.bar().wordBar().get_allocated_height() > 1; }));
  host.bar().wordBar().copyButton().clicked();
  EXPECT_EQ(h.clipboard.last(),
            "noble powers and a well-balanced mind.\n\n" + text::toU8(kUnit2) +
                "\n\nThe goat \U0010FFFD of the atonement\n\n\u2014 Steps to Christ \u00B7 Chapter 2");
  EXPECT_TRUE(runUntil([&] { return h.w.app->toasts().isShowing() && h.w.app->toasts().text() == "Copied"; }));
  // The message stands above the bar, clear of its buttons.
  CvToastHost& toasts = h.w.app->toasts();
  const auto topOf = [](Gtk::Widget& w) {
    int x = 0, y = 0;
    w.translate_coordinates(*w.get_toplevel(), 0, 0, x, y);
    return y;
  };
  EXPECT_TRUE(runUntil([&] {
    return toasts.get_mapped() && toasts.get_allocated_height() > 1 &&
           topOf(toasts) + toasts.get_allocated_height() <= topOf(host.bar().wordBar());
  })) << "toast ends at "
      << topOf(toasts) + toasts.get_allocated_height() << ", bar starts at "
      << topOf(host.bar().wordBar());

  // The closing section is folded: units 5 and 6 never join a selection while it is closed.
  host.setOpen(true);
  ASSERT_TRUE(runUntil([&] { return host.selection().paragraphOf(6) != nullptr; }));
  host.holdAt(3, 2);
  host.dragTo(6, 3);
  EXPECT_EQ(host.selection().ranges().back().verse, 6);
  host.setOpen(false);
  EXPECT_EQ(host.selection().ranges().back().verse, 3);

  // Colour: the marks carry the unit and the edition.
  host.selection().clear();
  host.holdAt(2, at(kUnit2, u"perfect"));
  host.unit(2).holdEnded();
  ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
  host.bar().wordBar().colorSwatches()[1]->clicked();  // yellow, blue, green, orange, red
  EXPECT_EQ(h.w.state().wordMarksIn(host.itemKey()),
            (std::vector<WordMark>{{2, 7, 14, Highlight{"blue", HighlightStyle::fill}, "pelk"}}));
  EXPECT_TRUE(runUntil([&] { return host.bar().colorSelected("blue"); }));
  host.bar().wordBar().closeButton().clicked();
  EXPECT_FALSE(host.selection().active());
  EXPECT_TRUE(runUntil([&] { return !host.bar().showing() && !host.bar().wordBar().get_mapped(); }));
}

TEST(PassageHost, HeldInTheBottomZoneTheLongChapterScrollsAndTheSelectionGrows) {
  Hosted h(ChapterHost::Mode::longChapter, 700);
  ChapterHost& host = *h.host;
  host.holdAt(1, 1);
  ASSERT_TRUE(runUntil([&] { return host.bar().showing() && host.bar().get_allocated_height() > 20; }));
  const auto viewport = *host.selection().viewportRect();
  const auto barTop = host.bar().globalBox()->top();
  EXPECT_LT(barTop, viewport.bottom());
  // Hold the pointer 30 px above the bar: inside the zone measured from the bar's top.
  CvRichText& first = host.unit(1).textView();
  const auto [lx, ly] = first.fromToplevel(viewport.left() + 60, barTop - 30);
  host.unit(1).holdMoved(lx, ly);
  EXPECT_TRUE(host.selection().autoScrolling());
  const int lastBefore = host.selection().ranges().back().verse;
  const bool moved = runUntil([&] { return host.adjustment()->get_value() > 0; }, 5000);
  ASSERT_TRUE(moved) << "max " << host.adjustment()->get_upper() << " ranges "
                     << host.selection().ranges().size() << " auto " << host.selection().autoScrolling();
  ASSERT_TRUE(runUntil([&] {
    return host.adjustment()->get_value() > 300 &&
           host.selection().ranges().back().verse > lastBefore + 3;
  }));
  host.unit(1).holdEnded();
  EXPECT_FALSE(host.selection().autoScrolling());
  // The release scrolls once, as far as lifts the end's line and handle above the bar.
  ASSERT_TRUE(runUntil([&] {
    const auto spot = host.selection().handleAt(false);
    return spot && scrollToUncover(*spot, false, host.bar().globalBox()->top(),
                                   [&](int unit, CvPoint local) {
                                     return host.selection().globalOf(unit, local);
                                   }) == 0;
  }));
  const double stopped = host.adjustment()->get_value();
  test::pumpFor(100);
  EXPECT_EQ(host.adjustment()->get_value(), stopped);
  EXPECT_EQ(host.selection().ranges().front(), (UnitRange{1, 0, static_cast<int>(host.textOf(1)->size())}));
}

// Held over the action bar, the page scrolls and the selection's end follows the line just
// above the bar, never the text the bar hides.
TEST(PassageHost, HeldOverTheBarTheEndFollowsTheTextAboveIt) {
  Hosted h(ChapterHost::Mode::longChapter, 700);
  ChapterHost& host = *h.host;
  host.holdAt(1, 1);
  ASSERT_TRUE(
      runUntil([&] { return host.bar().showing() && host.bar().get_allocated_height() > 20; }));
  const auto viewport = *host.selection().viewportRect();
  const auto barTop = host.bar().globalBox()->top();
  CvRichText& first = host.unit(1).textView();
  const auto [lx, ly] = first.fromToplevel(viewport.left() + 60, barTop + 10);
  host.unit(1).holdMoved(lx, ly);
  ASSERT_TRUE(host.selection().autoScrolling());
  std::string fault;
  runUntil([&] {
    const auto spot = host.selection().handleAt(false);
    // The handle stands at the line's bottom.
    const auto top = spot ? host.selection().globalOf(
                                spot->unit, {spot->point.x, spot->point.y - spot->lineHeight})
                          : std::nullopt;
    if (top && top->y > barTop) {
      fault = "the end's line starts at " + std::to_string(top->y) + ", under the bar's top at " +
              std::to_string(barTop);
    }
    return !fault.empty() || host.adjustment()->get_value() > 300;
  });
  host.unit(1).holdEnded();
  EXPECT_EQ(fault, "");
  EXPECT_GT(host.adjustment()->get_value(), 300);
}

TEST(PassageHost, ClicksOpenNotesAndReferencesAndClearElsewhere) {
  Hosted h(ChapterHost::Mode::book);
  ChapterHost& host = *h.host;
  // A note on "perfect in his being" of unit 2.
  const std::string noteKey = host.itemKey() + ":2.7-2.27";
  h.w.state().setRichNote(noteKey, RichNote::plain(u"made in the image"));
  ASSERT_TRUE(runUntil([&] { return host.unit(2).noteButtons().size() == 1; }));
  EXPECT_EQ(host.unit(2).noteButtons()[0]->get_accessible()->get_name(), "My note");

  host.holdAt(1, 3);
  ASSERT_TRUE(host.selection().active());
  host.clickAt(1, 20);  // text outside every note: clears
  EXPECT_FALSE(host.selection().active());
  EXPECT_FALSE(h.w.root().hasModal());

  host.clickAt(2, 10);  // inside the note's range: opens it
  ASSERT_TRUE(runUntil([&] { return h.w.root().hasModal(); }));
  h.w.root().topModal()->close();
  ASSERT_TRUE(runUntil([&] { return !h.w.root().hasModal(); }));
  host.unit(2).noteButtons()[0]->clicked();  // the icon opens it too
  ASSERT_TRUE(runUntil([&] { return h.w.root().hasModal(); }));
  h.w.root().topModal()->close();
  ASSERT_TRUE(runUntil([&] { return !h.w.root().hasModal(); }));

  // A click on a reference goes to the page's opener and does nothing else.
  host.holdAt(1, 3);
  host.unit(1).holdEnded();
  host.clickAt(2, at(kUnit2, u"3:16"));
  ASSERT_EQ(h.opened.size(), 1u);
  EXPECT_NE(h.opened[0].find("John 3:16"), std::string::npos) << h.opened[0];
  EXPECT_TRUE(host.selection().active());
  // A hold on a link selects as elsewhere.
  host.holdAt(2, at(kUnit2, u"John") + 1);
  EXPECT_EQ(host.selection().ranges(), (std::vector<UnitRange>{{2, at(kUnit2, u"John"), at(kUnit2, u"John") + 4}}));
}

TEST(PassageHost, TeacherModeRemovesWordMarksOnly) {
  Hosted h(ChapterHost::Mode::teacher);
  ChapterHost& host = *h.host;
  h.w.state().setHighlightRange(host.itemKey(), {0}, "red");
  host.holdAt(1, 1);
  host.unit(1).holdEnded();
  ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
  EXPECT_FALSE(host.bar().canRemove());
  host.bar().remove();
  EXPECT_NE(h.w.state().highlightAt(host.itemKey(), 0), nullptr);
}

// The real pointer over the long chapter: a press and hold goes through the handles' layer to
// the text; the handles follow a scroll, hide when their line leaves the viewport, and each end
// follows a drag of its own handle.
Gdk::Point rootOfChar(ChapterHost& host, int unit, int offset) {
  CvRichText& text = host.unit(unit).textView();
  const TextBox box = text.layout().charBox(offset);
  return test::rootPointOf(text, box.x + box.width / 2, box.y + box.height / 2);
}

int yIn(Gtk::Widget& widget, Gtk::Widget& space) {
  int x = 0, y = 0;
  widget.translate_coordinates(space, 0, 0, x, y);
  return y;
}

// Presses a handle in the middle of its hit box and moves the pointer so that the point the
// handle reports (one pixel inside the text, at mid-line, plus the travel) lands on `target`.
void dragHandle(ChapterHost& host, bool start, Gdk::Point target) {
  SelectionHandles& handles = host.handles();
  Gtk::DrawingArea& view = handles.handleView(start);
  const HandleSpot spot = start ? *handles.startSpot() : *handles.endSpot();
  const CvPoint ref = handleDragReference(spot, start);
  const Gdk::Point from = test::rootPointOf(host.unit(spot.unit).textView(), ref.x, ref.y);
  const Gdk::Point press =
      test::rootPointOf(view, view.get_allocated_width() / 2.0, view.get_allocated_height() / 2.0);
  test::pointerMoveTo(press.get_x(), press.get_y());
  test::pointerButton(true);
  const int dx = target.get_x() - from.get_x();
  const int dy = target.get_y() - from.get_y();
  for (int step = 1; step <= 4; ++step) {
    test::pointerMoveTo(press.get_x() + dx * step / 4, press.get_y() + dy * step / 4);
  }
  test::pointerButton(false);
}

TEST(PassageHandles, FollowTheScrollAndDragEitherEnd) {
  Hosted h(ChapterHost::Mode::longChapter);
  ChapterHost& host = *h.host;
  SelectionHandles& handles = host.handles();
  const std::u16string verse1 = *host.textOf(1);
  const std::u16string verse2 = *host.textOf(2);
  const int undefiled = at(verse1, u"undefiled");

  const Gdk::Point held = rootOfChar(host, 1, undefiled + 2);
  test::pointerMoveTo(held.get_x(), held.get_y());
  test::pointerButton(true);
  ASSERT_TRUE(runUntil([&] { return host.selection().active(); }, 5000));
  test::pointerButton(false);
  EXPECT_EQ(host.selection().ranges(), (std::vector<UnitRange>{{1, undefiled, undefiled + 9}}));
  Gtk::DrawingArea& endView = handles.handleView(false);
  Gtk::DrawingArea& startView = handles.handleView(true);
  ASSERT_TRUE(runUntil([&] { return startView.get_mapped() && endView.get_mapped(); }));

  // The end handle's hit box hangs from the end of the word's line box.
  const HandleSpot end = *handles.endSpot();
  EXPECT_EQ(end.unit, 1);
  const HandleBoxes boxes = handleBoxes(false, end.lineHeight);
  const int textTop = yIn(host.unit(1).textView(), host.stack());
  EXPECT_NEAR(yIn(endView, host.stack()), textTop + end.point.y + boxes.hit.y, 1.0);

  // A scroll moves the handles with the text; past the viewport's top they hide.
  auto adjustment = host.adjustment();
  const int y0 = yIn(endView, host.stack());
  adjustment->set_value(30);
  ASSERT_TRUE(runUntil([&] { return yIn(endView, host.stack()) == y0 - 30; }));
  EXPECT_TRUE(handles.endShown());
  adjustment->set_value(400);
  ASSERT_TRUE(runUntil([&] { return !handles.endShown() && !endView.get_visible(); }));
  adjustment->set_value(0);
  ASSERT_TRUE(runUntil([&] { return endView.get_mapped() && yIn(endView, host.stack()) == y0; }));

  // The end handle dragged onto "keep" of verse 2, then the start handle onto "Blessed".
  const int keep = at(verse2, u"keep");
  dragHandle(host, false, rootOfChar(host, 2, keep + 1));
  ASSERT_TRUE(runUntil([&] { return host.selection().ranges().size() == 2; }, 5000));
  EXPECT_EQ(host.selection().ranges(),
            (std::vector<UnitRange>{{1, undefiled, static_cast<int>(verse1.size())}, {2, 0, keep + 4}}));
  ASSERT_TRUE(runUntil([&] { return handles.endSpot() && handles.endSpot()->unit == 2 && endView.get_mapped(); }));
  dragHandle(host, true, rootOfChar(host, 1, 2));
  ASSERT_TRUE(runUntil([&] { return host.selection().ranges().front().start == 0; }, 5000));
  EXPECT_EQ(host.selection().ranges(),
            (std::vector<UnitRange>{{1, 0, static_cast<int>(verse1.size())}, {2, 0, keep + 4}}));
  EXPECT_FALSE(host.selection().autoScrolling());
}

// The hosting page's own duties, on the scrolled column and on a lazy list of 400 paragraphs:
// a hold and drag across paragraphs, and the system Back that first clears the selection.
TEST(PassageHostPage, HoldAndDragThenBackClearsTheSelectionBeforeItPops) {
  for (ChapterHost::Mode mode : {ChapterHost::Mode::book, ChapterHost::Mode::lazyChapter}) {
    const bool lazy = mode == ChapterHost::Mode::lazyChapter;
    SCOPED_TRACE(lazy ? "lazy list" : "column");
    Hosted h(mode);
    ChapterHost& host = *h.host;
    CvNavigator& tab = h.w.tab();
    const int pages = tab.pageCount();
    ASSERT_TRUE(runUntil([&] { return host.unitView(3) != nullptr && host.selection().paragraphOf(3); }));
    host.holdAt(1, 2);
    host.dragTo(2, 3);
    host.dragTo(3, 4);
    host.unit(1).holdEnded();
    const auto ranges = host.selection().ranges();
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges.front().verse, 1);
    EXPECT_EQ(ranges.back().verse, 3);
    EXPECT_EQ(ranges[1], (UnitRange{2, 0, static_cast<int>(host.textOf(2)->size())}));
    if (lazy) {
      EXPECT_EQ(host.list().heldRow(), 0);  // the pressed row stays built while dragged away
    }
    ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));

    h.w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);  // system back: clears, stays
    EXPECT_FALSE(host.selection().active());
    EXPECT_EQ(tab.pageCount(), pages);
    if (lazy) {
      EXPECT_EQ(host.list().heldRow(), -1);
    }
    ASSERT_TRUE(runUntil([&] { return !host.bar().showing(); }));
    h.w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);  // and now pops
    ASSERT_TRUE(runUntil([&] { return tab.pageCount() == pages - 1; }));
  }
}

// Reading progress taken from the body's scroll, saved when the page goes away, and read back
// by a new app over the same store.
TEST(PassageHostPage, ProgressIsSavedAndReadBackAfterARestart) {
  for (ChapterHost::Mode mode : {ChapterHost::Mode::longChapter, ChapterHost::Mode::lazyChapter}) {
    SCOPED_TRACE(mode == ChapterHost::Mode::lazyChapter ? "lazy list" : "column");
    const std::string key = ChapterHost::chapterKey();
    std::string prefs;
    double saved = 0;
    {
      Hosted h(mode, 900, key);
      ChapterHost& host = *h.host;
      auto adjustment = host.adjustment();
      ASSERT_TRUE(runUntil([&] { return adjustment->get_page_size() > 100 && adjustment->get_upper() > 4 * adjustment->get_page_size(); }));
      ASSERT_NE(host.progress(), nullptr);
      adjustment->set_value(adjustment->get_upper() / 2 - adjustment->get_page_size());
      ASSERT_TRUE(runUntil([&] { return host.progress()->lastFraction() > 0.3; }));
      h.w.tab().pop();
      ASSERT_TRUE(runUntil([&] { return h.w.state().readingProgressFor(key).has_value(); }));
      saved = *h.w.state().readingProgressFor(key);
      EXPECT_GT(saved, 0.3);
      EXPECT_LT(saved, 0.8);
      prefs = h.w.prefsPath;
    }
    AppWindow again(560, 900, {}, prefs);
    ASSERT_TRUE(runUntil([&] { return again.state().readingProgressFor(key).has_value(); }));
    // The store writes the fraction with three decimals, while the running app keeps the one it
    // measured: a row measured after the scroll (a busy machine lays out late) leaves a fraction
    // such as 0.5015, which reads back as 0.502.
    EXPECT_NEAR(*again.state().readingProgressFor(key), saved, 0.0005 + 1e-9);
  }
}

// The 176 units listen to the state through their one scope, and a state change lays out
// again only the units whose look it changes.
TEST(PassageHostPage, OneStateListenerPerPassageAndOnlyChangedUnitsRestyle) {
  Hosted h(ChapterHost::Mode::longChapter);
  ChapterHost& host = *h.host;
  AppState& state = h.w.state();
  const std::size_t withPage = state.listenerCount();
  ASSERT_EQ(host.scope().unitViews().size(), 176u);
  const int unit1 = host.unit(1).builds();
  const int unit2 = host.unit(2).builds();
  const int unit150 = host.unit(150).builds();

  state.recordRead("hymn:new:1");  // an unrelated change: nothing is laid out again
  ASSERT_TRUE(runUntil([&] { return !state.readingHistory().empty(); }));
  test::pumpFor(50);
  EXPECT_EQ(host.unit(1).builds(), unit1);
  EXPECT_EQ(host.unit(150).builds(), unit150);

  state.setWordHighlights(host.itemKey(), "pelk", {{2, 0, 5}}, "yellow", HighlightStyle::fill);
  ASSERT_TRUE(runUntil([&] { return host.unit(2).builds() > unit2; }));
  EXPECT_EQ(host.unit(1).builds(), unit1);
  EXPECT_EQ(host.unit(150).builds(), unit150);

  h.w.tab().pop();
  ASSERT_TRUE(runUntil([&] { return state.listenerCount() < withPage; }));
  // The scope's listener and the action bar's: not one per unit.
  EXPECT_LE(withPage - state.listenerCount(), 2u);
}

// A reference's link is drawn in the accent of the theme in force, also after a switch.
TEST(PassageHostPage, LinksTakeTheAccentOfANewTheme) {
  Hosted h(ChapterHost::Mode::book);
  ChapterHost& host = *h.host;
  auto linkColour = [&] {
    const RichText& text = host.unit(2).textView().text();
    const int at = static_cast<int>(kUnit2.find(u"John 3:16"));
    return text.runs.at(static_cast<std::size_t>(text.runAt(at))).style.color;
  };
  auto accent = [&] { return Rgba{tokensOf(h.w.app->theme().theme()).accent}; };
  EXPECT_EQ(linkColour(), accent());
  const Rgba light = accent();
  h.w.state().setThemeMode(ThemeMode::dark);
  ASSERT_TRUE(runUntil([&] { return accent() != light; }));
  EXPECT_TRUE(runUntil([&] { return linkColour() == accent(); }));
  EXPECT_NE(linkColour(), light);
}

TEST(PassageHost, Screenshots) {
  for (const auto& [width, mode] : {std::pair{560, ThemeMode::light}, std::pair{560, ThemeMode::dark},
                                    std::pair{1200, ThemeMode::light}, std::pair{1200, ThemeMode::dark}}) {
    Hosted h(ChapterHost::Mode::book, 900, {}, {}, width);
    ChapterHost& host = *h.host;
    h.w.state().setThemeMode(mode);
    ASSERT_TRUE(runUntil([&] { return h.w.app->theme().theme().isDark() == (mode == ThemeMode::dark); }));
    h.w.state().setWordHighlights(host.itemKey(), "pelk", {{1, 0, 3}}, "yellow", HighlightStyle::fill);
    h.w.state().setWordHighlights(host.itemKey(), "pelk", {{3, at(kUnit3, u"rest"), at(kUnit3, u"rest") + 11}}, "green", HighlightStyle::underline);
    h.w.state().setRichNote(host.itemKey() + ":2.7-2.27", RichNote::plain(u"made in the image"));
    host.setOpen(true);
    host.holdAt(1, at(kUnit1, u"noble"));
    host.dragTo(2, at(kUnit2, u"perfect") + 1);
    host.unit(1).holdEnded();
    ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
    h.w.screenshot("passage_host_" + std::to_string(width) + (mode == ThemeMode::dark ? "_dark" : "_light"));
  }
}

}  // namespace
}  // namespace cv
