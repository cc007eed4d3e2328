// The library screens on the bundled sample library: from the More sheet to the catalogue, a
// book's page and its chapter reader, back to "Continue reading"; the reader's footer and
// arrows at both ends; a plan day; the in-book search to a hit revealed 12 % down, tinted.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/item_keys.h"
#include "data/plans.h"
#include "data/repository.h"
#include "data/vad_adoru27.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_book_screen.h"
#include "screens/library/pelk_book_search_screen.h"
#include "screens/library/pelk_chapter_screen.h"
#include "screens/library/pelk_library_screen.h"
#include "support/app_harness.h"
#include "support/ui_support.h"
#include "theme.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_bottom_sheet.h"
#include "widgets/cv_lazy_list.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "widgets/passage_host_page.h"
#include "widgets/passage_text.h"
#include "widgets/swipe_navigator.h"
#include "widgets/word_action_bar.h"

namespace cv {
namespace {

using test::runUntil;

// The bundled content in a window of `width`.
struct Bundle : test::AppWindow {
  // Fields the initializer leaves out keep their defaults, so a test states only the width and,
  // where it matters, the brightness and the text scale.
  explicit Bundle(int width, bool dark = false, double textScale = 1)
      : test::AppWindow(
            {.width = width, .dataDir = test::bundleDataDir(), .desktopDark = dark, .textScale = textScale}) {}
  // The context of the Home tab. Screens opened with it go on that tab's own navigator, so a test
  // looks for them in home().navigator, while the walk that starts at the More sheet finds its
  // screens on root().
  ScreenContext& home() { return app->shell()->tabContext(RootShell::kHome); }
  // Polls until the navigator's top page is a T and on screen. The outcome of the wait is dropped:
  // after a timeout the result is null if the top page has another type, or a T that is not mapped
  // yet, so callers assert it. A page of the same type that is already on top is returned at once,
  // which matters when one reader replaces another.
  template <class T>
  T* top(CvNavigator& nav) {
    T* page = nullptr;
    runUntil([&] { return (page = dynamic_cast<T*>(&nav.topPage())) != nullptr && page->get_mapped(); });
    return page;
  }
};

// Gives null when the widget found under that name has another type, so one null check covers a
// wrong name and a wrong type. A lookup made before the row is built is not repeated here; callers
// that may come too early put it inside runUntil.
template <class T>
T* named(Gtk::Widget& root, const std::string& name) {
  return dynamic_cast<T*>(test::findByName(root, name));
}

// Whether `widget` and everything inside it (a button's icon and label) are on screen.
bool shownWhole(Gtk::Widget& widget) {
  // Recursive: one unmapped descendant makes the whole widget count as not shown, so a button
  // whose icon is still missing fails. Being mapped says nothing about what else is drawn over it;
  // the test of the chapter's end compares window rows for that.
  if (!widget.get_mapped()) return false;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (!shownWhole(*child)) return false;
    }
  }
  return true;
}

// Scrolls the reader to its end, where the footer is, until the widget `find` gives is on
// screen whole.
bool footerShows(PelkChapterScreen& reader, const std::function<Gtk::Widget*()>& find) {
  // The scroll is repeated at every poll because the adjustment's upper bound can change as rows
  // are measured, so an end computed once could fall short of the real one. `find` runs after the
  // scroll and afresh each time, since the footer's widgets may not exist until then. A reader
  // without a host is still loading.
  return runUntil([&] {
    if (reader.host() == nullptr) return false;
    const Glib::RefPtr<Gtk::Adjustment> adj = reader.host()->adjustment();
    adj->set_value(adj->get_upper() - adj->get_page_size());
    Gtk::Widget* widget = find();
    return widget != nullptr && shownWhole(*widget);
  });
}

// Presses and holds on the word at `offset` of a shown paragraph, and lets go.
void holdWord(PassageText& view, int offset) {
  // The press goes to the middle of the character's box, so that rounding cannot move it onto a
  // neighbouring character. The paragraph has to be built and laid out already; callers wait for
  // its unitView first. With no move between start and end, the selection stays on the one word.
  const TextBox box = view.textView().layout().charBox(offset);
  view.holdStarted(box.x + box.width / 2, box.y + box.height / 2);
  view.holdEnded();
}

