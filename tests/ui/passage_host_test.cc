// Passage selection in a small book-chapter host on a real X display: press-and-hold and drag
// across paragraphs, the bottom edge zone scrolling a long chapter, the selection handles
// following the scroll and dragging either end with the real pointer, clicks on note ranges and
// references, the action bar's copy text, and screenshots in both brightnesses.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <fstream>
#include <sstream>

#include "widgets/cv_toast_host.h"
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

struct Hosted {
  explicit Hosted(ChapterHost::Mode mode, int height = 900)
      : w(560, height),
        base(w.app->screenContext(w.tab())),
        context{base.state,    base.navigator, base.theme,  base.toasts, clipboard,
                base.launcher, base.clock,     base.frames, base.timers} {
    std::map<int, std::u16string> texts;
    if (mode == ChapterHost::Mode::longChapter) {
      const auto verses = psalm119();
      for (std::size_t i = 0; i < verses.size(); ++i) texts[static_cast<int>(i) + 1] = verses[i];
    } else {
      texts = {{1, kUnit1}, {2, kUnit2}, {3, kUnit3}, {5, kUnit5}, {6, kUnit6}};
    }
    host = Gtk::make_managed<ChapterHost>(context, mode, std::move(texts));
    w.pushPage(*host);
    EXPECT_TRUE(runUntil([&] { return !host->selection().builtUnits().empty(); }));
  }
  AppWindow w;
  ScreenContext base;
  FakeClipboard clipboard;
  ScreenContext context;
  ChapterHost* host = nullptr;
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

  // The shared word bar's own buttons drive the passage actions.
  host.bar().wordBar().copyButton().clicked();
  EXPECT_EQ(h.clipboard.last(),
            "noble powers and a well-balanced mind.\n\n" + text::toU8(kUnit2) +
                "\n\nThe goat \U0010FFFD of the atonement\n\n\u2014 Steps to Christ \u00B7 Chapter 2");
  EXPECT_TRUE(runUntil([&] { return h.w.app->toasts().isShowing() && h.w.app->toasts().text() == "Copied"; }));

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
  const bool moved = runUntil([&] { return host.scroll().get_vadjustment()->get_value() > 0; }, 5000);
  ASSERT_TRUE(moved) << "max " << host.scroll().get_vadjustment()->get_upper() << " ranges "
                     << host.selection().ranges().size() << " auto " << host.selection().autoScrolling();
  ASSERT_TRUE(runUntil([&] {
    return host.scroll().get_vadjustment()->get_value() > 300 &&
           host.selection().ranges().back().verse > lastBefore + 3;
  }));
  host.unit(1).holdEnded();
  EXPECT_FALSE(host.selection().autoScrolling());
  const double stopped = host.scroll().get_vadjustment()->get_value();
  test::pumpFor(100);
  EXPECT_EQ(host.scroll().get_vadjustment()->get_value(), stopped);
  EXPECT_EQ(host.selection().ranges().front(), (UnitRange{1, 0, static_cast<int>(host.textOf(1)->size())}));
}

TEST(PassageHost, ClicksOpenNotesAndReferencesAndClearElsewhere) {
  Hosted h(ChapterHost::Mode::book);
  ChapterHost& host = *h.host;
  // A note on "perfect in his being" of unit 2 (index 1).
  const std::string noteKey = host.itemKey() + ":1.7-1.27";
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

  // A click on a reference goes to the opener and does nothing else.
  std::vector<std::string> opened;
  setBibleRefOpener([&](ScreenContext&, const RefMatch& ref) { opened.push_back(ref.toString()); });
  host.holdAt(1, 3);
  host.unit(1).holdEnded();
  host.clickAt(2, at(kUnit2, u"3:16"));
  setBibleRefOpener(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("John 3:16"), std::string::npos) << opened[0];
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
  auto adjustment = host.scroll().get_vadjustment();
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

TEST(PassageHost, Screenshots) {
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    Hosted h(ChapterHost::Mode::book);
    ChapterHost& host = *h.host;
    h.w.state().setThemeMode(mode);
    ASSERT_TRUE(runUntil([&] { return h.w.app->theme().theme().isDark() == (mode == ThemeMode::dark); }));
    h.w.state().setWordHighlights(host.itemKey(), "pelk", {{1, 0, 3}}, "yellow", HighlightStyle::fill);
    h.w.state().setWordHighlights(host.itemKey(), "pelk", {{3, at(kUnit3, u"rest"), at(kUnit3, u"rest") + 11}}, "green", HighlightStyle::underline);
    h.w.state().setRichNote(host.itemKey() + ":1.7-1.27", RichNote::plain(u"made in the image"));
    host.setOpen(true);
    host.holdAt(1, at(kUnit1, u"noble"));
    host.dragTo(2, at(kUnit2, u"perfect") + 1);
    host.unit(1).holdEnded();
    ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
    h.w.screenshot(std::string("passage_host_") + (mode == ThemeMode::dark ? "dark" : "light"));
  }
}

}  // namespace
}  // namespace cv
