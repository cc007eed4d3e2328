// The verse tile and the lazy list in a real window: taps on tagged words, the hand cursor,
// press-and-hold, the fill fade, rows built near the viewport, very tall chapters, and
// screenshots of real and hand-made chapters for a person to look at.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "data/item_keys.h"
#include "data/strongs.h"
#include "models/bible.h"
#include "platform/json.h"
#include "platform/text.h"
#include "screens/bible/verse_tile.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/highlight_palette_model.h"
#include "widgets/note_card.h"

namespace cv {
namespace {

using test::pumpFor;
using test::runUntil;
using text::u16;

// Built on the first call and kept until the process ends, so the reference outlives the widgets
// that use it, and a test that calls this again gets the same theme its tiles were built with.
const Theme& lightTheme() {
  static const Theme t = buildTheme(Brightness::light);
  return t;
}

// Sends a synthetic pointer event to a widget's window, at a point of that window.
void sendPointer(Gtk::Widget& widget, GdkEventType type, double x, double y) {
  // The widget must be realized first, because an unrealized one has no window to send to. The x
  // and y are read in this window, which for a widget without its own window belongs to an
  // ancestor.
  GdkWindow* window = widget.get_window()->gobj();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  GdkEvent* e = gdk_event_new(type);
  // The window's origin on the screen turns the local point into root coordinates, so both pairs
  // in the event describe the same place. An origin of (100, 50) and a point of (40, 12) give a
  // root point of (140, 62).
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  if (type == GDK_MOTION_NOTIFY) {
    // gdk_event_free drops the event's hold on its window, so the event takes a reference of its
    // own. Without it, each synthetic event would release a reference that belongs to the widget.
    e->motion.window = GDK_WINDOW(g_object_ref(window));
    e->motion.send_event = TRUE;
    e->motion.time = GDK_CURRENT_TIME;
    e->motion.x = x;
    e->motion.y = y;
    e->motion.x_root = ox + x;
    e->motion.y_root = oy + y;
    // Each motion says that button one is down, which a drag needs. The hover checks send the same
    // state.
    e->motion.state = GDK_BUTTON1_MASK;
  } else {
    e->button.window = GDK_WINDOW(g_object_ref(window));
    e->button.send_event = TRUE;
    e->button.time = GDK_CURRENT_TIME;
    e->button.x = x;
    e->button.y = y;
    e->button.x_root = ox + x;
    e->button.y_root = oy + y;
    e->button.button = 1;
    // In GDK the state field tells what was held just before the event, so a press carries no
    // button mask and the release that ends it does.
    e->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  }
  // GTK looks up grabs and gestures by device, so the event needs the seat's pointer both as its
  // device and as its source.
  gdk_event_set_device(e, pointer);
  gdk_event_set_source_device(e, pointer);
  // Dispatch is synchronous: signal handlers have run when this returns. Whatever a gesture puts
  // off to a timer or an idle still needs the main loop, which is why callers follow up with
  // runUntil.
  gtk_main_do_event(e);
  gdk_event_free(e);
}

// The main loop doesn't run between the two events, so a press-and-hold timer has no chance to
// fire and the pair can't turn into a hold.
void click(Gtk::Widget& widget, double x, double y) {
  sendPointer(widget, GDK_BUTTON_PRESS, x, y);
  sendPointer(widget, GDK_BUTTON_RELEASE, x, y);
}

// The centre of [start, end) of the paragraph, in the tile's coordinates.
std::pair<double, double> centreInTile(VerseTile& tile, int start, int end) {
  // A range that wraps gives a box for each line it touches. The first is used, so the point lies
  // on the text even when the range continues below.
  const auto boxes = tile.paragraph().layout().rangeBoxes(start, end);
  EXPECT_FALSE(boxes.empty());
  // EXPECT_FALSE records the failure but doesn't stop the function, so this return keeps boxes[0]
  // from being read out of an empty list.
  if (boxes.empty()) return {0, 0};
  int tx = 0, ty = 0;
  // Boxes are relative to the paragraph, while clicks are sent to the tile, so the point is moved
  // across. The casts cut fractions: a box at x 10 that is 25 wide has its centre at 22.5 and
  // gives 22.
  tile.paragraph().translate_coordinates(tile, static_cast<int>(boxes[0].x + boxes[0].width / 2),
                                         static_cast<int>(boxes[0].y + boxes[0].height / 2), tx, ty);
  return {tx, ty};
}

// The inputs keep the raw pointers to the caller's counters. Each test declares those counters
// before its tile, so they are destroyed after it and a late callback can't write to a dead local.
VerseTileInputs john316(bool strongs, std::vector<std::vector<int>>* strongsTaps, int* taps) {
  VerseTileInputs t;
  t.verse = 16;
  t.index = 15;
  t.text = u16("For God so loved the world, that he gave his only begotten Son");
  t.fontFamily = "PTSerif";
  t.fontFallback = {"Lato", "AtkinsonHyperlegible"};
  // The spans are half-open offsets into the verse text alone, without the number shown before it:
  // [4, 7) is "God" and [11, 16) is "loved". With tagging off the list is empty, not null.
  t.strongsSpans = std::make_shared<const StrongsSpans>(
      strongs ? StrongsSpans{{4, 7, 2316}, {11, 16, 25}} : StrongsSpans{});
  if (strongs) {
    t.onStrongsTap = [strongsTaps](const std::vector<int>& ids) { strongsTaps->push_back(ids); };
  }
  t.onTap = [taps] { ++*taps; };
  return t;
}

// GoogleTest makes a new fixture for each test, so each gets its own window. Widgets local to a
// test body are destroyed before this member, and they leave the window while it still exists.
class VerseTileWindow : public ::testing::Test {
 protected:
  // Call it once per test, since a window holds a single child. The ASSERT inside leaves this
  // helper and not the calling test, which goes on after the failure is recorded.
  void show(Gtk::Widget& child, int width = 560, int height = 300) {
    _window.set_default_size(width, height);
    _window.add(child);
    _window.show_all();
    // Being realized is not enough: a widget has a width of 1 until its first allocation. Layout
    // boxes and click points mean something once the real width has arrived.
    ASSERT_TRUE(runUntil([&] { return child.get_realized() && child.get_allocated_width() > 100; },
                         5000));
  }
  Gtk::Window _window;
};

TEST_F(VerseTileWindow, ClickOnTaggedWordRunsOnlyItsHandlerUnderAHandCursor) {
  std::vector<std::vector<int>> strongsTaps;
  int taps = 0;
  VerseTile tile(john316(true, &strongsTaps, &taps), lightTheme(), 1.0);
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(tile, Gtk::PACK_SHRINK);
  show(box);
  // Offsets in the verse text must be shifted by the start of its run, because the paragraph's own
  // offsets also count the verse number in run 0.
  const int body = tile.paragraph().text().runStart(1);  // after "16 "
  ASSERT_EQ(tile.tags().handlers().size(), 2u);

  auto [gx, gy] = centreInTile(tile, body + 4, body + 7);  // "God"
  click(tile, gx, gy);
  EXPECT_TRUE(runUntil([&] { return !strongsTaps.empty(); }, 2000));
  EXPECT_EQ(strongsTaps, (std::vector<std::vector<int>>{{2316}}));
  // The tile's own tap is checked after the word's handler has run, when the click has been
  // settled, so a tap that fired along with it would be seen.
  EXPECT_EQ(taps, 0);
  auto [px, py] = centreInTile(tile, body + 22, body + 26);  // "world", untagged
  click(tile, px, py);
  EXPECT_TRUE(runUntil([&] { return taps == 1; }, 2000));
  // The click on plain text must not reach the word's handler again, so the list keeps its single
  // entry from "God".
  EXPECT_EQ(strongsTaps.size(), 1u);

  // The hand over the tagged word, the default pointer elsewhere.
  const auto god = tile.paragraph().layout().rangeBoxes(body + 4, body + 7)[0];
  // The motion goes to the paragraph itself, so its box coordinates are used as they are, without
  // the move into the tile that the clicks need. The cursor is read straight after, since the
  // event has been handled by then.
  sendPointer(tile.paragraph(), GDK_MOTION_NOTIFY, god.x + god.width / 2, god.y + god.height / 2);
  EXPECT_TRUE(tile.paragraph().get_window()->get_cursor());
  const auto world = tile.paragraph().layout().rangeBoxes(body + 22, body + 26)[0];
  sendPointer(tile.paragraph(), GDK_MOTION_NOTIFY, world.x + 2, world.y + world.height / 2);
  // A null cursor means the window takes its parent's pointer. Coming after the hand was seen,
  // this also shows that leaving a tagged word clears it.
  EXPECT_FALSE(tile.paragraph().get_window()->get_cursor());
}

TEST_F(VerseTileWindow, WithStrongsOffNoUnderlineNoHandAndTapsSelect) {
  std::vector<std::vector<int>> strongsTaps;
  int taps = 0;
  VerseTile tile(john316(false, &strongsTaps, &taps), lightTheme(), 1.0);
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(tile, Gtk::PACK_SHRINK);
  show(box);
  // All runs are checked, the verse number's included, so a style left behind anywhere in the
  // paragraph fails the test.
  for (const RichRun& run : tile.paragraph().text().runs) {
    EXPECT_FALSE(run.style.underline);
    EXPECT_EQ(run.cursor, RichCursor::inherit);
    EXPECT_FALSE(run.onTap);
  }
  const int body = tile.paragraph().text().runStart(1);
  const auto god = tile.paragraph().layout().rangeBoxes(body + 4, body + 7)[0];
  sendPointer(tile.paragraph(), GDK_MOTION_NOTIFY, god.x + god.width / 2, god.y + god.height / 2);
  EXPECT_FALSE(tile.paragraph().get_window()->get_cursor());
  // The same word that opens a Strong's entry in the test above must count here as a plain tap on
  // the verse.
  auto [gx, gy] = centreInTile(tile, body + 4, body + 7);
  click(tile, gx, gy);
  EXPECT_TRUE(runUntil([&] { return taps == 1; }, 2000));
  EXPECT_TRUE(strongsTaps.empty());
}

TEST_F(VerseTileWindow, PressAndHoldReportsStartMoveAndEndInToplevelCoordinates) {
  std::vector<std::vector<int>> strongsTaps;
  int taps = 0;
  VerseTileInputs in = john316(true, &strongsTaps, &taps);
  std::optional<ReaderPoint> started, moved;
  int ended = 0;
  in.onLongPressStart = [&](ReaderPoint p) { started = p; };
  in.onDragUpdate = [&](ReaderPoint p) { moved = p; };
  in.onDragEnd = [&] { ++ended; };
  // The inputs are moved into the tile, so the callbacks must be set before this line. They write
  // to locals declared above, which outlive the tile.
  VerseTile tile(std::move(in), lightTheme(), 1.0);
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  // The border moves the tile away from the window's corner. Without an offset, tile and window
  // coordinates would be equal and a missing translation would pass unseen.
  box.set_border_width(20);
  box.pack_start(tile, Gtk::PACK_SHRINK);
  show(box);
  int ox = 0, oy = 0;
  tile.translate_coordinates(_window, 0, 0, ox, oy);
  ASSERT_GT(ox, 0);

  // The press is sent without its release, and runUntil then keeps the main loop turning until the
  // hold is recognized. If the border's 20 pixels were the whole offset, (40, 12) would be
  // reported as (60, 32).
  sendPointer(tile, GDK_BUTTON_PRESS, 40, 12);
  ASSERT_TRUE(runUntil([&] { return started.has_value(); }, 5000));
  EXPECT_EQ(*started, (ReaderPoint{ox + 40.0, oy + 12.0}));
  // Recognizing the hold must not count as a drag: no update is due until the pointer moves.
  EXPECT_FALSE(moved);
  sendPointer(tile, GDK_MOTION_NOTIFY, 90, 30);
  ASSERT_TRUE(runUntil([&] { return moved.has_value(); }, 2000));
  EXPECT_EQ(*moved, (ReaderPoint{ox + 90.0, oy + 30.0}));
  sendPointer(tile, GDK_BUTTON_RELEASE, 90, 30);
  EXPECT_TRUE(runUntil([&] { return ended == 1; }, 2000));
  // A stray tap or a second end could arrive from the loop a little later, so some time passes
  // before the checks that nothing more happened.
  pumpFor(50);
  EXPECT_EQ(taps, 0);  // the hold is no tap
  EXPECT_TRUE(strongsTaps.empty());
  EXPECT_EQ(ended, 1);
}

TEST_F(VerseTileWindow, FillFadesToTheFlashAndBack) {
  std::vector<std::vector<int>> strongsTaps;
  int taps = 0;
  VerseTileInputs in = john316(false, &strongsTaps, &taps);
  in.highlight = Highlight{"green", HighlightStyle::fill};
  // The inputs are copied here and not moved, because the test changes the flash flag in the same
  // object and hands it back through update.
  VerseTile tile(in, lightTheme(), 1.0);
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(tile, Gtk::PACK_SHRINK);
  show(box);
  const Rgba green = namedHighlightColor(lightTheme(), "green");
  // The first fill is painted at full strength at once. A fade starts when an update changes the
  // colour.
  EXPECT_EQ(tile.paintedFill(), green);

  in.flashing = true;
  tile.update(in, lightTheme(), 1.0);
  // Two values are in play: box().fill is the target and takes the new colour right away, while
  // paintedFill() is what the animation has reached. Reading both before the loop runs again
  // catches the fade at its start.
  EXPECT_EQ(tile.box().fill, readerFlashTint(lightTheme()));
  EXPECT_EQ(tile.paintedFill(), green);  // the fade starts from what was painted
  EXPECT_TRUE(runUntil([&] { return tile.paintedFill() == readerFlashTint(lightTheme()); }, 3000));
  in.flashing = false;
  tile.update(in, lightTheme(), 1.0);
  EXPECT_TRUE(runUntil([&] { return tile.paintedFill() == green; }, 3000));
  // A rebuild with the same Strong's list object keeps the tags.
  const auto* before = &tile.tags().segments();
  tile.update(in, lightTheme(), 1.0);
  EXPECT_EQ(before, &tile.tags().segments());
}

// ---- the lazy list ----

std::unique_ptr<Gtk::Widget> fixtureRow(int index, double scale) {
  // Each row has the same text, so heights hardly differ and the mean of the rows built so far is
  // a fair guess for the others. unevenRow is for tests where that must not hold.
  VerseTileInputs t;
  t.index = index;
  t.verse = index + 1;
  t.text = u16("Blessed are the undefiled in the way, who walk in the law of the LORD. "
               "Blessed are they that keep his testimonies.");
  t.strongsSpans = std::make_shared<const StrongsSpans>();
  t.fontFamily = "PTSerif";
  return std::make_unique<VerseTile>(std::move(t), lightTheme(), scale);
}

int builtCount(const CvLazyList& list) {
  int n = 0;
  list.forEachBuilt([&](int, Gtk::Widget&) { ++n; });
  return n;
}

TEST_F(VerseTileWindow, LazyListBuildsNearTheViewportKeepsScrollAndScrollsToARow) {
  CvLazyList list;
  list.setBuilder([](int i) { return fixtureRow(i, 1.0); });
  // With 176 rows the indexes run from 0 to 175, so row 175 stands for the far end in the checks
  // below.
  list.setRowCount(176);
  auto footer = std::make_unique<Gtk::Label>("note card");
  // The list takes ownership of the footer on the next line, so a plain pointer is kept for the
  // checks. It is valid as long as the list holds the label.
  Gtk::Label* footerLabel = footer.get();
  list.setFooter(std::move(footer));
  show(list, 560, 900);
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(0); }, 3000));
  EXPECT_FALSE(list.isBuilt(175));
  EXPECT_LT(builtCount(list), 40);

  // Scroll to a row by estimate, retrying after frames as the reader does.
  for (int tries = 0; tries < 12; ++tries) {
    list.scrollToRow(150);
    // Being built is not enough, because a row can be built while lying off target. Its top must
    // also be within a pixel of the scroll position.
    runUntil([&] { return list.isBuilt(150) && std::abs(list.rowTop(150) - list.vadjustment()->get_value()) < 1; },
             1000);
    if (list.isBuilt(150) && std::abs(list.rowTop(150) - list.vadjustment()->get_value()) < 1) break;
  }
  EXPECT_TRUE(list.isBuilt(150));
  EXPECT_NEAR(list.rowTop(150), list.vadjustment()->get_value(), 1);
  EXPECT_TRUE(runUntil([&] { return !list.isBuilt(0); }, 3000)) << "dropped far above, between frames";

  // Appending rows keeps the position and the rows on screen.
  const double value = list.vadjustment()->get_value();
  // The widget's address is kept because a rebuilt row 150 would look the same. An equal pointer
  // after the count grows shows that the row survived.
  Gtk::Widget* row = list.rowWidget(150);
  list.setRowCount(200);
  pumpFor(50);
  EXPECT_DOUBLE_EQ(list.vadjustment()->get_value(), value);
  EXPECT_EQ(list.rowWidget(150), row);

  // The footer comes last.
  list.vadjustment()->set_value(list.vadjustment()->get_upper());
  EXPECT_TRUE(runUntil([&] { return footerLabel->get_child_visible() && list.isBuilt(199); }, 3000));
}

