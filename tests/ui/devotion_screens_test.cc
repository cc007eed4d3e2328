// The devotional, belief and lesson screens on the fixture content (with devotionals that lack
// dates) and on the bundled sample content: stepping and its note, the history they record,
// "Open in Bible", the belief filter and language, the quarter cards across a notification,
// paragraph highlights, neighbours, and the lesson editor.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corvella_app_gtk.h"
#include "data/item_keys.h"
#include "platform/prefs_store.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "routes/screen_registry.h"
#include "screens/devotion/beliefs_screen.h"
#include "screens/bible/bible_reader_screen.h"
#include "screens/devotion/devotional_day_screen.h"
#include "screens/devotion/lesson_edit_screen.h"
#include "screens/devotion/lessons_screen.h"
#include "support/app_harness.h"
#include "support/fake_clock.h"
#include "support/ui_support.h"
#include "support/x_pointer.h"
#include "widgets/cv_modal.h"
#include "widgets/cv_navigator.h"
#include "widgets/search_header.h"

namespace cv {
namespace {

namespace fs = std::filesystem;
using test::runUntil;

// The content fixtures with the devotion fixtures laid over them, in a fresh folder.
std::string devotionContent() {
  const fs::path dir = test::makeTempDir("devotion-content");
  fs::copy(fs::path(CV_FIXTURES_DIR) / "content" / "assets", dir / "assets", fs::copy_options::recursive);
  fs::copy(fs::path(CV_FIXTURES_DIR) / "devotion" / "assets", dir / "assets",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return dir.string();
}

struct Fixture {
  explicit Fixture(int width = 560, std::string dataDir = devotionContent()) : w(width, 900, dataDir, {}, &clock) {}
  FakeClock clock{utcOfLocal(CivilDate{2024, 2, 29}, 9)};
  test::AppWindow w;

  CvNavigator& nav() { return w.app->shell()->tabNavigator(RootShell::kHome); }
  ScreenContext context() { return w.app->shell()->tabContext(RootShell::kHome); }
  template <class T>
  T& open(const std::string& name, const ScreenArgs& args = {}) {
    ScreenContext c = context();
    Gtk::Widget* page = openScreen(name, c, args);
    EXPECT_NE(page, nullptr) << name;
    EXPECT_TRUE(runUntil([&] { return page->get_mapped(); }));
    return dynamic_cast<T&>(*page);
  }
  template <class T>
  T& top() {
    return dynamic_cast<T&>(nav().topPage());
  }
  std::vector<std::string> history() {
    std::vector<std::string> keys;
    for (const ReadingEntry& e : w.state().readingHistory()) keys.push_back(e.key);
    return keys;
  }
};

// Waits until the page shows a day (the devotional loaded and the page rebuilt).
bool showsDay(DevotionalDayScreen& s) {
  return runUntil([&] { return s.shownDay() != nullptr && test::findByName(s, "devotionalTitle") != nullptr; });
}

std::string shownTitle(DevotionalDayScreen& s) { return s.shownDay() ? text::u8(s.shownDay()->title()) : ""; }

// A mouse fling across `page`'s scrolled column, as GDK hands a drag over: a press, moves of
// `step` px every 10 ms, a release, at the middle of the column's window.
void fling(Gtk::ScrolledWindow& scroller, double step) {
  auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller.get_child());
  ASSERT_NE(viewport, nullptr);
  GdkWindow* win = viewport->get_bin_window()->gobj();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  guint32 t = 1000;
  double x = scroller.get_allocated_width() / 2.0 - 4 * step;
  const double y = 120;
  auto send = [&](GdkEventType type) {
    GdkEvent* ev = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
      ev->motion.window = GDK_WINDOW(g_object_ref(win));
      ev->motion.x = x;
      ev->motion.y = y;
      ev->motion.time = t;
      ev->motion.state = GDK_BUTTON1_MASK;
      ev->motion.send_event = TRUE;
    } else {
      ev->button.window = GDK_WINDOW(g_object_ref(win));
      ev->button.button = 1;
      ev->button.x = x;
      ev->button.y = y;
      ev->button.time = t;
      ev->button.send_event = TRUE;
    }
    gdk_event_set_device(ev, pointer);
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  };
  send(GDK_BUTTON_PRESS);
  for (int i = 0; i < 8; ++i) {
    t += 10;
    x += step;
    send(GDK_MOTION_NOTIFY);
  }
  t += 10;
  send(GDK_BUTTON_RELEASE);
}

TEST(DevotionScreens, ALeapDayShowsTheDayBeforeWithItsNoteUntilTheUserSteps) {
  Fixture f;
  auto& s = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "LEAP"}, {"date", "2024-02-29"}});
  ASSERT_TRUE(showsDay(s));
  EXPECT_EQ(shownTitle(s), "The last of February");
  EXPECT_TRUE(s.showsLeapNote());
  EXPECT_NE(test::findByName(s, "leapDayNote"), nullptr);
  auto* date = dynamic_cast<Gtk::Label*>(test::findByName(s, "devotionalDate"));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->get_text(), "FEB 28");
  EXPECT_TRUE(runUntil([&] { return f.history() == std::vector<std::string>{"devotion:LEAP:2:28"}; }));

  dynamic_cast<Gtk::Button*>(test::findByName(s, "nextDay"))->clicked();
  EXPECT_EQ(shownTitle(s), "The first of March");
  dynamic_cast<Gtk::Button*>(test::findByName(s, "previousDay"))->clicked();
  EXPECT_EQ(shownTitle(s), "The last of February");
  EXPECT_FALSE(s.showsLeapNote());
  EXPECT_EQ(test::findByName(s, "leapDayNote"), nullptr);
  // One history entry per devotional: the last day read.
  EXPECT_TRUE(runUntil([&] { return f.history() == std::vector<std::string>{"devotion:LEAP:2:28"}; }));
  s.step(+1);
  EXPECT_TRUE(runUntil([&] { return f.history() == std::vector<std::string>{"devotion:LEAP:3:1"}; }));
  EXPECT_EQ(s.progress().key(), "devotion:LEAP:3:1");  // the read fraction follows the day
  // A notification rebuilds nothing, and neither it nor a rebuild records the day again.
  f.w.state().recordRead("belief:1");
  const std::vector<std::string> read{"belief:1", "devotion:LEAP:3:1"};
  ASSERT_EQ(f.history(), read);
  auto* title = test::findByName(s, "devotionalTitle");
  f.w.state().toggleFavLesson(1);
  test::pumpFor(50);
  EXPECT_EQ(test::findByName(s, "devotionalTitle"), title);
  f.w.state().setTypeface("sans");
  ASSERT_TRUE(runUntil([&] { return test::findByName(s, "devotionalTitle") != title; }));
  test::pumpFor(50);
  EXPECT_EQ(f.history(), read);
}

