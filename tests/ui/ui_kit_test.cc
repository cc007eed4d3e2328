// The shared UI kit on a real X display: navigation, sheets and dialogs with results, back and
// Escape, toasts, copy-to-share, the theme, and screenshots of a demo window.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm.h>

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "l10n.h"
#include "platform/clipboard.h"
#include "share_gtk.h"
#include "support/fake_clipboard.h"
#include "support/ui_support.h"
#include "screens/settings/column_page.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_back_keys.h"
#include "widgets/cv_banner.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_floating_tab_bar.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"

namespace cv {
namespace {

using test::pumpFor;
using test::runUntil;

// The widget name is set to the page's text, so a test can tell which page is on top by asking
// topPage() for its name. The label is managed, so the container that takes it owns it and the
// tests never delete it.
Gtk::Label& labelPage(const std::string& text) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_name(text);
  return *l;
}

// A window holding a root navigator under a toast host, with back keys.
struct Harness {
  // Builds the widget tree, shows it and turns the main loop until the window is mapped and laid
  // out. Tests can therefore read sizes and send events straight after constructing a Harness,
  // without waiting themselves.
  explicit Harness(int w = 560, int h = 900) {
    theme = std::make_unique<CvThemeHost>();
    // Pins the desktop preference to light, so the colours expected by the tests do not depend on
    // the desktop they run on.
    theme->overrideDesktopDark(false);
    window.get_style_context()->add_class("cv-window");
    window.set_default_size(w, h);
    nav = Gtk::make_managed<CvNavigator>(labelPage("root"));
    // With no slide, page changes can be checked right after the call. A test about slides sets
    // its own duration later.
    nav->setTransitionDuration(0);
    overlay.add(*nav);
    toast = Gtk::make_managed<CvToastHost>();
    // The toast host is an overlay child while the navigator is the main child, so toasts are
    // drawn above pages, sheets and dialogs.
    overlay.add_overlay(*toast);
    overlay.get_style_context()->add_class("cv-root");
    theme->attachTo(overlay);
    window.add(overlay);
    window.show_all();
    keys = std::make_unique<CvBackKeys>(window, *nav);
    // A widget that has not been laid out reports a height of 1, so asking for more than 100
    // proves that a real allocation has happened.
    EXPECT_TRUE(runUntil([this] { return window.get_mapped() && nav->get_allocated_height() > 100; }));
  }
  // Drops the back keys while the window and navigator they were built on are still alive. The
  // members then go in reverse order of declaration: the overlay, the window and, last, the theme
  // host.
  ~Harness() { keys.reset(); }

  // Delivers a made-up key press through GTK's own dispatch, so the window needs no keyboard
  // focus. Delivery is finished when this returns, which lets callers check the outcome on the
  // next line. No release follows, and the hardware keycode stays 0, so handlers must go by
  // keyval.
  void sendKey(guint keyval, GdkModifierType state = GdkModifierType(0)) {
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own.
    // Without it, every key sent would take one reference away from the live window.
    ev->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    ev->key.keyval = keyval;
    ev->key.state = state;
    ev->key.send_event = TRUE;
    ev->key.time = GDK_CURRENT_TIME;
    GdkDisplay* display = gdk_window_get_display(ev->key.window);
    // GTK looks at an event's device when it works out grabs, and an event made by hand has none
    // until it is set here.
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }

