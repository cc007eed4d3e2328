// The Hymns tab on real widgets: the hub, the hymn lists, the hymn page with its number dialog,
// and the editor; on the bundled hymnals and on the fixture content.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/hymns/hymn_detail_screen.h"
#include "screens/hymns/hymn_edit_screen.h"
#include "screens/hymns/hymn_presentation_screen.h"
#include "screens/hymns/hymnal_screen.h"
#include "screens/hymns/hymnals_hub_screen.h"
#include "support/app_harness.h"
#include "support/fake_clipboard.h"
#include "support/fake_immersive_mode.h"
#include "support/scroll_events.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/swipe_navigator.h"

// Last: Xlib defines macros (None, Status, True) that other headers may use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace cv {
namespace {

namespace fs = std::filesystem;
using test::runUntil;

std::string bundleData() { return std::string(CV_BUNDLE_DIR) + "/data"; }

// The app on the Hymns tab (bundle or fixtures), with a fake clipboard in the tab's context.
struct HymnsTab {
  explicit HymnsTab(const std::string& dataDir = {}, int width = 560, int height = 900)
      : w(width, height, dataDir), context(contextWith(w, clipboard)) {
    w.app->shell()->selectTab(RootShell::kHymns);
  }
  explicit HymnsTab(const test::AppWindowOptions& options) : w(options), context(contextWith(w, clipboard)) {
    w.app->shell()->selectTab(RootShell::kHymns);
  }

  // The one place this file spells a context out: the tab's, with the fake clipboard.
  static ScreenContext contextWith(test::AppWindow& w, FakeClipboard& clipboard) {
    ScreenContext& tab = w.app->shell()->tabContext(RootShell::kHymns);
    return ScreenContext{tab.state, tab.navigator, tab.theme, tab.toasts, clipboard,
                         tab.launcher, tab.clock, tab.frames, tab.timers, tab.bundle, tab.userDirs};
  }

  AppState& state() { return w.state(); }
  CvNavigator& nav() { return w.app->shell()->tabNavigator(RootShell::kHymns); }
  template <class T>
  T* top() {
    return dynamic_cast<T*>(&nav().topPage());
  }
  template <class T>
  T* waitTop() {
    T* page = nullptr;
    runUntil([&] { return (page = top<T>()) != nullptr && page->get_mapped(); });
    return page;
  }
  HymnDetailScreen* openHymn(const std::string& hymnal, int number) {
    openScreen("HymnDetailScreen", context, {{"hymnal", hymnal}, {"number", std::to_string(number)}});
    return waitTop<HymnDetailScreen>();
  }

  test::AppWindow w;
  FakeClipboard clipboard;
  ScreenContext context;
};

// A window size and the text scale it runs at.
struct WindowSize {
  int width, height;
  double textScale;
};

std::vector<int> blockIndexes(HymnDetailScreen& page) {
  std::vector<int> out;
  for (HymnBlockView* b : page.blocks()) out.push_back(b->block().index);
  return out;
}

std::vector<bool> blockTints(HymnDetailScreen& page) {
  std::vector<bool> out;
  for (HymnBlockView* b : page.blocks()) out.push_back(b->block().highlighted);
  return out;
}

TEST(HymnsTab, HubToListToPageWalksTheWholeHymnalAndBackKeepsTheQuery) {
  HymnsTab t(bundleData());
  auto* hub = dynamic_cast<HymnalsHubScreen*>(&t.nav().rootPage());
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(runUntil([&] { return hub->get_mapped(); }));
  ASSERT_EQ(hub->cards().size(), 2u);  // the multilingual card first, then the main hymnal
  EXPECT_EQ(hub->cards()[1]->get_name(), "hymnalCard_new");
  const std::vector<Hymn>& all = t.state().repo().hymns();
  ASSERT_EQ(all.size(), 27u);
  test::saveScreenshot(t.w.window, "hymns_hub");

  hub->cards()[1]->activateRow();
  HymnalScreen* list = t.waitTop<HymnalScreen>();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->field().is_focus());
  EXPECT_EQ(list->shown().size(), all.size());
  // Typed into the field, as keys.
  list->field().grab_focus();
  for (const char c : std::to_string(all[1].number())) t.w.sendKey(gdk_unicode_to_keyval(static_cast<guint32>(c)));
  EXPECT_EQ(list->field().get_text(), std::to_string(all[1].number()));
  ASSERT_FALSE(list->shown().empty());
  const int first = list->shown().front()->number();
  ASSERT_TRUE(runUntil([&] { return list->list().isBuilt(0) && list->list().rowWidget(0)->get_mapped(); }));
  test::saveScreenshot(t.w.window, "hymns_list_filtered");

  // The row as a click activates it; the page walks the unfiltered list by fling and by the
  // arrow keys, stopping at the ends.
  auto* row = dynamic_cast<CvActivatableRow*>(list->list().rowWidget(0));
  ASSERT_NE(row, nullptr);
  row->activateRow();
  HymnDetailScreen* page = t.waitTop<HymnDetailScreen>();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->hymn().number(), first);
  std::size_t at = 0;
  while (all[at].number() != first) ++at;
  for (std::size_t i = at + 1; i < all.size(); ++i) {
    HymnDetailScreen* before = page;
    if (i % 2 == 0) {
      page->swiper().handleSwipe(-900, 0);
    } else {
      t.w.sendKey(GDK_KEY_Right);
    }
    ASSERT_TRUE(runUntil([&] { return (page = t.top<HymnDetailScreen>()) != before && page->get_mapped(); }));
    ASSERT_EQ(page->hymn().number(), all[i].number());
    EXPECT_EQ(t.nav().pageCount(), 3);  // replaced, not stacked
  }
  EXPECT_EQ(page->swiper().handleSwipe(-900, 0), PageTurn::none);  // the last hymn
  t.w.sendKey(GDK_KEY_Right);
  test::pumpFor(100);
  EXPECT_EQ(t.top<HymnDetailScreen>(), page);
  // Back to the first hymn, where the previous one does nothing.
  for (std::size_t i = all.size() - 1; i > 0; --i) {
    HymnDetailScreen* before = page;
    t.w.sendKey(GDK_KEY_Left);
    ASSERT_TRUE(runUntil([&] { return (page = t.top<HymnDetailScreen>()) != before && page->get_mapped(); }));
  }
  EXPECT_EQ(page->hymn().number(), all.front().number());
  EXPECT_EQ(page->swiper().handleSwipe(900, 0), PageTurn::none);

  t.nav().pop();
  list = t.waitTop<HymnalScreen>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->field().get_text(), std::to_string(all[1].number()));
  EXPECT_EQ(list->shown().front()->number(), first);
}

// The fixture content with a main hymnal that holds no hymns.
std::string contentWithAnEmptyMainHymnal() {
  const fs::path dir = test::makeTempDir("hymns-empty");
  fs::copy(fs::path(CV_FIXTURES_DIR) / "content" / "assets", dir / "assets", fs::copy_options::recursive);
  std::ofstream(dir / "assets" / "data" / "hymnal_new.json") << "[]";
  return dir.string();
}

// A hub card opens its hymnal on Enter or Space (and a click, in the pointer test below); the
// card of a hymnal with no hymns takes no focus and opens nothing.
TEST(HymnsTab, HubCardsOpenOnEnterOrSpaceAndAnEmptyHymnalsCardIsInert) {
  HymnsTab t(contentWithAnEmptyMainHymnal());
  auto* hub = dynamic_cast<HymnalsHubScreen*>(&t.nav().rootPage());
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(runUntil([&] { return hub->get_mapped(); }));
  ASSERT_EQ(hub->cards().size(), 2u);
  CvActivatableRow& cis = *hub->cards()[0];
  CvActivatableRow& empty = *hub->cards()[1];
  for (const guint key : {GDK_KEY_Return, GDK_KEY_space}) {
    cis.grab_focus();
    ASSERT_TRUE(cis.is_focus());
    t.w.sendKey(key);
    ASSERT_NE(t.waitTop<CisHymnalScreen>(), nullptr) << key;
    t.nav().pop();
    ASSERT_TRUE(runUntil([&] { return &t.nav().topPage() == hub && t.nav().pageCount() == 1; })) << key;
  }
  t.w.window.unset_focus();
  empty.grab_focus();
  EXPECT_FALSE(empty.is_focus());
  t.w.sendKey(GDK_KEY_Return);
  test::pumpFor(100);
  EXPECT_EQ(t.nav().pageCount(), 1);
}

