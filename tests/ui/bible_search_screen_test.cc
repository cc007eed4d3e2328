// The Bible search and Strong's occurrences screens on real widgets: on the fixture content
// (KJV and WEB of a few chapters) and on the bundled content.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/repository.h"
#include "platform/frame_scheduler.h"
#include "platform/prefs_store.h"
#include "platform/worker_pool.h"
#include "root_shell_gtk.h"
#include "screens/bible/bible_search_screen.h"
#include "routes/screen_registry.h"
#include "screens/bible/strongs_occurrences_screen.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

using test::runUntil;

BibleSearchScreen& openSearch(test::AppWindow& w) {
  ScreenContext& context = w.app->shell()->tabContext(RootShell::kBible);
  w.app->shell()->selectTab(RootShell::kBible);
  auto* page = dynamic_cast<BibleSearchScreen*>(openScreen("BibleSearchScreen", context));
  EXPECT_NE(page, nullptr);
  runUntil([page] { return page->get_mapped(); });
  return *page;
}

bool searched(BibleSearchScreen& s, int started) {
  return runUntil([&] { return s.searchesStarted() == started && !s.running(); });
}

TEST(BibleSearchScreen, DebounceHistoryAndBadgesOnTheFixture) {
  test::AppWindow w;
  AppState& state = w.state();
  state.setSearchVersions({"kjv", "web"});
  BibleSearchScreen& s = openSearch(w);
  ASSERT_EQ(s.versions(), (std::vector<std::string>{"kjv", "web"}));
  EXPECT_EQ(s.emptyLabel().get_text(), "Words, phrase or reference\u2026");

  // One letter: a hint, no search.
  s.field().set_text("g");
  EXPECT_EQ(s.statusLabel().get_text(), "Type at least two letters");
  test::pumpFor(400);
  EXPECT_EQ(s.searchesStarted(), 0);

  // Typing searches after a pause and records nothing.
  s.field().set_text("god");
  EXPECT_EQ(s.searchesStarted(), 0);
  ASSERT_TRUE(searched(s, 1));
  ASSERT_TRUE(runUntil([&] { return s.results().rowCount() == static_cast<int>(s.groups().size()); }));
  EXPECT_TRUE(state.searchHistory().empty());
  // One group a verse, counted once: Genesis 1:1 is found in both versions.
  ASSERT_FALSE(s.groups().empty());
  EXPECT_EQ(s.groups()[0].hits.size(), 2u);
  EXPECT_EQ(s.groups()[0].hits[0].version, "kjv");
  EXPECT_EQ(s.groups()[0].hits[1].version, "web");
  EXPECT_EQ(s.statusLabel().get_text(), std::to_string(s.groups().size()) + " results");
  EXPECT_FALSE(s.narrowLabel().get_visible());

  // Enter records the query and searches again at once.
  s.field().activate();
  EXPECT_EQ(state.searchHistory(), std::vector<std::string>{"god"});
  ASSERT_TRUE(searched(s, 2));

  // A WEB row makes the WEB primary before the reader is asked for.
  ASSERT_TRUE(runUntil([&] { return s.results().isBuilt(0); }));
  std::vector<CvActivatableRow*> rows;
  test::collectAll(*s.results().rowWidget(0), rows);
  ASSERT_EQ(rows.size(), 3u);  // the header, then KJV and WEB
  EXPECT_EQ(rows[2]->get_name(), "searchHit");
  rows[2]->activateRow();
  EXPECT_EQ(state.bibleLang(), "web");
}