  // Sends a button press to the GdkWindow that get_window() gives for the target, so the target
  // must be realized. A widget without a window of its own answers with its parent's, and the
  // press would then go to that window's owner. The point (5, 5) is relative to the same window.
  // No release follows, so this suits handlers that act on the press.
  void clickAt(Gtk::Widget& target, guint button = 1) {
    GdkEvent* ev = gdk_event_new(GDK_BUTTON_PRESS);
    ev->button.window = GDK_WINDOW(g_object_ref(target.get_window()->gobj()));
    ev->button.button = button;
    ev->button.x = 5;
    ev->button.y = 5;
    ev->button.send_event = TRUE;
    ev->button.time = GDK_CURRENT_TIME;
    GdkDisplay* display = gdk_window_get_display(ev->button.window);
    gdk_event_set_device(ev, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }

  // Declared first so that it is destroyed last, after the overlay it is attached to.
  std::unique_ptr<CvThemeHost> theme;
  Gtk::Window window;
  Gtk::Overlay overlay;
  // The navigator and the toast host are managed by the overlay; these pointers only borrow them
  // and are valid as long as the Harness lives.
  CvNavigator* nav = nullptr;
  CvToastHost* toast = nullptr;
  std::unique_ptr<CvBackKeys> keys;
};

// Turns the main loop until the future settles, then unwraps it. An empty result, a failed future
// and one that never settled all come back as nullopt; the expectation inside reports the last
// case, so a test that expects nullopt still fails if the wait ran out.
template <class T>
std::optional<T> await(Future<std::optional<T>> f) {
  runUntil([&] { return f.isReady(); });
  EXPECT_TRUE(f.isReady());
  return f.isReady() && f.hasValue() ? f.value() : std::nullopt;
}

TEST(UiKit, NavigatorPushPopAndPopToRoot) {
  Harness h;
  int changes = 0;
  h.nav->signal_changed().connect([&] { ++changes; });
  // The root cannot be popped: the call reports false, and the count at the end of the test shows
  // that it does not signal a change either.
  EXPECT_FALSE(h.nav->pop());
  h.nav->push(labelPage("a"));
  h.nav->push(labelPage("b"));
  EXPECT_EQ(h.nav->pageCount(), 3);
  EXPECT_EQ(h.nav->topPage().get_name(), "b");
  EXPECT_TRUE(h.nav->pop());
  EXPECT_EQ(h.nav->topPage().get_name(), "a");
  h.nav->push(labelPage("c"));
  h.nav->popToRoot();
  EXPECT_EQ(h.nav->pageCount(), 1);
  EXPECT_EQ(h.nav->topPage().get_name(), "root");
  // Two pushes, one pop, a third push and popToRoot make 5. The refused pop adds nothing, and
  // popToRoot counts once although it removes both "a" and "c".
  EXPECT_EQ(changes, 5);
  pumpFor(100);  // popped pages are destroyed after the transition without trouble
}

// A page under the top page is hidden (so a restyle skips it) except while a slide shows it:
// the push slides over it, the pop slides it back in.
TEST(UiKit, NavigatorHidesCoveredPagesOutsideTheirSlides) {
  Harness h;
  Gtk::Widget& root = h.nav->rootPage();
  h.nav->push(labelPage("a"));
  EXPECT_FALSE(root.get_visible()) << "without a slide it is hidden at once";
  h.nav->pop();
  EXPECT_TRUE(root.get_visible());
  // Visibility is set at once, but mapping is waited for because it may need a turn of the main
  // loop.
  EXPECT_TRUE(runUntil([&] { return root.get_mapped(); }));

  // From here pages slide for 200 ms, long enough to see the covered page still visible right
  // after the push.
  h.nav->setTransitionDuration(200);
  h.nav->push(labelPage("b"));
  EXPECT_TRUE(root.get_visible()) << "the push slides over it";
  EXPECT_TRUE(runUntil([&] { return !root.get_visible(); }));
  h.nav->push(labelPage("c"));
  // The pages are now root, "b" and "c", so index 1 is "b", the page that "c" has just covered.
  EXPECT_TRUE(runUntil([&] { return !h.nav->pages()[1]->get_visible(); }));
  // Goes from "c" straight to the root, so the page that must reappear is not the one directly
  // beneath the top.
  h.nav->popToRoot();
  EXPECT_TRUE(root.get_visible());
  EXPECT_TRUE(runUntil([&] { return root.get_mapped(); })) << "the pop slides it in";
  EXPECT_EQ(h.nav->pageCount(), 1);
  // Waits longer than the 200 ms slide, so that anything done at its end, such as hiding a covered
  // page, would have hit the root by now.
  pumpFor(300);
  EXPECT_TRUE(root.get_visible() && root.get_mapped()) << "the top page stays shown";
}

TEST(UiKit, NavigatorReplaceKeepsTheDepthAndDestroysTheOldPage) {
  Harness h;
  // At the root there is nothing to replace: the page is pushed and the root stays.
  h.nav->replace(labelPage("a"));
  EXPECT_EQ(h.nav->pageCount(), 2);
  Gtk::Widget* a = &h.nav->topPage();
  bool gone = false;
  // The callback is a plain function pointer, so the lambda captures nothing and receives the
  // address of the flag as its data.
  a->add_destroy_notify_callback(&gone, [](void* flag) -> void* {
    *static_cast<bool*>(flag) = true;
    return nullptr;
  });
  h.nav->replace(labelPage("b"));
  EXPECT_EQ(h.nav->pageCount(), 2);
  EXPECT_EQ(h.nav->topPage().get_name(), "b");
  // The depth is right at once, but the replaced page may be destroyed later, so its end is waited
  // for.
  EXPECT_TRUE(runUntil([&] { return gone; }));
  // Back from the replacing page goes to the page below the replaced one.
  EXPECT_TRUE(h.nav->pop());
  EXPECT_EQ(h.nav->topPage().get_name(), "root");

  // A page standing above an open sheet is replaced above it; the sheet stays.
  h.nav->present(*Gtk::make_managed<CvBottomSheet>(labelPage("sheet")));
  h.nav->push(labelPage("above"));
  h.nav->replace(labelPage("above2"));
  // Pages above a modal are counted apart from those below it: one page above, one sheet, and
  // still a pageCount of 1 for the root alone.
  EXPECT_EQ(h.nav->abovePageCount(), 1);
  EXPECT_EQ(h.nav->topAbovePage()->get_name(), "above2");
  EXPECT_EQ(h.nav->modalCount(), 1);
  EXPECT_EQ(h.nav->pageCount(), 1);
  pumpFor(100);
}

TEST(UiKit, NavigatorPushUntilPoppedCompletesOnceThePageIsGone) {
  Harness h;
  Future<void> popped = h.nav->pushUntilPopped(labelPage("reader"));
  h.nav->push(labelPage("above"));
  pumpFor(50);
  EXPECT_FALSE(popped.isReady());  // a page pushed above it leaves it open
  // Removes "above" and "reader" together, so the future must also complete when its page goes as
  // part of a larger pop.
  h.nav->popToRoot();
  EXPECT_TRUE(runUntil([&] { return popped.isReady(); }));

  // A navigator taken down with its window ends the wait too.
  Future<void> orphan;
  {
    // The inner Harness dies at the end of this block with its page still open, while the future
    // lives outside it and can be checked afterwards.
    Harness other;
    orphan = other.nav->pushUntilPopped(labelPage("reader"));
  }
  EXPECT_TRUE(runUntil([&] { return orphan.isReady(); }));
}

TEST(UiKit, AppBarBackArrowShowsAboveTheRootAndPops) {
  Harness h;
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* bar = Gtk::make_managed<CvAppBar>("Deeper");
  page->pack_start(*bar, Gtk::PACK_SHRINK);
  h.nav->push(*page);
  // The bar is packed inside the page and was given no navigator, so the arrow is waited for
  // rather than expected straight after the push.
  EXPECT_TRUE(runUntil([&] { return bar->backShown(); }));
  bar->backButton().clicked();
  EXPECT_EQ(h.nav->pageCount(), 1);
}

TEST(UiKit, SheetReturnsTheValueItClosesWith) {
  Harness h;
  auto* content = Gtk::make_managed<Gtk::Button>("pick");
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*content);
  // The result is built as a std::string to match presentFor<std::string> below. A bare literal
  // would be passed as a character pointer, which is a different type.
  content->signal_clicked().connect([sheet] { sheet->close(std::string("chosen")); });
  auto result = h.nav->presentFor<std::string>(*sheet);
  EXPECT_TRUE(h.nav->hasModal());
  EXPECT_TRUE(runUntil([&] { return content->get_mapped(); }));
  content->clicked();
  // The modal is gone as soon as the click returns, while its value is fetched through await,
  // which may turn the main loop first.
  EXPECT_FALSE(h.nav->hasModal());
  EXPECT_EQ(await(result), std::optional<std::string>("chosen"));
}

TEST(UiKit, SheetHeightIsCappedAtItsFractionOfTheWindow) {
  Harness h(560, 900);
  auto* tall = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The content asks for far more than the window's 900 pixels, so the height is decided by the
  // cap and not by the content.
  tall->set_size_request(-1, 2000);
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*tall);
  sheet->setMaxHeightFraction(0.7);
  h.nav->present(*sheet);
  runUntil([&] { return sheet->get_allocated_height() > 1; });
  // The limit is taken from the navigator's real height, since a window manager may not grant the
  // size asked for. At a full 900 it is 630.
  const int navH = h.nav->get_allocated_height();
  EXPECT_LE(sheet->get_allocated_height(), static_cast<int>(navH * 0.7));
  // Together with the upper bound this leaves 2 pixels for rounding, so a sheet that stays well
  // below its cap fails too.
  EXPECT_GE(sheet->get_allocated_height(), static_cast<int>(navH * 0.7) - 2);
  // It sits at the bottom.
  int x = 0, y = 0;
  // Translates the sheet's top left corner into the navigator's coordinates; y plus the sheet's
  // height is then its bottom edge.
  sheet->translate_coordinates(*h.nav, 0, 0, x, y);
  EXPECT_EQ(y + sheet->get_allocated_height(), navH);
}