TEST(DevotionScreens, MissingDatesAndSingleDayAndTheClockDate) {
  Fixture f;
  auto& gap = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "GAP"}, {"date", "2025-05-04"}});
  ASSERT_TRUE(showsDay(gap));
  EXPECT_EQ(shownTitle(gap), "Last in the file");  // three dates back found nothing
  EXPECT_TRUE(gap.showsLeapNote());

  auto& one = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "ONE"}, {"date", "2024-01-01"}});
  ASSERT_TRUE(showsDay(one));
  for (int step : {+1, -1}) {
    one.step(step);
    EXPECT_EQ(shownTitle(one), "The only day");
  }
  // Both devotionals keep an entry of their own.
  EXPECT_TRUE(runUntil([&] {
    return f.history() == std::vector<std::string>{"devotion:ONE:7:7", "devotion:GAP:6:1"};
  }));

  // Without a date, the clock's: 29 February 2024 here; an unknown code stays loading.
  auto& today = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "LEAP"}, {"date", "2024-02-30"}});
  ASSERT_TRUE(showsDay(today));
  EXPECT_EQ(shownTitle(today), "The last of February");
  auto& unknown = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "NOPE"}});
  test::pumpFor(50);
  EXPECT_EQ(unknown.shownDay(), nullptr);
  EXPECT_EQ(unknown.appBar().title(), "Today's devotion");
}

