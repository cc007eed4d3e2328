// The selection handles, word popup and word action bar in a window: handles take real
// pointer input only in their hit boxes, report drags from the reference point, follow a
// scroll in the same frame and hide when their line leaves the viewport.
#include <gtest/gtest.h>

#include <gtkmm.h>

#include "support/app_harness.h"
#include "support/manual_frame_scheduler.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/selection_handles.h"
#include "widgets/word_action_bar.h"
#include "screens/bible/word_actions_popup.h"

namespace cv {
namespace {

using test::runUntil;

std::optional<CvPoint> originOf(Gtk::Widget& w) {
  if (!w.get_mapped()) return std::nullopt;
  int x = 0, y = 0;
  if (!w.translate_coordinates(*w.get_toplevel(), 0, 0, x, y)) return std::nullopt;
  return CvPoint{static_cast<double>(x), static_cast<double>(y)};
}

Gdk::Rectangle allocationIn(Gtk::Widget& w, Gtk::Widget& space) {
  int x = 0, y = 0;
  w.translate_coordinates(space, 0, 0, x, y);
  return Gdk::Rectangle(x, y, w.get_allocated_width(), w.get_allocated_height());
}

// The first attribute of `type` a label carries.
const PangoAttribute* labelAttr(Gtk::Label& label, PangoAttrType type) {
  PangoAttrList* list = gtk_label_get_attributes(label.gobj());
  if (!list) return nullptr;
  PangoAttrIterator* it = pango_attr_list_get_iterator(list);
  const PangoAttribute* attr = pango_attr_iterator_get(it, type);
  pango_attr_iterator_destroy(it);
  return attr;
}

Rgb foregroundOf(Gtk::Label& label) {
  const auto* attr = reinterpret_cast<const PangoAttrColor*>(labelAttr(label, PANGO_ATTR_FOREGROUND));
  if (!attr) return {};
  return Rgb{static_cast<std::uint8_t>(attr->color.red / 257), static_cast<std::uint8_t>(attr->color.green / 257),
             static_cast<std::uint8_t>(attr->color.blue / 257)};
}

double absoluteSizeOf(Gtk::Label& label) {
  const auto* attr = reinterpret_cast<const PangoAttrSize*>(labelAttr(label, PANGO_ATTR_ABSOLUTE_SIZE));
  return attr ? static_cast<double>(attr->size) / PANGO_SCALE : 0;
}

// A window with an overlay: below, a press-counting area holding one "paragraph" at (50, y);
// above, the handles of a selection in that paragraph from (10, 25) to (200, 25).
class SelectionControlsWindow : public ::testing::Test {
 protected:
  static constexpr double kLine = 20;

  void SetUp() override {
    window.set_default_size(500, 400);
    below.add_events(Gdk::BUTTON_PRESS_MASK);
    below.signal_button_press_event().connect([this](GdkEventButton*) {
      ++belowPresses;
      return true;
    });
    paragraph.set_size_request(300, 30);
    fixed.put(paragraph, 50, 100);
    below.add(fixed);
    overlay.add(below);
    window.add(overlay);
    link.attach(&paragraph, [this] { return originOf(paragraph); });
    handles = std::make_unique<SelectionHandles>(overlay, frames, inputs());
    window.show_all();
    ASSERT_TRUE(runUntil([&] { return paragraph.get_mapped() && overlay.get_allocated_height() > 300; }));
    frame();
  }

  SelectionHandlesInputs inputs() {
    SelectionHandlesInputs in;
    in.active = true;
    in.spotOf = [](bool start) {
      return std::optional<HandleSpot>(HandleSpot{kLine, CvPoint{start ? 10.0 : 200.0, 25}, 1});
    };
    in.linkFor = [this](int) -> HandleLink& { return link; };
    in.toGlobal = [this](int, CvPoint p) -> std::optional<CvPoint> {
      const auto o = originOf(paragraph);
      if (!o) return std::nullopt;
      return *o + p;
    };
    // The viewport as first laid out (moving the paragraph far down may grow the window).
    in.viewportRect = [this]() -> std::optional<CvRect> {
      if (!viewport) {
        const auto o = originOf(overlay);
        if (!o) return std::nullopt;
        viewport = CvRect{o->x, o->y, static_cast<double>(overlay.get_allocated_width()),
                          static_cast<double>(overlay.get_allocated_height())};
      }
      return viewport;
    };
    in.onGrab = [this](bool start) { grabs.push_back(start); };
    in.onDrag = [this](CvPoint p) { drags.push_back(p); };
    in.onDragEnd = [this] { ++dragEnds; };
    in.scrollController = adjustment;
    return in;
  }
  // A frame is drawn: the queued measurement runs, and the overlay lays its children out.
  void frame() {
    ASSERT_TRUE(test::waitForFrame(window));
    frames.frameDrawn();
    ASSERT_TRUE(test::waitForFrame(window));
  }
  // Scrolls by moving the paragraph and telling the handles' scroll controller.
  void scrollParagraphTo(int y) {
    fixed.move(paragraph, 50, y);
    adjustment->set_value(adjustment->get_value() + 1);
  }