TEST(UiKit, EscapeClosesOnlyTheTopModalThenNothing) {
  Harness h;
  auto* first = Gtk::make_managed<CvBottomSheet>(labelPage("one"));
  auto* second = Gtk::make_managed<CvDialog>("Title", "Body");
  auto r1 = h.nav->presentFor<int>(*first);
  auto r2 = h.nav->presentFor<int>(*second);
  EXPECT_TRUE(runUntil([&] { return second->get_mapped(); }));
  // The dialog was presented last and is on top, so the first Escape takes it and leaves the sheet
  // as the top modal.
  h.sendKey(GDK_KEY_Escape);
  EXPECT_EQ(h.nav->modalCount(), 1);
  EXPECT_EQ(h.nav->topModal(), first);
  h.sendKey(GDK_KEY_Escape);
  EXPECT_FALSE(h.nav->hasModal());
  // Closing with Escape completes the future with no value instead of leaving it open, for both
  // the dialog and the sheet.
  EXPECT_EQ(await(r2), std::nullopt);
  EXPECT_EQ(await(r1), std::nullopt);
  h.nav->push(labelPage("page"));
  h.sendKey(GDK_KEY_Escape);  // Escape never pops a page
  EXPECT_EQ(h.nav->pageCount(), 2);
}

TEST(UiKit, ScrimClickDismissesUnlessTheModalRefuses) {
  Harness h;
  auto* sheet = Gtk::make_managed<CvBottomSheet>(labelPage("s"));
  auto result = h.nav->presentFor<int>(*sheet);
  Gtk::Widget* scrim = nullptr;
  // The scrim is the main child of the modal's layer.
  auto* layer = dynamic_cast<Gtk::Overlay*>(sheet->get_parent());
  ASSERT_NE(layer, nullptr);
  scrim = layer->get_child();
  ASSERT_NE(scrim, nullptr);
  EXPECT_EQ(scrim->get_name(), "scrim");
  // A click reaches the scrim once it is laid out over the window.
  EXPECT_TRUE(runUntil([&] { return scrim->get_mapped() && scrim->get_allocated_height() > 100; }));

  // While the sheet is not dismissible, both the scrim click and Escape must leave it open.
  sheet->setDismissible(false);
  h.clickAt(*scrim);
  h.sendKey(GDK_KEY_Escape);
  EXPECT_TRUE(h.nav->hasModal());
  sheet->setDismissible(true);
  // The same click at the same place now closes the sheet, which proves that the earlier one was
  // refused and did not simply miss.
  h.clickAt(*scrim);
  EXPECT_FALSE(h.nav->hasModal());
  EXPECT_EQ(await(result), std::nullopt);
}