TEST(DevotionScreens, SwitchingReappliesTheDateAndTheSameCodeDoesNothing) {
  Fixture f;
  auto& s = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "LEAP"}, {"date", "2024-05-04"}});
  ASSERT_TRUE(showsDay(s));
  ASSERT_NE(s.devotionalMenu(), nullptr);  // three devotionals
  auto item = [&](const std::string& code) {
    return dynamic_cast<Gtk::RadioMenuItem*>(test::findByName(*s.devotionalMenu()->get_popup(), "devotional_" + code));
  };
  ASSERT_NE(item("LEAP"), nullptr);
  EXPECT_TRUE(item("LEAP")->get_active());
  s.step(+1);
  s.switchTo("LEAP");
  test::pumpFor(50);
  EXPECT_TRUE(s.index().has_value());
  item("GAP")->set_active(true);  // as choosing it in the menu
  ASSERT_TRUE(runUntil([&] { return s.code() == "GAP"; }));
  EXPECT_FALSE(item("LEAP")->get_active());
  EXPECT_FALSE(s.index().has_value());
  EXPECT_EQ(shownTitle(s), "Last in the file");
  EXPECT_EQ(f.w.state().devotionalCode(), "GAP");
  EXPECT_EQ(s.appBar().title(), "Three Days Missing");
}

TEST(DevotionScreens, OpenInBibleLowersAVersePastTheEndAndIgnoresAMissingChapter) {
  Fixture f;
  auto& s = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "LEAP"}, {"date", "2024-02-28"}});
  ASSERT_TRUE(showsDay(s));
  const int depth = f.nav().pageCount();
  dynamic_cast<Gtk::Button*>(test::findByName(s, "openInBible"))->clicked();
  ASSERT_EQ(f.nav().pageCount(), depth + 1);
  auto& reader = f.top<BibleReaderScreen>();
  EXPECT_EQ(reader.book(), 43);
  EXPECT_EQ(reader.chapter(), 3);
  EXPECT_TRUE(runUntil([&] { return reader.pendingVerse() == 17 || reader.flash() == 17; }));
  f.nav().pop();
  ASSERT_TRUE(runUntil([&] { return f.nav().pageCount() == depth; }));
  s.step(+1);  // 1 March: John 30, which the book lacks
  s.openInBible();
  EXPECT_EQ(f.nav().pageCount(), depth);
}

TEST(DevotionScreens, BeliefsFilterOpenAndCarryShonaOverTheSwipeIntoTheLessons) {
  Fixture f;
  auto& list = f.open<BeliefsScreen>("BeliefsScreen");
  EXPECT_EQ(list.shownNumbers(), (std::vector<int>{1, 2, 3}));
  list.searchHeader()->field().set_text("  trinity ");
  EXPECT_EQ(list.shownNumbers(), std::vector<int>{2});
  list.searchHeader()->field().set_text("Utatu");
  EXPECT_TRUE(list.shownNumbers().empty());
  EXPECT_FALSE(list.listShown());
  list.searchHeader()->field().set_text("");
  ASSERT_TRUE(runUntil([&] { return list.rowWidget(0) != nullptr; }));
  auto* row = dynamic_cast<CvActivatableRow*>(test::findByName(*list.rowWidget(0), "belief_1"));
  ASSERT_NE(row, nullptr);
  row->activateRow();
  auto& first = f.top<BeliefDetailScreen>();
  EXPECT_EQ(first.lang(), "en");
  EXPECT_TRUE(runUntil([&] {
    for (const ReadingEntry& e : f.w.state().readingHistory()) if (e.key == "belief:1") return true;
    return false;
  }));
  const int depth = f.nav().pageCount();
  first.moveBy(-1);  // the first statement has no previous one
  EXPECT_EQ(&f.nav().topPage(), &first);
  first.favouriteButton().clicked();
  first.favouriteButton().clicked();
  EXPECT_FALSE(f.w.state().favBeliefs().contains(1));

  dynamic_cast<Gtk::RadioButton*>(test::findByName(first, "lang_sn"))->set_active(true);
  EXPECT_EQ(text::u8(first.shown().title()), "Magwaro Matsvene");
  EXPECT_EQ(f.w.state().contentLang(), "sn");
  first.moveBy(+1);
  ASSERT_TRUE(runUntil([&] { return &f.nav().topPage() != &first; }));
  EXPECT_EQ(f.nav().pageCount(), depth);  // replaced, not pushed
  auto& second = f.top<BeliefDetailScreen>();
  EXPECT_EQ(second.lang(), "sn");
  EXPECT_EQ(text::u8(second.shown().title()), "Utatu");
  second.moveBy(+1);
  auto& third = f.top<BeliefDetailScreen>();
  EXPECT_EQ(text::u8(third.shown().title()), "God the Father");  // no Shona statement 3
  EXPECT_EQ(test::findByName(third, "beliefReferences"), nullptr);
  auto& lesson = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "1"}});
  EXPECT_EQ(lesson.lang(), "sn");
  EXPECT_EQ(text::u8(lesson.shownLesson()->shown.title()), "Shoko raMwari");
  // A page keeps the language it chose while the setting changes elsewhere.
  f.w.state().setContentLang("en");
  test::pumpFor(50);
  EXPECT_EQ(lesson.lang(), "sn");
  EXPECT_EQ(text::u8(lesson.shownLesson()->shown.title()), "Shoko raMwari");
  EXPECT_EQ(third.lang(), "sn");
}