TEST(BibleSearchScreen, CapScopeCardAndClearing) {
  test::AppWindow w;
  AppState& state = w.state();
  state.setSearchVersions({"kjv", "web"});
  BibleSearchScreen& s = openSearch(w);

  // "the" in more John 3 verses than a book may give each of two versions: "+", then the line.
  s.field().set_text("the");
  ASSERT_TRUE(searched(s, 1));
  EXPECT_TRUE(s.truncated());
  EXPECT_NE(s.statusLabel().get_text().raw().find("+ results"), std::string::npos);
  EXPECT_TRUE(s.narrowLabel().get_visible());

  // The scope chip restarts at once; the chip already chosen does nothing.
  s.scopeChip(2).clicked();
  EXPECT_EQ(s.scope(), "N");
  EXPECT_EQ(s.searchesStarted(), 2);
  s.scopeChip(2).clicked();
  EXPECT_EQ(s.searchesStarted(), 2);
  ASSERT_TRUE(searched(s, 2));
  for (const VerseGroup& g : s.groups()) EXPECT_GE(g.book->number(), 40);

  // A reference shows the card above the results; an unknown book shows no line here.
  s.field().set_text("John 3:16");
  EXPECT_EQ(s.referenceCard().view().kind, ReferenceSuggestionsView::Kind::card);
  s.field().set_text("Xyz 3");
  EXPECT_FALSE(s.referenceCard().get_visible());

  // Clearing shows the recent searches; with no history, the hint.
  state.pushSearch("grace");
  s.clearButton().clicked();
  EXPECT_EQ(s.field().get_text(), "");
  EXPECT_TRUE(s.recentSearches().get_visible());
  EXPECT_FALSE(s.emptyLabel().get_visible());
  state.clearSearchHistory();
  EXPECT_FALSE(s.recentSearches().get_visible());
  ASSERT_TRUE(runUntil([&] { return s.emptyLabel().get_visible(); }));  // once the debounce cleared the list

  // A picked recent search fills the field, records it and searches.
  state.pushSearch("world");
  const int before = s.searchesStarted();
  s.recentSearches().rowButtons()[0]->clicked();
  EXPECT_EQ(s.field().get_text(), "world");
  ASSERT_TRUE(searched(s, before + 1));
  EXPECT_FALSE(s.groups().empty());
}

TEST(BibleSearchScreen, AMissingVersionSearchesOnceAsEmpty) {
  test::AppWindow w;
  // "asv" is in the version table but not in the fixture content: its load gives the empty Bible.
  w.state().setSearchVersions({"kjv"});
  BibleSearchScreen& s = openSearch(w);
  w.state().repo().evictBibles();
  s.field().set_text("god");
  ASSERT_TRUE(searched(s, 1));
  EXPECT_FALSE(s.groups().empty());
}

// The bundled content, for the real Bibles and Strong's index.
struct BundleWindow : test::AppWindow {
  explicit BundleWindow(int width, bool dark = false)
      : test::AppWindow({.width = width, .dataDir = test::bundleDataDir(), .desktopDark = dark}) {
    app->shell()->selectTab(RootShell::kBible);
  }
  ScreenContext& bible() { return app->shell()->tabContext(RootShell::kBible); }
};

// Closing the screen mid-search cancels it: once the screen is gone, no frame of the search
// reaches it (each frame it is handed asks the frame clock for a flush). A late frame or end
// would also run on the freed screen, which the address sanitizer reports.
TEST(BibleSearchScreen, ClosingMidSearchOnTheBundle) {
  // Both outlive the window, so the screen never outlives them.
  struct CountingFrames final : FrameScheduler {
    void afterNextFrame(std::function<void()> fn) override {
      ++requests;
      real->afterNextFrame(std::move(fn));
    }
    void inNextLayout(std::function<void()> fn) override { real->inNextLayout(std::move(fn)); }
    FrameScheduler* real = nullptr;
    int requests = 0;
  } frames;
  struct Closed {
    bool gone = false;
    int requestsAtClose = -1;
    CountingFrames* frames = nullptr;
  } closed{.frames = &frames};

  BundleWindow w(560);
  ASSERT_NE(w.app->shell(), nullptr);
  w.app->state().setSearchVersions({"kjv", "web"});
  const ScreenContext& tab = w.bible();
  frames.real = &tab.frames;
  ScreenContext context{.state = tab.state,
                        .navigator = tab.navigator,
                        .theme = tab.theme,
                        .toasts = tab.toasts,
                        .clipboard = tab.clipboard,
                        .launcher = tab.launcher,
                        .clock = tab.clock,
                        .frames = frames,
                        .timers = tab.timers,
                        .bundle = tab.bundle,
                        .userDirs = tab.userDirs};
  auto* s = dynamic_cast<BibleSearchScreen*>(openScreen("BibleSearchScreen", context));
  ASSERT_NE(s, nullptr);
  s->add_destroy_notify_callback(&closed, [](void* data) -> void* {
    auto* c = static_cast<Closed*>(data);
    c->gone = true;
    c->requestsAtClose = c->frames->requests;
    return nullptr;
  });
  s->field().set_text("the");
  s->field().activate();
  EXPECT_TRUE(s->running());
  ASSERT_TRUE(runUntil([&] { return s->searchesStarted() == 1; }));
  w.bible().navigator.pop();
  ASSERT_TRUE(runUntil([&] { return closed.gone; })) << "the closed screen is destroyed";
  // The scan has ended on its worker, and what it posted to the main loop has run.
  ASSERT_TRUE(test::drainWorkers(WorkerPool::shared()));
  EXPECT_EQ(frames.requests, closed.requestsAtClose) << "a frame of the search reached the closed screen";
}