// Rows near the viewport are built between frames: once the list has settled, the rows just
// below are ready, and a slow scroll through them builds nothing inside a frame.
TEST_F(VerseTileWindow, LazyListBuildsTheRowsAheadBetweenFrames) {
  CvLazyList list;
  int inFrame = 0, total = 0;
  bool framing = false;
  // The builder counts each row it makes, and counts it again when the frame flag is set, so the
  // test can tell how many rows were built and how many of them inside a frame.
  list.setBuilder([&](int i) {
    ++total;
    if (framing) ++inFrame;
    return fixtureRow(i, 1.0);
  });
  list.setRowCount(176);
  show(list, 560, 600);
  // The frame clock exists once the window is realized, so it is fetched after show. Frames drawn
  // before the handlers are connected are not counted.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(_window.gobj()));
  // The unary plus turns a lambda without captures into a plain function pointer, which the
  // G_CALLBACK cast needs. The flag travels as user data, so the same function can set any bool.
  auto mark = +[](GdkFrameClock*, gpointer flag) { *static_cast<bool*>(flag) = true; };
  auto unmark = +[](GdkFrameClock*, gpointer flag) { *static_cast<bool*>(flag) = false; };
  // The before-paint and after-paint signals enclose the clock's layout and paint phases, so a row
  // built while the flag is set has cost time in a frame.
  const gulong before = g_signal_connect(clock, "before-paint", G_CALLBACK(mark), &framing);
  const gulong after = g_signal_connect(clock, "after-paint", G_CALLBACK(unmark), &framing);
  const double page = list.vadjustment()->get_page_size();
  // Looks half a page past the viewport while the list is at its top: with a page of 600, rows
  // whose top is under 900 must be built. It stops at the first row beyond that.
  auto builtBelow = [&] {
    for (int i = 0; i < list.rowCount() && list.rowTop(i) < page * 1.5; ++i) {
      if (!list.isBuilt(i)) return false;
    }
    return true;
  };
  ASSERT_TRUE(runUntil(builtBelow)) << "the rows one page below are built without a scroll";
  EXPECT_FALSE(list.isBuilt(175));
  const int settled = total;
  EXPECT_EQ(inFrame, 0) << "after the first frame, no frame builds a row";
  inFrame = 0;

  // Forty steps of 24 pixels make 960, more than one page of 600, so the scroll goes past the rows
  // that were ready at the start and needs new ones.
  for (int step = 0; step < 40; ++step) {
    list.vadjustment()->set_value(list.vadjustment()->get_value() + 24);
    bool painted = false;
    // Connected after the other handlers, this one runs last in the signal, so the in-frame flag
    // is already cleared when the wait ends. A wait per step gives each scroll position a frame of
    // its own.
    const gulong once = g_signal_connect_after(clock, "after-paint", G_CALLBACK(mark), &painted);
    ASSERT_TRUE(runUntil([&] { return painted; }));
    // The flag belongs to this pass of the loop, so the handler must go before the flag does, or
    // the next frame would write to a dead local.
    g_signal_handler_disconnect(clock, once);
  }
  // The window and its clock outlive this test's locals, and these handlers hold a pointer to one
  // of them.
  g_signal_handler_disconnect(clock, before);
  g_signal_handler_disconnect(clock, after);
  EXPECT_GT(total, settled) << "rows came into reach on the way";
  EXPECT_EQ(inFrame, 0);
}