TEST(DevotionScreens, QuarterCardsStayAsTheUserLeftThemAcrossANotification) {
  Fixture f;
  auto& s = f.open<LessonsScreen>("LessonsScreen");
  ASSERT_TRUE(runUntil([&] { return s.quarterCard(3) != nullptr; }));
  EXPECT_TRUE(s.quarterCard(1)->get_expanded());
  EXPECT_FALSE(s.quarterCard(2)->get_expanded());
  EXPECT_FALSE(s.quarterCard(3)->get_expanded());
  s.quarterCard(3)->set_expanded(true);
  CvActivatableRow* row = s.lessonRow(27);
  ASSERT_NE(row, nullptr);
  f.w.state().toggleFavLesson(27);
  test::pumpFor(50);
  EXPECT_TRUE(s.quarterCard(3)->get_expanded());
  EXPECT_EQ(s.lessonRow(27), row);  // updated in place
  auto* mark = dynamic_cast<CvIcon*>(test::findByName(*row, "lessonMark"));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->glyph(), 0xE866u);
  auto* review = dynamic_cast<Gtk::Label*>(test::findByName(*s.lessonRow(13), "lessonMark")->get_parent()->get_children()[1]);
  EXPECT_EQ(review->get_text(), "Review Lesson");
  s.lessonRow(27)->activateRow();
  EXPECT_EQ(f.top<LessonDetailScreen>().number(), 27);
}

TEST(DevotionScreens, ParagraphClicksHighlightByBlockIndexPerLanguage) {
  Fixture f;
  auto& page = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "14"}});
  // Heading, paragraph, day, quote: the heading and the day take no clicks.
  EXPECT_EQ(page.paragraph(0), nullptr);
  EXPECT_EQ(page.paragraph(2), nullptr);
  ASSERT_NE(page.paragraph(3), nullptr);
  page.paragraph(3)->activateRow();
  const std::string en = lessonBlockKey(14, "en");
  EXPECT_TRUE(f.w.state().isHighlighted(en, 3));
  CvActivatableRow* row = page.paragraph(3);
  EXPECT_EQ(page.paragraph(3), row);  // highlighted in place
  // Shona lacks lesson 14: the English text under the Shona keys.
  page.chooseLang("sn");
  EXPECT_EQ(page.lang(), "sn");
  EXPECT_EQ(text::u8(page.shownLesson()->shown.title()), "The Birth of Jesus");
  EXPECT_FALSE(f.w.state().isHighlighted(lessonBlockKey(14, "sn"), 3));
  page.chooseLang("en");
  EXPECT_TRUE(f.w.state().isHighlighted(en, 3));

  page.moveBy(+1);  // 15 is not in the English list
  EXPECT_EQ(&f.nav().topPage(), &page);
  page.moveBy(-1);  // 13 is
  ASSERT_TRUE(runUntil([&] { return &f.nav().topPage() != &page; }));
  EXPECT_EQ(f.top<LessonDetailScreen>().number(), 13);
  EXPECT_EQ(f.top<LessonDetailScreen>().appBar().title(), "Lesson 13");

  auto& missing = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "99"}});
  EXPECT_FALSE(missing.found());
  EXPECT_NE(test::findByName(missing, "lessonNotFound"), nullptr);
  EXPECT_FALSE(missing.appBar().get_visible());
}