// The arrows keep turning the page however many times they are pressed: a turn leaves the focus
// where the next arrow still reaches the page (the stack hands the new page's focus on to its
// next widget, the dial-pad button at large sizes), on the bundle at both sizes.
TEST(HymnsTab, TheArrowKeysTurnPageAfterPageAtEverySize) {
  for (const WindowSize size : {WindowSize{560, 900, 1.0}, WindowSize{1920, 1080, 1.8}}) {
    SCOPED_TRACE(size.width);
    HymnsTab t(bundleData(), size.width, size.height);
    t.state().setTextScale(size.textScale);
    const std::vector<Hymn>& all = t.state().repo().hymns();
    ASSERT_GE(all.size(), 6u);
    HymnDetailScreen* page = t.openHymn("new", all[0].number());
    ASSERT_NE(page, nullptr);
    page->swiper().grab_focus();  // as a click in the page leaves it
    std::size_t at = 0;
    for (const guint key : {GDK_KEY_Right, GDK_KEY_Right, GDK_KEY_Right, GDK_KEY_Right, GDK_KEY_Left, GDK_KEY_Left}) {
      at += key == GDK_KEY_Right ? 1 : -1;
      t.w.sendKey(key);
      ASSERT_TRUE(runUntil([&] {
        page = t.top<HymnDetailScreen>();
        return page != nullptr && page->get_mapped() && page->hymn().number() == all[at].number();
      })) << "no turn to hymn " << all[at].number();
      ASSERT_TRUE(test::waitForFrame(*page));
    }
  }
}

// A wide window at a large text scale: the page's column is capped and centred from the first
// frame a page paints, opened or turned to, never drawn once at the full width and moved after.
TEST(HymnsTab, AWidePageIsCentredFromItsFirstFrame) {
  HymnsTab t(bundleData(), 1920, 1080);
  t.state().setTextScale(1.8);
  ASSERT_TRUE(runUntil([&] { return t.nav().rootPage().get_mapped(); }));
  ASSERT_TRUE(test::waitForFrame(t.nav().rootPage()));  // the hub laid out, as a user finds it
  std::map<int, int> firstX;  // hymn number -> the number label's x in the first frame
  const auto labelX = [&](HymnDetailScreen& page) {
    int x = 0, y = 0;
    page.numberLabel().translate_coordinates(t.w.window, 0, 0, x, y);
    return x;
  };
  sigc::connection watch = t.w.window.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        HymnDetailScreen* page = t.top<HymnDetailScreen>();
        if (page != nullptr && page->get_mapped()) firstX.emplace(page->hymn().number(), labelX(*page));
        return false;
      },
      false);
  const std::vector<Hymn>& all = t.state().repo().hymns();
  HymnDetailScreen* page = t.openHymn("new", all[0].number());
  ASSERT_NE(page, nullptr);
  for (const int number : {all[0].number(), all[1].number()}) {
    ASSERT_TRUE(runUntil([&] {
      page = t.top<HymnDetailScreen>();
      return page != nullptr && page->hymn().number() == number && firstX.contains(number);
    }));
    ASSERT_TRUE(test::waitForFrame(*page));
    EXPECT_GT(labelX(*page), 300) << number;  // capped and centred
    EXPECT_EQ(firstX[number], labelX(*page)) << number;
    page->swiper().handleSwipe(-900, 0);
  }
  watch.disconnect();
}

// The page's first frame lays out only the blocks in view; the others show right after it, and
// no block in view is missing from that first frame.
TEST(HymnsTab, TheFirstFrameHoldsEveryBlockInViewAndTheRestFollow) {
  for (const WindowSize size : {WindowSize{560, 420, 1.0}, WindowSize{1200, 700, 1.8}}) {
    HymnsTab t({}, size.width, size.height);
    t.state().setTextScale(size.textScale);
    ASSERT_TRUE(runUntil([&] { return t.nav().rootPage().get_mapped(); }));
    ASSERT_TRUE(test::waitForFrame(t.nav().rootPage()));
    std::optional<std::vector<bool>> first;  // which blocks showed in the page's first frame
    sigc::connection watch = t.w.window.signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) {
          HymnDetailScreen* page = t.top<HymnDetailScreen>();
          if (first || page == nullptr || !page->get_mapped()) return false;
          first.emplace();
          for (HymnBlockView* b : page->blocks()) first->push_back(b->get_visible());
          return false;
        },
        false);
    HymnDetailScreen* page = t.openHymn("new", 120);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->blocks().size(), 6u);
    ASSERT_TRUE(runUntil([&] {
      return first && std::ranges::all_of(page->blocks(), [](HymnBlockView* b) { return b->get_visible(); });
    }));
    watch.disconnect();
    ASSERT_TRUE(test::waitForFrame(*page));
    EXPECT_LT(std::ranges::count(*first, true), 6) << size.width;  // some waited for the second frame
    const int viewport = page->scroller().get_allocated_height();
    for (std::size_t i = 0; i < page->blocks().size(); ++i) {
      int x = 0, y = 0;
      page->blocks()[i]->translate_coordinates(page->scroller(), 0, 0, x, y);
      if (y < viewport) {
        EXPECT_TRUE((*first)[i]) << size.width << ": block " << i << " at " << y;
      }
    }
    // The last block can be scrolled to.
    auto adj = page->scroller().get_vadjustment();
    adj->set_value(adj->get_upper() - adj->get_page_size());
    ASSERT_TRUE(test::waitForFrame(*page));
    int x = 0, y = 0;
    page->blocks().back()->translate_coordinates(page->scroller(), 0, 0, x, y);
    EXPECT_LT(y, viewport) << size.width;
  }
}