// A header scrolls with the rows: it sits above row 0, makes room when it grows or shows,
// takes none while hidden, and leaves the viewport when the list scrolls down.
TEST_F(VerseTileWindow, LazyListHeaderScrollsWithTheRowsAndHiddenTakesNoSpace) {
  CvLazyList list;
  list.setBuilder([](int i) { return fixtureRow(i, 1.0); });
  list.setRowCount(60);
  list.setInsets(8, 0);
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Gtk::Box* box = header.get();
  auto* chips = Gtk::make_managed<Gtk::Button>("chips");
  auto* card = Gtk::make_managed<Gtk::Label>("go to John 3:16");
  card->set_size_request(-1, 120);
  // Without this, the show_all inside show would reveal the card, and the test could not start
  // from a header with a hidden part.
  card->set_no_show_all(true);
  box->pack_start(*chips, Gtk::PACK_SHRINK);
  box->pack_start(*card, Gtk::PACK_SHRINK);
  list.setHeader(std::move(header));
  show(list, 560, 600);
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(0) && box->get_allocated_height() > 1; }, 3000));
  EXPECT_FALSE(card->get_visible()) << "the list leaves the header's own hiding alone";

  // Measures where a widget stands in the list's visible area, which changes with scrolling, while
  // rowTop counts from the start of the content. The two can be compared here because the list is
  // at its top.
  auto topIn = [&](Gtk::Widget& w) {
    int x = 0, y = 0;
    w.translate_coordinates(list, 0, 0, x, y);
    return y;
  };
  const int small = box->get_allocated_height();
  EXPECT_EQ(topIn(*box), 8);
  // The inset of 8 comes first, then the header, then row 0. A header 34 pixels high would put row
  // 0 at 42.
  EXPECT_DOUBLE_EQ(list.rowTop(0), 8 + small);
  EXPECT_EQ(topIn(*list.rowWidget(0)), 8 + small);

  // The card shows: the header grows and row 0 moves down under it.
  card->show();
  ASSERT_TRUE(runUntil([&] { return list.rowTop(0) >= 8 + small + 120; }, 3000));
  // The computed offset can change before the row's widget is moved to it, so the two are waited
  // for one after the other.
  ASSERT_TRUE(runUntil([&] { return topIn(*list.rowWidget(0)) == static_cast<int>(list.rowTop(0)); }, 3000));

  // Scrolled down, the header goes out of view with the first rows.
  list.scrollToRow(30);
  // The header is taken out of view through its child-visible flag and stays the list's child, so
  // scrolling back can show the same widget.
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(30) && !box->get_child_visible(); }, 3000));
  list.vadjustment()->set_value(0);
  ASSERT_TRUE(runUntil([&] { return box->get_child_visible() && topIn(*box) == 8; }, 3000));

  // Hidden, it takes no space.
  box->hide();
  // With the header hidden, row 0 rises to the bare inset of 8, and the header's height no longer
  // counts.
  ASSERT_TRUE(runUntil([&] { return list.rowTop(0) == 8 && topIn(*list.rowWidget(0)) == 8; }, 3000));
  EXPECT_FALSE(box->get_child_visible());
  EXPECT_EQ(list.header(), box);
}