TEST(DevotionScreens, TheEditorSavesMovesHighlightsAndKeepsAnUnknownBlockType) {
  Fixture f;
  auto& page = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "14"}});
  const std::string key = lessonBlockKey(14, "en");
  page.paragraph(3)->activateRow();
  page.edit();
  auto& editor = f.top<LessonEditScreen>();
  EXPECT_EQ(editor.revertButton(), nullptr);
  ASSERT_EQ(editor.blockCount(), 4);
  EXPECT_EQ(editor.selectedBlockType(3), "");  // "quote": nothing selected, and kept
  EXPECT_EQ(editor.selectedBlockType(0), "head");
  editor.clickBlockType(0, "head");  // clearing the choice makes a paragraph
  EXPECT_EQ(editor.blockTypeValue(0), "p");
  editor.clickBlockType(0, "day");
  EXPECT_EQ(editor.selectedBlockType(0), "day");
  editor.removeBlock(1);
  editor.addParagraph();
  editor.blockField(3).get_buffer()->set_text("  A new paragraph.  ");
  editor.titleField().set_text("  Born in Bethlehem ");
  editor.save();
  ASSERT_TRUE(runUntil([&] { return &f.nav().topPage() == &page; }));
  const LessonEdit* edit = f.w.state().lessonEdit(14, "en");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->title(), u"Born in Bethlehem");
  ASSERT_EQ(edit->blocks().size(), 4u);
  EXPECT_EQ(edit->blocks()[0].type(), "day");
  EXPECT_EQ(edit->blocks()[2].type(), "quote");
  EXPECT_EQ(edit->blocks()[3].text(), u"A new paragraph.");
  EXPECT_TRUE(f.w.state().isHighlighted(key, 2));  // the quote moved from 3 to 2
  EXPECT_FALSE(f.w.state().isHighlighted(key, 3));
  EXPECT_TRUE(runUntil([&] { return test::findByName(page, "lessonEditedMark") != nullptr; }));
  EXPECT_NE(page.paragraph(2), nullptr);

  page.edit();
  auto& again = f.top<LessonEditScreen>();
  ASSERT_NE(again.revertButton(), nullptr);
  again.revert();
  ASSERT_TRUE(runUntil([&] { return &f.nav().topPage() == &page; }));
  EXPECT_FALSE(f.w.state().hasLessonEdit(14, "en"));
  EXPECT_FALSE(f.w.state().hasHighlights(key));  // the blocks had moved
  EXPECT_EQ(test::findByName(page, "lessonEditedMark"), nullptr);

  // Back discards what was typed.
  page.edit();
  auto& discarded = f.top<LessonEditScreen>();
  discarded.titleField().set_text("Never saved");
  discarded.removeBlock(0);
  f.nav().pop();
  ASSERT_TRUE(runUntil([&] { return &f.nav().topPage() == &page; }));
  EXPECT_FALSE(f.w.state().hasLessonEdit(14, "en"));
}