TEST(HymnsTab, ChorusTintsEveryChorusBlockKeepsTheScrollAndTheFavouriteShowsInTheList) {
  HymnsTab t({}, 560, 600);
  HymnDetailScreen* page = t.openHymn("new", 120);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(blockIndexes(*page), (std::vector<int>{0, -1, 1, -1, 2, -1}));
  EXPECT_FALSE(page->languageToggle().get_visible());
  // History records the page.
  ASSERT_FALSE(t.state().readingHistory().empty());
  EXPECT_EQ(t.state().readingHistory().front().key, "hymn:new:120");

  auto adj = page->scroller().get_vadjustment();
  ASSERT_TRUE(runUntil([&] { return adj->get_upper() > adj->get_page_size() + 40; }));
  adj->set_value(40);
  HymnBlockView* firstChorus = page->blocks()[1];
  firstChorus->activateRow();
  EXPECT_EQ(blockTints(*page), (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_TRUE(t.state().isHighlighted(hymnKey("new", 120), -1));
  EXPECT_EQ(page->blocks()[1], firstChorus);  // updated in place
  test::pumpFor(50);
  EXPECT_EQ(adj->get_value(), 40);
  // Enter on a focused verse block toggles it too.
  page->blocks()[2]->grab_focus();
  t.w.sendKey(GDK_KEY_Return);
  EXPECT_TRUE(t.state().isHighlighted(hymnKey("new", 120), 1));
  // And Space on the next verse.
  page->blocks()[4]->grab_focus();
  t.w.sendKey(GDK_KEY_space);
  EXPECT_TRUE(t.state().isHighlighted(hymnKey("new", 120), 2));
  EXPECT_EQ(blockTints(*page), (std::vector<bool>{false, true, true, true, true, true}));

  page->favouriteButton().clicked();
  EXPECT_TRUE(t.state().isFavHymnal("new", 120));
  t.state().setRichNote(hymnKey("new", 120), RichNote::plain(u"Sung at the evening service"));
  ASSERT_TRUE(runUntil([&] { return page->get_mapped(); }));
  test::saveScreenshot(t.w.window, "hymns_page_highlights_note");
  t.w.app->theme().overrideDesktopDark(true);
  test::saveScreenshot(t.w.window, "hymns_page_highlights_note_dark");
  t.w.app->theme().overrideDesktopDark(false);

  t.nav().pop();
  t.nav().push(*Gtk::make_managed<HymnalScreen>(t.context));
  HymnalScreen* list = t.waitTop<HymnalScreen>();
  ASSERT_NE(list, nullptr);
  list->favouritesToggle().clicked();
  ASSERT_EQ(list->shown().size(), 1u);
  EXPECT_EQ(list->shown()[0]->number(), 120);
  ASSERT_TRUE(runUntil([&] { return list->list().isBuilt(0); }));
  Gtk::Widget* mark = test::findByName(*list->list().rowWidget(0), "hymnRowFavourite");
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->get_visible());
  // Unmarking it on the state empties the favourites list in place.
  t.state().toggleFavHymnal("new", 120);
  EXPECT_TRUE(list->shown().empty());
  EXPECT_TRUE(list->favouritesToggle().get_style_context()->has_class("cv-selected"));
}

// A notify that keeps the same hymns shown updates the built rows in place: the scroll, the
// focused row and the query stay, and an edited title shows at once.
TEST(HymnsTab, ANotifyUpdatesTheListInPlaceKeepingScrollFocusAndQuery) {
  HymnsTab t(bundleData(), 560, 600);
  t.nav().push(*Gtk::make_managed<HymnalScreen>(t.context));
  HymnalScreen* list = t.waitTop<HymnalScreen>();
  ASSERT_NE(list, nullptr);
  list->field().set_text("1");
  const std::vector<const Hymn*> shown = list->shown();
  ASSERT_GT(shown.size(), 6u);
  const int at = static_cast<int>(shown.size()) - 2;
  list->list().scrollToRow(at);
  ASSERT_TRUE(runUntil([&] { return list->list().isBuilt(at) && list->list().rowWidget(at)->get_mapped(); }));
  ASSERT_TRUE(test::waitForFrame(*list));
  Gtk::Widget* row = list->list().rowWidget(at);
  row->grab_focus();
  ASSERT_TRUE(row->is_focus());
  const double scroll = list->list().vadjustment()->get_value();
  ASSERT_GT(scroll, 0);

  const int number = shown[static_cast<std::size_t>(at)]->number();
  t.state().setHymnEdit("new", number, "sn", HymnText(u"Renamed In Place 1", {u"One"}, u""));
  t.state().toggleFavHymnal("new", shown.front()->number());
  ASSERT_TRUE(test::waitForFrame(*list));
  EXPECT_EQ(list->shown(), shown);
  EXPECT_EQ(list->list().rowWidget(at), row);
  EXPECT_TRUE(row->is_focus());
  EXPECT_EQ(list->list().vadjustment()->get_value(), scroll);
  EXPECT_EQ(list->field().get_text(), "1");
  auto* title = dynamic_cast<Gtk::Label*>(test::findByName(*row, "hymnRowTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->get_text(), "Renamed In Place 1");
}

TEST(HymnsTab, TheMultilingualListFallsBackWithoutWritingAndThePickerKeepsTheQuery) {
  HymnsTab t;
  t.state().setCisHymnLang("zulu");  // names no language
  t.nav().push(*Gtk::make_managed<CisHymnalScreen>(t.context));
  CisHymnalScreen* list = t.waitTop<CisHymnalScreen>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->hymnalId(), "cis_shona");
  EXPECT_EQ(t.state().cisHymnLang(), "zulu");
  ASSERT_NE(list->languageChip(), nullptr);
  list->field().set_text("jesu");
  ASSERT_FALSE(list->shown().empty());
  EXPECT_FALSE(list->headerMessage()->get_visible());
  test::saveScreenshot(t.w.window, "hymns_cis_list");

  list->languageChip()->clicked();
  CvNavigator& outer = t.context.outermostNavigator();
  ASSERT_TRUE(runUntil([&] { return outer.hasModal() && outer.topModal()->get_mapped(); }));
  auto* shona = dynamic_cast<Gtk::Button*>(test::findByName(*outer.topModal(), "cisLanguage_shona"));
  auto* ndebele = dynamic_cast<Gtk::Button*>(test::findByName(*outer.topModal(), "cisLanguage_ndebele"));
  ASSERT_TRUE(shona && ndebele);
  EXPECT_TRUE(shona->get_style_context()->has_class("cv-selected"));
  EXPECT_FALSE(ndebele->get_style_context()->has_class("cv-selected"));
  test::saveScreenshot(t.w.window, "hymns_language_picker");
  ndebele->clicked();
  ASSERT_TRUE(runUntil([&] { return !outer.hasModal(); }));
  EXPECT_EQ(t.state().cisHymnLang(), "ndebele");
  EXPECT_EQ(list->hymnalId(), "cis_ndebele");
  EXPECT_EQ(list->field().get_text(), "jesu");
  for (const Hymn* h : list->shown()) EXPECT_NE(text::toU8(h->searchText()).find("esu"), std::string::npos);

  // Nothing kept: the chip stays with the message under it.
  list->field().set_text("zzzz");
  EXPECT_TRUE(list->shown().empty());
  EXPECT_TRUE(list->headerMessage()->get_visible());
  EXPECT_EQ(list->headerMessage()->get_text(), "No results");
  list->favouritesToggle().clicked();
  EXPECT_EQ(list->headerMessage()->get_text(), "No favorites yet");
}

// The dial-pad button stands clear above the floating tab bar, at 100 % and 180 % text.
TEST(HymnsTab, TheDialPadButtonStandsClearOfTheTabBar) {
  for (const double scale : {1.0, 1.8}) {
    HymnsTab t;
    t.state().setTextScale(scale);
    HymnDetailScreen* page = t.openHymn("new", 120);
    ASSERT_NE(page, nullptr);
    Gtk::Widget& bar = t.w.app->shell()->tabBar();
    ASSERT_TRUE(runUntil([&] { return page->dialButton().get_mapped() && bar.get_mapped(); }));
    ASSERT_TRUE(test::waitForFrame(*page));
    int x = 0, dialTop = 0, barTop = 0;
    page->dialButton().translate_coordinates(t.w.window, 0, 0, x, dialTop);
    bar.translate_coordinates(t.w.window, 0, 0, x, barTop);
    EXPECT_LE(dialTop + page->dialButton().get_allocated_height(), barTop) << scale;
  }
}

TEST(HymnsTab, TheNumberDialogRefusesLettersReportsMissingNumbersAndShares) {
  HymnsTab t;
  HymnDetailScreen* page = t.openHymn("new", 12);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->dialButton().get_visible());
  CvNavigator& outer = t.context.outermostNavigator();
  const auto openDialog = [&]() -> HymnNumberDialog* {
    page->dialButton().clicked();
    if (!runUntil([&] { return outer.hasModal() && outer.topModal()->get_mapped(); })) return nullptr;
    return dynamic_cast<HymnNumberDialog*>(outer.topModal());
  };

  HymnNumberDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(runUntil([&] { return dialog->field().is_focus(); }));
  t.w.sendKey(GDK_KEY_a);
  t.w.sendKey(GDK_KEY_9);
  dialog->field().set_text("9x9 9");  // pasted text keeps its digits
  EXPECT_EQ(dialog->field().get_text(), "999");
  test::saveScreenshot(t.w.window, "hymns_number_dialog");
  t.w.sendKey(GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return !outer.hasModal() && t.w.app->toasts().isShowing(); }));
  EXPECT_EQ(t.w.app->toasts().text(), "No results \u00B7 #999");
  EXPECT_EQ(t.top<HymnDetailScreen>(), page);

  // A digit string too long for a number, and Cancel, give no result: the page stays.
  struct Closing {
    const char* typed;
    bool cancel;
  } stays[] = {{"123456789012345678901234567890", false}, {"120", true}, {"", false}};
  for (const Closing& c : stays) {
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->field().set_text(c.typed);
    (c.cancel ? dialog->cancelButton() : dialog->goButton()).clicked();
    ASSERT_TRUE(runUntil([&] { return !outer.hasModal(); }));
    test::pumpFor(50);
    EXPECT_EQ(t.top<HymnDetailScreen>(), page) << c.typed;
  }

  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->field().set_text("120");
  dialog->goButton().clicked();
  HymnDetailScreen* next = nullptr;
  ASSERT_TRUE(runUntil([&] { return (next = t.top<HymnDetailScreen>()) != page && next && next->get_mapped(); }));
  EXPECT_EQ(next->hymn().number(), 120);
  EXPECT_EQ(t.nav().pageCount(), 2);

  next->share();
  EXPECT_EQ(t.clipboard.last(),
            "120. Rock of Ages\n\n1.\nRock of Ages, cleft for me,\nLet me hide myself in Thee.\n\n"
            "[Chorus]\nRock of Ages, cleft for me.\n\n2.\nNot the labours of my hands\nCan fulfil Thy law's demands.\n\n"
            "3.\nNothing in my hand I bring,\nSimply to Thy cross I cling.");
}

TEST(HymnsTab, TheEnglishTextHasNoChorusWhenItsEnglishChorusIsEmpty) {
  HymnsTab t;
  HymnDetailScreen* page = t.openHymn("new", 14);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->languageToggle().get_visible());
  EXPECT_EQ(blockIndexes(*page), (std::vector<int>{0, -1, 1, -1}));
  page->languageSegment("en").clicked();
  EXPECT_EQ(t.state().hymnLang(), "en");
  EXPECT_TRUE(page->languageSegment("en").get_active());
  EXPECT_FALSE(page->languageSegment("sn").get_active());
  EXPECT_EQ(page->titleLabel().get_text(), "Amazing Grace");
  EXPECT_EQ(blockIndexes(*page), (std::vector<int>{0, 1}));
}

// Answers the editor's question before a revert; false when it was not asked.
bool confirmRevert(HymnsTab& t, bool yes) {
  CvNavigator& outer = t.context.outermostNavigator();
  if (!runUntil([&] { return outer.hasModal() && outer.topModal()->get_mapped(); })) return false;
  auto* button =
      dynamic_cast<Gtk::Button*>(test::findByName(*outer.topModal(), yes ? "hymnRevertConfirm" : "hymnRevertCancel"));
  if (button == nullptr) return false;
  button->clicked();
  return runUntil([&] { return !outer.hasModal(); });
}