TEST(UiKit, DialogActionsCloseWithTheirResults) {
  Harness h;
  auto* dialog = Gtk::make_managed<CvDialog>(L::get("clearHistory"), L::get("clearHistoryWarn"));
  dialog->addAction(L::get("cancel"), false);
  Gtk::Button& ok = dialog->addAction(L::get("clearHistory"), true, CvDialog::Style::filled);
  // The dialog's result is a std::any. Turning it into an optional bool keeps three outcomes
  // apart: true for the confirming action, false for cancel, and nothing when no action was
  // chosen.
  auto result = cvShowDialog(*h.nav, *dialog).then([](const std::any& a) { return cvResultAs<bool>(a); });
  EXPECT_TRUE(runUntil([&] { return ok.get_mapped(); }));
  ok.clicked();
  EXPECT_EQ(await(result), std::optional<bool>(true));
}

TEST(UiKit, BackGoesModalThenPageThenRootHandler) {
  Harness h;
  int rootBacks = 0;
  // Counts the backs that reach the root. Modals and pages must use up theirs first, so the count
  // stays 0 until both are gone.
  h.nav->setRootBackHandler([&] {
    ++rootBacks;
    return false;
  });
  h.nav->push(labelPage("p"));
  auto* sheet = Gtk::make_managed<CvBottomSheet>(labelPage("s"));
  h.nav->present(*sheet);
  EXPECT_TRUE(runUntil([&] { return sheet->get_mapped(); }));
  // Alt+Left closes the sheet and leaves page "p" alone: one back takes one step.
  h.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);
  EXPECT_FALSE(h.nav->hasModal());
  EXPECT_EQ(h.nav->pageCount(), 2);
  h.clickAt(h.window, 8);  // the mouse's back button
  EXPECT_EQ(h.nav->pageCount(), 1);
  EXPECT_EQ(rootBacks, 0);
  // With no modal and the root page on top, the next back is passed to the handler.
  h.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);
  EXPECT_EQ(rootBacks, 1);
  h.sendKey(GDK_KEY_Left);  // plain Left is not back
  EXPECT_EQ(rootBacks, 1);
}

TEST(UiKit, ToastsReplaceEachOtherAndHideByThemselves) {
  Harness h;
  h.toast->show("first", std::chrono::hours(1));
  h.toast->show("second", std::chrono::milliseconds(300));
  EXPECT_TRUE(h.toast->isShowing());
  EXPECT_EQ(h.toast->text(), "second");
  // Counts toasts shown so far, including the one that was replaced.
  EXPECT_EQ(h.toast->shownCount(), 2);
  // The first one's far longer time does not keep the second up.
  EXPECT_TRUE(runUntil([&] { return !h.toast->isShowing(); }));
  // isShowing() turns false first and the widget may stay visible a little longer, so the two are
  // waited for separately.
  EXPECT_TRUE(runUntil([&] { return !h.toast->get_visible(); }));

  bool pressed = false;
  h.toast->show(L::get("cannotOpenLink"), CvToastHost::kStandard, CvToastAction{L::get("copy"), [&] { pressed = true; }});
  h.toast->actionButton().clicked();
  EXPECT_TRUE(pressed);
  // Pressing the action takes the toast down at once, without waiting for its time to run out.
  EXPECT_FALSE(h.toast->isShowing());
}

TEST(UiKit, ShareCopiesAndConfirmsOnceForTwoQuickShares) {
  Harness h;
  FakeClipboard clipboard;
  auto* page = &h.nav->topPage();
  // Both shares start before the main loop is turned for either, so the second arrives while the
  // first may still be under way. The clipboard must nevertheless receive both texts in order.
  auto a = shareFrom(*page, "John 3:16", clipboard);
  auto b = shareFrom(*page, "John 3:17", clipboard);
  runUntil([&] { return a.isReady() && b.isReady(); });
  EXPECT_EQ(clipboard.texts(), (std::vector<std::string>{"John 3:16", "John 3:17"}));
  EXPECT_TRUE(h.toast->isShowing());
  // Compares with the English wording itself, so the test needs the English texts to be active.
  EXPECT_EQ(h.toast->text(), "Copied. Paste it into any app or message.");

  // Without a toast host the text is still copied and nothing is shown.
  Gtk::Window lonely;
  Gtk::Label label("x");
  lonely.add(label);
  auto c = shareFrom(label, "Psalm 23", clipboard);
  runUntil([&] { return c.isReady(); });
  EXPECT_TRUE(c.hasValue());
  EXPECT_EQ(clipboard.last(), "Psalm 23");
}