// One continuous walk: each page is reached from the one before by activating its own widgets, not
// by opening a route, so a step that fails leaves the later ones nothing to work on. All its pages
// lie on the root navigator.
TEST(PelkLibrary, FromMoreToAChapterAndBackToContinueReading) {
  Bundle w(560);
  // More → the library, above the tab bar.
  w.app->shell()->tabBar().button(RootShell::kMore).clicked();
  ASSERT_TRUE(w.root().hasModal());
  auto* entry = named<Gtk::Button>(*dynamic_cast<CvBottomSheet*>(w.root().topModal()), "more_pelkLibrary");
  ASSERT_NE(entry, nullptr);
  entry->clicked();
  auto* library = w.top<PelkLibraryScreen>(w.root());
  ASSERT_NE(library, nullptr);
  // The sample library holds three books, and the counts below are parts of that: 2 in Classics, 1
  // for each search, 0 for a query that nothing matches.
  EXPECT_EQ(library->visible().size(), 3u);
  EXPECT_EQ(library->countLabel().get_text(), "3 books");

  // Chips: a category, the same chip again shows all.
  ASSERT_EQ(library->chips().size(), 3u);  // All, then in title order Classics, Programme
  auto* classics = named<Gtk::Button>(*library, "pelkChip_Classics");
  ASSERT_NE(classics, nullptr);
  classics->clicked();
  EXPECT_EQ(library->countLabel().get_text(), "2 books");
  EXPECT_TRUE(classics->get_style_context()->has_class("cv-selected"));
  EXPECT_FALSE(library->chips()[0]->get_style_context()->has_class("cv-selected"));
  classics->clicked();
  EXPECT_EQ(library->visible().size(), 3u);
  EXPECT_TRUE(library->chips()[0]->get_style_context()->has_class("cv-selected"));

  // Search by title or code, then the sorts.
  auto& field = library->searchHeader()->field();
  // The list is read straight after each set_text with no wait, so the filter has to work
  // synchronously. The lower-case "bc" finds the code "BC", so case does not count.
  field.set_text("paradise");
  ASSERT_EQ(library->visible().size(), 1u);
  EXPECT_EQ(library->visible()[0]->code(), "PL");
  field.set_text("bc");
  ASSERT_EQ(library->visible().size(), 1u);
  EXPECT_EQ(library->visible()[0]->code(), "BC");
  field.set_text("zzzz");
  EXPECT_FALSE(library->listShown());
  EXPECT_EQ(library->stateView().label().get_text(), "No results");
  // The query has to be emptied before the sort is checked: with "zzzz" still in force the list
  // has no first or second book to index.
  field.set_text("");
  library->sortButton().clicked();
  ASSERT_NE(library->sortMenu(), nullptr);
  auto* oldest = named<Gtk::Button>(*library->sortMenu(), "pelkSortOldest");
  ASSERT_NE(oldest, nullptr);
  oldest->clicked();
  EXPECT_EQ(library->sort(), PelkSort::oldest);
  EXPECT_EQ(library->visible()[0]->code(), "DA") << "year 0 comes first";
  EXPECT_EQ(library->visible()[1]->code(), "PL");
  // Puts the title order back without going through the menu, so the rest of the walk starts from
  // the order the page opened with.
  library->chooseSort(PelkSort::title);

  // The programme book "DA": 88 chapters, so the page has the chapter filter.
  auto* tile = named<CvActivatableRow>(*library, "pelkBook_DA");
  // The tile is looked up anew at every poll, because the sort has just changed the list and a
  // pointer that came back null would stay null.
  ASSERT_TRUE(runUntil([&] { return (tile = named<CvActivatableRow>(*library, "pelkBook_DA")) != nullptr; }));
  tile->activateRow();
  auto* book = w.top<PelkBookScreen>(w.root());
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(runUntil([&] { return book->book() != nullptr; }));
  EXPECT_TRUE(book->hasFilter());
  EXPECT_EQ(book->readLabel().get_text(), "Read chapter");
  EXPECT_FALSE(book->resumeLabel().get_visible());
  EXPECT_EQ(book->rows().size(), 88u);
  book->searchHeader()->field().set_text("Matthew 5");
  ASSERT_FALSE(book->rows().empty());
  // The chapter's own number, not its place among the filtered rows. The row's widget name, the
  // reader's chapter and the stored key are all built from this number.
  const int picked = book->rows().front().number;
  CvActivatableRow* row = nullptr;
  ASSERT_TRUE(runUntil([&] {
    return (row = named<CvActivatableRow>(*book, "pelkChapter_" + std::to_string(picked))) != nullptr;
  }));
  row->activateRow();

  // The chapter: select words, mark them.
  auto* reader = w.top<PelkChapterScreen>(w.root());
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(runUntil([&] { return reader->host() != nullptr && reader->host()->unitView(1) != nullptr; }));
  EXPECT_EQ(reader->chapter(), picked);
  PassageHostPage& host = *reader->host();
  // Waited for apart from the unit's view: a paragraph can have a view before the selection knows
  // it, and a hold needs both.
  ASSERT_TRUE(runUntil([&] { return host.selection().paragraphOf(1) != nullptr; }));
  // A paragraph's lines are 1.6 × its 17.5-pixel type apart, whatever the font's own height.
  const RichLayout& first = host.unitView(1)->textView().layout();
  // At least two lines, so that the height divided by the line count measures the distance between
  // lines and not the box of a single one.
  ASSERT_GE(first.lineCount(), 2);
  // 1.6 × 17.5 = 28 pixels for each line, as an average over the paragraph; half a pixel is left
  // for rounding.
  EXPECT_NEAR(first.height() / first.lineCount(), 28, 0.5);
  holdWord(*host.unitView(1), 3);
  ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
  EXPECT_TRUE(reader->shareButton().get_sensitive());
  // The swatch is pressed with the selection still active, and the mark is stored under the
  // chapter's key with the unit's number in the `verse` field: 1 for the first paragraph.
  host.bar().wordBar().colorSwatches()[0]->clicked();
  const std::string key = pelkKey("DA", picked);
  ASSERT_EQ(w.state().wordMarksIn(key).size(), 1u);
  EXPECT_EQ(w.state().wordMarksIn(key)[0].version, "pelk");
  EXPECT_EQ(w.state().wordMarksIn(key)[0].verse, 1);
  ASSERT_FALSE(w.state().readingHistory().empty());
  // Opening the chapter put it at the front of the reading history, under the same key as its
  // marks. The book's page later offers to continue from it.
  EXPECT_EQ(w.state().readingHistory().front().key, key);

  // Back clears the selection first, then returns to the page, which continues there.
  host.bar().wordBar().closeButton().clicked();
  // The close button has to have cleared the selection, because a back request made while one is
  // active is spent on clearing it and would leave the reader open.
  ASSERT_FALSE(host.selection().active());
  EXPECT_TRUE(w.root().requestPop());
  // The same book page as before, kept under the reader and not built again, so the `book` pointer
  // stays valid. Its label is waited for separately, since it changes in answer to the recorded
  // reading.
  ASSERT_TRUE(runUntil([&] { return &w.root().topPage() == book && book->get_mapped(); }));
  ASSERT_TRUE(runUntil([&] { return book->readLabel().get_text() == "Continue reading"; }));
  EXPECT_TRUE(book->resumeLabel().get_visible());
  // Chapter numbers start at 1 and the vector at 0, so chapter 31 would be chapters()[30].
  EXPECT_EQ(book->resumeLabel().get_text(), text::toU8(book->book()->chapters()[picked - 1].title()));
  test::saveScreenshot(w.window, "pelk_book_continue_560", 300);
}