TEST(HymnsTab, TheEditorSavesMovesHighlightsRevertsAndBackDiscards) {
  HymnsTab t;
  AppState& state = t.state();
  const std::string key = hymnKey("new", 120);
  HymnDetailScreen* page = t.openHymn("new", 120);
  ASSERT_NE(page, nullptr);
  for (int i : {0, 1, 2, -1}) state.toggleHighlight(key, i);

  // Every Back discards: the navigator's, the back arrow and the system back key.
  HymnEditScreen* editor = nullptr;
  for (const char* way : {"pop", "arrow", "Alt+Left"}) {
    page->openEditor();
    editor = t.waitTop<HymnEditScreen>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->revertButton().get_visible());
    ASSERT_EQ(editor->verseFields().size(), 3u);
    editor->titleField().set_text("Changed");
    editor->verseFields()[0]->get_buffer()->set_text("Changed too");
    const std::string w = way;
    if (w == "pop") {
      t.nav().pop();
    } else if (w == "arrow") {
      editor->appBar().backButton().clicked();
    } else {
      t.w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);
    }
    ASSERT_EQ(t.waitTop<HymnDetailScreen>(), page) << way;
    EXPECT_FALSE(state.hasHymnEdit("new", 120, "sn")) << way;
    EXPECT_EQ(page->titleLabel().get_text(), "Rock of Ages") << way;
  }

  page->openEditor();
  editor = t.waitTop<HymnEditScreen>();
  ASSERT_NE(editor, nullptr);
  editor->verseFields()[1]->get_buffer()->set_text("  ");
  editor->titleField().set_text(" Rock of Ages, Cleft ");
  test::saveScreenshot(t.w.window, "hymns_editor");
  t.w.app->theme().overrideDesktopDark(true);
  test::saveScreenshot(t.w.window, "hymns_editor_dark");
  t.w.app->theme().overrideDesktopDark(false);
  editor->saveButton().clicked();
  ASSERT_EQ(t.waitTop<HymnDetailScreen>(), page);
  EXPECT_TRUE(state.hasHymnEdit("new", 120, "sn"));
  EXPECT_EQ(page->titleLabel().get_text(), "Rock of Ages, Cleft");
  EXPECT_TRUE(page->editMark().get_visible());
  EXPECT_EQ(blockIndexes(*page), (std::vector<int>{0, -1, 1, -1}));
  EXPECT_TRUE(state.isHighlighted(key, 0));
  EXPECT_TRUE(state.isHighlighted(key, 1));  // verse 3 moved up
  EXPECT_FALSE(state.isHighlighted(key, 2));
  EXPECT_TRUE(state.isHighlighted(key, -1));

  // The list shows the edited title.
  t.nav().pop();
  t.nav().push(*Gtk::make_managed<HymnalScreen>(t.context));
  HymnalScreen* list = t.waitTop<HymnalScreen>();
  ASSERT_NE(list, nullptr);
  list->field().set_text("cleft");
  ASSERT_EQ(list->shown().size(), 1u);
  ASSERT_TRUE(runUntil([&] { return list->list().isBuilt(0); }));
  auto* title = dynamic_cast<Gtk::Label*>(test::findByName(*list->list().rowWidget(0), "hymnRowTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->get_text(), "Rock of Ages, Cleft");

  // Revert: the verse count differed, so the verse highlights go and the chorus one stays.
  list->openRow(0);
  page = t.waitTop<HymnDetailScreen>();
  ASSERT_NE(page, nullptr);
  page->openEditor();
  editor = t.waitTop<HymnEditScreen>();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->revertButton().get_visible());
  ASSERT_EQ(editor->verseFields().size(), 2u);
  editor->revertButton().clicked();
  ASSERT_TRUE(confirmRevert(t, true));
  ASSERT_EQ(t.waitTop<HymnDetailScreen>(), page);
  EXPECT_FALSE(state.hasHymnEdit("new", 120, "sn"));
  EXPECT_FALSE(page->editMark().get_visible());
  EXPECT_EQ(blockIndexes(*page), (std::vector<int>{0, -1, 1, -1, 2, -1}));
  EXPECT_EQ(blockTints(*page), (std::vector<bool>{false, true, false, true, false, true}));
}

// Lines "Line 1" .. "Line n", one per paragraph.
std::string numberedLines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += (i > 1 ? "\n" : "") + std::string("Line ") + std::to_string(i);
  return out;
}

// A verse field grows from two lines to its cap of twelve as its text grows (a long line wrapping
// too), scrolls inside only past the cap and shrinks back; the chorus stops at eight. At 100 %
// and 180 % text.
TEST(HymnsTab, TheEditorsFieldsGrowWithTheirTextUpToTheirCaps) {
  for (const double scale : {1.0, 1.8}) {
    SCOPED_TRACE(scale);
    HymnsTab t;
    t.state().setTextScale(scale);
    HymnDetailScreen* page = t.openHymn("new", 120);
    ASSERT_NE(page, nullptr);
    page->openEditor();
    HymnEditScreen* editor = t.waitTop<HymnEditScreen>();
    ASSERT_NE(editor, nullptr);
    Gtk::TextView& verse = *editor->verseFields()[0];
    int w = 0, line = 0;
    verse.create_pango_layout("Xg")->get_pixel_size(w, line);
    const int margins = verse.get_top_margin() + verse.get_bottom_margin();
    // The field shows `lines` lines, and scrolls inside exactly when `scrolls`.
    const auto shows = [&](Gtk::TextView& view, int lines, bool scrolls) {
      auto adj = view.get_vadjustment();
      return runUntil([&] {
        const double shown = adj->get_page_size();
        return std::abs(shown - (lines * line + margins)) <= 2 && (adj->get_upper() > shown + 1) == scrolls;
      });
    };
    // The verse as it opens, and a long paragraph wrapping to several lines, show whole.
    auto adj = verse.get_vadjustment();
    const auto whole = [&](int atLeast) {
      return runUntil([&] {
        return adj->get_page_size() >= atLeast * line + margins && adj->get_upper() <= adj->get_page_size() + 1;
      });
    };
    EXPECT_TRUE(whole(2)) << "the verse as it opens";
    struct Case {
      int lines, shown;
    };
    for (const Case c : {Case{1, 2}, Case{2, 2}, Case{8, 8}, Case{12, 12}, Case{20, 12}, Case{3, 3}}) {
      verse.get_buffer()->set_text(numberedLines(c.lines));
      EXPECT_TRUE(shows(verse, c.shown, c.lines > 12)) << c.lines << " lines";
    }
    std::string words;
    for (int i = 0; i < 40; ++i) words += "wrapping ";
    verse.get_buffer()->set_text(words);
    EXPECT_TRUE(whole(3)) << "a wrapped paragraph";
    editor->chorusField().get_buffer()->set_text(numberedLines(10));
    EXPECT_TRUE(shows(editor->chorusField(), 8, true)) << "the chorus";
  }
}

// The list's number badges follow the text scale, live: the number and its circle both grow.
TEST(HymnsTab, TheNumberBadgesFollowTheTextScale) {
  HymnsTab t;
  t.nav().push(*Gtk::make_managed<HymnalScreen>(t.context));
  HymnalScreen* list = t.waitTop<HymnalScreen>();
  ASSERT_NE(list, nullptr);
  // The first row's badge once its row stands in the list at `scale`.
  const auto badgeAt = [&](double scale) -> Gtk::Label* {
    Gtk::Label* badge = nullptr;
    runUntil([&] {
      if (!list->list().isBuilt(0)) return false;
      badge = dynamic_cast<Gtk::Label*>(test::findByName(*list->list().rowWidget(0), "hymnNumberBadge"));
      return badge != nullptr && badge->get_mapped() && badge->get_allocated_height() == std::lround(36 * scale);
    });
    return badge;
  };
  std::vector<int> textHeights;
  for (const double scale : {1.0, 1.8, 1.0}) {
    SCOPED_TRACE(scale);
    t.state().setTextScale(scale);
    Gtk::Label* badge = badgeAt(scale);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->get_allocated_height(), std::lround(36 * scale));
    EXPECT_EQ(badge->get_allocated_width(), std::lround(36 * scale));
    int w = 0, h = 0;
    badge->get_layout()->get_pixel_size(w, h);
    textHeights.push_back(h);
  }
  // The number's own size: 13 px at 100 %, 1.8 times that at 180 %, and back.
  ASSERT_EQ(textHeights.size(), 3u);
  EXPECT_NEAR(textHeights[1] / double(textHeights[0]), 1.8, 0.15);
  EXPECT_EQ(textHeights[2], textHeights[0]);
}

TEST(HymnsTab, ScreenshotsOfTheHubAndListsInDark) {
  HymnsTab t(bundleData());
  t.w.app->theme().overrideDesktopDark(true);
  ASSERT_TRUE(runUntil([&] { return t.nav().rootPage().get_mapped(); }));
  test::saveScreenshot(t.w.window, "hymns_hub_dark");
  t.nav().push(*Gtk::make_managed<HymnalScreen>(t.context));
  HymnalScreen* list = t.waitTop<HymnalScreen>();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(runUntil([&] { return list->list().isBuilt(0); }));
  test::saveScreenshot(t.w.window, "hymns_list_dark");
  t.nav().push(*Gtk::make_managed<CisHymnalScreen>(t.context));
  CisHymnalScreen* cis = t.waitTop<CisHymnalScreen>();
  ASSERT_NE(cis, nullptr);
  ASSERT_TRUE(runUntil([&] { return cis->list().isBuilt(0); }));
  test::saveScreenshot(t.w.window, "hymns_cis_list_dark");
}

