// The frame scheduler of a real window: callbacks follow the widget into another window, a
// throwing callback costs the others of its frame nothing, and layout callbacks run styled and
// before the allocation of their frame.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/frame_scheduler_gtk.h"
#include "platform/scoped_connection.h"
#include "support/ui_support.h"

namespace cv {
namespace {

using test::runUntil;

std::unique_ptr<Gtk::Window> shownWindow(Gtk::Widget* child = nullptr) {
  auto window = std::make_unique<Gtk::Window>();
  window->set_default_size(200, 120);
  if (child) window->add(*child);
  window->show_all();
  EXPECT_TRUE(runUntil([&] { return window->get_mapped(); }, 5000));
  return window;
}

// Waits for one frame of the widget's window through the scheduler itself.
bool drawOnce(GtkFrameScheduler& frames, Gtk::Widget& widget) {
  bool drawn = false;
  frames.afterNextFrame([&] { drawn = true; });
  widget.queue_draw();
  return runUntil([&] { return drawn; }, 5000);
}

TEST(GtkFrameScheduler, FollowsItsWidgetIntoAnotherWindow) {
  Gtk::DrawingArea area;
  auto first = shownWindow(&area);
  GtkFrameScheduler frames(area);
  ASSERT_TRUE(drawOnce(frames, area));

  // As the engine does after the first paint: out of one window, into another, and the first
  // window goes away. One callback is pending across the move, one is asked for after it.
  std::vector<int> ran;
  frames.afterNextFrame([&] { ran.push_back(1); });
  first->remove();
  auto second = shownWindow();
  second->add(area);
  area.show();
  first.reset();
  frames.afterNextFrame([&] { ran.push_back(2); });
  area.queue_draw();
  ASSERT_TRUE(runUntil([&] { return ran.size() == 2; }, 5000)) << "callbacks ran: " << ran.size();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));

  // And it keeps working there.
  EXPECT_TRUE(drawOnce(frames, area));
  second->remove();
}

TEST(GtkFrameScheduler, AThrowingCallbackLeavesTheOthersOfItsFrame) {
  Gtk::DrawingArea area;
  auto window = shownWindow(&area);
  GtkFrameScheduler frames(area);
  std::vector<int> ran;
  frames.afterNextFrame([&] { ran.push_back(1); });
  frames.afterNextFrame([] { throw std::runtime_error("a listener failed"); });
  frames.afterNextFrame([&] { ran.push_back(3); });
  area.queue_draw();
  ASSERT_TRUE(runUntil([&] { return ran.size() == 2; }, 5000));
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(drawOnce(frames, area));
  window->remove();
}

// A layout callback runs in the frame it asks for: after the window's styles (a label packed
// before it is styled) and before the window is allocated (that label has no allocation yet), so
// what it packs is laid out with the rest in one allocation and painted in that frame; one added
// from a layout callback runs in the next frame's layout, which has nothing to allocate.
TEST(GtkFrameScheduler, LayoutCallbacksRunStyledBeforeTheAllocationOfTheirFrame) {
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  auto window = shownWindow(&box);
  GtkFrameScheduler frames(box);
  ASSERT_TRUE(drawOnce(frames, box));
  int paints = 0, restyled = 0, allocations = 0, drawnAt = -1;
  ScopedConnection painted =
      window->get_frame_clock()->signal_paint().connect([&] { ++paints; }, true);
  ScopedConnection allocated =
      box.signal_size_allocate().connect([&](Gtk::Allocation&) { ++allocations; });
  Gtk::Label above("above"), built("built");
  ScopedConnection styled = above.signal_style_updated().connect([&] { ++restyled; });
  ScopedConnection drawn = built.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        if (drawnAt < 0) drawnAt = paints;
        return false;
      },
      false);
  box.pack_start(above, Gtk::PACK_SHRINK);
  above.show();
  int restyledThen = -1, heightThen = 0, paintsThen = -1, allocationsThen = -1, nextAt = -1,
      allocationsNext = -1;
  frames.inNextLayout([&] {
    restyledThen = restyled;
    heightThen = above.get_allocated_height();
    paintsThen = paints;
    allocationsThen = allocations;
    box.pack_start(built, Gtk::PACK_SHRINK);
    built.show();
    frames.inNextLayout([&] {
      nextAt = paints;
      allocationsNext = allocations;
    });
  });
  ASSERT_TRUE(runUntil([&] { return nextAt >= 0; }, 5000));
  EXPECT_GE(restyledThen, 1) << "styled before";
  EXPECT_LE(heightThen, 1) << "and not yet allocated";
  EXPECT_EQ(allocationsNext, allocationsThen + 1)
      << "what it packed is laid out once, with the rest";
  EXPECT_GT(built.get_allocated_height(), 1);
  EXPECT_EQ(drawnAt, paintsThen) << "and painted in its frame";
  EXPECT_EQ(nextAt, paintsThen + 1) << "one added from a layout callback waits for the next frame";
  drawn.disconnect();
  styled.disconnect();
  allocated.disconnect();
  box.remove(built);
  box.remove(above);
  window->remove();
}

}  // namespace
}  // namespace cv