// A belief page and a devotional day turn with Right and Left, as the window gets them, and
// with a mouse fling across the page; the first belief has no previous one.
TEST(DevotionScreens, BeliefAndDevotionalPagesTurnWithTheArrowKeysAndAFling) {
  Fixture f;
  f.w.window.present();
  auto& first = f.open<BeliefDetailScreen>("BeliefDetailScreen", {{"number", "1"}});
  const int depth = f.nav().pageCount();
  const auto shownBelief = [&] {
    auto* page = dynamic_cast<BeliefDetailScreen*>(&f.nav().topPage());
    return page != nullptr && page->get_mapped() ? page->number() : 0;
  };
  f.w.sendKey(GDK_KEY_Left);
  test::pumpFor(30);
  EXPECT_EQ(&f.nav().topPage(), &first) << "no statement before the first";
  // The favourite just clicked (or reached with Tab) holds the focus, in the app bar.
  first.favouriteButton().grab_focus();
  ASSERT_TRUE(first.favouriteButton().is_focus());
  f.w.sendKey(GDK_KEY_Right);
  ASSERT_TRUE(runUntil([&] { return shownBelief() == 2; }));
  EXPECT_EQ(f.nav().pageCount(), depth) << "replaced, not pushed";
  f.w.sendKey(GDK_KEY_Left);
  ASSERT_TRUE(runUntil([&] { return shownBelief() == 1; }));
  fling(f.top<BeliefDetailScreen>().scroller(), -30);  // to the left: the next one
  ASSERT_TRUE(runUntil([&] { return shownBelief() == 2; }));
  fling(f.top<BeliefDetailScreen>().scroller(), 30);
  ASSERT_TRUE(runUntil([&] { return shownBelief() == 1; }));
  f.nav().popToRoot();

  auto& day = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "LEAP"}, {"date", "2024-02-28"}});
  ASSERT_TRUE(showsDay(day));
  EXPECT_EQ(shownTitle(day), "The last of February");
  auto* share = dynamic_cast<Gtk::Button*>(test::findByName(day, "devotionalShare"));
  ASSERT_NE(share, nullptr);
  share->grab_focus();
  f.w.sendKey(GDK_KEY_Right);
  ASSERT_TRUE(runUntil([&] { return shownTitle(day) == "The first of March"; }));
  f.w.sendKey(GDK_KEY_Left);
  ASSERT_TRUE(runUntil([&] { return shownTitle(day) == "The last of February"; }));
  fling(day.scroller(), -30);
  ASSERT_TRUE(runUntil([&] { return shownTitle(day) == "The first of March"; }));
  fling(day.scroller(), 30);
  ASSERT_TRUE(runUntil([&] { return shownTitle(day) == "The last of February"; }));
}

// The editor refuses a blank title with a message under the field and stays open; a new title
// follows to the lesson page and to the heading of its note.
TEST(DevotionScreens, TheEditorRefusesABlankTitleAndTheNoteFollowsANewOne) {
  Fixture f;
  auto& page = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "14"}});
  ASSERT_NE(page.noteAction(), nullptr);
  const std::string before = page.noteAction()->title();
  page.edit();
  auto& editor = f.top<LessonEditScreen>();
  ASSERT_TRUE(runUntil([&] { return editor.get_mapped(); }));
  EXPECT_FALSE(editor.titleError().get_visible());
  editor.titleField().set_text("   ");
  editor.save();
  test::pumpFor(30);
  EXPECT_EQ(&f.nav().topPage(), &editor) << "still open";
  EXPECT_FALSE(f.w.state().hasLessonEdit(14, "en"));
  EXPECT_TRUE(editor.titleError().get_mapped());
  EXPECT_EQ(editor.titleError().get_text(), "Give the lesson a title to save it.");
  EXPECT_TRUE(editor.titleField().is_focus());
  editor.titleField().set_text("Born in Bethlehem");
  EXPECT_FALSE(editor.titleError().get_visible()) << "a title clears the message";
  editor.save();
  ASSERT_TRUE(runUntil([&] { return &f.nav().topPage() == &page; }));
  ASSERT_TRUE(runUntil([&] { return page.noteAction()->title() == "Born in Bethlehem"; })) << before;
  page.noteAction()->clicked();
  ASSERT_TRUE(runUntil([&] { return f.w.root().hasModal() || f.nav().hasModal(); }));
  CvModal* sheet = f.nav().hasModal() ? f.nav().topModal() : f.w.root().topModal();
  ASSERT_NE(sheet, nullptr);
  std::vector<Gtk::Label*> labels;
  test::collectAll(*sheet, labels);
  bool named = false;
  for (Gtk::Label* l : labels) named = named || l->get_text().find("Born in Bethlehem") != Glib::ustring::npos;
  EXPECT_TRUE(named) << "the note editor is headed by the new title";
}