// The hymn screens on the bundle at each width (the narrow and widest also at 180 % text), light
// and dark, each list and page scrolled to its end: what a user walks through, for the eye.
TEST(HymnsTab, ScreenshotsOfEveryScreenAtBothWidthsLightAndDark) {
  for (const WindowSize size :
       {WindowSize{560, 900, 1.0}, WindowSize{1200, 900, 1.0}, WindowSize{560, 900, 1.8}, WindowSize{1920, 1080, 1.8}}) {
    for (const bool dark : {false, true}) {
      const int width = size.width;
      // Dark and the text scale from the start: a switch while shown glides its colours over
      // 200 ms, and a picture taken meanwhile shows the texts half-way.
      HymnsTab t(test::AppWindowOptions{.width = width, .height = size.height, .dataDir = bundleData(),
                                        .desktopDark = dark, .textScale = size.textScale});
      const std::string tag = std::to_string(width) + (size.textScale > 1 ? "_180" : "") + (dark ? "_dark" : "_light");
      ASSERT_TRUE(runUntil([&] { return t.nav().rootPage().get_mapped(); }));
      test::saveScreenshot(t.w.window, "hymns_walk_hub_" + tag);
      t.nav().push(*Gtk::make_managed<HymnalScreen>(t.context));
      HymnalScreen* list = t.waitTop<HymnalScreen>();
      ASSERT_NE(list, nullptr);
      const int last = static_cast<int>(list->shown().size()) - 1;
      list->list().scrollToRow(last);
      ASSERT_TRUE(runUntil([&] { return list->list().isBuilt(last) && list->list().rowWidget(last)->get_mapped(); }));
      test::saveScreenshot(t.w.window, "hymns_walk_list_end_" + tag);
      list->openRow(last);
      HymnDetailScreen* page = t.waitTop<HymnDetailScreen>();
      ASSERT_NE(page, nullptr);
      // The blocks below the fold show after the first frame, and then the page has its length.
      ASSERT_TRUE(runUntil([&] {
        return std::ranges::all_of(page->blocks(), [](HymnBlockView* b) { return b->get_visible(); });
      }));
      ASSERT_TRUE(test::waitForFrame(*page));
      auto adj = page->scroller().get_vadjustment();
      ASSERT_TRUE(runUntil([&] { return adj->get_upper() > adj->get_page_size(); }));
      adj->set_value(adj->get_upper());
      test::saveScreenshot(t.w.window, "hymns_walk_page_end_" + tag);
      page->openEditor();
      ASSERT_NE(t.waitTop<HymnEditScreen>(), nullptr);
      test::saveScreenshot(t.w.window, "hymns_walk_editor_" + tag);
      t.nav().pop();
      ASSERT_EQ(t.waitTop<HymnDetailScreen>(), page);
      t.nav().push(*Gtk::make_managed<CisHymnalScreen>(t.context));
      CisHymnalScreen* cis = t.waitTop<CisHymnalScreen>();
      ASSERT_NE(cis, nullptr);
      const int cisLast = static_cast<int>(cis->shown().size()) - 1;
      cis->list().scrollToRow(cisLast);
      ASSERT_TRUE(runUntil([&] { return cis->list().isBuilt(cisLast) && cis->list().rowWidget(cisLast)->get_mapped(); }));
      test::saveScreenshot(t.w.window, "hymns_walk_cis_end_" + tag);
    }
  }
}

// The presentation of a hymn page, started from its page with full screen through `immersive`.
struct Presenting {
  Presenting(const std::string& hymnal, int number, ImmersiveMode* immersive, int width = 560, int height = 900)
      : t({}, width, height) {
    HymnPresentationScreen::setSettleMs(0);
    HymnDetailScreen* page = t.openHymn(hymnal, number);
    if (page == nullptr) return;
    page->setImmersiveMode(immersive);
    page->present();
    runUntil([&] {
      screen = dynamic_cast<HymnPresentationScreen*>(&outer().topPage());
      return screen != nullptr && screen->get_mapped() && screen->get_allocated_height() > 1;
    });
  }
  ~Presenting() { HymnPresentationScreen::setSettleMs(220); }
  CvNavigator& outer() { return t.context.outermostNavigator(); }
  void key(guint keyval, bool release = true) { t.w.sendKey(keyval, GdkModifierType(0), release); }
  bool gone() {
    return runUntil([&] { return dynamic_cast<HymnPresentationScreen*>(&outer().topPage()) == nullptr; });
  }

  HymnsTab t;
  HymnPresentationScreen* screen = nullptr;
};

TEST(HymnPresentation, KeysMoveOnceAPressStopAtTheEndsAndEscapeRestoresFullScreen) {
  FakeImmersiveMode immersive(false);
  Presenting p("new", 120, &immersive);
  HymnPresentationScreen* s = p.screen;
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(immersive.isFullscreen());
  EXPECT_NE(p.t.w.app->shell(), nullptr);
  ASSERT_EQ(s->slideCount(), 6);
  EXPECT_EQ(s->counter().get_text(), "1 / 6");
  EXPECT_EQ(s->numberLabel().get_text(), "#120");
  // The close button takes no focus, and the keys work whatever holds it.
  s->closeButton().grab_focus();
  EXPECT_FALSE(s->closeButton().is_focus());
  for (guint k : {GDK_KEY_Left, GDK_KEY_Up, GDK_KEY_Page_Up, GDK_KEY_KP_Left}) {
    p.key(k);
    EXPECT_EQ(s->index(), 0) << k;
  }
  struct Step {
    guint key;
    int index;
  } steps[] = {{GDK_KEY_Right, 1},   {GDK_KEY_Down, 2},      {GDK_KEY_Page_Down, 3}, {GDK_KEY_space, 4},
               {GDK_KEY_KP_Right, 5}, {GDK_KEY_Right, 5},     {GDK_KEY_KP_Page_Down, 5}, {GDK_KEY_KP_Left, 4},
               {GDK_KEY_Up, 3},      {GDK_KEY_Page_Up, 2},   {GDK_KEY_KP_Up, 1},     {GDK_KEY_KP_Down, 2},
               {GDK_KEY_KP_Page_Up, 1}, {GDK_KEY_KP_Space, 2}, {GDK_KEY_Left, 1}};
  Gtk::Widget* focused = p.t.w.window.get_focus();
  for (const Step& step : steps) {
    p.key(step.key);
    EXPECT_EQ(s->index(), step.index) << step.key;
    EXPECT_EQ(p.t.w.window.get_focus(), focused) << step.key;  // the keys never move the focus
  }
  EXPECT_EQ(s->counter().get_text(), "2 / 6");
  EXPECT_TRUE(runUntil([&] { return s->pager()->position() == 1; }));
  // A key held down (presses without a release) moves one slide.
  p.key(GDK_KEY_Right, false);
  p.key(GDK_KEY_Right, false);
  p.key(GDK_KEY_Right, false);
  EXPECT_EQ(s->index(), 2);
  p.key(GDK_KEY_Right);  // the last press, then its release
  EXPECT_EQ(s->index(), 2);
  p.key(GDK_KEY_Right);
  EXPECT_EQ(s->index(), 3);
  // A key held while the window loses the focus never sends its release: the next press moves.
  p.key(GDK_KEY_Right, false);
  EXPECT_EQ(s->index(), 4);
  GdkEvent* out = gdk_event_new(GDK_FOCUS_CHANGE);
  out->focus_change.window = GDK_WINDOW(g_object_ref(p.t.w.window.get_window()->gobj()));
  out->focus_change.in = FALSE;
  gtk_widget_send_focus_change(GTK_WIDGET(p.t.w.window.gobj()), out);
  gdk_event_free(out);
  p.key(GDK_KEY_Left);
  EXPECT_EQ(s->index(), 3);
  p.key(GDK_KEY_Right);
  EXPECT_EQ(s->index(), 4);
  p.key(GDK_KEY_Left);
  EXPECT_EQ(s->index(), 3);
  // F11 leaves and takes full screen; Escape gives back the state found.
  p.key(GDK_KEY_F11);
  EXPECT_FALSE(immersive.isFullscreen());
  p.key(GDK_KEY_F11);
  EXPECT_TRUE(immersive.isFullscreen());
  p.key(GDK_KEY_Escape);
  ASSERT_TRUE(p.gone());
  EXPECT_FALSE(immersive.isFullscreen());
  EXPECT_NE(p.t.top<HymnDetailScreen>(), nullptr);
}

TEST(HymnPresentation, EveryWayOutLeavesFullScreenAsItWas) {
  for (bool was : {false, true}) {
    for (int way = 0; way < 3; ++way) {
      FakeImmersiveMode immersive(was);
      Presenting p("new", 12, &immersive);
      ASSERT_NE(p.screen, nullptr);
      EXPECT_TRUE(immersive.isFullscreen());
      if (way == 0) {
        p.screen->closeButton().clicked();
      } else if (way == 1) {
        p.t.w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);  // system back
      } else {
        p.outer().popToRoot();
      }
      ASSERT_TRUE(p.gone()) << way;
      EXPECT_EQ(immersive.isFullscreen(), was) << "way " << way;
    }
  }
}