// A held row (its press being dragged) stays built and mapped, at its real offset, while the
// list scrolls it far out of view; released, it goes like any other.
TEST_F(VerseTileWindow, LazyListKeepsAHeldRowMappedOutOfView) {
  CvLazyList list;
  list.setBuilder([](int i) { return fixtureRow(i, 1.0); });
  list.setRowCount(176);
  show(list, 560, 900);
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(2) && list.rowWidget(2)->get_mapped(); }, 3000));
  Gtk::Widget* held = list.rowWidget(2);
  list.holdRow(2);
  list.vadjustment()->set_value(list.rowTop(150));
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(150) && list.rowWidget(150)->get_mapped(); }, 3000));
  // Row 3 is the held row's neighbour. Waiting for it to go proves that the list has dropped its
  // far rows, without which finding row 2 still built would show nothing.
  EXPECT_TRUE(runUntil([&] { return !list.isBuilt(3); }, 3000)) << "dropped far above, between frames";
  ASSERT_EQ(list.rowWidget(2), held);
  EXPECT_TRUE(held->get_mapped());
  int x = 0, y = 0;
  held->translate_coordinates(list, 0, 0, x, y);
  // The expected place is far above the list, so y is negative: a top of 120 with the list
  // scrolled to 9000 gives -8880.
  EXPECT_NEAR(y, list.rowTop(2) - list.vadjustment()->get_value(), 1);
  // No row has the index -1, so this ends the hold, and row 2 is then dropped because it is far
  // from the viewport.
  list.holdRow(-1);
  EXPECT_TRUE(runUntil([&] { return !list.isBuilt(2); }, 3000));
}