TEST(PelkLibrary, TheReaderStopsAtBothEnds) {
  Bundle w(560);
  ScreenContext& home = w.home();
  CvNavigator& nav = home.navigator;
  // The first and the last chapter run through the same steps mirrored: in chapter 1 only "next"
  // is enabled, in chapter 88 only "previous".
  for (int chapter : {1, 88}) {
    SCOPED_TRACE(chapter);
    openScreen("PelkChapterScreen", home, {{"code", "DA"}, {"chapter", std::to_string(chapter)}});
    auto* reader = w.top<PelkChapterScreen>(nav);
    ASSERT_NE(reader, nullptr);
    // The buttons are null until the footer exists, so the sensitivity checks wait for one of
    // them.
    ASSERT_TRUE(runUntil([&] { return reader->previousButton() != nullptr; }));
    EXPECT_EQ(reader->previousButton()->get_sensitive(), chapter == 88);
    EXPECT_EQ(reader->nextButton()->get_sensitive(), chapter == 1);
    EXPECT_TRUE(footerShows(*reader, [&] { return reader->previousButton(); }));
    EXPECT_TRUE(footerShows(*reader, [&] { return reader->nextButton(); }));
    // The arrow key and the fling toward the missing neighbour do nothing.
    const int pages = nav.pageCount();
    // The window is presented first so that it can take the key press sent next.
    w.window.present();
    test::sendKey(w.window, chapter == 1 ? GDK_KEY_Left : GDK_KEY_Right);
    // A positive velocity asks for the previous chapter and a negative one for the next: 900 in
    // chapter 1 and -900 in chapter 88 both point past the book's end.
    reader->swipe().handleSwipe(chapter == 1 ? 900 : -900, 0);
    // Nothing is expected to change, so there is no condition to wait for; the loop runs for a
    // while to give a wrong navigation time to show up.
    test::pumpFor(100);
    EXPECT_EQ(&nav.topPage(), reader);
    EXPECT_EQ(nav.pageCount(), pages);
    // The other way goes to the neighbour in this page's place.
    reader->swipe().handleSwipe(chapter == 1 ? -900 : 900, 0);
    auto* next = w.top<PelkChapterScreen>(nav);
    // The old reader has the same type as the new one, so top() may have returned it before the
    // replacement happened. Comparing with the old pointer makes sure that the neighbour is the
    // page examined.
    ASSERT_TRUE(runUntil([&] { return (next = dynamic_cast<PelkChapterScreen*>(&nav.topPage())) != reader && next; }));
    EXPECT_EQ(next->chapter(), chapter == 1 ? 2 : 87);
    // An unchanged page count shows that the neighbour replaced the reader. A push would leave a
    // pile of chapters to go back through.
    EXPECT_EQ(nav.pageCount(), pages);
    nav.popToRoot();
  }
  // A chapter that does not exist opens the failure and records nothing.
  w.state().clearReadingHistory();
  // The book has 88 chapters, so 89 is the first number past its end. The history was emptied just
  // before; otherwise the entries of the chapters opened above would hide whether this one was
  // recorded.
  openScreen("PelkChapterScreen", home, {{"code", "DA"}, {"chapter", "89"}});
  auto* missing = w.top<PelkChapterScreen>(nav);
  ASSERT_NE(missing, nullptr);
  // loaded() also turns true when the load ends in a failure, so it marks the moment from which
  // the message can be read.
  ASSERT_TRUE(runUntil([&] { return missing->loaded(); }));
  EXPECT_EQ(missing->stateView().label().get_text(), "This book could not be opened");
  EXPECT_FALSE(missing->shareButton().get_sensitive());
  EXPECT_TRUE(w.state().readingHistory().empty());
}

// A note added on a paragraph's selected word shows its icon there, and is there again when the
// chapter is left and opened anew.
TEST(PelkLibrary, ANoteOnAParagraphShowsAndSurvivesReopening) {
  Bundle w(560);
  ScreenContext& home = w.home();
  CvNavigator& nav = home.navigator;
  const std::string key = pelkKey("DA", 3);
  // Collects the keys of the chapter's notes. The colon closes the chapter's key, so a longer key
  // that merely begins with the same characters is not counted.
  const auto notesHere = [&] {
    std::vector<std::string> keys;
    w.state().forEachNoteUnder(key + ":", [&](const std::string& k, const RichNote&) { keys.push_back(k); });
    return keys;
  };
  // Opens chapter 3 and waits for its first paragraph. As the outcome of the wait is dropped,
  // callers check the page, its host and the unit's view in turn before using them. It is used
  // twice, so that both visits take the same road.
  const auto open = [&] {
    openScreen("PelkChapterScreen", home, {{"code", "DA"}, {"chapter", "3"}});
    PelkChapterScreen* reader = w.top<PelkChapterScreen>(nav);
    if (reader != nullptr)
      runUntil([&] { return reader->host() != nullptr && reader->host()->unitView(1) != nullptr; });
    return reader;
  };
  PelkChapterScreen* reader = open();
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(reader->host(), nullptr);
  PassageHostPage& host = *reader->host();
  ASSERT_NE(host.unitView(1), nullptr);
  // The starting point: without it, the icon found later could have been there from the beginning.
  ASSERT_TRUE(host.unitView(1)->noteButtons().empty());

  // Select a word, then the bar's note: the editor opens over the reader.
  holdWord(*host.unitView(1), 3);
  ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
  host.bar().wordBar().noteButton().clicked();
  Gtk::TextView* field = nullptr;
  // The editor's field is fetched inside the condition, since the modal can be up before its
  // content is found. The same variable is filled again when the note is reopened below.
  ASSERT_TRUE(runUntil([&] {
    return w.root().hasModal() && (field = named<Gtk::TextView>(*w.root().topModal(), "noteField")) != nullptr;
  }));
  // Goes in at the cursor as typed text does, in place of setting the whole buffer.
  field->get_buffer()->insert_interactive_at_cursor("The Sabbath rest", true);
  auto* save = named<Gtk::Button>(*w.root().topModal(), "noteSave");
  ASSERT_NE(save, nullptr);
  save->clicked();
  ASSERT_TRUE(runUntil([&] { return !w.root().hasModal(); }));

  // Stored under the chapter's key, on the paragraph, and its icon shows there.
  const std::vector<std::string> stored = notesHere();
  ASSERT_EQ(stored.size(), 1u);
  // rfind with position 0 can match only at the very start, so 0 means that the stored key begins
  // with this prefix. The rest of the key, the range inside the paragraph, is left open.
  EXPECT_EQ(stored[0].rfind(key + ":1.", 0), 0u) << stored[0];  // unit 1, the first paragraph
  ASSERT_NE(w.state().richNote(stored[0]), nullptr);
  EXPECT_EQ(w.state().richNote(stored[0])->plainText(), u"The Sabbath rest");
  ASSERT_TRUE(runUntil([&] { return host.unitView(1)->noteButtons().size() == 1; }));
  for (int unit : {0, 2}) {
    // A neighbouring unit need not have a view. If it has one, it must not show the icon, as the
    // note belongs to unit 1 alone.
    if (host.unitView(unit) != nullptr) {
      EXPECT_TRUE(host.unitView(unit)->noteButtons().empty()) << unit;
    }
  }

  // Left and opened again: the note is still on that paragraph, and its icon opens it.
  host.bar().wordBar().closeButton().clicked();
  // From here on `reader` and `host` are not used any more. The second page is built from scratch,
  // so an icon on it can come only from the stored note.
  nav.popToRoot();
  ASSERT_TRUE(runUntil([&] { return nav.pageCount() == 1; }));
  PelkChapterScreen* again = open();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->host(), nullptr);
  ASSERT_NE(again->host()->unitView(1), nullptr);
  ASSERT_TRUE(runUntil([&] { return again->host()->unitView(1)->noteButtons().size() == 1; }));
  // The same keys as before: reopening the chapter neither added a note nor moved it to another
  // range.
  EXPECT_EQ(notesHere(), stored);
  again->host()->unitView(1)->noteButtons()[0]->clicked();
  ASSERT_TRUE(runUntil([&] {
    return w.root().hasModal() && (field = named<Gtk::TextView>(*w.root().topModal(), "noteField")) != nullptr;
  }));
  EXPECT_EQ(field->get_buffer()->get_text(), "The Sabbath rest");
  auto* cancel = named<Gtk::Button>(*w.root().topModal(), "noteCancel");
  ASSERT_NE(cancel, nullptr);
  // Cancel closes the editor without saving.
  cancel->clicked();
  ASSERT_TRUE(runUntil([&] { return !w.root().hasModal(); }));
}

