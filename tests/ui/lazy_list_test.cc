// The lazy list's scroll to a row when its adjustment lags the rows (right after the row count
// grows, before the next layout), its scroll bar shown only when there is something to scroll,
// re-measuring only the rows whose content changed, one End to the end of estimated rows, and a
// header measured at the rows' width alone.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_page_keys.h"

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

// Re-measuring the rows whose content changed measures those alone: the rows not built keep
// their estimates (nothing is asked of the estimate again), a built row that did not change
// keeps its height, and the row at the viewport's top stays there while a row above it grows.
TEST(LazyListScroll, RemeasuringSomeRowsKeepsTheOthersAndTheTopRow) {
  ShownList shown;
  CvLazyList& list = shown.list;
  int asked = 0;
  list.setHeightEstimate([&](int, int) {
    ++asked;
    return 40.0;
  });
  list.setRowCount(400);
  list.scrollToRow(20);
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(20) && list.rowWidget(20)->get_child_visible(); }));
  test::pumpFor(200);  // the rows around the viewport are built between frames
  ASSERT_TRUE(list.isBuilt(18));
  const double value = list.vadjustment()->get_value();
  const double top20 = list.rowTop(20) - value;
  const double height19 = list.rowHeight(19);
  const int before = asked;
  auto* grown = dynamic_cast<Gtk::Label*>(list.rowWidget(18));
  ASSERT_NE(grown, nullptr);
  grown->set_text(grown->get_text() + "\nand\ntwo more lines");
  list.remeasureRows({18, 19, 399, -1, 5000});  // 399 is not built, the others do not exist
  EXPECT_EQ(asked, before) << "no estimate asked again";
  EXPECT_EQ(list.rowHeight(19), height19);
  EXPECT_GT(list.rowTop(19), list.rowTop(18) + 40);
  EXPECT_NEAR(list.rowTop(20) - list.vadjustment()->get_value(), top20, 0.5) << "row 20 stays in place";
  ASSERT_TRUE(test::waitForFrame(list));
  EXPECT_NEAR(list.rowTop(20) - list.vadjustment()->get_value(), top20, 0.5);
  EXPECT_EQ(asked, before);
}

// One End lands at the very end of rows that were only estimated when it was pressed, whether
// they come out taller than the estimate (the end moves down as they are built) or shorter (rows
// above come into view), and stays there while the rows around it are built.
TEST(LazyListScroll, OneEndReachesTheEndOfRowsEstimatedAmiss) {
  for (const double estimate : {6.0, 400.0}) {
    SCOPED_TRACE(estimate);
    ShownList shown;
    CvLazyList& list = shown.list;
    list.setHeightEstimate([estimate](int, int) { return estimate; });
    list.setRowCount(300);
    ASSERT_TRUE(runUntil([&] { return list.scrollbarShown(); }));
    const Glib::RefPtr<Gtk::Adjustment> adj = list.vadjustment();
    ASSERT_TRUE(cvScrollForPageKey(*adj.get(), GDK_KEY_End));
    ASSERT_TRUE(
        runUntil([&] { return list.isBuilt(299) && list.rowWidget(299)->get_child_visible(); }));
    for (int frame = 0; frame < 3; ++frame) {
      ASSERT_TRUE(test::waitForFrame(list));
      EXPECT_NEAR(adj->get_value(), adj->get_upper() - adj->get_page_size(), 0.5) << frame;
      EXPECT_NEAR(list.rowTop(299) + list.rowHeight(299) - adj->get_value(), adj->get_page_size(),
                  0.5)
          << frame;
    }
  }
}

// A wrapping label that notes every width its height is asked for.
class WidthsNoted : public Gtk::Label {
 public:
  explicit WidthsNoted(std::vector<int>& widths)
      : Gtk::Label("A header card whose title wraps to a line a word at narrow widths"), _widths(widths) {
    set_line_wrap(true);
  }

 protected:
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    _widths.push_back(width);
    Gtk::Label::get_preferred_height_for_width_vfunc(width, minimum, natural);
  }

 private:
  std::vector<int>& _widths;
};

// A header set, and a re-measure asked for, before the list has a width are laid out at the rows'
// width alone: at the 1 pixel of an unallocated list, a header of wrapped texts is laid out a
// word a line, for an answer the first layout throws away.
TEST(LazyListScroll, APartBeforeTheFirstLayoutIsMeasuredAtTheRowsWidthAlone) {
  Gtk::Window window;
  window.set_default_size(560, 600);
  CvLazyList list;
  list.setBuilder(labelRow);
  list.setRowCount(3);
  std::vector<int> widths;
  list.setHeader(std::make_unique<WidthsNoted>(widths));
  list.remeasure();
  window.add(list);
  window.show_all();
  ASSERT_TRUE(runUntil([&] { return list.isBuilt(0) && list.rowWidget(0)->get_child_visible(); }));
  ASSERT_FALSE(widths.empty());
  const int rows = list.header()->get_allocated_width();
  for (const int width : widths) EXPECT_EQ(width, rows);
  EXPECT_EQ(list.rowTop(0), list.header()->get_allocated_height());
}

}  // namespace
}  // namespace cv