// The longest verse (Esther 8:9) is cut at five lines with an ellipsis; the chips and status
// head the result list and scroll away with it.
TEST(BibleSearchScreen, LongHitsAreCutAtFiveLinesAndTheChipsScrollWithTheResults) {
  BundleWindow w(560);
  ASSERT_NE(w.app->shell(), nullptr);
  w.app->state().setSearchVersions({"kjv"});
  auto* s = dynamic_cast<BibleSearchScreen*>(openScreen("BibleSearchScreen", w.bible()));
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(runUntil([&] { return s->get_mapped(); }));
  s->field().set_text("sivan");
  s->field().activate();
  ASSERT_TRUE(runUntil([&] { return s->searchesStarted() == 1 && !s->running() && s->results().isBuilt(0); }));
  ASSERT_EQ(s->groups().size(), 1u);
  std::vector<CvRichText*> texts;
  test::collectAll(*s->results().rowWidget(0), texts);
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_TRUE(runUntil([&] { return texts[0]->get_allocated_width() > 100; }));
  EXPECT_EQ(texts[0]->layout().lineCount(), 5);
  EXPECT_TRUE(texts[0]->layout().isCut());
  EXPECT_GT(texts[0]->text().text().size(), 500u) << "the whole verse is kept, only drawn cut";

  // The chip row sits in the list above the first group, and leaves with it.
  Gtk::Widget* top = s->results().header();
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(s->scopeChip(0).is_ancestor(*top));
  EXPECT_TRUE(s->statusLabel().is_ancestor(*top));
  EXPECT_TRUE(s->referenceCard().is_ancestor(*top));
  EXPECT_DOUBLE_EQ(s->results().rowTop(0), top->get_allocated_height() + top->get_margin_top());
  s->field().set_text("lord");
  s->field().activate();
  ASSERT_TRUE(runUntil([&] { return s->searchesStarted() >= 2 && !s->running() && s->results().rowCount() > 50; }));
  s->results().scrollToRow(40);
  ASSERT_TRUE(runUntil([&] { return s->results().isBuilt(40) && !top->get_child_visible(); }));
}