TEST(PelkLibrary, ProgrammeDaysShowTheirScheduleRowsAndMarkTheDay) {
  Bundle w(560);
  ContentRepository& repo = w.state().repo();
  auto future = repo.pelkLibrary().book("DA");
  ASSERT_TRUE(runUntil([&] { return future.isReady(); }));
  // Both tests are needed before the dereference: the load may have failed, or it may have
  // succeeded with an empty value.
  ASSERT_TRUE(future.hasValue() && future.value());
  const PelkBook& book = *future.value();
  const std::optional<PlanDef> plan = vadAdoru27Plan(repo.pelkBooks());
  ASSERT_TRUE(plan.has_value());
  // Every day of the bundled programme: each run's span is its schedule row, unclamped.
  for (int day = 1; day <= kVadAdoru27Days; ++day) {
    for (const ChapterRun& run : planDayFor(*plan, day).runs) {
      ASSERT_GE(run.fromChapter, 1);
      // The chapter number is checked on both sides before it is used, less one, as an index in
      // the next line.
      ASSERT_LE(run.fromChapter, static_cast<int>(book.chapters().size()));
      const int count = static_cast<int>(book.chapters()[run.fromChapter - 1].paragraphs().size());
      // Paragraph numbers are zero-based and both ends belong to the span. A run without bounds
      // means the whole chapter: with 40 paragraphs that is 0 to 39.
      const PelkParagraphSpan span = pelkParagraphSpan(count, run);
      // The span is compared with the run's raw numbers. A row that reached past the chapter's end
      // would come back cut to count - 1 and differ, so equality proves that the schedule fits the
      // book's text.
      EXPECT_EQ(span.first, run.fromParagraph.value_or(0)) << "day " << day;
      EXPECT_EQ(span.last, run.toParagraph.value_or(count - 1)) << "day " << day;
    }
  }

  // Day 1 opened as a plan run opens it: the day's span, the programme's mark button.
  ScreenContext& home = w.home();
  CvNavigator& nav = home.navigator;
  const PlanDay first = planDayFor(*plan, 1);
  ASSERT_EQ(first.runs.size(), 1u);
  // Opens the first run of day 1. It is called once before the day is marked and once after, so
  // the two footers can be compared on otherwise equal pages.
  const auto openDay = [&] {
    openScreen("PelkChapterScreen", home,
               {{"code", "DA"}, {"chapter", std::to_string(first.runs[0].fromChapter)}, {"plan", plan->id},
                {"day", "1"}, {"run", "0"}});
    return w.top<PelkChapterScreen>(nav);
  };
  auto* reader = openDay();
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->reading().has_value());
  ASSERT_TRUE(runUntil([&] { return reader->markButton() != nullptr; }));
  EXPECT_TRUE(footerShows(*reader, [&] { return reader->markButton(); }));
  EXPECT_EQ(reader->span(), (PelkParagraphSpan{*first.runs[0].fromParagraph, *first.runs[0].toParagraph}));
  // One row for each paragraph, both ends included: a span from 30 to 33 has 33 - 30 + 1 = 4 rows.
  EXPECT_EQ(reader->host()->list().rowCount(), reader->span().last - reader->span().first + 1);
  EXPECT_EQ(reader->previousButton(), nullptr) << "no chapter navigation on a plan day";
  EXPECT_EQ(reader->kicker()->get_text(), text::toU8(text::toUpper(text::toU16(reader->reading()->label))));
  // The day has a single run, so there is nothing to continue to and the mark button stands there
  // at once.
  EXPECT_EQ(reader->continueButton(), nullptr);
  ASSERT_NE(reader->wholeChapterButton(), nullptr);
  const int pages = nav.pageCount();
  reader->markButton()->clicked();
  // Marking the day also closes the reader, so the page has to be opened again to see how a
  // finished day looks.
  ASSERT_TRUE(runUntil([&] { return nav.pageCount() == pages - 1; }));
  EXPECT_EQ(w.state().planById(plan->id)->done.count(1), 1u);
  reader = openDay();
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(runUntil([&] { return reader->dayDoneMark() != nullptr; }));
  // A finished day shows its done mark where the button was; the button must be gone, so that the
  // day cannot be marked a second time from here.
  EXPECT_TRUE(footerShows(*reader, [&] { return reader->dayDoneMark(); }));
  EXPECT_EQ(reader->markButton(), nullptr);
  nav.popToRoot();

  // A day whose runs cover two chapters: continue moves the same page on to the second run.
  const auto run = [](int chapter, int from, int to) {
    // Builds a run inside a single chapter, its two paragraph bounds zero-based and inclusive.
    return ChapterRun{.book = 0, .fromChapter = chapter, .toChapter = chapter, .fromParagraph = from,
                      .toParagraph = to};
  };
  PelkChapterScreen::Options options;
  options.code = "DA";
  options.chapter = 7;
  // A day made by hand: paragraphs 30 to 33 of chapter 7, then 0 to 90 of chapter 8. The second
  // run reaches past its chapter's end on purpose, to show the clamping. The final 0 starts the
  // reading at the first run.
  options.reading = PlanReading{plan->id, 5, "Day 5", {run(7, 30, 33), run(8, 0, 90)}, 0};
  auto* twoRuns = Gtk::make_managed<PelkChapterScreen>(home, std::move(options));
  nav.push(*twoRuns);
  ASSERT_TRUE(runUntil([&] { return twoRuns->continueButton() != nullptr && twoRuns->get_mapped(); }));
  EXPECT_TRUE(footerShows(*twoRuns, [&] { return twoRuns->continueButton(); }));
  EXPECT_EQ(twoRuns->span(), (PelkParagraphSpan{30, 33}));
  // The first run's list, scrolled, saves its place when it goes after the click: wait for that
  // while the app is still there.
  bool firstListGone = false;
  // sigc++ calls this when the first host is destroyed, and it writes through the pointer to the
  // local flag. The flag therefore has to outlive that host, which the wait at the end of the test
  // makes sure of.
  twoRuns->host()->add_destroy_notify_callback(&firstListGone, [](void* flag) -> void* {
    *static_cast<bool*>(flag) = true;
    return nullptr;
  });
  twoRuns->continueButton()->clicked();
  EXPECT_EQ(&nav.topPage(), twoRuns) << "the same page moves on";
  // Read with no wait after the click, so the move to the second run has to be complete when the
  // handler returns. From here twoRuns->host() is the second run's host, not the one being
  // watched.
  EXPECT_EQ(twoRuns->chapter(), 8);
  const int count8 = static_cast<int>(book.chapters()[7].paragraphs().size());
  EXPECT_EQ(twoRuns->span(), (PelkParagraphSpan{0, count8 - 1})) << "a span past the chapter's end is clamped";
  EXPECT_EQ(w.state().readingHistory().front().key, pelkKey("DA", 8));
  // The new run starts at its top and does not take over the scroll offset of the first.
  EXPECT_EQ(twoRuns->host()->adjustment()->get_value(), 0);
  ASSERT_TRUE(runUntil([&] { return twoRuns->markButton() != nullptr; }));
  // On the last run the two buttons change places: mark is there and continue is not.
  EXPECT_EQ(twoRuns->continueButton(), nullptr);
  EXPECT_TRUE(runUntil([&] { return firstListGone; }));
}

