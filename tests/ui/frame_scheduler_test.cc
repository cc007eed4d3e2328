// The frame scheduler of a real window: callbacks follow the widget into another window, a
// throwing callback costs the others of its frame nothing, and layout callbacks run styled and
// laid out before their frame paints.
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

// A layout callback runs in the frame it asks for: after the window's styles and layout (a label
// packed before it is styled and allocated), before that frame paints what the callback packed;
// one added from a layout callback runs in the next frame's layout.
TEST(GtkFrameScheduler, LayoutCallbacksRunStyledAndLaidOutBeforeTheirFramePaints) {
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  auto window = shownWindow(&box);
  GtkFrameScheduler frames(box);
  ASSERT_TRUE(drawOnce(frames, box));
  int paints = 0, restyled = 0, drawnAt = -1;
  ScopedConnection painted =
      window->get_frame_clock()->signal_paint().connect([&] { ++paints; }, true);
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
  int restyledThen = -1, heightThen = 0, paintsThen = -1, nextAt = -1;
  frames.inNextLayout([&] {
    restyledThen = restyled;
    heightThen = above.get_allocated_height();
    paintsThen = paints;
    box.pack_start(built, Gtk::PACK_SHRINK);
    built.show();
    frames.inNextLayout([&] { nextAt = paints; });
  });
  ASSERT_TRUE(runUntil([&] { return nextAt >= 0; }, 5000));
  EXPECT_GE(restyledThen, 1) << "styled before";
  EXPECT_GT(heightThen, 1) << "and laid out";
  EXPECT_EQ(drawnAt, paintsThen) << "what it packed is painted in its frame";
  EXPECT_EQ(nextAt, paintsThen + 1) << "one added from a layout callback waits for the next frame";
  drawn.disconnect();
  styled.disconnect();
  box.remove(built);
  box.remove(above);
  window->remove();
}

}  // namespace
}  // namespace cv