TEST(UiKit, FloatingTabBarBoxWidthAndSelection) {
  struct Case {
    // The box is the window less 32 pixels, up to 688: 560 gives 528, 720 gives exactly 688, and
    // 1200 stays at 688.
    int window, box;
  } cases[] = {{560, 528}, {720, 688}, {1200, 688}};
  for (const auto& c : cases) {
    Harness h(c.window, 400);
    auto* bar = Gtk::make_managed<CvFloatingTabBar>(std::vector<CvTabItem>{
        {"Home", 0xE2C2}, {"Bible", 0xE0E4}, {"More", 0xE1FE, false}});
    h.overlay.add_overlay(*bar);
    // The bar joins after the harness has called show_all, so it has to be shown by itself.
    bar->show();
    EXPECT_TRUE(runUntil([&] { return bar->box().get_allocated_width() == c.box; }))
        << c.window << ": " << bar->box().get_allocated_width();
    int chosen = -1;
    bar->signal_activated().connect([&](int i) { chosen = i; });
    bar->button(2).clicked();
    EXPECT_EQ(chosen, 2);
    // The bar reports the choice and leaves selection to its owner, so it still has the initial -1
    // until setSelected is called.
    EXPECT_EQ(bar->selected(), -1);  // choosing does not select by itself
    bar->setSelected(1);
    EXPECT_TRUE(bar->button(1).get_style_context()->has_class("cv-selected"));
  }
}

TEST(UiKit, ContentWidthCapsAndCentres) {
  Harness h(1200, 600);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // This one keeps to 640 whatever the window, while the one built with true below may grow past
  // its 720: on this window it reaches 1200 - 96 = 1104.
  auto* fixed = Gtk::make_managed<CvContentWidth>(640, false);
  auto* inner = Gtk::make_managed<Gtk::Label>("reading column");
  inner->set_hexpand(true);
  fixed->add(*inner);
  auto* wide = Gtk::make_managed<CvContentWidth>(720, true);
  auto* inner2 = Gtk::make_managed<Gtk::Label>("wide");
  wide->add(*inner2);
  page->pack_start(*fixed, Gtk::PACK_SHRINK);
  page->pack_start(*wide, Gtk::PACK_SHRINK);
  h.nav->push(*page);
  page->show_all();
  EXPECT_TRUE(runUntil([&] {
    return inner->get_allocated_width() == 640 && inner2->get_allocated_width() == 1200 - 2 * 48;
  })) << inner->get_allocated_width() << " " << inner2->get_allocated_width();
  int x = 0, y = 0;
  inner->translate_coordinates(*page, 0, 0, x, y);
  // The space left over is split evenly, so the column starts at 280.
  EXPECT_EQ(x, (1200 - 640) / 2);
  // Responsive 720 on a 1200 window: the window less margins of 48 each side.
  EXPECT_EQ(inner2->get_allocated_width(), 1200 - 2 * 48);
  // The gutter reported for a widget inside must agree with the margin that was really applied.
  EXPECT_DOUBLE_EQ(cvGutter(*inner2), 48);
}

TEST(UiKit, ThemeModeChangeRestylesWidgets) {
  Harness h;
  auto* label = Gtk::make_managed<Gtk::Label>("muted");
  label->get_style_context()->add_class("cv-muted");
  h.nav->push(*label);
  EXPECT_TRUE(runUntil([&] { return label->get_mapped(); }));
  // Reads the colour afresh on each call, so it can be polled while the new style takes effect.
  auto colorOf = [&] {
    return label->get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
  };
  EXPECT_EQ(colorOf(), cvRgba(CvTokens::light().muted));
  int changes = 0;
  h.theme->signal_changed().connect([&] { ++changes; });
  h.theme->setMode(ThemeMode::dark);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(h.theme->brightness(), Brightness::dark);
  // The tokens switch as soon as the mode is set. The widget's CSS colour is waited for further
  // down, because GTK restyles from the main loop.
  EXPECT_EQ(cvTokensOf(*label), CvTokens::dark());
  // A widget outside the host's tree is not styled by it.
  Gtk::Label loose("loose");
  EXPECT_EQ(cvTokensOf(loose), CvTokens::light());
  EXPECT_TRUE(runUntil([&] { return colorOf() == cvRgba(CvTokens::dark().muted); }));
  // System mode follows the desktop's preference.
  h.theme->setMode(ThemeMode::system);
  EXPECT_EQ(h.theme->brightness(), Brightness::light);
  // Only the desktop preference changes here, not the mode, and the brightness must still follow.
  h.theme->overrideDesktopDark(true);
  EXPECT_EQ(h.theme->brightness(), Brightness::dark);
  // The same mode again changes nothing.
  const int before = changes;
  h.theme->setMode(ThemeMode::system);
  EXPECT_EQ(changes, before);
}