TEST(HymnPresentationPointer, ZoneClicksAndADragTurnSlides) {
  FakeImmersiveMode immersive;
  Presenting p("new", 120, &immersive, 1000, 700);
  HymnPresentationScreen* s = p.screen;
  ASSERT_NE(s, nullptr);
  const double w = s->get_allocated_width();
  const double h = s->get_allocated_height();
  test::sendClick(*s, 0.8 * w, h / 2);
  EXPECT_EQ(s->index(), 1);
  test::sendClick(*s, 0.32 * w, h / 2);  // the zone's edge belongs to the middle
  test::sendClick(*s, 0.5 * w, h / 2);
  test::sendClick(*s, 0.68 * w, h / 2);
  EXPECT_EQ(s->index(), 1);
  test::sendClick(*s, 0.1 * w, h / 2);
  EXPECT_EQ(s->index(), 0);
  test::sendClick(*s, 0.1 * w, h / 2);  // the first slide: inert
  EXPECT_EQ(s->index(), 0);

  // A drag with the real pointer from right to left settles on the next slide.
  HymnPresentationScreen::setSettleMs(220);
  const Gdk::Point from = test::rootPointOf(*s, 0.8 * w, h / 2);
  const Gdk::Point to = test::rootPointOf(*s, 0.3 * w, h / 2);
  test::pointerMoveTo(from.get_x(), from.get_y());
  test::pointerButton(true);
  test::pointerGlideTo(to.get_x(), to.get_y());
  EXPECT_TRUE(runUntil([&] { return s->pager()->position() > 0.2; }));
  test::pointerButton(false);
  EXPECT_TRUE(runUntil([&] { return s->pager()->position() == 1 && !s->pager()->settling(); }));
  EXPECT_EQ(s->index(), 1);
  EXPECT_EQ(s->counter().get_text(), "2 / 6");

  // A click on the close button, in the right-hand zone, closes the screen.
  test::pointerMoveTo(s->closeButton(), s->closeButton().get_allocated_width() / 2.0,
                      s->closeButton().get_allocated_height() / 2.0);
  test::pointerButton(true);
  test::pointerButton(false);
  EXPECT_TRUE(p.gone());
}

TEST(HymnPresentation, ATouchpadScrollDragsTheSlidesAndSettlesByPosition) {
  FakeImmersiveMode immersive;
  Presenting p("new", 120, &immersive, 1000, 700);
  HymnPresentationScreen* s = p.screen;
  ASSERT_NE(s, nullptr);
  // 600 px of a 1000 px wide screen: past halfway, so it settles on the next slide.
  for (int i = 0; i < 6; ++i) test::sendHorizontalScroll(*s, 5, false);
  EXPECT_NEAR(s->pager()->position(), 0.6, 1e-9);
  test::sendHorizontalScroll(*s, 0, true);
  EXPECT_TRUE(runUntil([&] { return s->pager()->position() == 1 && !s->pager()->settling(); }));
  EXPECT_EQ(s->index(), 1);
  // 200 px back and a pause: it settles where it was.
  for (int i = 0; i < 2; ++i) test::sendHorizontalScroll(*s, -5, false);
  EXPECT_NEAR(s->pager()->position(), 0.8, 1e-9);
  EXPECT_TRUE(runUntil([&] { return s->pager()->position() == 1 && !s->pager()->settling(); }));
  EXPECT_EQ(s->index(), 1);
  // Beyond the ends it stops.
  for (int i = 0; i < 6; ++i) test::sendHorizontalScroll(*s, -10, false);
  EXPECT_EQ(s->pager()->position(), 0);
  test::sendHorizontalScroll(*s, 0, true);
  EXPECT_TRUE(runUntil([&] { return !s->pager()->settling() && s->index() == 0; }));
}

// Hymn `number` of the main hymnal, edited to `edit`, presented from its page; null when the
// page or the presentation does not show.
HymnPresentationScreen* presentEdited(HymnsTab& t, int number, HymnText edit, ImmersiveMode& immersive) {
  t.state().setHymnEdit("new", number, "sn", std::move(edit));
  HymnDetailScreen* page = t.openHymn("new", number);
  if (page == nullptr) return nullptr;
  page->setImmersiveMode(&immersive);
  page->present();
  HymnPresentationScreen* s = nullptr;
  runUntil([&] {
    s = dynamic_cast<HymnPresentationScreen*>(&t.context.outermostNavigator().topPage());
    return s != nullptr && s->get_mapped();
  });
  return s != nullptr && s->get_mapped() ? s : nullptr;
}

TEST(HymnPresentation, SmallWindowsAreCompactAndAnEditShowsAsEdited) {
  FakeImmersiveMode immersive;
  HymnsTab edited;
  HymnPresentationScreen::setSettleMs(0);
  HymnPresentationScreen* s = presentEdited(edited, 12, HymnText(u"Edited", {u"Only verse, edited"}, u""), immersive);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->slideCount(), 1);
  EXPECT_EQ(s->slides()[0].text(), u"Only verse, edited");
  EXPECT_EQ(s->counter().get_text(), "1 / 1");
  HymnPresentationScreen::setSettleMs(220);

  struct Size {
    int width, height;
    bool compact;
    double body, label;
    const char* shot;
  } sizes[] = {{800, 360, true, 20, 12, "hymns_slides_800x360"}, {1920, 1080, false, 30, 16, "hymns_slides_1920x1080"}};
  for (const Size& size : sizes) {
    Presenting p("new", 120, &immersive, size.width, size.height);
    ASSERT_NE(p.screen, nullptr);
    EXPECT_EQ(p.screen->geometry().compact, size.compact) << size.height;
    EXPECT_EQ(p.screen->geometry().bodySize, size.body);
    EXPECT_EQ(p.screen->geometry().labelSize, size.label);
    p.key(GDK_KEY_Right);
    test::saveScreenshot(p.t.w.window, size.shot);
  }
}

TEST(HymnPresentation, AChorusOnlyHymnIsOneChorusSlide) {
  FakeImmersiveMode immersive;
  HymnsTab t;
  HymnPresentationScreen* s = presentEdited(t, 3, HymnText(u"Refrain", {}, u"Alleluia"), immersive);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->slideCount(), 1);
  EXPECT_EQ(s->slides()[0].kind(), "chorus");
  EXPECT_EQ(s->slides()[0].text(), u"Alleluia");
  EXPECT_EQ(s->counter().get_text(), "1 / 1");
  t.w.sendKey(GDK_KEY_Right);
  EXPECT_EQ(s->index(), 0);
}

TEST(HymnPresentation, NoSlidesShowADashAndNoCounter) {
  FakeImmersiveMode immersive;
  HymnsTab t;
  HymnPresentationScreen* s = presentEdited(t, 3, HymnText(u"Blank", {}, u"  "), immersive);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(t.top<HymnDetailScreen>(), nullptr);
  EXPECT_TRUE(t.top<HymnDetailScreen>()->blocks().empty());
  EXPECT_EQ(s->slideCount(), 0);
  EXPECT_EQ(s->pager(), nullptr);
  EXPECT_EQ(s->emptyMark().get_text(), "\u2014");
  EXPECT_FALSE(s->counter().get_visible());
  EXPECT_EQ(s->counter().get_text(), "");
  t.w.sendKey(GDK_KEY_Right);
  test::sendClick(*s, s->get_allocated_width() * 0.9, 100);
  EXPECT_EQ(s->index(), 0);
}