TEST(BibleSearchScreen, StrongsOccurrencesOfTheLordOnTheBundle) {
  BundleWindow w(560);
  ASSERT_NE(w.app->shell(), nullptr);
  auto* s = dynamic_cast<StrongsOccurrencesScreen*>(
      openScreen("StrongsOccurrencesScreen", w.bible(), {{"code", "H3068"}}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->countLabel().get_text(), "Where else it appears \u00b7 0");
  ASSERT_TRUE(runUntil([&] { return s->loaded(); }, 4 * test::kWaitMs));  // the index is large
  EXPECT_EQ(s->verses().size(), 5519u);
  EXPECT_EQ(s->countLabel().get_text(), "Where else it appears \u00b7 5519");
  // One list row per entry, each holding one tappable entry.
  EXPECT_EQ(s->list().rowCount(), 5519);
  ASSERT_TRUE(runUntil([&] { return s->list().isBuilt(0); }));
  auto headings = [&](int i) {
    Gtk::Widget* entry = s->entryWidget(i);
    return entry == nullptr ? -1 : static_cast<int>(test::findByName(*entry, "occurrenceBook") != nullptr);
  };
  auto entries = [&](int i) {
    std::vector<CvActivatableRow*> rows;
    if (Gtk::Widget* entry = s->entryWidget(i)) test::collectAll(*entry, rows);
    return rows.size();
  };
  EXPECT_EQ(headings(0), 1);  // Genesis
  EXPECT_EQ(entries(0), 1u);
  // Rows built below the viewport stay unmapped until they scroll in, and their verses are
  // laid out while the main loop idles, so the frame that shows them only paints.
  auto verse = [&](int i) {
    std::vector<CvRichText*> texts;
    if (Gtk::Widget* entry = s->entryWidget(i)) test::collectAll(*entry, texts);
    return texts.empty() ? nullptr : texts[0];
  };
  int below = -1;
  ASSERT_TRUE(runUntil([&] {
    for (int i = 0; i < s->list().rowCount() && below < 0; ++i) {
      if (s->list().isBuilt(i) && s->list().rowTop(i) > s->list().vadjustment()->get_page_size()) below = i;
    }
    return below > 0;
  }));
  EXPECT_FALSE(s->entryWidget(below)->get_mapped());
  ASSERT_TRUE(runUntil([&] { return verse(below) != nullptr && verse(below)->isLaidOut(); }));
  for (int i = 1; i < 8; ++i) EXPECT_EQ(headings(i), 0) << i;
  // The first Exodus verse heads its book; the last Genesis verse above it has no heading.
  int exodus = 0;
  while (s->verses()[static_cast<std::size_t>(exodus)].book == 1) ++exodus;
  s->list().scrollToRow(exodus);
  ASSERT_TRUE(runUntil([&] { return s->entryWidget(exodus) != nullptr && s->entryWidget(exodus - 1) != nullptr; }));
  EXPECT_EQ(headings(exodus), 1);
  EXPECT_EQ(headings(exodus - 1), 0);
  EXPECT_EQ(entries(exodus), 1u);
  s->list().scrollToRow(s->list().rowCount() - 1);
  ASSERT_TRUE(runUntil([&] { return s->entryWidget(5518) != nullptr; }));
  EXPECT_EQ(entries(5518), 1u);
  EXPECT_EQ(s->entryWidget(5519), nullptr);

  // A second screen finds both loaded and lists at once, without the spinner's frame.
  auto* again = dynamic_cast<StrongsOccurrencesScreen*>(
      openScreen("StrongsOccurrencesScreen", w.bible(), {{"code", "H3068"}}));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->loaded());
  w.bible().navigator.pop();

  // Evicting the Bibles and the index leaves the open list whole.
  w.app->state().repo().evictLargeCaches();
  s->list().scrollToRow(0);
  s->list().resetRows(s->list().rowCount());
  ASSERT_TRUE(runUntil([&] { return s->list().isBuilt(0); }));
  std::vector<CvRichText*> texts;
  test::collectAll(*s->entryWidget(0), texts);
  ASSERT_EQ(texts.size(), 1u);
  // The reference line, then Genesis 2:4 from the KJV the screen kept.
  EXPECT_EQ(texts[0]->text().text().find(u"Genesis 2:4\nThese are the generations"), 0u);
}

