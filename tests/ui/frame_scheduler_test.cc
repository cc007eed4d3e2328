// The frame scheduler of a real window: callbacks follow the widget into another window, and a
// throwing callback costs the others of its frame nothing.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/frame_scheduler_gtk.h"
#include "ui/support/ui_support.h"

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

}  // namespace
}  // namespace cv