// Real clicks: on a hub card it opens its hymnal, on the empty hymnal's card nothing; on a chorus
// block of a page it tints every chorus block.
TEST(HymnsPointer, AClickOpensAHubCardAndTintsEveryChorusBlock) {
  HymnsTab t(contentWithAnEmptyMainHymnal());
  auto* hub = dynamic_cast<HymnalsHubScreen*>(&t.nav().rootPage());
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(runUntil([&] { return hub->get_mapped(); }));
  ASSERT_TRUE(test::waitForFrame(*hub));
  const auto click = [](Gtk::Widget& widget) {
    test::pointerMoveTo(widget, 24, 12);
    test::pointerButton(true);
    test::pointerButton(false);
  };
  click(*hub->cards()[1]);
  test::pumpFor(100);
  EXPECT_EQ(t.nav().pageCount(), 1);
  click(*hub->cards()[0]);
  ASSERT_NE(t.waitTop<CisHymnalScreen>(), nullptr);

  HymnDetailScreen* page = t.openHymn("cis_shona", t.state().repo().cisHymnal()->hymns("shona").front().number());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(test::waitForFrame(*page));
  const std::vector<int> indexes = blockIndexes(*page);
  const auto chorus = std::ranges::find(indexes, -1);
  ASSERT_NE(chorus, indexes.end()) << "the fixture's first hymn has a chorus";
  click(*page->blocks()[static_cast<std::size_t>(chorus - indexes.begin())]);
  ASSERT_TRUE(runUntil([&] { return t.state().isHighlighted(hymnKey("cis_shona", page->hymn().number()), -1); }));
  for (std::size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(blockTints(*page)[i], indexes[i] == -1) << i;
}

// Whether a window manager has taken the display: the root window's _NET_SUPPORTING_WM_CHECK
// names a window that names itself. Read from the server each time (GDK caches its answer), and
// a stale name left by an earlier window manager on the same server does not count.
bool windowManagerRunning() {
  GdkDisplay* gdk = gdk_display_get_default();
  Display* d = gdk_x11_display_get_xdisplay(gdk);
  const Atom atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  auto checkOf = [&](Window w) {
    Window out = 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(gdk);
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      if (type == XA_WINDOW && format == 32 && count == 1) out = *reinterpret_cast<Window*>(data);
      XFree(data);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return out;
  };
  const Window check = checkOf(DefaultRootWindow(d));
  return check != 0 && checkOf(check) == check;
}

// Whether the window manager frames the windows mapped from now on. It takes the display
// before its event loop runs, and a map request it gets while still starting may go unanswered:
// that window then stays unmapped. So a bare probe window is mapped, and mapped anew, until the
// manager puts one in a frame (its parent is no longer the root).
bool windowManagerFramesWindows(const test::ChildProcess& wm) {
  GdkDisplay* gdk = gdk_display_get_default();
  Display* d = gdk_x11_display_get_xdisplay(gdk);
  const Window root = DefaultRootWindow(d);
  auto framed = [&](Window w) {
    Window rootOut = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    gdk_x11_display_error_trap_push(gdk);
    const Status ok = XQueryTree(d, w, &rootOut, &parent, &children, &count);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    if (children != nullptr) XFree(children);
    return ok != 0 && parent != 0 && parent != root;
  };
  // Each probe waits a while before the next is mapped; all of them together as long as any wait.
  constexpr int kProbeMs = 1000;
  for (int waited = 0; waited < test::kWaitMs && !wm.exited(); waited += kProbeMs) {
    const Window probe = XCreateSimpleWindow(d, root, 0, 0, 32, 32, 0, 0, 0);
    XMapWindow(d, probe);
    XFlush(d);
    const bool done = runUntil([&] { return framed(probe) || wm.exited(); }, kProbeMs) && !wm.exited();
    XDestroyWindow(d, probe);
    XFlush(d);
    if (done) return true;
  }
  return false;
}

// Under a real window manager the window goes full screen and comes back to its size, and keeps
// the size a user gave it after leaving full screen by hand. It runs
// alone (with the pointer cases): a window manager on the display takes every window there.
// The window maps once openbox frames windows, so it is never one openbox misses while starting.
TEST(HymnPresentationPointer, RealFullScreenUnderOpenbox) {
  if (!Glib::find_program_in_path("openbox").size()) GTEST_SKIP() << "openbox is not installed";
  test::ChildProcess wm;
  ASSERT_TRUE(wm.start({Glib::find_program_in_path("openbox"), "--sm-disable"}));
  ASSERT_TRUE(runUntil([&] { return windowManagerRunning() || wm.exited(); }));
  ASSERT_TRUE(windowManagerRunning()) << "openbox did not start: " << wm.stderrText();
  ASSERT_TRUE(windowManagerFramesWindows(wm)) << "openbox frames no window: " << wm.stderrText();
  HymnsTab t(bundleData(), 560, 900);
  // The window manager has taken the window once it frames it (the frame is larger).
  ASSERT_TRUE(runUntil([&] {
    GdkWindow* w = t.w.window.get_window() ? t.w.window.get_window()->gobj() : nullptr;
    if (w == nullptr) return false;
    GdkRectangle frame;
    gdk_window_get_frame_extents(w, &frame);
    return frame.width > t.w.window.get_allocated_width() || frame.height > t.w.window.get_allocated_height();
  })) << "openbox did not frame the window";
  HymnPresentationScreen::setSettleMs(0);
  HymnDetailScreen* page = t.openHymn("new", 4);
  ASSERT_NE(page, nullptr);
  int width = 0, height = 0;
  t.w.window.get_size(width, height);
  const int screenWidth = t.w.window.get_screen()->get_width();
  const auto fullScreen = [&] { return (t.w.window.get_window()->get_state() & Gdk::WINDOW_STATE_FULLSCREEN) != 0; };
  const auto presentation = [&] {
    return dynamic_cast<HymnPresentationScreen*>(&t.context.outermostNavigator().topPage());
  };
  // Back on the hymn page at the size `w`×`h`, its margins laid out for it: nothing left that
  // would widen the window (the page last laid out full screen asks for its old width first).
  const auto settledAt = [&](int w, int h) {
    int sw = 0, sh = 0, least = 0, natural = 0;
    t.w.window.get_size(sw, sh);
    t.w.window.get_preferred_width(least, natural);
    return presentation() == nullptr && page->get_mapped() && !fullScreen() && sw == w && sh == h && least <= w;
  };
  // Settled, and still so after the window manager's answers to anything GTK asked meanwhile.
  const auto staysSettledAt = [&](int w, int h) {
    for (int round = 0; round < 3; ++round) {
      if (!runUntil([&] { return settledAt(w, h); })) return false;
      XSync(GDK_WINDOW_XDISPLAY(t.w.window.get_window()->gobj()), False);
      if (!test::waitForFrame(*page)) return false;
    }
    return settledAt(w, h);
  };
  page->present();
  EXPECT_TRUE(runUntil([&] { return fullScreen() && t.w.window.get_allocated_width() == screenWidth; }));
  test::keyTap(GDK_KEY_Escape);
  EXPECT_TRUE(staysSettledAt(width, height));

  // Full screen left with F11 and the window made 800×600: the keys still turn the slides, and
  // closing keeps the size the user gave.
  page->present();
  ASSERT_TRUE(runUntil([&] { return fullScreen() && presentation() != nullptr; }));
  HymnPresentationScreen* s = presentation();
  test::keyTap(GDK_KEY_F11);
  ASSERT_TRUE(runUntil([&] { return !fullScreen(); }));
  t.w.window.resize(800, 600);
  ASSERT_TRUE(runUntil([&] { return t.w.window.get_allocated_width() == 800 && t.w.window.get_allocated_height() == 600; }));
  test::keyTap(GDK_KEY_Right);
  EXPECT_TRUE(runUntil([&] { return s->index() == 1; }));
  test::keyTap(GDK_KEY_Escape);
  EXPECT_TRUE(staysSettledAt(800, 600));
  HymnPresentationScreen::setSettleMs(220);
}

// ---- the hymn screens as a new user finds them

// Slide by slide at every size (small, narrow with large text, wide; light and dark for the
// eye): the slide stands between the header and the counter, its text shrunk to fit, and one
// still too tall stays in that band and shows that it scrolls.
TEST(HymnPresentation, EverySlideFitsBetweenTheHeaderAndTheCounter) {
  struct Size {
    int width, height;
    double textScale;
  } sizes[] = {{800, 600, 1.0}, {560, 900, 1.4}, {1920, 1080, 1.0}, {560, 420, 1.8}, {800, 360, 1.0}};
  for (const Size& size : sizes) {
    for (const bool dark : {false, true}) {
      const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height) + "_" +
                              std::to_string(std::lround(size.textScale * 100)) + (dark ? "_dark" : "_light");
      SCOPED_TRACE(tag);
      FakeImmersiveMode immersive;
      HymnsTab t(test::AppWindowOptions{.width = size.width, .height = size.height, .dataDir = bundleData(),
                                        .desktopDark = dark, .textScale = size.textScale});
      HymnPresentationScreen::setSettleMs(0);
      HymnDetailScreen* page = t.openHymn("new", 27);
      ASSERT_NE(page, nullptr);
      page->setImmersiveMode(&immersive);
      page->present();
      HymnPresentationScreen* s = nullptr;
      ASSERT_TRUE(runUntil([&] {
        s = dynamic_cast<HymnPresentationScreen*>(&t.context.outermostNavigator().topPage());
        return s != nullptr && s->get_mapped() && s->get_allocated_height() == size.height;
      }));
      ASSERT_NE(s->pager(), nullptr);
      const auto topOf = [&](Gtk::Widget& w) { return test::toplevelTop(w); };
      for (int i = 0; i < s->slideCount(); ++i) {
        if (i > 0) s->go(1);
        ASSERT_EQ(s->index(), i);
        ASSERT_TRUE(test::waitForFrame(*s));
        SlidePager& pager = *s->pager();
        Gtk::Widget& slide = pager.slide(i);
        const int bandTop = topOf(pager), bandBottom = bandTop + pager.get_allocated_height();
        EXPECT_GE(bandTop, topOf(s->numberLabel()) + s->numberLabel().get_allocated_height()) << "slide " << i;
        EXPECT_LE(bandBottom, topOf(s->counter())) << "slide " << i;
        const int slideTop = topOf(slide), slideBottom = slideTop + slide.get_allocated_height();
        if (pager.scrolls(i)) {
          EXPECT_GT(slideBottom, bandBottom) << "slide " << i;
        } else {
          EXPECT_GE(slideTop, bandTop) << "slide " << i;
          EXPECT_LE(slideBottom, bandBottom) << "slide " << i;
        }
        if (i == 0) test::saveScreenshot(t.w.window, "hymns_slides_fit_" + tag);
      }
      HymnPresentationScreen::setSettleMs(220);
    }
  }
}