// A field grows with its text, so the page scrolls and not the field; the wheel over a field
// that shows all its text scrolls the page (the X server's wheel, through the window).
TEST(DevotionPointer, TheEditorsFieldsGrowAndTheWheelOverThemScrollsThePage) {
  Fixture f;
  auto& page = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "14"}});
  page.edit();
  auto& editor = f.top<LessonEditScreen>();
  ASSERT_TRUE(runUntil([&] { return editor.get_mapped(); }));
  for (int i = 0; i < 4; ++i) editor.addParagraph();
  std::string eight;
  for (int i = 1; i <= 8; ++i) eight += "Line " + std::to_string(i) + (i < 8 ? "\n" : "");
  editor.blockField(1).get_buffer()->set_text(eight);
  editor.memoryVerseField().get_buffer()->set_text("One\nTwo\nThree\nFour");
  // Laid out: every field shows all its lines, with nothing left to scroll inside it.
  const auto fits = [](Gtk::ScrolledWindow& frame) {
    const auto adj = frame.get_vadjustment();
    return adj->get_upper() - adj->get_page_size() < 1;
  };
  const auto line = [](Gtk::TextView& view) {
    int w = 0, h = 0;
    view.create_pango_layout("Ag")->get_pixel_size(w, h);
    return h;
  };
  EXPECT_TRUE(runUntil([&] {
    test::waitForFrame(editor);
    return fits(editor.blockFrame(1)) && fits(editor.memoryVerseFrame()) &&
           editor.blockFrame(1).get_allocated_height() >= 8 * line(editor.blockField(1));
  })) << "a paragraph of 8 lines is " << editor.blockFrame(1).get_allocated_height() << " high";
  EXPECT_GE(editor.memoryVerseFrame().get_allocated_height(), 4 * line(editor.memoryVerseField()));

  const auto pageAdj = editor.pageScroller().get_vadjustment();
  ASSERT_GT(pageAdj->get_upper() - pageAdj->get_page_size(), 50) << "the page must scroll";
  Gtk::ScrolledWindow& frame = editor.memoryVerseFrame();
  test::pointerMoveTo(frame, frame.get_allocated_width() / 2.0, frame.get_allocated_height() / 2.0);
  const double at = pageAdj->get_value();
  test::pointerWheel(1);
  EXPECT_TRUE(runUntil([&] { return pageAdj->get_value() > at; })) << "the wheel scrolls the page";
  EXPECT_EQ(frame.get_vadjustment()->get_value(), 0);
}

// Each field holds its lines of the text as the theme sets it, also at a large text scale: the
// memory verse 2 to 5, a paragraph 4 to 12, another block 2 to 12, following a change of type.
TEST(DevotionScreens, TheEditorsFieldsHoldTheirLinesOfTheThemesText) {
  Fixture f;
  f.w.state().setTextScale(1.8);
  auto& page = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "14"}});
  page.edit();
  auto& editor = f.top<LessonEditScreen>();
  ASSERT_TRUE(runUntil([&] { return editor.get_mapped(); }));
  test::waitForFrame(f.w.window);
  const auto limits = [](Gtk::ScrolledWindow& frame) {
    auto& view = dynamic_cast<Gtk::TextView&>(*frame.get_child());
    int w = 0, line = 0;
    view.create_pango_layout("Ag")->get_pixel_size(w, line);
    EXPECT_GT(line, 14 * 1.8);
    const int padding = view.get_top_margin() + view.get_bottom_margin();
    return std::pair{(frame.get_min_content_height() - padding) / line, (frame.get_max_content_height() - padding) / line};
  };
  EXPECT_EQ(limits(editor.memoryVerseFrame()), std::pair(2, 5));
  EXPECT_EQ(limits(editor.blockFrame(0)), std::pair(2, 12));  // the heading
  EXPECT_EQ(limits(editor.blockFrame(1)), std::pair(4, 12));  // a paragraph
  editor.clickBlockType(1, "day");
  EXPECT_EQ(limits(editor.blockFrame(1)), std::pair(2, 12));
  editor.addParagraph();
  test::waitForFrame(f.w.window);
  EXPECT_EQ(limits(editor.blockFrame(4)), std::pair(4, 12));
  EXPECT_EQ(limits(editor.blockFrame(1)), std::pair(2, 12));  // rebuilt with its new type
}