// The host is found above a widget, through a popover to what it points at, and no longer once
// another host took its root or it let go.
TEST(UiKit, ThemeHostIsFoundAboveAWidgetAndThroughPopovers) {
  Harness h;
  auto* page = Gtk::make_managed<Gtk::Label>("page");
  h.nav->push(*page);
  EXPECT_TRUE(runUntil([&] { return page->get_mapped(); }));
  // The popover points at the page without being packed into it, so the host has to be found
  // through that link for the label inside.
  Gtk::Popover popover(*page);
  Gtk::Label inside("inside");
  popover.add(inside);
  popover.show_all();
  EXPECT_TRUE(runUntil([&] { return inside.get_mapped(); }));
  EXPECT_EQ(CvThemeHost::of(*page), h.theme.get());
  EXPECT_EQ(CvThemeHost::of(inside), h.theme.get());
  Gtk::Label loose("loose");
  EXPECT_EQ(CvThemeHost::of(loose), nullptr);

  auto other = std::make_unique<CvThemeHost>();
  // Attaching a second host to the same overlay takes it over, and lookups find the new one at
  // once.
  other->attachTo(h.overlay);
  EXPECT_EQ(CvThemeHost::of(inside), other.get());
  // Destroying the second host does not bring the first one back: the overlay has no host until
  // the first attaches again.
  other.reset();
  EXPECT_EQ(CvThemeHost::of(*page), nullptr);
  h.theme->attachTo(h.overlay);
  EXPECT_EQ(CvThemeHost::of(*page), h.theme.get());
  h.theme->detach();
  EXPECT_EQ(CvThemeHost::of(inside), nullptr);
  popover.hide();
}

// The desktop's DPI is read when it changes: the scale and the sizes' sheet follow it at once.
TEST(UiKit, ThemeHostFollowsTheDesktopTextScaling) {
  Harness h;
  auto settings = Gtk::Settings::get_default();
  // The settings object is shared by the whole process, so the value is kept and put back;
  // otherwise later tests would run with enlarged text.
  const int dpi = settings->property_gtk_xft_dpi().get_value();
  const unsigned generation = h.theme->generation();
  // GTK holds this setting in 1024ths of a dot per inch, and 96 is normal size, so 144 gives a
  // scale of 144 / 96 = 1.5.
  settings->property_gtk_xft_dpi() = 144 * 1024;
  EXPECT_DOUBLE_EQ(h.theme->systemTextScale(), 1.5);
  EXPECT_DOUBLE_EQ(h.theme->textScale(), composeTextScaler(1.5, 1.0));
  // The generation must differ so that whoever compares it notices the change; by how much does
  // not matter.
  EXPECT_NE(h.theme->generation(), generation);
  settings->property_gtk_xft_dpi() = dpi;
  // A value of zero or less means that no DPI is set, and the scale is then 1. Otherwise, for
  // example, 98304 / 1024 / 96 also gives 1.
  EXPECT_DOUBLE_EQ(h.theme->systemTextScale(), dpi > 0 ? dpi / 1024.0 / 96.0 : 1.0);
}

// A column row draws its own texts: it must still wrap them at the width it is given, count the
// subtitle's lines, and measure again when the text size changes.
TEST(UiKit, ColumnRowWrapsItsTextsAndFollowsTheTextSize) {
  Harness h;
  const std::string words =
      "Every word of this title is one more reason for the row to take a second line";
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Both texts are the same words, so the rows differ only by the subtitle and their heights can
  // be compared.
  auto* both = Gtk::make_managed<ColumnRow>("both", 0xE46A, words, words);
  auto* titled = Gtk::make_managed<ColumnRow>("titled", 0xE46A, words);
  box->pack_start(*both, Gtk::PACK_SHRINK);
  box->pack_start(*titled, Gtk::PACK_SHRINK);
  box->show_all();
  h.nav->push(*box);
  ASSERT_TRUE(runUntil([&] { return both->get_mapped(); }));
  EXPECT_EQ(both->title(), words);
  EXPECT_EQ(both->subtitle(), words);
  // Asks for the natural height at a given width without laying the row out, so widths the window
  // never has can be tried.
  auto heightAt = [](Gtk::Widget& row, int width) {
    int minimum = 0, natural = 0;
    row.get_preferred_height_for_width(width, minimum, natural);
    return natural;
  };
  const int wide = heightAt(*both, 1400);
  // The narrow row must exceed the wide one by more than a whole title row, so a single extra
  // title line is not enough to pass.
  EXPECT_GT(heightAt(*both, 240), wide + heightAt(*titled, 1400)) << "both texts wrap when narrow";
  EXPECT_GT(wide, heightAt(*titled, 1400)) << "the subtitle has its own line";
  // True once the row's real height is what it asks for at its real width. The test on the width
  // skips the time before layout. It is used again after the text size changes, to show that the
  // container gave the row its new height.
  auto fitted = [&] {
    return both->get_allocated_width() > 240 &&
           both->get_allocated_height() == heightAt(*both, both->get_allocated_width());
  };
  EXPECT_TRUE(runUntil(fitted));
  h.theme->setUserTextScale(1.8);
  EXPECT_TRUE(runUntil([&] { return heightAt(*both, 1400) > wide; }));
  EXPECT_TRUE(runUntil(fitted));
}