// On a wide window the chips keep their natural widths on one line from the left, and the
// occurrences count line starts where the centred list's entries start.
TEST(BibleSearchScreen, ChipsAndCountLineOnAWideWindow) {
  BundleWindow w(1200);
  ASSERT_NE(w.app->shell(), nullptr);
  w.app->state().setSearchVersions({"kjv", "web"});
  auto* s = dynamic_cast<BibleSearchScreen*>(openScreen("BibleSearchScreen", w.bible()));
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(runUntil([&] { return s->get_mapped() && s->scopeChip(2).get_allocated_width() > 1; }));
  std::vector<Gtk::Widget*> chips{&s->versionsChip()};
  for (int i = 0; i < 3; ++i) chips.push_back(&s->scopeChip(i));
  // The page padding follows the first allocation: wait until every chip has its natural width.
  EXPECT_TRUE(runUntil([&] {
    for (Gtk::Widget* chip : chips) {
      int minimum = 0, natural = 0;
      chip->get_preferred_width(minimum, natural);
      if (chip->get_allocated_width() != natural) return false;
    }
    return true;
  }));
  int right = 0;
  for (Gtk::Widget* chip : chips) {
    int minimum = 0, natural = 0;
    chip->get_preferred_width(minimum, natural);
    EXPECT_EQ(chip->get_allocated_width(), natural) << chip->get_name();
    int x = 0, y = 0;
    ASSERT_TRUE(chip->translate_coordinates(*chips[0], 0, 0, x, y));
    EXPECT_EQ(y, 0) << chip->get_name() << " is on the first chip's line";
    EXPECT_GE(x, right) << chip->get_name();
    right = x + chip->get_allocated_width();
  }
  EXPECT_LT(right, s->results().get_allocated_width() / 2);

  // The versions chip's icon starts where a scope chip's text starts, and its label's text
  // follows the icon after the label's own padding, with nothing else between them.
  auto* icon = dynamic_cast<Gtk::Label*>(test::findByName(s->versionsChip(), "bibleSearchVersionsIcon"));
  ASSERT_NE(icon, nullptr);
  std::vector<Gtk::Label*> labels;
  test::collectAll(s->versionsChip(), labels);
  ASSERT_EQ(labels.size(), 2u);
  Gtk::Label* label = labels[0] == icon ? labels[1] : labels[0];
  auto textStart = [](Gtk::Label& l, Gtk::Widget& chip) {
    int x = 0, y = 0;
    l.translate_coordinates(chip, 0, 0, x, y);
    return x + l.get_style_context()->get_padding(l.get_style_context()->get_state()).get_left();
  };
  auto* scopeLabel = dynamic_cast<Gtk::Label*>(s->scopeChip(0).get_child());
  ASSERT_NE(scopeLabel, nullptr);
  EXPECT_EQ(textStart(*icon, s->versionsChip()), textStart(*scopeLabel, s->scopeChip(0)));
  int iconX = 0, labelX = 0, iconY = 0;
  icon->translate_coordinates(s->versionsChip(), 0, 0, iconX, iconY);
  label->translate_coordinates(s->versionsChip(), 0, 0, labelX, iconY);
  EXPECT_EQ(labelX, iconX + icon->get_allocated_width());
  EXPECT_EQ(icon->get_allocated_width(), 16);

  auto* o = dynamic_cast<StrongsOccurrencesScreen*>(
      openScreen("StrongsOccurrencesScreen", w.bible(), {{"code", "H3068"}}));
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(runUntil([&] { return o->loaded() && o->entryWidget(0) != nullptr && o->get_mapped(); },
                       4 * test::kWaitMs));
  int countX = 0, entryX = 0, y = 0;
  auto place = [&] {
    return o->countLabel().translate_coordinates(*o, 0, 0, countX, y) &&
           o->entryWidget(0)->translate_coordinates(*o, 0, 0, entryX, y);
  };
  // The centring padding follows the first allocation.
  EXPECT_TRUE(runUntil([&] { return place() && entryX > 16 && countX == entryX; }));
  ASSERT_TRUE(place());
  EXPECT_GT(entryX, 16) << "the list is centred on a wide window";
  EXPECT_EQ(countX, entryX);
}

// Pictures for a person to look at: "lord" on KJV and WEB (and scrolled), the card, recent searches and the
// occurrences of H3068, light and dark, narrow and wide.
TEST(BibleSearchScreenshots, SearchAndOccurrences) {
  for (int width : {560, 1200}) {
    for (bool dark : {false, true}) {
      const std::string suffix = std::to_string(width) + (dark ? "_dark" : "_light");
      BundleWindow w(width, dark);
      ASSERT_NE(w.app->shell(), nullptr);
      AppState& state = w.app->state();
      state.setSearchVersions({"kjv", "web"});
      state.pushSearch("grace");
      state.pushSearch("in the beginning");
      auto* s = dynamic_cast<BibleSearchScreen*>(openScreen("BibleSearchScreen", w.bible()));
      ASSERT_NE(s, nullptr);
      test::saveScreenshot(w.window, "search_recent_" + suffix, 300);
      s->field().set_text("lord");
      s->field().activate();
      ASSERT_TRUE(runUntil([&] { return s->searchesStarted() >= 1 && !s->running(); }));
      test::saveScreenshot(w.window, "search_lord_" + suffix, 300);
      // Scrolled three pages down: the hits stay below the search field.
      s->results().vadjustment()->set_value(3 * s->results().vadjustment()->get_page_size());
      test::saveScreenshot(w.window, "search_lord_scrolled_" + suffix, 300);
      s->results().vadjustment()->set_value(0);
      s->field().set_text("Samuel 3");
      ASSERT_TRUE(runUntil([&] { return s->searchesStarted() >= 2 && !s->running(); }));
      test::saveScreenshot(w.window, "search_card_" + suffix, 300);
      auto* o = dynamic_cast<StrongsOccurrencesScreen*>(
          openScreen("StrongsOccurrencesScreen", w.bible(), {{"code", "H3068"}}));
      ASSERT_NE(o, nullptr);
      ASSERT_TRUE(runUntil([&] { return o->loaded(); }, 4 * test::kWaitMs));  // the index is large
      test::saveScreenshot(w.window, "occurrences_h3068_" + suffix, 300);
    }
  }
}

}  // namespace
}  // namespace cv