// A belief page after Right, and a lesson editor with a long paragraph, light and dark.
TEST(DevotionScreenshots, ABeliefAfterRightAndTheEditorsGrownFields) {
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    Fixture f(560, std::string(CV_BUNDLE_DIR) + "/data");
    f.w.state().setThemeMode(mode);
    const std::string suffix = "_" + std::string(themeModeName(mode));
    auto& first = f.open<BeliefDetailScreen>("BeliefDetailScreen", {{"number", "1"}});
    first.favouriteButton().grab_focus();
    f.w.sendKey(GDK_KEY_Right);
    ASSERT_TRUE(runUntil([&] {
      auto* page = dynamic_cast<BeliefDetailScreen*>(&f.nav().topPage());
      return page != nullptr && page->number() == 2 && page->get_mapped();
    }));
    test::waitForFrame(f.w.window);
    f.w.screenshot("belief_after_right" + suffix);
    f.nav().popToRoot();
    auto& lesson = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "1"}});
    lesson.edit();
    auto& editor = f.top<LessonEditScreen>();
    ASSERT_TRUE(runUntil([&] { return editor.get_mapped(); }));
    std::string text;
    for (int i = 1; i <= 9; ++i) text += "Line " + std::to_string(i) + " of a paragraph the user wrote." + (i < 9 ? "\n" : "");
    editor.blockField(0).get_buffer()->set_text(text);
    editor.titleField().set_text("");
    editor.save();
    test::waitForFrame(f.w.window);
    f.w.screenshot("editor_grown_blank_title" + suffix);
  }
}

// Every screen on the bundled sample content, light and dark, 560 and 1200 wide, and with the
// text at 180 %.
TEST(DevotionScreens, SampleContentScreenshots) {
  struct Look {
    int width;
    ThemeMode mode;
    double scale;
  };
  const Look looks[] = {{560, ThemeMode::light, 1},   {560, ThemeMode::dark, 1},   {1200, ThemeMode::light, 1},
                        {1200, ThemeMode::dark, 1},   {560, ThemeMode::light, 1.8}, {1200, ThemeMode::dark, 1.8}};
  for (const Look& look : looks) {
    Fixture f(look.width, std::string(CV_BUNDLE_DIR) + "/data");
    f.w.state().setThemeMode(look.mode);
    f.w.state().setTextScale(look.scale);
    const std::string suffix = "_" + std::to_string(look.width) + "_" + std::string(themeModeName(look.mode)) +
                               (look.scale > 1 ? "_180" : "");
    auto shot = [&](const std::string& what) {
      test::waitForFrame(f.w.window);
      f.w.screenshot("devotion_" + what + suffix);
    };
    auto& day = f.open<DevotionalDayScreen>("DevotionalDayScreen", {{"code", "OHC"}, {"date", "2026-02-01"}});
    ASSERT_TRUE(showsDay(day));
    EXPECT_TRUE(day.showsLeapNote());
    shot("day_note");
    f.nav().popToRoot();
    f.open<BeliefsScreen>("BeliefsScreen");
    shot("beliefs");
    f.open<BeliefDetailScreen>("BeliefDetailScreen", {{"number", "1"}});
    shot("belief");
    f.nav().popToRoot();
    f.open<LessonsScreen>("LessonsScreen");
    shot("lessons");
    auto& lesson = f.open<LessonDetailScreen>("LessonDetailScreen", {{"number", "1"}});
    lesson.paragraph(1)->activateRow();
    lesson.edit();
    auto& editor = f.top<LessonEditScreen>();
    // A focused field shows it on its outline while the window has the focus (which it may
    // lack under a bare X server).
    editor.blockField(1).grab_focus();
    test::waitForFrame(f.w.window);
    shot("editor");
    editor.save();
    ASSERT_TRUE(runUntil([&] { return &f.nav().topPage() == &lesson; }));
    shot("lesson_highlight_edited");
    f.nav().popToRoot();
    f.open<Gtk::Widget>("ReadingHistoryScreen");
    shot("history");
    f.nav().popToRoot();
  }
}

}  // namespace
}  // namespace cv