// Torn down with its parent, as a popped page is, the list lets its rows, header, footer and
// scrollbar go while it is still whole: nothing is logged on the way.
TEST(LazyListTeardown, ABuiltListDestroyedWithItsParentLogsNothing) {
  // The watch starts before the window is made, so it also catches messages from building and
  // showing the list.
  test::LogWatch log;
  // Made with new so that the test picks the moment of destruction. The box and the list are
  // managed, so deleting the window takes them along.
  auto* window = new Gtk::Window;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* list = Gtk::make_managed<CvLazyList>();
  list->setBuilder([](int i) { return fixtureRow(i, 1.0); });
  list->setRowCount(176);
  list->setHeader(std::make_unique<Gtk::Label>("header"));
  list->setFooter(std::make_unique<Gtk::Label>("footer"));
  box->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  window->add(*box);
  window->set_default_size(560, 600);
  window->show_all();
  // Teardown is worth testing with live rows, so the test waits until the first one is built and
  // mapped.
  ASSERT_TRUE(runUntil([&] { return list->isBuilt(0) && list->rowWidget(0)->get_mapped(); }));
  delete window;
  // Work the list left in the main loop would run now, after the list is gone, and anything it
  // logged would still be caught.
  pumpFor(20);
  // The streamed text is evaluated when the check fails, so front() is not reached with an empty
  // list.
  EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

// The chapter's note card at the end of the list: no space while the chapter has no note, and
// it grows into view, then goes, as notes are written and deleted with the chapter open.
TEST(LazyListNoteCard, TheChapterNoteCardFollowsItsNotesAtTheEndOfTheList) {
  test::AppWindow w;
  AppState& s = w.state();
  const std::string ch = bibleKey(19, 119);
  auto* list = Gtk::make_managed<CvLazyList>();
  list->setBuilder([](int i) { return fixtureRow(i, 1.0); });
  list->setRowCount(176);
  auto card = std::make_unique<NoteCard>(s, ch, "Psalms 119");
  NoteCard* noteCard = card.get();
  list->setFooter(std::move(card));
  list->set_vexpand(true);
  w.pushPage(*list);
  ASSERT_TRUE(runUntil([&] { return list->isBuilt(0); }, 3000));

  // Go to the end (the estimate settles as rows are measured) until the last row is built
  // and the view rests at the bottom.
  auto toBottom = [&] {
    return runUntil([&] {
      auto adj = list->vadjustment();
      adj->set_value(adj->get_upper());
      return list->isBuilt(175) && adj->get_value() + adj->get_page_size() >= list->contentHeight() - 1;
    });
  };
  ASSERT_TRUE(toBottom());
  const double bare = list->contentHeight();
  EXPECT_TRUE(noteCard->noteKeys().empty());
  // Index 176 is one past the last row, so its top is where the rows end. With a card of no
  // height, that is also the end of the content.
  EXPECT_DOUBLE_EQ(bare, list->rowTop(176)) << "no note: the card takes no space";

  // The note on the verses is written before the chapter's, yet the chapter's key comes first in
  // the check below: the card's order doesn't follow the order of writing. The keys are read at
  // once, without running the loop.
  s.setRichNote(ch + ":150-151", RichNote::plain(u"Quicken me, O LORD, according to thy judgment."));
  s.setRichNote(ch, RichNote::plain(u"The long psalm of the law."));
  EXPECT_EQ(noteCard->noteKeys(), (std::vector<std::string>{ch, ch + ":150-151"}));
  ASSERT_TRUE(runUntil([&] { return list->contentHeight() > bare + 40; }, 3000)) << "the list makes room";
  // The content grew below the old end, so the list has to be scrolled again before the card can
  // be in view.
  ASSERT_TRUE(toBottom());
  ASSERT_TRUE(runUntil([&] { return noteCard->get_child_visible() && noteCard->get_allocated_height() > 40; }, 3000));
  int x = 0, y = 0;
  noteCard->translate_coordinates(*list, 0, 0, x, y);
  // The card's top plus its height is its lower edge, which must meet the lower edge of the list
  // within two pixels.
  EXPECT_NEAR(y + noteCard->get_allocated_height(), list->get_allocated_height(), 2) << "last in the list";
  w.screenshot("lazy_list_note_card");

  s.setRichNote(ch, std::nullopt);
  s.setRichNote(ch + ":150-151", std::nullopt);
  // The height must return to exactly what it was, with no slack: the rows keep their measured
  // heights and the card gives back all of its space.
  EXPECT_TRUE(runUntil([&] { return noteCard->noteKeys().empty() && list->contentHeight() == bare; }, 3000));
}

// Rows of one to five sentences, so the mean of the built rows says little about the rest.
VerseTileInputs unevenRow(int index) {
  VerseTileInputs t;
  t.index = index;
  t.verse = index + 1;
  std::string text;
  // The loop includes its limit, so a row has (index * 7) % 5 + 1 sentences: rows 0 to 4 have 1,
  // 3, 5, 2 and 4, and the pattern repeats every five rows.
  for (int i = 0; i <= (index * 7) % 5; ++i) text += "Blessed are they that keep his testimonies, and seek him. ";
  t.text = u16(text);
  t.strongsSpans = std::make_shared<const StrongsSpans>();
  t.fontFamily = "PTSerif";
  return t;
}

// With the rows' own estimate the jump lands at once: row 150's top is where the estimate
// put it, and the scrollbar's length is the chapter's real one before any row below is built.
TEST_F(VerseTileWindow, LazyListEstimateLandsAJumpWithoutRetrying) {
  CvLazyList list;
  // The measurer starts from the list's own Pango context, so it uses the same font settings and
  // resolution as the rows. Otherwise its heights would not match theirs to the pixel.
  auto measure = std::make_shared<RichMeasure>(list.create_pango_context());
  list.setBuilder([](int i) { return std::make_unique<VerseTile>(unevenRow(i), lightTheme(), 1.0); });
  // Gives a row's height from its paragraph alone, at the width the list asks about, without
  // making a widget. That is cheap enough to answer for rows that are not built.
  list.setHeightEstimate([&](int i, int width) {
    return VerseTile::heightFor(*VerseTile::paragraphFor(unevenRow(i), lightTheme()), 1.0, width, *measure);
  });
  list.setRowCount(176);
  show(list, 560, 900);
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(0); }, 3000));
  // Both numbers are taken while the rows far below exist just as estimates. The later checks
  // compare the measured list with them.
  const double estimated = list.contentHeight();
  const double estimatedTop = list.rowTop(150);
  list.scrollToRow(150);
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(150) && list.rowWidget(150)->get_mapped(); }, 3000));
  EXPECT_DOUBLE_EQ(list.rowTop(150), estimatedTop);
  // A row near the end can't reach the top of the view, so the position stops at the total less
  // one page. With a top of 20000, a total of 23000 and a page of 900, the limit is 22100 and the
  // row's own top is used.
  EXPECT_NEAR(list.vadjustment()->get_value(),
              std::min(estimatedTop, estimated - list.vadjustment()->get_page_size()), 0.5);
  // Walking the whole list measures every row: the total does not move.
  for (int i = 0; i < 176; i += 10) {
    list.scrollToRow(i);
    runUntil([&] { return list.isBuilt(i); }, 1000);
  }
  EXPECT_DOUBLE_EQ(list.contentHeight(), estimated);
}

