// The lazy list's scroll to a row when its adjustment lags the rows (right after the row count
// grows, before the next layout), and its scroll bar shown only when there is something to scroll.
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

// A list of three label rows, shown in a window 600 high.
struct ShownList {
  ShownList() {
    window.set_default_size(560, 600);
    list.setBuilder(labelRow);
    list.setRowCount(3);
    window.add(list);
    window.show_all();
    EXPECT_TRUE(runUntil([&] { return list.isBuilt(0) && list.get_allocated_height() > 500; }));
  }
  Gtk::Window window;
  CvLazyList list;
};

// A scroll asked for before the list has laid out its new rows still lands on the row: the
// adjustment's bounds are brought up to the rows first (GtkAdjustment clamps a value to them).
TEST(LazyListScroll, AScrollToARowRightAfterTheRowsGrewReachesIt) {
  ShownList shown;
  CvLazyList& list = shown.list;
  list.setRowCount(2000);
  list.scrollToRow(400);  // no layout has run for the new rows yet
  EXPECT_TRUE(runUntil([&] { return list.isBuilt(400) && list.rowWidget(400)->get_child_visible(); }));
}

// The scroll bar shows only while the content is taller than the list: a list that fits has
// nothing to scroll, and a slider as tall as the list would say otherwise.
TEST(LazyListScroll, TheBarShowsOnlyWhileTheContentOverflows) {
  ShownList shown;
  CvLazyList& list = shown.list;
  EXPECT_FALSE(list.scrollbarShown());
  list.setRowCount(200);
  EXPECT_TRUE(runUntil([&] { return list.scrollbarShown(); }));
  list.resetRows(0);
  EXPECT_TRUE(runUntil([&] { return !list.scrollbarShown(); }));
}

}  // namespace
}  // namespace cv