  Gtk::Window window;
  Gtk::Overlay overlay;
  Gtk::EventBox below;
  Gtk::Fixed fixed;
  Gtk::DrawingArea paragraph;
  HandleLink link;
  ManualFrameScheduler frames;
  Glib::RefPtr<Gtk::Adjustment> adjustment = Gtk::Adjustment::create(0, 0, 10000, 1, 10, 10);
  std::unique_ptr<SelectionHandles> handles;
  std::optional<CvRect> viewport;
  int belowPresses = 0;
  std::vector<bool> grabs;
  std::vector<CvPoint> drags;
  int dragEnds = 0;
};

TEST_F(SelectionControlsWindow, HitBoxesTakeThePressAndTheRestPassesThrough) {
  Gtk::DrawingArea& start = handles->handleView(true);
  ASSERT_TRUE(handles->startShown());
  ASSERT_TRUE(runUntil([&] { return start.get_mapped(); }));
  const HandleBoxes b = handleBoxes(true, kLine);
  const Gdk::Rectangle at = allocationIn(start, overlay);
  EXPECT_EQ(at.get_x(), 50 + 10 + b.hit.x);
  EXPECT_EQ(at.get_y(), 100 + 25 + b.hit.y);
  EXPECT_GE(at.get_width(), 48);
  EXPECT_GE(at.get_height(), 48);

  // A corner of the hit box, well outside the 22 px drawing.
  test::pointerMoveTo(start, 2, 2);
  test::pointerButton(true);
  ASSERT_TRUE(runUntil([&] { return !grabs.empty(); }, 5000));
  EXPECT_EQ(grabs, (std::vector<bool>{true}));
  EXPECT_EQ(belowPresses, 0);
  const CvPoint pressed{static_cast<double>(at.get_x() + 2), static_cast<double>(at.get_y() + 2)};
  // The reference: one pixel inside the text at mid-line, in toplevel space.
  const CvPoint reference = *originOf(paragraph) + CvPoint{11, 15};
  EXPECT_EQ(handles->dragOffset(), reference - pressed);
  test::pointerMoveTo(start, 2 + 30, 2 + 12);
  ASSERT_TRUE(runUntil([&] { return !drags.empty(); }, 5000));
  EXPECT_EQ(drags.back(), (reference + CvPoint{30, 12}));
  test::pointerButton(false);
  ASSERT_TRUE(runUntil([&] { return dragEnds == 1; }, 5000));

  // Outside both hit boxes the area below gets the press.
  test::pointerMoveTo(overlay, 400, 300);
  test::pointerButton(true);
  test::pointerButton(false);
  ASSERT_TRUE(runUntil([&] { return belowPresses == 1; }, 5000));
  EXPECT_EQ(grabs.size(), 1u);
}

TEST_F(SelectionControlsWindow, HandlesFollowTheScrollAndHideWhenTheirLineLeaves) {
  Gtk::DrawingArea& end = handles->handleView(false);
  ASSERT_TRUE(runUntil([&] { return end.get_mapped(); }));
  const int y0 = allocationIn(end, overlay).get_y();
  scrollParagraphTo(60);
  // Same frame: no measurement needed to move.
  ASSERT_TRUE(runUntil([&] { return allocationIn(end, overlay).get_y() == y0 - 40; }, 5000));

  ASSERT_TRUE(viewport);
  const int bottom = static_cast<int>(viewport->bottom() - originOf(fixed)->y);
  // The middle of the line (paragraph top + 15) exactly on the viewport's bottom edge.
  scrollParagraphTo(bottom - 15);
  frame();
  EXPECT_TRUE(handles->endShown());
  scrollParagraphTo(bottom - 14);
  frame();
  EXPECT_FALSE(handles->endShown());
  EXPECT_FALSE(handles->startShown());
  EXPECT_FALSE(end.get_visible());

  // Inactive: nothing shows.
  scrollParagraphTo(100);
  auto in = inputs();
  in.active = false;
  handles->update(in);
  EXPECT_TRUE(handles->measureQueued());
  frame();
  EXPECT_FALSE(handles->startSpot());
  EXPECT_FALSE(handles->handleView(true).get_visible());
}

TEST_F(SelectionControlsWindow, PopupSitsBelowAWordNearTheTopAndHidesWithoutActions) {
  WordActionsPopup popup(overlay);
  popup.setAnchor(CvRect{100, 20, 40, 20});
  test::pumpFor(30);
  EXPECT_FALSE(popup.get_visible());
  int taps = 0;
  const Theme theme = buildTheme(Brightness::dark);
  popup.setActions({{0xE8B6, "Strong's", [&] { ++taps; }}, {0xE14D, "Copy", nullptr}}, theme, 1.0);
  ASSERT_TRUE(runUntil([&] { return popup.get_mapped() && popup.placed(); }, 5000));
  EXPECT_EQ(popup.placed()->y, 20 + 20 + kHandleSize + 8);  // under the word's handles
  EXPECT_GE(popup.placed()->x, 8);
  popup.entries()[0]->clicked();
  EXPECT_EQ(taps, 1);
  popup.setActions({}, theme, 1.0);
  EXPECT_FALSE(popup.get_visible());
}

TEST_F(SelectionControlsWindow, WordActionBarCallsBackAndItsRemoveSwatchCanBeDeaf) {
  std::vector<std::string> calls;
  WordActionBarInputs in;
  in.title = "John 3:16";
  in.quote = "\u201cFor God so loved the world\u201d";
  in.style = HighlightStyle::fill;
  in.colorSelected = [](const std::string& c) { return c == "green"; };
  in.canRemove = false;
  in.onColor = [&](const std::string& c) { calls.push_back("color " + c); };
  in.onStyle = [&] { calls.push_back("style"); };
  in.onRemove = [&] { calls.push_back("remove"); };
  in.onCopy = [&] { calls.push_back("copy"); };
  in.onShare = [&] { calls.push_back("share"); };
  in.onNote = [&] { calls.push_back("note"); };
  in.onClose = [&] { calls.push_back("close"); };
  WordActionBar bar(in, buildTheme(Brightness::light), 1.8);
  ASSERT_EQ(bar.colorSwatches().size(), 5u);
  EXPECT_TRUE(bar.colorSwatches()[2]->selected());
  EXPECT_FALSE(bar.colorSwatches()[0]->selected());
  EXPECT_EQ(bar.styleSwatch().get_tooltip_text(), "Highlight style: Underline");
  EXPECT_EQ(bar.closeButton().get_tooltip_text(), "Cancel");
  bar.colorSwatches()[1]->clicked();
  bar.removeSwatch().clicked();  // disabled: ignored
  bar.styleSwatch().clicked();
  bar.copyButton().clicked();
  bar.shareButton().clicked();
  bar.noteButton().clicked();
  bar.closeButton().clicked();
  EXPECT_EQ(calls, (std::vector<std::string>{"color blue", "style", "copy", "share", "note",
                                             "close"}));
  in.canRemove = true;
  in.style = HighlightStyle::strike;
  bar.update(in, buildTheme(Brightness::light), 1.0);
  bar.removeSwatch().clicked();
  EXPECT_EQ(calls.back(), "remove");
  EXPECT_EQ(bar.styleSwatch().get_tooltip_text(), "Highlight style: Fill");

  // An update in the same look sets only the new quote; a new theme or text scale restyles.
  const Theme dark = buildTheme(Brightness::dark);
  in.quote = "“that he gave”";
  bar.update(in, buildTheme(Brightness::light), 1.0);
  EXPECT_EQ(bar.quoteLabel().get_text(), in.quote);
  EXPECT_EQ(foregroundOf(bar.quoteLabel()), buildTheme(Brightness::light).colors.onSurfaceVariant);
  EXPECT_EQ(absoluteSizeOf(bar.titleLabel()), 14);
  bar.update(in, dark, 1.0);
  EXPECT_EQ(foregroundOf(bar.quoteLabel()), dark.colors.onSurfaceVariant);
  bar.update(in, dark, 1.2);
  EXPECT_NEAR(absoluteSizeOf(bar.titleLabel()), 14 * 1.2, 0.01);
}

}  // namespace
}  // namespace cv