// Sized from a measurer that disagrees with its layout (one at twice the resolution), the view
// takes the layout's height once drawn; paragraphs out of view are never laid out.
TEST_F(VerseTileWindow, RichTextTakesTheLayoutsHeightOnceDrawnAndLaysOutOnlyWhatShows) {
  Gtk::ScrolledWindow scroll;
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  Glib::RefPtr<Pango::Context> doubled = scroll.create_pango_context();
  // The usual resolution is 96, so 192 makes this measurer see text at about double size. The
  // context is a new one, so the views' own contexts are untouched.
  pango_cairo_context_set_resolution(doubled->gobj(), 192);
  auto wrong = std::make_shared<RichMeasure>(doubled);
  std::vector<std::unique_ptr<CvRichText>> texts;
  RichStyle style;
  style.families = {"PTSerif"};
  style.size = 17;
  for (int i = 0; i < 40; ++i) {
    auto t = std::make_unique<CvRichText>();
    t->setText(RichText{{RichRun{u16("Thy word is a lamp unto my feet, and a light unto my path."), style,
                                 nullptr, RichCursor::inherit}}});
    // The first view alone gets the wrong measurer, so the height it is first given and the height
    // of its drawn layout are sure to differ.
    if (i == 0) t->setMeasure(wrong);
    column.pack_start(*t, Gtk::PACK_SHRINK);
    texts.push_back(std::move(t));
  }
  scroll.add(column);
  show(scroll, 300, 400);
  CvRichText& first = *texts[0];
  // An independent layout with the view's context and text gives the height that the view should
  // end up with.
  RichLayout expected(first.create_pango_context());
  expected.setText(first.text());
  ASSERT_TRUE(runUntil([&] {
    // The width is set on each poll because the allocation may still change. Pixels are whole, so
    // a layout 41.3 high needs an allocation of 42.
    expected.setWidth(first.get_allocated_width());
    return first.isLaidOut() && first.get_allocated_height() == static_cast<int>(std::ceil(expected.height()));
  }, 3000));
  EXPECT_TRUE(texts[1]->isLaidOut());
  EXPECT_FALSE(texts[39]->isLaidOut()) << "far below the viewport";
  // An allocation above 1 shows that the last view has been given a real size, though its text was
  // never laid out: the size comes from measuring.
  EXPECT_GT(texts[39]->get_allocated_height(), 1);
}

// Views share the context a new view's style gives, so a view made after the desktop's font
// or the screen's resolution changes must still lay out as one made fresh then.
TEST_F(VerseTileWindow, ARichTextMadeAfterTheFontOrResolutionChangesUsesTheNewOnes) {
  GdkScreen* screen = gdk_screen_get_default();
  GtkSettings* settings = gtk_settings_get_for_screen(screen);
  gchar* font = nullptr;
  g_object_get(settings, "gtk-font-name", &font, nullptr);
  // The setting may be null, and a std::string can't be built from a null pointer. The copy from
  // g_object_get belongs to the caller and is freed once it has been saved.
  const std::string savedFont = font ? font : "";
  g_free(font);
  const double savedResolution = gdk_screen_get_resolution(screen);
  const auto contextOf = [](CvRichText& view) {
    return view.layout().pangoLayout()->get_context();
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"font", [&] { g_object_set(settings, "gtk-font-name", "Serif Bold 23", nullptr); }},
      {"resolution",
       [&] { gdk_screen_set_resolution(screen, savedResolution > 0 ? 2 * savedResolution : 192); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This view is made before the change and stays alive past it, so a context shared from the
    // old settings is still around when the next view is made.
    CvRichText before;
    const Pango::FontDescription oldFont = contextOf(before)->get_font_description();
    const double oldResolution = pango_cairo_context_get_resolution(contextOf(before)->gobj());
    c.change();
    CvRichText after;
    // A plain drawing area makes its own context from the current settings, which gives the
    // expected values without going through the code under test.
    Gtk::DrawingArea fresh;
    const Glib::RefPtr<Pango::Context> expected = fresh.create_pango_context();
    const Glib::RefPtr<Pango::Context> got = contextOf(after);
    EXPECT_TRUE(got->get_font_description() == expected->get_font_description());
    EXPECT_EQ(pango_cairo_context_get_resolution(got->gobj()),
              pango_cairo_context_get_resolution(expected->gobj()));
    // If the change had no effect at all, the new view would match the fresh one without proving
    // anything. This check makes sure that the font or the resolution really differs from before.
    EXPECT_TRUE(!(got->get_font_description() == oldFont) ||
                pango_cairo_context_get_resolution(got->gobj()) != oldResolution)
        << "the change reached neither the font nor the resolution";
    // The settings belong to the whole screen, not to this test. They are put back in each pass,
    // so the next case and later tests start from the saved values.
    g_object_set(settings, "gtk-font-name", savedFont.c_str(), nullptr);
    gdk_screen_set_resolution(screen, savedResolution);
  }
}

TEST_F(VerseTileWindow, AChapterTallerThanAnXWindowStillDraws) {
  CvLazyList list;
  list.setBuilder([](int i) { return fixtureRow(i, 1.8); });
  list.setRowCount(400);
  show(list, 360, 700);
  // Measure every row once by walking down the list.
  for (int i = 0; i < 400; i += 8) {
    list.scrollToRow(i);
    runUntil([&] { return list.isBuilt(i); }, 1000);
  }
  // X11 keeps window coordinates in signed 16-bit numbers, which end at 32767. With 400 rows, an
  // average height of 82 pixels is enough to pass that, and the check proves that the chapter did.
  ASSERT_GT(list.contentHeight(), 32767);
  list.scrollToRow(390);
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(390); }, 2000));
  // Dark text pixels are drawn near the end of the chapter, once the window has painted.
  const auto darkPixels = [&] {
    auto pixbuf = Gdk::Pixbuf::create(_window.get_window(), 0, 0, 300, 700);
    if (!pixbuf) return 0;
    int dark = 0;
    const guint8* px = pixbuf->get_pixels();
    for (int y = 0; y < pixbuf->get_height(); ++y) {
      for (int x = 0; x < pixbuf->get_width(); ++x) {
        // Rows may be padded and pixels may carry alpha, so the address uses the picture's own row
        // stride and channel count and not the width times three.
        const guint8* p = px + y * pixbuf->get_rowstride() + x * pixbuf->get_n_channels();
        dark += p[0] < 80 && p[1] < 80 && p[2] < 80;
      }
    }
    return dark;
  };
  int dark = 0;
  runUntil([&] {
    // Each poll asks for a new draw, so one early frame without text doesn't decide the result.
    list.queue_draw();
    dark = darkPixels();
    return dark > 500;
  }, 30000);
  EXPECT_GT(dark, 500);
}