TEST(PelkLibrary, ReaderSearchLandsOnTheHitTwelvePercentDownTinted) {
  Bundle w(560);
  ScreenContext& home = w.home();
  CvNavigator& nav = home.navigator;
  openScreen("PelkChapterScreen", home, {{"code", "DA"}, {"chapter", "1"}});
  auto* reader = w.top<PelkChapterScreen>(nav);
  ASSERT_NE(reader, nullptr);
  named<Gtk::Button>(*reader, "pelkChapterSearch")->clicked();
  auto* search = w.top<PelkBookSearchScreen>(nav);
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->stateView().label().get_text(), "Type a word or phrase to find it anywhere in this book.");
  search->field().set_text("love");
  search->field().activate();
  // Both conditions are needed: before the search starts it is "not searching" as well, but then
  // it has no hits.
  ASSERT_TRUE(runUntil([&] { return !search->search().searching() && !search->search().hits().empty(); }));
  EXPECT_EQ(search->search().shownQuery(), u"love");
  const int total = search->search().total();
  Gtk::Label* count = nullptr;
  ASSERT_TRUE(runUntil([&] { return (count = named<Gtk::Label>(*search, "pelkSearchCount")) != nullptr; }));
  EXPECT_EQ(count->get_text(), std::to_string(total) + " RESULTS");
  test::saveScreenshot(w.window, "pelk_search_love_560", 300);

  // A hit far enough down its chapter to scroll to.
  int pick = -1;
  for (std::size_t i = 0; i < search->search().hits().size(); ++i) {
    // Hit paragraphs are counted from 0, so this picks the first hit in the ninth paragraph of a
    // chapter or later.
    if (search->search().hits()[i].paragraph >= 8) {
      pick = static_cast<int>(i);
      break;
    }
  }
  ASSERT_GE(pick, 0);
  const PelkSearchHit hit = search->search().hits()[static_cast<std::size_t>(pick)];
  search->openHit(pick);
  auto* landed = w.top<PelkChapterScreen>(nav);
  ASSERT_NE(landed, nullptr);
  ASSERT_TRUE(runUntil([&] { return landed->host() != nullptr; }));
  EXPECT_EQ(landed->chapter(), hit.chapter);
  PassageHostPage& host = *landed->host();
  // Units count from 1 and a hit's paragraph from 0: paragraph 8 is unit 9.
  const int unit = hit.paragraph + 1;
  // True once the hit's paragraph has its top 12 % down the list. On a page of 700 pixels that is
  // 84, so 82 to 86 pass. The redraw asked for at each poll keeps frames coming while the reader
  // works toward its place. A row not yet built or not mapped just means "not yet".
  const auto placed = [&] {
    landed->queue_draw();
    PassageText* view = host.unitView(unit);
    if (view == nullptr || !view->get_mapped()) return false;
    int x = 0, y = 0;
    if (!view->translate_coordinates(host.list(), 0, 0, x, y)) return false;
    const double page = host.list().vadjustment()->get_page_size();
    return std::abs(y - 0.12 * page) <= 2;
  };
  ASSERT_TRUE(runUntil(placed)) << "after " << landed->revealAttempts() << " attempts";
  // The reveal may correct itself as rows are measured, but within a limit; more tries than this
  // would mean that it does not converge.
  EXPECT_LE(landed->revealAttempts(), 24);
  EXPECT_GT(host.adjustment()->get_value(), 0);
  test::saveScreenshot(w.window, "pelk_reader_hit_560", 300);
}

// The window's rows from the top of `widget` to its bottom.
std::pair<int, int> rowsIn(Gtk::Widget& widget, Gtk::Window& window, double top = 0,
                           double height = -1) {
  int x = 0, y = 0;
  widget.translate_coordinates(window, 0, 0, x, y);
  // A negative height stands for the whole widget. With `top` and `height` given, the result
  // covers only a part of it, such as a single line of text.
  const double h = height < 0 ? widget.get_allocated_height() : height;
  // Rounded outward, so that no partly covered row is lost: a part from 110.4 to 130.7 gives 110
  // and 131.
  return {static_cast<int>(std::floor(y + top)), static_cast<int>(std::ceil(y + top + h))};
}

// The top of what covers the window's bottom: the floating tab bar.
int coveredFrom(Bundle& w) { return rowsIn(w.app->shell()->tabBar().box(), w.window).first; }

// Waits until the adjustment's value holds over three frames.
bool settles(Gtk::Widget& widget, const Glib::RefPtr<Gtk::Adjustment>& adj) {
  // A value that has not started to move counts as settled too. Where a key press should move it,
  // the test first waits for the change and only then for the rest. A missed frame or a changed
  // value ends the round, and the next poll starts counting again.
  return runUntil([&] {
    const double value = adj->get_value();
    for (int i = 0; i < 3; ++i) {
      if (!test::waitForFrame(widget) || adj->get_value() != value) return false;
    }
    return true;
  });
}

