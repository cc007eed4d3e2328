// The list page on real widgets: its headings, state view and bottom inset on a page of its
// own; its list painting only inside itself; and, with the X server's real pointer, clicks on
// the rich text of the search hits and of the Strong's occurrences, which open their verse.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/bible/bible_search_screen.h"
#include "routes/screen_registry.h"
#include "screens/bible/strongs_occurrences_screen.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_list_page.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "screens/bible/strongs_sheet.h"

namespace cv {
namespace {

using test::findByName;
using test::runUntil;

// A page of `count` rows 40 px high, a heading above every tenth.
CvListPage& rowsPage(int count) {
  auto* page = Gtk::make_managed<CvListPage>("Rows");
  page->setRows(
      [](int i) {
        auto row = std::make_unique<Gtk::Label>("Row " + std::to_string(i));
        row->set_name("row" + std::to_string(i));
        row->set_size_request(-1, 40);
        return row;
      },
      [](int i) -> std::optional<CvListHeading> {
        if (i % 10 != 0) return std::nullopt;
        return CvListHeading{"Section " + std::to_string(i / 10), "section"};
      });
  page->resetRows(count);
  return *page;
}

// Where `w`'s allocation lies in `top`'s coordinates: its top and bottom edges.
std::pair<int, int> edgesIn(Gtk::Widget& w, Gtk::Widget& top) {
  int x = 0, y = 0;
  w.translate_coordinates(top, 0, 0, x, y);
  return {y, y + w.get_allocated_height()};
}

TEST(CvListPage, HeadingsStatesAndTheLastRowAboveTheTabBar) {
  test::AppWindow w(560, 700);
  CvListPage& page = rowsPage(60);
  page.showLoading();
  w.pushPage(page);
  EXPECT_TRUE(page.appBar().backShown()) << "a pushed page has the back arrow";

  // One state view for loading, empty and error; the list comes back in its place.
  EXPECT_FALSE(page.listShown());
  EXPECT_TRUE(page.stateView().get_mapped());
  EXPECT_TRUE(page.stateView().spinner().get_visible());
  EXPECT_TRUE(page.stateView().spinner().property_active());
  EXPECT_EQ(page.stateView().label().get_text(), "Loading\u2026");
  page.showError("Could not load");
  EXPECT_EQ(page.stateView().kind(), CvStateView::Kind::error);
  EXPECT_FALSE(page.stateView().spinner().get_visible());
  EXPECT_EQ(page.stateView().label().get_text(), "Could not load");
  page.showEmpty("Nothing here");
  EXPECT_EQ(page.stateView().kind(), CvStateView::Kind::empty);
  page.showList();
  EXPECT_TRUE(page.listShown());
  ASSERT_TRUE(runUntil([&] { return page.list().isBuilt(11) && page.list().get_mapped(); }));

  // A heading heads the first row of its section; a row index stays the screen's own.
  EXPECT_NE(findByName(*page.rowWidget(0), "section"), nullptr);
  EXPECT_NE(findByName(*page.rowWidget(0), "row0"), nullptr);
  EXPECT_EQ(findByName(*page.rowWidget(1), "section"), nullptr);
  EXPECT_NE(findByName(*page.rowWidget(10), "section"), nullptr);
  EXPECT_NE(findByName(*page.rowWidget(10), "row10"), nullptr);

  // Scrolled to its end, the last row ends wholly above the floating tab bar.
  Gtk::Widget* tabBar = findByName(*w.app, "tabBar");
  ASSERT_NE(tabBar, nullptr);
  ASSERT_TRUE(tabBar->get_mapped());
  const int inset = static_cast<int>(cvMediaOf(page.list()).bottomInset);
  ASSERT_GT(inset, 0) << "the tab bar floats over the page";
  // At the end once the rows measured on the way have settled and the last layout placed the
  // last row where the scroll position puts it.
  auto adj = page.list().vadjustment();
  ASSERT_TRUE(runUntil([&] {
    const double end = adj->get_upper() - adj->get_page_size();
    if (adj->get_value() < end - 0.5) adj->set_value(end);
    Gtk::Widget* last = page.rowWidget(59);
    return last != nullptr && last->get_mapped() && adj->get_value() >= end - 0.5 &&
           last->get_allocation().get_y() == std::lround(page.list().rowTop(59) - adj->get_value());
  }));
  const auto [rowTop, rowBottom] = edgesIn(*page.rowWidget(59), w.window);
  const auto [barTop, barBottom] = edgesIn(*tabBar, w.window);
  EXPECT_LE(rowBottom, barTop) << "row " << rowTop << "-" << rowBottom << ", bar " << barTop << "-" << barBottom;
}

// Pixels of `window` in the rows [y0, y1).
std::vector<guint8> pixelsOf(Gtk::Window& window, int y0, int y1) {
  window.queue_draw();
  test::pumpFor(100);
  auto win = window.get_window();
  auto pixbuf = Gdk::Pixbuf::create(win, 0, y0, win->get_width(), y1 - y0);
  if (!pixbuf) return {};
  std::vector<guint8> out;
  for (int y = 0; y < pixbuf->get_height(); ++y) {
    const guint8* row = pixbuf->get_pixels() + y * pixbuf->get_rowstride();
    out.insert(out.end(), row, row + pixbuf->get_width() * pixbuf->get_n_channels());
  }
  return out;
}

// The chips and hits scrolled up under the search field stay inside the list: the header above
// it looks the same before and after. It reads the screen, so it runs alone.
TEST(ListPageOnScreen, ScrolledRowsPaintNothingOutsideTheList) {
  test::AppWindow w(560, 700);
  w.state().setSearchVersions({"kjv", "web"});
  ScreenContext& context = w.app->shell()->tabContext(RootShell::kBible);
  w.app->shell()->selectTab(RootShell::kBible);
  auto* s = dynamic_cast<BibleSearchScreen*>(openScreen("BibleSearchScreen", context));
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(runUntil([&] { return s->get_mapped(); }));
  s->field().set_text("the");
  s->field().activate();
  ASSERT_TRUE(runUntil([&] { return !s->running() && s->results().isBuilt(1) && s->results().get_mapped(); }));
  const int listTop = edgesIn(s->results(), w.window).first;
  ASSERT_GT(listTop, 40);
  s->field().set_position(0);  // the caret blinks: keep it out of the comparison
  w.window.unset_focus();
  const std::vector<guint8> before = pixelsOf(w.window, 0, listTop);
  ASSERT_FALSE(before.empty());

  // Step by step, so rows pass the list's top edge at many offsets.
  auto adj = s->results().vadjustment();
  for (int step = 1; step <= 12; ++step) {
    adj->set_value(std::min(adj->get_upper() - adj->get_page_size(), step * 37.0));
    test::pumpFor(30);
    const std::vector<guint8> after = pixelsOf(w.window, 0, listTop);
    ASSERT_EQ(after.size(), before.size());
    int firstRow = -1;
    const std::size_t stride = before.size() / static_cast<std::size_t>(listTop);
    for (std::size_t i = 0; i < before.size() && firstRow < 0; ++i) {
      if (before[i] != after[i]) firstRow = static_cast<int>(i / stride);
    }
    EXPECT_TRUE(after == before) << "the header changed at " << adj->get_value() << " from y " << firstRow
                                 << " (the list starts at " << listTop << ")";
    if (after != before) {
      test::saveScreenshot(w.window, "list_paints_outside");
      break;
    }
  }
}

// ---- real clicks ----

// The middle of a widget, in root coordinates; the pointer clicks there.
void clickAt(Gtk::Widget& widget, double fx = 0.5, double fy = 0.5) {
  test::pointerMoveTo(widget, widget.get_allocated_width() * fx, widget.get_allocated_height() * fy);
  test::pointerButton(true);
  test::pointerButton(false);
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ListPagePointer, AClickOnASearchHitsVerseTextOpensTheReader) {
  test::AppWindow w(560, 800);
  w.state().setSearchVersions({"kjv"});
  ScreenContext& context = w.app->shell()->tabContext(RootShell::kBible);
  w.app->shell()->selectTab(RootShell::kBible);
  auto* s = dynamic_cast<BibleSearchScreen*>(openScreen("BibleSearchScreen", context));
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(runUntil([&] { return s->get_mapped(); }));
  s->field().set_text("god");
  s->field().activate();
  ASSERT_TRUE(runUntil([&] { return !s->running() && s->results().isBuilt(0) && s->results().rowWidget(0)->get_mapped(); }));
  std::vector<CvRichText*> texts;
  test::collectAll(*s->results().rowWidget(0), texts);
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_TRUE(runUntil([&] { return texts[0]->get_allocated_width() > 100; }));
  const int pages = context.navigator.pageCount();
  const VerseGroup group = s->groups()[0];
  clickAt(*texts[0], 0.3, 0.5);
  ASSERT_TRUE(runUntil([&] { return context.navigator.pageCount() == pages + 1; }, 5000))
      << "a click on the verse text opens the hit";
  auto* reader = dynamic_cast<BibleReaderScreen*>(&context.navigator.topPage());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->book(), group.book->number());
  EXPECT_EQ(reader->chapter(), group.chapter);
  EXPECT_EQ(w.state().searchHistory(), std::vector<std::string>{"god"});
}

// John 3:16 of the content fixtures with "loved" tagged G25, and G25 in Genesis 1:1 too: two
// books, two headings.
std::string lovedContent() {
  const std::string root = test::makeTempDir("occurrences");
  if (!test::copyTree(std::string(CV_FIXTURES_DIR) + "/content/assets", root + "/assets")) return {};
  const std::string d = root + "/assets/data/";
  if (readText(d + "bible_kjv.json").find("For God so loved the world") == std::string::npos) return {};
  const std::string spans = R"({"1": {"1": {"1": [[7, 16, "G25"]]}}, "43": {"3": {"16": [[11, 16, "G25"]]}}})";
  const std::string lexicon = R"({"G0025": {"w": "agapao-w", "t": "agapao", "s": "to love"}})";
  std::ofstream(d + "strongs_kjv.json", std::ios::binary) << spans;
  std::ofstream(d + "strongs_lexicon.json", std::ios::binary) << lexicon;
  return root;
}

// John 3:16 → the Strong's sheet on "loved" → "Where else it appears": the page has the back
// arrow, a click on an entry's text or reference opens the reader at its verse, which has the
// back arrow too, and each arrow goes back one step.
TEST(ListPagePointer, OccurrenceEntriesOpenTheReaderAndEveryPageHasItsBackArrow) {
  const std::string data = lovedContent();
  ASSERT_FALSE(data.empty());
  test::AppWindow w(560, 900, data);
  ScreenContext& home = w.app->shell()->tabContext(RootShell::kHome);
  CvNavigator& top = home.outermostNavigator();
  top.setTransitionDuration(0);
  showStrongsSheet(home, 43, 3, std::nullopt, 16);
  CvRichText* verse = nullptr;
  ASSERT_TRUE(runUntil([&] {
    CvModal* m = top.topModal();
    verse = m == nullptr ? nullptr : dynamic_cast<CvRichText*>(findByName(*m, "strongsVerse"));
    return verse != nullptr;
  }));
  bool tapped = false;
  for (const RichRun& run : verse->text().runs) {
    if (run.text == u"loved" && run.onTap) {
      (*run.onTap)();
      tapped = true;
      break;
    }
  }
  ASSERT_TRUE(tapped);
  Gtk::Button* lookUp = nullptr;
  ASSERT_TRUE(runUntil([&] {
    lookUp = dynamic_cast<Gtk::Button*>(findByName(*top.topModal(), "strongsOccurrences"));
    return lookUp != nullptr && lookUp->get_sensitive();
  }));
  lookUp->clicked();
  StrongsOccurrencesScreen* o = nullptr;
  ASSERT_TRUE(runUntil([&] {
    o = dynamic_cast<StrongsOccurrencesScreen*>(top.topAbovePage());
    return o != nullptr && o->loaded() && o->entryWidget(1) != nullptr && o->entryWidget(1)->get_mapped();
  }));
  ASSERT_EQ(o->verses().size(), 2u);
  EXPECT_NE(findByName(*o->entryWidget(0), "occurrenceBook"), nullptr);
  EXPECT_NE(findByName(*o->entryWidget(1), "occurrenceBook"), nullptr);
  EXPECT_TRUE(o->appBar().backShown()) << "the occurrences page, standing above the sheet";

  // A click on John 3:16's verse text opens the reader above the sheet.
  auto* text = dynamic_cast<CvRichText*>(findByName(*o->entryWidget(1), "occurrenceText"));
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(runUntil([&] { return text->get_allocated_height() > 20; }));
  clickAt(*text, 0.4, 0.75);
  BibleReaderScreen* reader = nullptr;
  ASSERT_TRUE(runUntil([&] {
    reader = dynamic_cast<BibleReaderScreen*>(top.topAbovePage());
    return reader != nullptr && reader->get_mapped();
  }, 5000)) << "a click on the entry's text opens the reader";
  EXPECT_EQ(reader->book(), 43);
  EXPECT_EQ(reader->chapter(), 3);
  auto* bar = dynamic_cast<CvAppBar*>(findByName(*reader, "appBar"));
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->backShown()) << "the reader pushed from the occurrences";

  // Its back arrow returns to the occurrences; there a click on the reference line of
  // Genesis 1:1 opens that verse.
  clickAt(bar->backButton());
  ASSERT_TRUE(runUntil([&] { return top.topAbovePage() == o && o->get_mapped(); }));
  auto* genesis = dynamic_cast<CvRichText*>(findByName(*o->entryWidget(0), "occurrenceText"));
  ASSERT_NE(genesis, nullptr);
  clickAt(*genesis, 0.1, 0.15);
  ASSERT_TRUE(runUntil([&] {
    reader = dynamic_cast<BibleReaderScreen*>(top.topAbovePage());
    return reader != nullptr && reader->get_mapped();
  }, 5000)) << "a click on the entry's reference opens the reader";
  EXPECT_EQ(reader->book(), 1);
  EXPECT_TRUE(top.handleBack());
  ASSERT_TRUE(runUntil([&] { return top.topAbovePage() == o && o->get_mapped(); }));

  // The occurrences' own arrow shows the sheet again.
  clickAt(o->appBar().backButton());
  ASSERT_TRUE(runUntil([&] { return top.abovePageCount() == 0 && top.hasModal(); }));
}

}  // namespace
}  // namespace cv