// ---- screenshots ----

std::string bundleAsset(const std::string& name) {
  std::ifstream in(std::string(CV_BUNDLE_DIR) + "/data/assets/data/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<TextRange> rangesOf(const std::vector<RedLetter::Range>& in) {
  std::vector<TextRange> out;
  for (const auto& [s, e] : in) out.push_back({s, e});
  return out;
}

// The real content the screenshots show: KJV with its overlays and Strong's index, and WEB.
struct RealContent {
  std::optional<Bible> kjv, web;
  RedLetter kjvRed, webRed, italics;
  std::optional<StrongsIndex> strongs;
  bool ok() const { return kjv && web && strongs; }
  static const RealContent& get() {
    static const RealContent c = [] {
      RealContent r;
      const std::string kjv = bundleAsset("bible_kjv.json");
      const std::string web = bundleAsset("bible_web.json");
      const std::string strongs = bundleAsset("strongs_kjv.json");
      // With a main file absent, the result goes back before anything is parsed. Its optionals are
      // empty, so ok() is false.
      if (kjv.empty() || web.empty() || strongs.empty()) return r;
      r.kjv = Bible::fromJson(json::parse(kjv).as_object());
      r.web = Bible::fromJson(json::parse(web).as_object());
      r.kjvRed = RedLetter::fromJson(json::parse(bundleAsset("redletter_kjv.json")).as_object());
      r.webRed = RedLetter::fromJson(json::parse(bundleAsset("redletter_web.json")).as_object());
      r.italics = RedLetter::fromJson(json::parse(bundleAsset("italics_kjv.json")).as_object());
      r.strongs = StrongsIndex::fromParts(buildStrongsParts(strongs));
      return r;
    }();
    return c;
  }
};

struct Shot {
  std::string name;
  std::vector<VerseTileInputs> tiles;
};

// Needs RealContent::ok() to be true, because it dereferences the optionals without looking. It
// turns each verse of the chapter into one tile's inputs.
Shot realChapter(const std::string& name, int book, int chapter, bool split, bool narrow) {
  const RealContent& c = RealContent::get();
  Shot shot{name, {}};
  const auto& verses = c.kjv->chapter(book, chapter);
  const auto& second = c.web->chapter(book, chapter);
  for (std::size_t i = 0; i < verses.size(); ++i) {
    // The verse list counts from 0 and the overlays count from 1, so entry 15 is looked up as
    // verse 16.
    const int v = static_cast<int>(i) + 1;
    VerseTileInputs t;
    t.index = static_cast<int>(i);
    t.verse = v;
    t.text = verses[i];
    t.redRanges = rangesOf(c.kjvRed.verse(book, chapter, v));
    t.italicRanges = rangesOf(c.italics.verse(book, chapter, v));
    t.strongsSpans = std::make_shared<const StrongsSpans>(c.strongs->spansFor(book, chapter, v));
    t.onStrongsTap = [](const std::vector<int>&) {};
    t.fontFamily = "PTSerif";
    t.fontFallback = {"Lato", "AtkinsonHyperlegible"};
    if (split) {
      // The second version may have fewer verses in a chapter than the first. The verses past its
      // end get an empty text, and nothing is read beyond the list.
      t.secondText = i < second.size() ? second[i] : std::u16string();
      t.secondRedRanges = rangesOf(c.webRed.verse(book, chapter, v));
      t.secondLabel = "WEB";
      t.stacked = narrow;
    }
    shot.tiles.push_back(std::move(t));
  }
  return shot;
}

// A hand-made chapter with every highlight style, word marks, a selection, icons, emoji and
// an omitted verse.
Shot fixtureChapter(bool split, bool narrow) {
  Shot shot{split ? "fixture_split" : "fixture", {}};
  // Adds a tile with the next number and returns a reference into the vector. The next call may
  // move the vector's contents, so a reference must be used up before then; the blocks below keep
  // each one short-lived.
  auto tile = [&](const std::string& text) -> VerseTileInputs& {
    VerseTileInputs t;
    t.index = static_cast<int>(shot.tiles.size());
    t.verse = t.index + 1;
    t.text = u16(text);
    t.strongsSpans = std::make_shared<const StrongsSpans>();
    t.fontFamily = "PTSerif";
    t.fontFallback = {"Lato", "AtkinsonHyperlegible"};
    if (split) {
      t.secondText = u16("The second version of verse " + std::to_string(t.verse) + ".");
      t.secondLabel = "WEB";
      t.stacked = narrow;
    }
    shot.tiles.push_back(std::move(t));
    return shot.tiles.back();
  };
  tile("A yellow fill highlight over the whole verse.").highlight = Highlight{"yellow", HighlightStyle::fill};
  tile("A blue underline highlight under the whole verse.").highlight =
      Highlight{"blue", HighlightStyle::underline};
  {
    VerseTileInputs& t = tile("A red strike highlight, with Strong\u2019s words tagged in it.");
    t.highlight = Highlight{"red", HighlightStyle::strike};
    t.strongsSpans = std::make_shared<const StrongsSpans>(StrongsSpans{{2, 5, 1}, {33, 38, 2}});
    t.onStrongsTap = [](const std::vector<int>&) {};
  }
  {
    VerseTileInputs& t = tile("Word marks: green fill, orange underline, red strike, and a selection "
                              "over part of the fill mark; tagged words dotted.");
    // The marks are half-open offsets that follow the words: [12, 22) is "green fill", [24, 40) is
    // "orange underline" and [42, 52) is "red strike".
    t.wordMarks = {{12, 22, Highlight{"green", HighlightStyle::fill}},
                   {24, 40, Highlight{"orange", HighlightStyle::underline}},
                   {42, 52, Highlight{"red", HighlightStyle::strike}}};
    // The selection starts inside the green mark, crosses the plain comma and ends inside the
    // orange mark, so one picture shows it over marked and unmarked text.
    t.wordRange = TextRange{17, 30};
    // The offset of "dotted" is searched for, so it stays right if the words before it change. The
    // other tag, [31, 40), lies on "underline", so it shares its place with the orange mark.
    const int dotted = static_cast<int>(t.text.find(u"dotted"));
    t.strongsSpans =
        std::make_shared<const StrongsSpans>(StrongsSpans{{31, 40, 3}, {dotted, dotted + 6, 4}});
    t.onStrongsTap = [](const std::vector<int>&) {};
  }
  // This tile and the next two form one selected run. They must stay next to each other and in
  // this order, or the picture would show the start, middle and end shapes out of place.
  tile("Selected, first of a run of three.").runPos = RunPos::start;
  {
    VerseTileInputs& t = tile("Selected, middle of the run, with a default fill highlight.");
    t.runPos = RunPos::middle;
    t.highlight = Highlight{"default", HighlightStyle::fill};
  }
  tile("Selected, last of the run.").runPos = RunPos::end;
  {
    // The emoji takes two UTF-16 units, and the last letter of the second word is an e followed by
    // a combining accent. Both come after the red range [27, 41), so its offsets can be counted
    // letter by letter.
    VerseTileInputs& t = tile("Bookmarked and commented: \u201Ccurly quotes\u201D, "
                              "na\u00EFve cafe\u0301 and \U0001F64F emoji.");
    t.bookmarked = true;
    t.hasComment = true;
    t.redRanges = {{27, 41}};
  }
  {
    // An empty text stands for the omitted verse, here with both icons set to show where they go
    // when there are no words.
    VerseTileInputs& t = tile("");
    t.bookmarked = true;
    t.hasComment = true;
  }
  tile("The verse the reader flashes after a jump.").flashing = true;
  return shot;
}

void writeShot(const Shot& shot, int width, Brightness brightness, double scale) {
  const Theme theme = buildTheme(brightness);
  Gtk::Window window;
  window.set_default_size(width, 900);
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  // Paints the theme's surface colour behind the list. The last argument, false, connects the
  // handler ahead of the default one, so the background lies under the children, and returning
  // false lets the normal drawing go on.
  page.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>& cr) {
        const Rgb bg = theme.colors.surface;
        cr->set_source_rgb(bg.r / 255.0, bg.g / 255.0, bg.b / 255.0);
        cr->paint();
        return false;
      },
      false);
  CvLazyList list;
  list.set_margin_start(16);
  list.set_margin_end(16);
  list.setInsets(8, 24);
  // The builder refers to the shot, the theme and the scale, which live at least as long as the
  // list. The tile gets a copy of its inputs, so one shot can supply a row more than once.
  list.setBuilder([&](int i) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<VerseTile>(shot.tiles[static_cast<std::size_t>(i)], theme, scale);
  });
  list.setRowCount(static_cast<int>(shot.tiles.size()));
  page.pack_start(list, Gtk::PACK_EXPAND_WIDGET);
  window.add(page);
  window.show_all();
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(0) && list.get_allocated_width() > 100; }, 5000));
  // Gives the rows after the first time to be built and drawn before the picture is taken.
  pumpFor(300);
  // The picture holds what the window shows, so a long chapter appears with just its first 900
  // pixels.
  auto pixbuf = Gdk::Pixbuf::create(window.get_window(), 0, 0, width, 900);
  ASSERT_TRUE(pixbuf);
  const std::string dir = std::string(CV_BINARY_DIR) + "/screenshots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  std::ostringstream path;
  // The scale enters the name when it isn't 1, as a percentage: john3 at width 560, light and
  // scale 1.8 becomes verse_tiles_john3_560_light_180.png. Shots that differ in name, width,
  // brightness or scale don't overwrite each other.
  path << dir << "/verse_tiles_" << shot.name << "_" << width << "_"
       << (brightness == Brightness::dark ? "dark" : "light")
       << (scale != 1.0 ? "_" + std::to_string(static_cast<int>(scale * 100)) : "") << ".png";
  pixbuf->save(path.str(), "png");
  EXPECT_TRUE(g_file_test(path.str().c_str(), G_FILE_TEST_EXISTS));
}