// One press of End brings the longest chapters (long stanzas, many paragraphs) to their very
// end, the credit line wholly above the tab bar, though the rows it brings into view were only
// estimated when it was pressed; one press of Home brings them back to the top.
TEST(PelkLibrary, OnePressOfEndOrHomeReachesTheChaptersEnds) {
  struct Case {
    const char* code;
    int chapter;
    int width;
  };
  for (const Case c :
       {Case{"PL", 9, 560}, Case{"PL", 9, 1200}, Case{"BC", 10, 560}, Case{"BC", 10, 1200}}) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.chapter) + " at " +
                 std::to_string(c.width));
    Bundle w(c.width);
    ScreenContext& home = w.home();
    openScreen("PelkChapterScreen", home,
               {{"code", c.code}, {"chapter", std::to_string(c.chapter)}});
    auto* reader = w.top<PelkChapterScreen>(home.navigator);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(runUntil(
        [&] { return reader->host() != nullptr && reader->host()->unitView(1) != nullptr; }));
    CvLazyList& list = reader->host()->list();
    const Glib::RefPtr<Gtk::Adjustment> adj = list.vadjustment();
    // The list has to be at rest before the key goes out, so that the movement seen afterwards
    // comes from the key and not from the opening.
    ASSERT_TRUE(settles(list, adj));
    w.sendKey(GDK_KEY_End);
    ASSERT_TRUE(runUntil([&] { return adj->get_value() > 0; }));
    ASSERT_TRUE(settles(list, adj));
    // The largest value an adjustment can take is its upper bound less the page: 5000 and 800 give
    // 4200. Both are read after the list has settled, as measuring the last rows can change the
    // bound.
    EXPECT_NEAR(adj->get_value(), adj->get_upper() - adj->get_page_size(), 0.5);
    auto* credit = named<Gtk::Widget>(*reader, "pelkCredit");
    ASSERT_NE(credit, nullptr);
    EXPECT_TRUE(shownWhole(*credit));
    // A mapped credit line could still lie behind the floating tab bar, so its lowest row is
    // compared with the bar's top row.
    EXPECT_LE(rowsIn(*credit, w.window).second, coveredFrom(w));
    test::saveScreenshot(
        w.window, "pelk_chapter_end_" + std::string(c.code) + "_" + std::to_string(c.width), 300);
    w.sendKey(GDK_KEY_Home);
    ASSERT_TRUE(settles(list, adj));
    EXPECT_EQ(adj->get_value(), 0);
  }
}

// A search hit deep in a long stanza opens with the match wholly in view above the tab bar: with
// the stanza's top 12 % down, the match would lie under the bottom edge or past it, so the
// match's line stands there instead.
TEST(PelkLibrary, AHitDeepInALongStanzaOpensWhollyInView) {
  for (const int width : {560, 1200}) {
    for (const char* word : {"dorian", "jousted"}) {
      SCOPED_TRACE(std::string(word) + " at " + std::to_string(width));
      Bundle w(width);
      ScreenContext& home = w.home();
      // The query comes with the route, so the search starts by itself and no text is entered.
      // Each of the two words occurs exactly once in the book, which the wait below relies on.
      openScreen("PelkBookSearchScreen", home, {{"code", "PL"}, {"query", word}});
      auto* search = w.top<PelkBookSearchScreen>(home.navigator);
      ASSERT_NE(search, nullptr);
      ASSERT_TRUE(runUntil(
          [&] { return !search->search().searching() && search->search().hits().size() == 1; }));
      const PelkSearchHit hit = search->search().hits().front();
      const std::string suffix = std::string(word) + "_" + std::to_string(width);
      test::saveScreenshot(w.window, "pelk_stanza_search_" + suffix, 300);
      search->openHit(0);
      auto* reader = w.top<PelkChapterScreen>(home.navigator);
      ASSERT_NE(reader, nullptr);
      // An attempt must have been made before the list's rest means anything: a list still waiting
      // for its first reveal is at rest as well.
      ASSERT_TRUE(
          runUntil([&] { return reader->host() != nullptr && reader->revealAttempts() > 0; }));
      PassageHostPage& host = *reader->host();
      ASSERT_TRUE(settles(host.list(), host.adjustment()));
      PassageText* view = host.unitView(hit.paragraph + 1);
      ASSERT_NE(view, nullptr);
      ASSERT_TRUE(view->get_mapped());
      // The boxes cover the match's characters inside the paragraph; a match broken over two lines
      // has more than one. The first box is taken as the line that has to be in view.
      const std::vector<TextBox> boxes =
          view->textView().layout().rangeBoxes(hit.spans.front().start, hit.spans.front().end);
      ASSERT_FALSE(boxes.empty());
      const auto [top, bottom] =
          rowsIn(view->textView(), w.window, boxes.front().y, boxes.front().height);
      // Both ends are compared as window rows: the line must start no higher than the list's top
      // and end no lower than the tab bar's top.
      EXPECT_GE(top, rowsIn(host.list(), w.window).first);
      EXPECT_LE(bottom, coveredFrom(w));
      test::saveScreenshot(w.window, "pelk_stanza_hit_" + suffix, 300);
    }
  }
}

// The search of "DA" opened from Home with `query` as its first query.
PelkBookSearchScreen* openDaSearch(Bundle& w, const std::string& query) {
  // The query is handed over with the route, so the search is already under way when the page is
  // returned. Null means that the page did not come up.
  ScreenContext& home = w.home();
  openScreen("PelkBookSearchScreen", home, {{"code", "DA"}, {"query", query}});
  return w.top<PelkBookSearchScreen>(home.navigator);
}

