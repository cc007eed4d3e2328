// The lazy list's scroll to a row when its adjustment lags the rows: right after the row count
// grows, before the next layout.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <string>

#include "support/ui_support.h"
#include "widgets/cv_lazy_list.h"

namespace cv {
namespace {

using test::runUntil;

std::unique_ptr<Gtk::Widget> labelRow(int index) {
  // Rows of one to four lines, so measured heights move the mean the unbuilt rows count at.
  std::string text = "Row " + std::to_string(index);
  for (int i = 0; i < index % 4; ++i) text += "\nline";
  return std::make_unique<Gtk::Label>(text);
}

// A scroll asked for before the list has laid out its new rows still lands on the row: the
// adjustment's bounds are brought up to the rows first (GtkAdjustment clamps a value to them).
TEST(LazyListScroll, AScrollToARowRightAfterTheRowsGrewReachesIt) {
  Gtk::Window window;
  window.set_default_size(560, 600);
  CvLazyList list;
  list.setBuilder(labelRow);
  list.setRowCount(3);
  window.add(list);
  window.show_all();
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(0) && list.get_allocated_height() > 500; }));

  list.setRowCount(2000);
  list.scrollToRow(400);  // no layout has run for the new rows yet
  EXPECT_TRUE(runUntil([&] { return list.isBuilt(400) && list.rowWidget(400)->get_child_visible(); }));
}

}  // namespace
}  // namespace cv
