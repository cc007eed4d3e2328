// Page Up, Page Down, Home and End reach a page's scrollable wherever the focus is, unless the
// focused widget or a sheet above the page takes them; with several pages, the right one moves.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>

#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_modal.h"
#include "widgets/cv_page_keys.h"

namespace cv {
namespace {

using test::runUntil;
using test::sendKey;

// A page: a field and a text view above a scrolled column 4000 pixels tall.
struct Page : Gtk::Box {
  // The lambda captures this, so a Page must stay at its address while bound. It hands over the
  // adjustment when asked, not a position.
  Page() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    tall.set_size_request(100, 4000);
    scroll.add(tall);
    scroll.set_vexpand(true);
    pack_start(field, Gtk::PACK_SHRINK);
    pack_start(view, Gtk::PACK_SHRINK);
    pack_start(scroll, Gtk::PACK_EXPAND_WIDGET);
    cvBindPageKeys(*this, [this] { return scroll.get_vadjustment(); });
  }
  double at() { return scroll.get_vadjustment()->get_value(); }
  // The largest value the adjustment can take: 4000 pixels of content in a view 300 high would end
  // at 3700.
  double end() {
    auto adj = scroll.get_vadjustment();
    return adj->get_upper() - adj->get_page_size();
  }
  Gtk::Entry field;
  Gtk::TextView view;
  Gtk::ScrolledWindow scroll;
  Gtk::DrawingArea tall;
};

// Its one button gives the focus a place to sit outside the page.
struct Dialog : CvModal {
  Dialog() : CvModal(Kind::dialog) { add(button); }
  Gtk::Button button{"OK"};
};

// The height check waits for a real layout, without which the adjustment has no range to scroll.
// The child stays owned by the caller.
void showIn(Gtk::Window& window, Gtk::Widget& child) {
  window.set_default_size(400, 400);
  window.add(child);
  window.show_all();
  ASSERT_TRUE(runUntil([&] { return window.get_mapped() && child.get_allocated_height() > 300; }));
}

TEST(CvPageKeys, KeysTheFocusedWidgetLeavesScrollThePage) {
  Gtk::Window window;
  Page page;
  showIn(window, page);
  // Leaves room for two steps down, so the end cannot cut the second one short.
  ASSERT_GT(page.end(), 1000);

  page.field.grab_focus();
  sendKey(window, GDK_KEY_Page_Down);
  // The step is measured rather than assumed; the checks below compare with multiples of it.
  const double step = page.at();
  EXPECT_GT(step, 0) << "an entry leaves Page Down to the page";
  sendKey(window, GDK_KEY_KP_Page_Down);
  EXPECT_NEAR(page.at(), 2 * step, 1);
  sendKey(window, GDK_KEY_Page_Up);
  EXPECT_NEAR(page.at(), step, 1);
  sendKey(window, GDK_KEY_Page_Down, GDK_CONTROL_MASK);
  EXPECT_NEAR(page.at(), step, 1) << "a key with Ctrl is not a page key";
  sendKey(window, GDK_KEY_End);
  EXPECT_NEAR(page.at(), step, 1) << "the entry keeps End for its caret";

  // With no widget focused, nothing takes End before the page does.
  window.unset_focus();
  sendKey(window, GDK_KEY_End);
  EXPECT_NEAR(page.at(), page.end(), 1);
  sendKey(window, GDK_KEY_Page_Down);
  EXPECT_NEAR(page.at(), page.end(), 1) << "Page Down stops at the end";
  sendKey(window, GDK_KEY_Home);
  EXPECT_EQ(page.at(), 0);

  // The page is at 0 here, so Page Down would visibly move it if the text view let the key
  // through.
  page.view.grab_focus();
  sendKey(window, GDK_KEY_Page_Down);
  EXPECT_EQ(page.at(), 0) << "a text view keeps Page Down";
}

TEST(CvPageKeys, TheInnermostPageHoldingTheFocusTakesTheKeyElseTheLastShown) {
  Gtk::Window window;
  Gtk::Box row(Gtk::ORIENTATION_HORIZONTAL);
  Page left;
  auto right = std::make_unique<Page>();
  row.pack_start(left, true, true);
  // Packed after the left page and so shown after it, which decides who gets the keys when neither
  // holds the focus.
  row.pack_start(*right, true, true);
  showIn(window, row);

  left.field.grab_focus();
  sendKey(window, GDK_KEY_Page_Down);
  EXPECT_GT(left.at(), 0);
  EXPECT_EQ(right->at(), 0);

  window.unset_focus();
  sendKey(window, GDK_KEY_End);
  EXPECT_NEAR(right->at(), right->end(), 1) << "with the focus in no page, the page shown last";

  // The left page keeps its offset above 0 while hidden, so a Home that reached it would show in
  // the last check.
  left.hide();
  right->field.grab_focus();
  sendKey(window, GDK_KEY_Home);
  EXPECT_NEAR(right->at(), right->end(), 1) << "the field keeps Home";
  window.unset_focus();
  sendKey(window, GDK_KEY_Home);
  EXPECT_EQ(right->at(), 0);
  EXPECT_GT(left.at(), 0) << "a hidden page does not move";

  // A page taken down ends its binding: the keys reach nothing and harm nothing.
  row.remove(*right);
  // Destroys the page and the adjustment its binding used, while the left page is still hidden;
  // End then has no page to move.
  right.reset();
  sendKey(window, GDK_KEY_End);
  EXPECT_GT(left.at(), 0);
}

TEST(CvPageKeys, NothingScrollsUnderASheetOrDialogHoldingTheFocus) {
  Gtk::Window window;
  Gtk::Overlay overlay;
  Page page;
  Dialog dialog;
  overlay.add(page);
  overlay.add_overlay(dialog);
  showIn(window, overlay);
  // The focus is in the dialog, beside the page in the overlay and not inside it.
  dialog.button.grab_focus();
  sendKey(window, GDK_KEY_Page_Down);
  sendKey(window, GDK_KEY_End);
  EXPECT_EQ(page.at(), 0);
  // The dialog is still on top, yet the page scrolls: where the focus sits decides, not what
  // covers the page.
  page.field.grab_focus();
  sendKey(window, GDK_KEY_Page_Down);
  EXPECT_GT(page.at(), 0);
}

}  // namespace
}  // namespace cv