TEST(PelkLibrary, ManyResultsComeInOverAFewFramesToTheLastHit) {
  Bundle w(560);
  auto* search = openDaSearch(w, "the");
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(runUntil([&] { return !search->search().searching() && !search->search().hits().empty(); }));
  // Row 0 holds the count and the tiles follow, so the hit at index 0 is in row 1 and the list
  // ends with one row more than there are hits.
  const int rows = static_cast<int>(search->search().hits().size()) + 1;
  // Enough hits for more than two frames of tiles; with fewer, the gradual listing could not be
  // told from listing them all at once.
  ASSERT_GT(rows, 1 + 2 * PelkBookSearchScreen::kTilesPerFrame);
  EXPECT_EQ(search->list().rowCount(), 1)
      << "the frame with new results shows their count, the tiles follow";
  ASSERT_TRUE(runUntil([&] { return search->allRowsListed(); }));
  // The page is full and the end is reachable.
  const double page = search->list().vadjustment()->get_page_size();
  ASSERT_TRUE(runUntil([&] { return search->list().vadjustment()->get_upper() > page; }));
  // Every row the page shows is built once the last tiles listed have had their frame.
  int inView = 0;
  // Walks down the rows until one starts below the page and counts those above that line. It stops
  // at the first row not built, so `inView` then tells how far it got, and the failure message
  // prints it. The count starts over at each poll.
  const auto pageBuilt = [&] {
    inView = 0;
    for (int i = 0; i < rows && search->list().rowTop(i) < page; ++i, ++inView) {
      if (!search->list().isBuilt(i)) return false;
    }
    return true;
  };
  ASSERT_TRUE(runUntil(pageBuilt)) << inView;
  // More rows in view than the count and a single frame's tiles, so the visible page really was
  // filled over several frames.
  EXPECT_GT(inView, 1 + PelkBookSearchScreen::kTilesPerFrame);
  test::saveScreenshot(w.window, "pelk_search_the_560", 300);
  // Tiles off the page need not be built, so the last row is scrolled to before it is expected to
  // exist.
  search->list().scrollToRow(rows - 1);
  ASSERT_TRUE(runUntil([&] { return search->list().isBuilt(rows - 1); }));
  EXPECT_EQ(search->list().rowCount(), rows);
}

TEST(PelkLibrary, ANewQueryWhileTilesComeInShowsOnlyItsOwnTiles) {
  Bundle w(560);
  auto* search = openDaSearch(w, "the");
  ASSERT_NE(search, nullptr);
  // Some of the first results' tiles listed, not all of the page's.
  ASSERT_TRUE(runUntil(
      [&] { return search->search().shownQuery() == u"the" && search->list().rowCount() > 1; }));
  // The new query has to arrive while tiles of the old one are still to come. If all were listed
  // already, the rest of the test would prove nothing about leftovers.
  ASSERT_FALSE(search->allRowsListed());
  search->field().set_text("grace");
  search->field().activate();
  ASSERT_TRUE(runUntil(
      [&] { return search->search().shownQuery() == u"grace" && search->allRowsListed(); }));
  const auto& hits = search->search().hits();
  ASSERT_GT(hits.size(), 1u);
  // The last tile is in row hits.size(), because of the count in row 0. The loop below goes over
  // the same rows, from 1 to that index.
  ASSERT_TRUE(runUntil([&] { return search->list().isBuilt(static_cast<int>(hits.size())); }));
  for (int i = 1; i <= static_cast<int>(hits.size()); ++i) {
    auto* snippet = named<CvRichText>(*search->list().rowWidget(i), "pelkSearchSnippet");
    ASSERT_NE(snippet, nullptr) << i;
    std::u16string shown;
    // The snippet is cut into runs wherever the style changes, so the runs are joined before the
    // search; a word split between two runs would otherwise be missed.
    for (const RichRun& run : snippet->text().runs) shown += run.text;
    // Compared in lower case, since the text may have the word with a capital. A tile left from
    // the first query would be caught here unless its text held the new word too.
    EXPECT_NE(text::toLower(shown).find(u"grace"), std::u16string::npos)
        << i << ": " << text::toU8(shown);
  }
  test::saveScreenshot(w.window, "pelk_search_grace_560", 300);
}

TEST(PelkLibraryScreenshots, EveryScreen) {
  // Two text scales, two widths and two brightnesses make eight windows, each with its own app.
  // The suffix keeps their pictures apart, for example "560_dark_scale180".
  for (const double scale : {1.0, 1.8}) {
  for (int width : {560, 1200}) {
    for (bool dark : {false, true}) {
      const std::string suffix =
          std::to_string(width) + (dark ? "_dark" : "_light") + (scale != 1 ? "_scale180" : "");
      Bundle w(width, dark, scale);
      ScreenContext& home = w.home();
      CvNavigator& nav = home.navigator;
      openScreen("PelkLibraryScreen", home);
      ASSERT_NE(w.top<PelkLibraryScreen>(nav), nullptr);
      test::saveScreenshot(w.window, "pelk_library_" + suffix, 300);
      openScreen("PelkBookScreen", home, {{"code", "DA"}});
      auto* book = w.top<PelkBookScreen>(nav);
      ASSERT_TRUE(runUntil([&] { return book->book() != nullptr; }));
      test::saveScreenshot(w.window, "pelk_book_" + suffix, 300);
      book->showAbout();
      test::saveScreenshot(w.window, "pelk_about_" + suffix, 300);
      // The book's about text is a modal on the outermost navigator, above the tab's pages; left
      // open, it would cover the pictures that follow.
      home.outermostNavigator().dismissTopModal();
      openScreen("PelkChapterScreen", home, {{"code", "DA"}, {"chapter", "2"}, {"query", "generations"}});
      auto* reader = w.top<PelkChapterScreen>(nav);
      ASSERT_TRUE(runUntil([&] { return reader->host() != nullptr && reader->host()->unitView(1) != nullptr; }));
      test::saveScreenshot(w.window, "pelk_chapter_" + suffix, 300);
      openScreen("PelkBookSearchScreen", home, {{"code", "DA"}, {"query", "god"}});
      auto* search = w.top<PelkBookSearchScreen>(nav);
      ASSERT_TRUE(runUntil([&] { return !search->search().hits().empty(); }));
      test::saveScreenshot(w.window, "pelk_search_" + suffix, 300);
    }
  }
  }
}

TEST(PelkLibrary, BackWhileTheSortMenuIsOpenLeavesTheCatalogueCleanly) {
  Bundle w(560);
  ScreenContext& home = w.home();
  openScreen("PelkLibraryScreen", home);
  auto* library = w.top<PelkLibraryScreen>(home.navigator);
  ASSERT_NE(library, nullptr);
  bool gone = false;
  // The page is destroyed during the test, so its pointer cannot be asked afterwards. The callback
  // sets a local flag instead, and only that is read after the key press.
  library->add_destroy_notify_callback(&gone, [](void* flag) -> void* {
    *static_cast<bool*>(flag) = true;
    return nullptr;
  });
  library->sortButton().clicked();
  ASSERT_NE(library->sortMenu(), nullptr);
  // The menu has to be on screen before the key is sent; otherwise the case of going back from
  // under an open menu would not be reached.
  ASSERT_TRUE(runUntil([&] { return library->sortMenu()->get_mapped(); }));
  w.sendKey(GDK_KEY_Left, GDK_MOD1_MASK);
  // One press is enough: the page goes although its menu was open, and does not need a second one
  // after the menu has closed.
  EXPECT_TRUE(runUntil([&] { return gone; }))
      << "the page left and was destroyed, with no critical on the way";
}