// A section heading draws its own text and divider: it must wrap at the width it is given,
// keep the divider's gaps, draw the divider in the theme's colour and measure again when the text
// size changes.
TEST(UiKit, SectionHeadingWrapsDrawsItsDividerAndFollowsTheTextSize) {
  Harness h;
  const std::string words =
      "Every word of this heading is one more reason for it to take another line";
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // Both headings have the same words and differ only in the divider, so the plain one gives the
  // height to compare with.
  CvTextBlock* plain = &columnHeading(words);
  CvTextBlock* divided = &columnHeading(words, true);
  box->pack_start(*plain, Gtk::PACK_SHRINK);
  box->pack_start(*divided, Gtk::PACK_SHRINK);
  box->show_all();
  h.nav->push(*box);
  ASSERT_TRUE(
      runUntil([&] { return divided->get_mapped() && divided->get_allocated_width() > 100; }));
  EXPECT_EQ(plain->text("heading"), cvUpperCase(words));
  auto heightAt = [](Gtk::Widget& w, int width) {
    int minimum = 0, natural = 0;
    w.get_preferred_height_for_width(width, minimum, natural);
    return natural;
  };
  const int wide = heightAt(*plain, 2000);
  // More than twice the single height means at least a third line or equivalent growth, not just
  // slightly taller text.
  EXPECT_GT(heightAt(*plain, 200), 2 * wide) << "it wraps when narrow";
  // The divided heading is exactly 27 pixels taller: 1 for the divider's own row, and 8 and 18 for
  // the gaps.
  EXPECT_EQ(heightAt(*divided, 2000), wide + 1 + 8 + 18) << "the divider and its gaps";
  // The divider is the top pixel row, in the theme's divider colour; the text is drawn below.
  auto drawn = [&](const CvTokens& tokens) {
    const int width = divided->get_allocated_width(), height = divided->get_allocated_height();
    auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    auto cr = Cairo::Context::create(image);
    gtk_widget_draw(GTK_WIDGET(divided->gobj()), cr->cobj());
    // Cairo may hold back drawing, so it must be flushed before the bytes are read directly.
    image->flush();
    // Points at the middle pixel of the top row; a pixel takes 4 bytes. On a little-endian machine
    // they are blue, green, red and alpha, which is why red is read from index 2 and alpha from
    // offset 3.
    const unsigned char* top = image->get_data() + (width / 2) * 4;
    if (Rgb{top[2], top[1], top[0]} != tokens.divider) return false;
    int inked = 0;
    // Starts at row 1 because the divider fills row 0 and would otherwise count as drawn text.
    for (int y = 1; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        inked += image->get_data()[y * image->get_stride() + x * 4 + 3] != 0;
    }
    return inked > 0;
  };
  EXPECT_TRUE(drawn(CvTokens::light()));
  h.theme->setMode(ThemeMode::dark);
  // Drawing is repeated until the dark divider appears, since the restyle need not be complete
  // when setMode returns.
  EXPECT_TRUE(runUntil([&] { return drawn(CvTokens::dark()); }));
  h.theme->setUserTextScale(1.8);
  EXPECT_TRUE(runUntil([&] { return heightAt(*plain, 2000) > wide; }));
}

TEST(UiKit, ThemeCssParsesForBothBrightnessesAndScales) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    // The scales run from reduced to enlarged text, which with two brightnesses makes six sheets
    // to parse.
    for (double scale : {0.8, 1.0, 1.8}) {
      auto provider = Gtk::CssProvider::create();
      std::string errors;
      provider->signal_parsing_error().connect(
          [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
            // GTK counts lines from 0, so 1 is added to match what an editor shows.
            errors += std::to_string(section->get_start_line() + 1) + ": " + error.what() + "\n";
          });
      // Loading can throw as well as signal. Both ways add to the same text, so a failure prints
      // the messages instead of ending the test early.
      try {
        provider->load_from_data(buildThemeCss(buildTheme(b), scale));
      } catch (const Glib::Error& e) {
        errors += e.what();
      }
      EXPECT_EQ(errors, "") << (b == Brightness::dark ? "dark" : "light") << " @ " << scale;
    }
  }
}

