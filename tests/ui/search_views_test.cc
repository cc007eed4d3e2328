// The shared search views on real widgets over the fixture content: the header's modes with an
// injected keyboard, the recent searches following the history, and the go-to-reference card.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/bible_reference.h"
#include "data/repository.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "widgets/reference_suggestions.h"
#include "widgets/search_header.h"

namespace cv {
namespace {

using test::runUntil;

TEST(SearchViews, HeaderMovesActionsIntoTheRowWhenCompact) {
  test::AppWindow w;
  SearchMediaMetrics metrics{900, 0, 0, 0, std::nullopt};
  int changed = 0;
  std::vector<std::string> submitted;
  auto* action = Gtk::make_managed<Gtk::Button>("act");
  SearchHeaderScaffold::Options o;
  o.title = "Search";
  o.fieldKey = "testSearchField";
  o.onChanged = [&](const Glib::ustring&) { ++changed; };
  o.onSubmitted = [&](const Glib::ustring& t) { submitted.push_back(t); };
  o.actions = [action](bool) { return SearchHeaderScaffold::Views{action}; };
  o.metrics = [&metrics] { return metrics; };
  auto* header = Gtk::make_managed<SearchHeaderScaffold>(std::move(o));
  w.pushPage(*header);

  EXPECT_FALSE(header->compact());
  EXPECT_TRUE(header->appBar().get_visible());
  EXPECT_TRUE(action->is_ancestor(header->appBar()));
  EXPECT_FALSE(header->rowBackButton().get_visible());

  // 175 px above a keyboard: compact; the action sits only in the field row, after a back
  // button since the page is above the tab's root.
  metrics = {475, 300, 0, 0, 1.0};
  header->refresh();
  EXPECT_TRUE(header->compact());
  EXPECT_FALSE(header->tight());
  EXPECT_FALSE(header->appBar().get_visible());
  EXPECT_TRUE(action->is_ancestor(header->rowEnd()));
  EXPECT_FALSE(action->is_ancestor(header->appBar()));
  EXPECT_TRUE(header->rowBackButton().get_visible());
  metrics = {343, 300, 0, 0, 1.0};
  header->refresh();
  EXPECT_TRUE(header->tight());
  EXPECT_EQ(header->header().get_children().front()->get_margin_top(), 0);

  // Back to a tall window: the action returns to the bar.
  metrics = {900, 0, 0, 0, std::nullopt};
  header->refresh();
  EXPECT_TRUE(action->is_ancestor(header->appBar()));
  EXPECT_FALSE(header->rowBackButton().get_visible());

  // set_text is one change; Enter submits the text.
  header->field().set_text("lord");
  EXPECT_EQ(changed, 1);
  header->field().activate();
  EXPECT_EQ(submitted, std::vector<std::string>{"lord"});
}

TEST(SearchViews, HeaderOnTheTabRootHasNoBackButtonWhenCompact) {
  test::AppWindow w;
  SearchHeaderScaffold::Options o;
  o.metrics = [] { return SearchMediaMetrics{400, 300, 0, 0, std::nullopt}; };
  SearchHeaderScaffold header(std::move(o));
  EXPECT_TRUE(header.compact());
  EXPECT_FALSE(header.rowBackButton().get_visible());
  // The window's own metrics: no keyboard on the desktop, so never compact; no bottom inset.
  EXPECT_FALSE(compactSearchHeader(searchMediaMetricsOf(w.window)));
  EXPECT_EQ(searchListBottomInset(w.window, 16), 16);
}

TEST(SearchViews, RecentSearchesFollowTheHistory) {
  test::AppWindow w;
  AppState& state = w.state();
  std::vector<std::string> picked;
  auto* recent = Gtk::make_managed<RecentSearches>(state, [&](const std::string& q) { picked.push_back(q); });
  w.pushPage(*recent);
  EXPECT_FALSE(recent->shown());

  state.pushSearch("grace");
  state.pushSearch("faith");
  ASSERT_TRUE(recent->shown());
  ASSERT_EQ(recent->rowButtons().size(), 2u);
  recent->rowButtons()[1]->clicked();
  EXPECT_EQ(picked, std::vector<std::string>{"grace"});

  recent->removeButtons()[0]->clicked();  // "faith"
  ASSERT_TRUE(runUntil([&] { return state.searchHistory().size() == 1; }));
  EXPECT_EQ(state.searchHistory().front(), "grace");
  ASSERT_EQ(recent->rowButtons().size(), 1u);
  recent->removeButtons()[0]->clicked();
  ASSERT_TRUE(runUntil([&] { return state.searchHistory().empty(); }));
  EXPECT_FALSE(recent->shown());

  state.pushSearch("hope");
  EXPECT_TRUE(recent->shown());
  recent->clearAllButton().clicked();
  EXPECT_TRUE(state.searchHistory().empty());
  EXPECT_FALSE(recent->shown());
}

TEST(SearchViews, ReferenceCardUsesTheChaptersInMemory) {
  test::AppWindow w;
  ScreenContext& context = w.app->shell()->tabContext(RootShell::kBible);
  const auto& books = w.state().repo().bibleBooks();
  auto* card = Gtk::make_managed<ReferenceSuggestions>(context, false);
  w.pushPage(*card);
  auto show = [&](const std::string& text) {
    card->setQuery(parseBibleReference(books, text::toU16(text)), text);
  };
  auto labels = [&] {
    std::vector<std::string> out;
    for (const auto& row : card->view().rows) out.push_back(text::toU8(row.label) + (row.clamped ? "*" : ""));
    return out;
  };

  // The fixture KJV holds John 3:1-17 and Jude 1:1-2.
  show("John 3:99");
  EXPECT_TRUE(card->get_visible());
  EXPECT_EQ(labels(), std::vector<std::string>{"John 3:17*"});
  show("Jude 3");
  EXPECT_EQ(labels(), std::vector<std::string>{"Jude 1:2*"});
  show("Samuel 3");
  EXPECT_EQ(labels(), (std::vector<std::string>{"1 Samuel 3", "2 Samuel 3"}));
  ASSERT_EQ(card->rowButtons().size(), 2u);
  // With no reader registered the tap opens nothing and changes nothing.
  const int pages = context.navigator.pageCount();
  card->rowButtons()[0]->clicked();
  EXPECT_TRUE(findScreen("BibleReaderScreen") != nullptr || context.navigator.pageCount() == pages);
  show("Xyz 3");
  EXPECT_FALSE(card->get_visible());
  show("  \u00a0");
  EXPECT_FALSE(card->get_visible());

  // The reader's arguments: the verse moved into the chapter, none at its top.
  const VerseCountFn counts = verseCountIn(w.state());
  EXPECT_EQ(bibleRefArgs(counts, parseBibleReference(books, u"John 3:99").front()),
            (ScreenArgs{{"book", "43"}, {"chapter", "3"}, {"verse", "17"}}));
  EXPECT_EQ(bibleRefArgs(counts, parseBibleReference(books, u"John 3:1-5").front()),
            (ScreenArgs{{"book", "43"}, {"chapter", "3"}}));
  EXPECT_EQ(bibleRefArgs(counts, parseBibleReference(books, u"Gen 99").front()),
            (ScreenArgs{{"book", "1"}, {"chapter", "50"}}));
}

TEST(SearchViews, ReferenceCardShowsTheNotFoundLineWhenAsked) {
  test::AppWindow w;
  ScreenContext& context = w.app->shell()->tabContext(RootShell::kBible);
  ReferenceSuggestions card(context, true);
  card.setQuery({}, "Xyz 3");
  EXPECT_EQ(card.view().kind, ReferenceSuggestionsView::Kind::notFound);
  EXPECT_TRUE(card.get_visible());
  card.setQuery({}, "grace");
  EXPECT_FALSE(card.get_visible());
}

}  // namespace
}  // namespace cv