// The sort menu's items are drawn in the theme's text colour on the menu, in the dark theme too.
TEST(PelkLibrary, TheSortMenuReadsInTheDarkTheme) {
  Bundle w(560, true);
  ScreenContext& home = w.home();
  openScreen("PelkLibraryScreen", home);
  auto* library = w.top<PelkLibraryScreen>(home.navigator);
  ASSERT_NE(library, nullptr);
  library->sortButton().clicked();
  ASSERT_NE(library->sortMenu(), nullptr);
  ASSERT_TRUE(runUntil([&] { return library->sortMenu()->get_mapped(); }));
  auto* item = named<Gtk::Button>(*library->sortMenu(), "pelkSortShortest");
  ASSERT_NE(item, nullptr);
  Gtk::Label* label = nullptr;
  // A std::function, since the search calls itself for every child of a container. Labels with a
  // single character or none are passed over, and of the others the last one found is kept.
  std::function<void(Gtk::Widget&)> find = [&](Gtk::Widget& widget) {
    if (auto* l = dynamic_cast<Gtk::Label*>(&widget);
        l != nullptr && !l->get_text().empty() && l->get_text().size() > 1)
      label = l;
    if (auto* c = dynamic_cast<Gtk::Container*>(&widget)) {
      for (Gtk::Widget* child : c->get_children()) find(*child);
    }
  };
  find(*item);
  ASSERT_NE(label, nullptr);
  // The colour is asked for in the label's present state, because a style can give each state its
  // own. Its channels run from 0 to 1, hence the factor 255 below; the tolerance of 2 absorbs the
  // rounding.
  const Gdk::RGBA color = label->get_style_context()->get_color(label->get_state_flags());
  const Rgb text = home.theme.theme().colors.onSurface;
  EXPECT_NEAR(color.get_red() * 255, text.r, 2);
  EXPECT_NEAR(color.get_green() * 255, text.g, 2);
  EXPECT_NEAR(color.get_blue() * 255, text.b, 2);
}

// Pictures of a walk through the library as a user takes it: a chip, a query and the sort menu;
// a book filtered to some chapters and to none; a chapter with a word selected, then marked; the
// chapter's end above the tab bar; and a search hit opened in the reader.
TEST(PelkLibraryScreenshots, AWalkThroughTheLibrary) {
  struct Look {
    int width;
    bool dark;
    double scale;
  };
  // Three chosen looks and not every combination: narrow and light, wide and dark, and narrow and
  // dark with text at 1.8, where space is tightest.
  for (const Look look : {Look{560, false, 1.0}, Look{1200, true, 1.0}, Look{560, true, 1.8}}) {
    const std::string suffix = std::to_string(look.width) + (look.dark ? "_dark" : "_light") +
                               (look.scale != 1 ? "_scale180" : "");
    SCOPED_TRACE(suffix);
    Bundle w(look.width, look.dark, look.scale);
    ScreenContext& home = w.home();
    CvNavigator& nav = home.navigator;
    openScreen("PelkLibraryScreen", home);
    auto* library = w.top<PelkLibraryScreen>(nav);
    ASSERT_NE(library, nullptr);
    auto* chip = named<Gtk::Button>(*library, "pelkChip_Classics");
    ASSERT_NE(chip, nullptr);
    chip->clicked();
    library->searchHeader()->field().set_text("the");
    // The menu is left open for the first picture, so the chip, the query and the menu are seen
    // together. The order is then chosen by a direct call.
    library->sortButton().clicked();
    test::saveScreenshot(w.window, "walk_library_chip_query_sort_" + suffix, 300);
    library->chooseSort(PelkSort::shortest);
    test::saveScreenshot(w.window, "walk_library_shortest_" + suffix, 300);

    openScreen("PelkBookScreen", home, {{"code", "DA"}});
    auto* book = w.top<PelkBookScreen>(nav);
    ASSERT_TRUE(runUntil([&] { return book->book() != nullptr; }));
    book->searchHeader()->field().set_text("Matthew 5");
    test::saveScreenshot(w.window, "walk_book_filtered_" + suffix, 300);
    book->searchHeader()->field().set_text("zzzz");
    test::saveScreenshot(w.window, "walk_book_filtered_none_" + suffix, 300);

    openScreen("PelkChapterScreen", home, {{"code", "DA"}, {"chapter", "5"}});
    auto* reader = w.top<PelkChapterScreen>(nav);
    ASSERT_TRUE(runUntil(
        [&] { return reader->host() != nullptr && reader->host()->unitView(1) != nullptr; }));
    PassageHostPage& host = *reader->host();
    ASSERT_TRUE(runUntil([&] { return host.selection().paragraphOf(1) != nullptr; }));
    holdWord(*host.unitView(1), 3);
    ASSERT_TRUE(runUntil([&] { return host.bar().showing(); }));
    test::saveScreenshot(w.window, "walk_chapter_selected_" + suffix, 300);
    host.bar().wordBar().colorSwatches()[0]->clicked();
    // The bar is closed after marking, so the picture shows the mark without the selection drawn
    // over it.
    host.bar().wordBar().closeButton().clicked();
    test::saveScreenshot(w.window, "walk_chapter_marked_" + suffix, 300);
    ASSERT_TRUE(footerShows(*reader, [&] { return reader->nextButton(); }));
    test::saveScreenshot(w.window, "walk_chapter_end_" + suffix, 300);

    openScreen("PelkBookSearchScreen", home, {{"code", "DA"}, {"query", "love"}});
    auto* search = w.top<PelkBookSearchScreen>(nav);
    // More than three hits, so that index 3, the fourth, exists when it is opened.
    ASSERT_TRUE(runUntil(
        [&] { return !search->search().searching() && search->search().hits().size() > 3; }));
    search->openHit(3);
    auto* hit = w.top<PelkChapterScreen>(nav);
    // The picture waits until the reader has tried to reveal the hit; one taken earlier could show
    // the chapter's top.
    ASSERT_TRUE(runUntil([&] { return hit != nullptr && hit->revealAttempts() > 0; }));
    test::saveScreenshot(w.window, "walk_search_hit_" + suffix, 500);
  }
}

}  // namespace
}  // namespace cv