TEST(VerseTileScreenshots, RealAndFixtureChapters) {
  const bool real = RealContent::get().ok();
  // The skip covers the hand-made chapters too, although they don't need the real content.
  if (!real) GTEST_SKIP() << "the converted KJV and WEB are not in the bundle";
  for (int width : {560, 1200}) {
    // The two widths fall on either side of 600, so split chapters are drawn stacked at 560 and
    // not stacked at 1200.
    const bool narrow = width < 600;
    for (Brightness b : {Brightness::light, Brightness::dark}) {
      writeShot(realChapter("john3", 43, 3, false, narrow), width, b, 1.0);
      writeShot(realChapter("psalm119", 19, 119, false, narrow), width, b, 1.0);
      writeShot(fixtureChapter(false, narrow), width, b, 1.0);
      writeShot(realChapter("john3_split", 43, 3, true, narrow), width, b, 1.0);
    }
    // The large text and the split fixture are drawn in one brightness each, which keeps the set
    // small: eight pictures from the inner loop and three here for each width, 22 in all.
    writeShot(fixtureChapter(true, narrow), width, Brightness::light, 1.0);
    writeShot(realChapter("john3", 43, 3, false, narrow), width, Brightness::light, 1.8);
    writeShot(fixtureChapter(false, narrow), width, Brightness::dark, 1.8);
  }
}

}  // namespace
}  // namespace cv