// A demo window of the kit: app bar, a list page with a banner, an open sheet, a toast and the
// floating tab bar, written as PNG files for a person to look at.
void writeDemo(int width, int height, Brightness brightness, const std::string& path) {
  Harness h(width, height);
  h.theme->setMode(brightness == Brightness::dark ? ThemeMode::dark : ThemeMode::light);
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("cv-page");
  // The arrow is asked for outright, so it appears in the picture without depending on the page's
  // depth.
  auto* bar = Gtk::make_managed<CvAppBar>(L::get("readingPlans"), CvAppBar::Back::shown);
  bar->addIconAction(0xE8B6, L::get("search"), nullptr);
  bar->addIconAction(0xE5D4, L::get("more"), nullptr);
  page->pack_start(*bar, Gtk::PACK_SHRINK);
  auto* banner = Gtk::make_managed<CvBanner>(0xE4E0, CvIconFont::phosphorRegular, L::get("storageFull"), L::get("dismiss"));
  page->pack_start(*banner, Gtk::PACK_SHRINK);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  cvBindPagePadding(*column, CvInsets{16, 12, 16, 120});
  auto* kicker = Gtk::make_managed<Gtk::Label>("MY PLANS");
  kicker->get_style_context()->add_class("cv-kicker");
  kicker->set_xalign(0);
  kicker->set_margin_bottom(8);
  column->pack_start(*kicker, Gtk::PACK_SHRINK);
  const char* plans[] = {"planBibleYear", "planNt90", "planGospels40", "planPsalms30", "planProverbs31",
                         "planJohn21", "planActs28", "planOtYear"};
  for (const char* key : plans) {
    auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    card->get_style_context()->add_class("cv-card");
    card->set_margin_bottom(10);
    auto* t = Gtk::make_managed<Gtk::Label>(L::get(key));
    t->get_style_context()->add_class("cv-row-title");
    t->set_xalign(0);
    auto* s = Gtk::make_managed<Gtk::Label>("3 " + L::get("chaptersPerDay") + " · 12 " + L::get("daysLeft"));
    s->get_style_context()->add_class("cv-row-subtitle");
    s->set_xalign(0);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    row->get_style_context()->add_class("cv-list-row");
    row->set_margin_top(10);
    row->set_margin_bottom(10);
    row->pack_start(*t, Gtk::PACK_SHRINK);
    row->pack_start(*s, Gtk::PACK_SHRINK);
    card->pack_start(*row, Gtk::PACK_SHRINK);
    column->pack_start(*card, Gtk::PACK_SHRINK);
  }
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_placeholder_text(L::get("searchBibleHint"));
  column->pack_start(*entry, Gtk::PACK_SHRINK);
  scroll->add(*column);
  page->pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  // Like the shell: the tab bar floats over the page, and sheets cover both.
  auto* shell = Gtk::make_managed<Gtk::Overlay>();
  shell->add(*page);
  h.nav->push(*shell);
  shell->show_all();

  auto* tabs = Gtk::make_managed<CvFloatingTabBar>(std::vector<CvTabItem>{{L::get("home"), 0xE2C2},
                                                                         {L::get("bible"), 0xE0E4},
                                                                         {L::get("hymns"), 0xE33C},
                                                                         {L::get("lesson"), 0xE472},
                                                                         {L::get("more"), 0xE1FE, false}});
  tabs->setSelected(1);
  shell->add_overlay(*tabs);
  tabs->show();

  auto* sheetBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* sheetTitle = Gtk::make_managed<Gtk::Label>(L::get("chooseVersion"));
  sheetTitle->get_style_context()->add_class("cv-title-medium");
  sheetTitle->set_xalign(0);
  sheetTitle->set_margin_start(16);
  sheetTitle->set_margin_bottom(8);
  sheetBox->pack_start(*sheetTitle, Gtk::PACK_SHRINK);
  for (const char* v : {"King James Version", "World English Bible", "Bhaibheri Dzvene", "IBhayibhili Elingcwele"}) {
    auto* b = Gtk::make_managed<Gtk::Button>(v);
    b->get_style_context()->add_class("cv-text-button");
    b->set_halign(Gtk::ALIGN_START);
    b->set_margin_start(8);
    sheetBox->pack_start(*b, Gtk::PACK_SHRINK);
  }
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  chips->set_margin_start(16);
  chips->set_margin_top(8);
  chips->set_margin_bottom(24);
  for (const char* c : {"KJV", "WEB", "SN"}) {
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>(c);
    chip->get_style_context()->add_class("cv-chip");
    // The comparison goes through std::string so that the characters are compared and not the
    // pointers; the first chip is the active one.
    chip->set_active(std::string(c) == "KJV");
    chips->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  sheetBox->pack_start(*chips, Gtk::PACK_SHRINK);
  auto* sheet = Gtk::make_managed<CvBottomSheet>(*sheetBox);
  h.nav->present(*sheet);
  h.toast->setBottomInset(90);
  // Thirty seconds is far longer than the wait below, so the toast is still up when the picture is
  // taken.
  h.toast->show(L::get("copiedToShare"), std::chrono::seconds(30));
  runUntil([&] { return sheet->get_mapped() && h.toast->get_allocated_width() > 1; });
  pumpFor(600);  // the sheet slides in and the colours settle; the picture is only for a person

  auto win = h.window.get_window();
  // Takes the pixels from the window on the display, so the picture includes the sheet and toast
  // as they are really drawn. The size comes from the window itself, which may differ from the one
  // requested.
  auto pixbuf = Gdk::Pixbuf::create(win, 0, 0, win->get_width(), win->get_height());
  ASSERT_TRUE(pixbuf);
  pixbuf->save(path, "png");
}

TEST(UiKit, DemoScreenshots) {
  const std::string dir = std::string(CV_BINARY_DIR) + "/screenshots";
  // Creates any missing folders on the way and also succeeds when the folder is already there.
  g_mkdir_with_parents(dir.c_str(), 0755);
  for (int w : {560, 1200}) {
    for (Brightness b : {Brightness::light, Brightness::dark}) {
      // The name holds the width and brightness, for example ui_kit_560x900_light.png, so the four
      // pictures do not overwrite each other.
      const std::string path = dir + "/ui_kit_" + std::to_string(w) + "x900_" +
                               (b == Brightness::dark ? "dark" : "light") + ".png";
      writeDemo(w, 900, b, path);
      // Checks that a file is there and nothing about how it looks.
      EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) << path;
    }
  }
}

}  // namespace
}  // namespace cv