// A user's window size: the presentation changes it only while it is full screen.
TEST(HymnPresentationPointer, KeysWorkThroughAResizeAndTheWindowKeepsTheSizeTheUserGave) {
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    HymnsTab t(test::AppWindowOptions{.width = 560, .height = 900, .atOrigin = true});
    HymnPresentationScreen::setSettleMs(0);
    HymnDetailScreen* page = t.openHymn("new", 120);
    ASSERT_NE(page, nullptr);
    page->present();
    HymnPresentationScreen* s = nullptr;
    ASSERT_TRUE(runUntil([&] {
      s = dynamic_cast<HymnPresentationScreen*>(&t.context.outermostNavigator().topPage());
      return s != nullptr && s->get_mapped();
    }));
    t.w.window.resize(800, 600);
    ASSERT_TRUE(runUntil([&] { return t.w.window.get_allocated_width() == 800 && t.w.window.get_allocated_height() == 600; }));
    ASSERT_TRUE(test::waitForFrame(*s));
    // The keyboard's own keys, as the server routes them.
    test::pointerMoveTo(*s, s->get_allocated_width() / 2.0, s->get_allocated_height() / 2.0);
    test::keyTap(GDK_KEY_Right);
    EXPECT_TRUE(runUntil([&] { return s->index() == 1; }));
    test::keyTap(GDK_KEY_End);
    EXPECT_TRUE(runUntil([&] { return s->index() == s->slideCount() - 1; }));
    test::keyTap(GDK_KEY_Home);
    EXPECT_TRUE(runUntil([&] { return s->index() == 0; }));
    test::keyTap(GDK_KEY_Escape);
    ASSERT_TRUE(runUntil([&] { return dynamic_cast<HymnPresentationScreen*>(&t.context.outermostNavigator().topPage()) == nullptr; }));
    ASSERT_TRUE(test::waitForFrame(*t.top<HymnDetailScreen>()));
    EXPECT_EQ(t.w.window.get_allocated_width(), 800);
    EXPECT_EQ(t.w.window.get_allocated_height(), 600);
    HymnPresentationScreen::setSettleMs(220);
  }
}

// What the editor cannot show it does not store: it says why and stays. An emptied verse that
// was saved away can be added back, and Revert asks first.
TEST(HymnsTab, TheEditorRefusesWhatItCannotShowAddsVersesBackAndAsksBeforeReverting) {
  HymnsTab t;
  AppState& state = t.state();
  HymnDetailScreen* page = t.openHymn("new", 120);
  ASSERT_NE(page, nullptr);
  page->openEditor();
  HymnEditScreen* editor = t.waitTop<HymnEditScreen>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->verseFields().size(), 3u);
  EXPECT_FALSE(editor->problemLabel().get_visible());
  const auto setVerses = [&](const char* text) {
    for (Gtk::TextView* v : editor->verseFields()) v->get_buffer()->set_text(text);
  };
  struct Refused {
    const char* title;
    const char* verses;
    const char* chorus;
    const char* message;
  } refused[] = {
      {"  ", "Verse", "Chorus", "Give the hymn a title before saving."},
      {"Title", " ", "Chorus", "Keep at least one verse: a hymn with every verse emptied cannot be shown."},
      {"Title", "", "\n ", "Write a verse or the chorus: a hymn with no text cannot be shown."},
  };
  for (const Refused& r : refused) {
    editor->titleField().set_text(r.title);
    setVerses(r.verses);
    editor->chorusField().get_buffer()->set_text(r.chorus);
    editor->saveButton().clicked();
    test::pumpFor(50);
    EXPECT_EQ(t.top<HymnEditScreen>(), editor) << r.message;
    EXPECT_FALSE(state.hasHymnEdit("new", 120, "sn")) << r.message;
    EXPECT_TRUE(editor->problemLabel().get_mapped()) << r.message;
    EXPECT_EQ(editor->problemLabel().get_text(), r.message);
  }
  test::saveScreenshot(t.w.window, "hymns_editor_refused");

  // Verse 2 emptied and saved: the field is gone, and Add verse brings one back.
  editor->titleField().set_text("Rock of Ages");
  setVerses("Kept");
  editor->verseFields()[1]->get_buffer()->set_text("");
  editor->chorusField().get_buffer()->set_text("Chorus");
  editor->saveButton().clicked();
  ASSERT_EQ(t.waitTop<HymnDetailScreen>(), page);
  ASSERT_EQ(state.hymnEdit("new", 120, "sn")->verses().size(), 2u);
  page->openEditor();
  editor = t.waitTop<HymnEditScreen>();
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->verseFields().size(), 2u);
  editor->addVerseButton().clicked();
  ASSERT_EQ(editor->verseFields().size(), 3u);
  EXPECT_TRUE(runUntil([&] { return editor->verseFields()[2]->get_mapped() && editor->verseFields()[2]->is_focus(); }));
  editor->verseFields()[2]->get_buffer()->set_text("Back again");
  editor->saveButton().clicked();
  ASSERT_EQ(t.waitTop<HymnDetailScreen>(), page);
  EXPECT_EQ(state.hymnEdit("new", 120, "sn")->verses(), (std::vector<std::u16string>{u"Kept", u"Kept", u"Back again"}));

  // Revert asks: Cancel keeps the edit and the editor, Revert drops it.
  page->openEditor();
  editor = t.waitTop<HymnEditScreen>();
  ASSERT_NE(editor, nullptr);
  editor->revertButton().clicked();
  test::saveScreenshot(t.w.window, "hymns_editor_revert_question");
  ASSERT_TRUE(confirmRevert(t, false));
  test::pumpFor(50);
  EXPECT_EQ(t.top<HymnEditScreen>(), editor);
  EXPECT_TRUE(state.hasHymnEdit("new", 120, "sn"));
  editor->revertButton().clicked();
  ASSERT_TRUE(confirmRevert(t, true));
  ASSERT_EQ(t.waitTop<HymnDetailScreen>(), page);
  EXPECT_FALSE(state.hasHymnEdit("new", 120, "sn"));
}

// Each item of the page's menu, clicked with the real pointer, does its work every time.
TEST(HymnsPointer, EveryClickOnAMenuItemRunsIt) {
  HymnsTab t(test::AppWindowOptions{.width = 560, .height = 900, .atOrigin = true});
  HymnDetailScreen* page = t.openHymn("new", 120);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(test::waitForFrame(*page));
  auto* menu = dynamic_cast<Gtk::MenuButton*>(test::findByName(*page, "hymnMenu"));
  ASSERT_NE(menu, nullptr);
  const auto click = [](Gtk::Widget& w) {
    test::pointerMoveTo(w, w.get_allocated_width() / 2.0, w.get_allocated_height() / 2.0);
    test::pointerButton(true);
    test::pointerButton(false);
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const std::size_t copies = t.clipboard.texts().size();
    click(*menu);
    Gtk::Popover* popover = menu->get_popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(runUntil([&] { return popover->get_mapped() && popover->get_allocated_height() > 1; }));
    auto* share = test::findByName(*popover, "hymnMenuShare");
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(test::waitForFrame(*share));
    click(*share);
    EXPECT_TRUE(runUntil([&] { return t.clipboard.texts().size() == copies + 1; }));
    EXPECT_TRUE(runUntil([&] { return !popover->get_mapped(); }));
  }
}

// The list's scroll bar ends where its last row does: above the floating tab bar.
TEST(HymnsTab, TheListsScrollBarStopsAboveTheTabBar) {
  HymnsTab t(bundleData(), 560, 700);
  t.nav().push(*Gtk::make_managed<HymnalScreen>(t.context));
  HymnalScreen* list = t.waitTop<HymnalScreen>();
  ASSERT_NE(list, nullptr);
  Gtk::Widget& bar = t.w.app->shell()->tabBar();
  ASSERT_TRUE(runUntil([&] { return list->list().scrollbarShown() && bar.get_mapped(); }));
  ASSERT_TRUE(test::waitForFrame(*list));
  std::vector<GtkWidget*> bars;
  gtk_container_forall(
      GTK_CONTAINER(list->list().gobj()),
      [](GtkWidget* w, gpointer out) {
        if (GTK_IS_SCROLLBAR(w)) static_cast<std::vector<GtkWidget*>*>(out)->push_back(w);
      },
      &bars);
  ASSERT_EQ(bars.size(), 1u);
  Gtk::Widget& scrollbar = *Glib::wrap(bars[0]);
  EXPECT_LE(test::toplevelTop(scrollbar) + scrollbar.get_allocated_height(), test::toplevelTop(bar));
}

// The number field says what it is for: a caption over it, a hint in it, an accessible name.
TEST(HymnsTab, TheNumberFieldHasACaptionAHintAndAName) {
  HymnsTab t;
  HymnDetailScreen* page = t.openHymn("new", 12);
  ASSERT_NE(page, nullptr);
  page->dialButton().clicked();
  CvNavigator& outer = t.context.outermostNavigator();
  ASSERT_TRUE(runUntil([&] { return outer.hasModal() && outer.topModal()->get_mapped(); }));
  auto* dialog = dynamic_cast<HymnNumberDialog*>(outer.topModal());
  ASSERT_NE(dialog, nullptr);
  std::vector<Gtk::Label*> labels;
  test::collectAll(*dialog, labels);
  EXPECT_TRUE(std::ranges::any_of(labels, [](Gtk::Label* l) { return l->get_mapped() && l->get_text() == "Number"; }));
  EXPECT_FALSE(dialog->field().get_placeholder_text().empty());
  EXPECT_EQ(dialog->field().get_accessible()->get_name(), "Number");
  test::saveScreenshot(t.w.window, "hymns_number_dialog_caption");
}

}  // namespace
}  // namespace cv
