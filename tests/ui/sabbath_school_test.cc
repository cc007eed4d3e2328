// The Sabbath School screens on the bundled sample quarter with a pinned clock: the Lessons tab's
// quarter screen, "This week" and the week rows, the week and day screens, moving between days
// by strip, pager and arrows, the closing section's units, the teacher page, shares, the
// bookmark over a restart, the note row, a highlight's word mark, copying across the closing
// section, reference taps, and screenshots.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <array>
#include <cmath>
#include <memory>

#include "app_state.h"
#include "corvella_app_gtk.h"
#include "data/item_keys.h"
#include "data/repository.h"
#include "data/word_selection.h"
#include "models/records.h"
#include "models/sabbath_school.h"
#include "platform/json.h"
#include "platform/text.h"
#include "root_shell_gtk.h"
#include "screens/sabbath_school/cv_section_card.h"
#include "screens/sabbath_school/sabbath_school_screen.h"
#include "screens/sabbath_school/ss_backdrop_model.h"
#include "screens/sabbath_school/ss_blocks_model.h"
#include "screens/sabbath_school/ss_day_model.h"
#include "screens/sabbath_school/ss_day_screen.h"
#include "screens/sabbath_school/ss_day_strip.h"
#include "screens/sabbath_school/ss_teacher_screen.h"
#include "screens/sabbath_school/ss_views.h"
#include "screens/sabbath_school/ss_week_screen.h"
#include "support/app_harness.h"
#include "support/fake_clipboard.h"
#include "support/fake_clock.h"
#include "support/pump_until.h"
#include "support/ui_support.h"
#include "text/reading_fonts_model.h"
#include "widgets/cv_activatable_row.h"
#include "widgets/cv_modal.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_text_block.h"
#include "widgets/cv_theme_host.h"
#include "widgets/passage_text.h"
#include "widgets/swipe_navigator.h"

namespace cv {
namespace {

using test::findByName;
using test::runUntil;

const std::string kBundleData = std::string(CV_BUNDLE_DIR) + "/data";
constexpr int kLessonsTab = 3;

// The app on the bundled content, the Lessons tab selected, with a clock standing on
// Tuesday 13 October 2026 (week 3 of the sample quarter, its fourth day) and a fake clipboard.
struct Lessons {
  explicit Lessons(int width = 560, bool dark = false, std::string prefs = {}, int height = 900, double textScale = 1)
      : w(width, height, kBundleData, std::move(prefs)) {
    clock.setLocal(CivilDate{2026, 10, 13}, 9);
    if (dark) w.app->theme().overrideDesktopDark(true);
    if (textScale != 1) w.state().setTextScale(textScale);
    w.app->shell()->selectTab(kLessonsTab);
  }
  // The screens' context with the pinned clock and the fake clipboard.
  ScreenContext context() {
    ScreenContext base = w.app->screenContext(w.tab());
    return ScreenContext{base.state,    base.navigator, base.theme,  base.toasts, clipboard,
                         base.launcher, clock,          base.frames, base.timers, base.bundle, base.userDirs};
  }
  template <class T>
  T* top() {
    return dynamic_cast<T*>(&w.tab().topPage());
  }
  SabbathSchoolScreen& quarter() {
    ScreenContext c = context();
    auto& page = *Gtk::make_managed<SabbathSchoolScreen>(c);
    w.pushPage(page);
    return page;
  }
  void activate(Gtk::Widget& root, const std::string& name) {
    auto* row = dynamic_cast<CvActivatableRow*>(findByName(root, name));
    ASSERT_NE(row, nullptr) << name;
    row->activateRow();
  }

  test::AppWindow w;
  FakeClock clock;
  FakeClipboard clipboard;
};

// The centre of character `offset` of `unit`, in the coordinates of unit `from`'s text view (as
// a gesture on that view reports it).
std::pair<double, double> pointIn(PassageHostPage& page, int from, int unit, int offset) {
  CvRichText& source = page.unitView(from)->textView();
  CvRichText& target = page.unitView(unit)->textView();
  const TextBox box = target.layout().charBox(offset);
  const auto [gx, gy] = target.toToplevel(box.x + box.width / 2, box.y + box.height / 2);
  return source.fromToplevel(gx, gy);
}

// A press and hold on `unit` at `offset`, dragged to `toUnit` at `toOffset`, then let go.
void holdAndDrag(PassageHostPage& page, int unit, int offset, int toUnit, int toOffset) {
  const auto [x, y] = pointIn(page, unit, unit, offset);
  page.unitView(unit)->holdStarted(x, y);
  const auto [dx, dy] = pointIn(page, unit, toUnit, toOffset);
  page.unitView(unit)->holdMoved(dx, dy);
  page.unitView(unit)->holdEnded();
}

std::vector<int> selectedUnits(PassageHostPage& page) {
  std::vector<int> out;
  for (const UnitRange& r : page.selection().ranges()) out.push_back(r.verse);
  return out;
}

// Waits until every part of `day` is built (those below the first screen come after the first
// frame) and laid out, its page long enough to scroll through the header's fade.
bool whole(SsDayScreen& day) {
  return runUntil([&] {
    if (!day.wholeBuilt() || !(day.headerHeight() > 150)) return false;
    auto range = day.adjustment();
    if (!range || range->get_upper() - range->get_page_size() < day.band()) return false;
    auto* body = dynamic_cast<Gtk::Box*>(findByName(day, "ss-day-body"));
    const std::vector<Gtk::Widget*> parts = body ? body->get_children() : std::vector<Gtk::Widget*>{};
    return !parts.empty() && parts.back()->get_mapped() && parts.back()->get_allocated_height() > 1;
  });
}

// The week and day index of the bundled quarter's shortest or longest day, by the length of
// its blocks' text.
std::pair<int, int> dayByLength(const SsQuarter& quarter, bool shortest) {
  std::pair<int, int> found{0, 0};
  std::size_t best = shortest ? SIZE_MAX : 0;
  for (std::size_t w = 0; w < quarter.weeks().size(); ++w) {
    const auto& days = quarter.weeks()[w].days();
    for (std::size_t d = 0; d < days.size(); ++d) {
      std::size_t size = 0;
      for (const LessonBlock& b : days[d].blocks()) size += b.text().size();
      if (shortest ? size < best : size > best) best = size, found = {int(w), int(d)};
    }
  }
  return found;
}

TEST(SabbathSchool, TheLessonsTabShowsTheQuarterScreen) {
  test::AppWindow w(560, 900, kBundleData);
  w.app->shell()->selectTab(kLessonsTab);
  Gtk::Widget* root = &w.tab().rootPage();
  EXPECT_EQ(root->get_name(), "SabbathSchoolScreen");
  EXPECT_NE(dynamic_cast<SabbathSchoolScreen*>(root), nullptr);
}

TEST(SabbathSchool, QuarterWeekAndDayAlongTheMainPath) {
  Lessons l;
  SabbathSchoolScreen& q = l.quarter();
  const SsQuarterModel& m = q.model();
  ASSERT_NE(m.quarter, nullptr);
  EXPECT_EQ(m.quarter->id(), "2026-04");
  // Its two greens carry white text: the hero shows, with its shortcut to today's lesson.
  ASSERT_TRUE(m.palette);
  EXPECT_EQ(m.palette->foreground, rgb(0xFFFFFF));
  EXPECT_NE(findByName(q, "ss-quarter-hero"), nullptr);
  EXPECT_EQ(m.currentWeek, 2);
  EXPECT_EQ(m.currentDay, 3);
  EXPECT_NE(findByName(q, "ss-todays-lesson"), nullptr);
  EXPECT_NE(findByName(q, "ss-this-week"), nullptr);

  // "This week" brings the current week's row to 0.12 of the viewport.
  const int row = q.rowOfWeek(m.currentWeek);
  l.activate(q, "ss-this-week");
  auto adjustment = q.list().vadjustment();
  const double expected = std::clamp(q.list().rowTop(row) - 0.12 * adjustment->get_page_size(), 0.0,
                                     adjustment->get_upper() - adjustment->get_page_size());
  ASSERT_TRUE(runUntil([&] { return std::abs(adjustment->get_value() - expected) < 1; }));

  // The current week's row opens its week screen.
  ASSERT_TRUE(runUntil([&] { return q.list().rowWidget(row) != nullptr; }));
  auto* weekRow = dynamic_cast<SsListRow*>(q.list().rowWidget(row));
  ASSERT_NE(weekRow, nullptr);
  EXPECT_EQ(weekRow->when(), SsWhen::current);
  weekRow->activateRow();
  ASSERT_TRUE(runUntil([&] { return l.top<SsWeekScreen>() != nullptr; }));
  SsWeekScreen& week = *l.top<SsWeekScreen>();
  EXPECT_EQ(week.model().currentDay, 3);
  EXPECT_NE(findByName(week, "ss-week-hero-date"), nullptr);
  EXPECT_TRUE(runUntil([&] { return findByName(week, "ss-memory-card") != nullptr; }));

  // A day row opens that day.
  const int dayRow = week.rowOfDay(1);
  ASSERT_TRUE(runUntil([&] { return week.list().rowWidget(dayRow) != nullptr; }));
  dynamic_cast<CvActivatableRow*>(week.list().rowWidget(dayRow))->activateRow();
  ASSERT_TRUE(runUntil([&] { return l.top<SsDayScreen>() != nullptr; }));
  EXPECT_EQ(l.top<SsDayScreen>()->dayIndex(), 1);
  EXPECT_EQ(l.top<SsDayScreen>()->texts().noteKey, "ssday:en:2026-04:3:2");

  l.w.tab().pop();
  l.w.tab().pop();
  ASSERT_TRUE(runUntil([&] { return l.top<SabbathSchoolScreen>() == &q; }));
}

// The fixture quarter's brand colours make a palette: the hero, and its pill to today's lesson.
TEST(SabbathSchool, ThePaletteHeroOpensTodaysLesson) {
  test::AppWindow w(560, 900);
  w.app->shell()->selectTab(kLessonsTab);
  FakeClock clock;
  clock.setLocal(CivilDate{2024, 12, 29}, 9);
  ScreenContext base = w.app->screenContext(w.tab());
  ScreenContext c{base.state,    base.navigator, base.theme,  base.toasts, base.clipboard,
                  base.launcher, clock,          base.frames, base.timers, base.bundle, base.userDirs};
  auto& q = *Gtk::make_managed<SabbathSchoolScreen>(c);
  w.pushPage(q);
  ASSERT_TRUE(q.model().palette);
  EXPECT_EQ(q.model().palette->foreground, rgb(0xFFFFFF));
  ASSERT_NE(findByName(q, "ss-quarter-hero"), nullptr);
  auto* pill = dynamic_cast<CvActivatableRow*>(findByName(q, "ss-todays-lesson"));
  ASSERT_NE(pill, nullptr);
  pill->activateRow();
  ASSERT_TRUE(runUntil([&] { return dynamic_cast<SsDayScreen*>(&w.tab().topPage()) != nullptr; }));
  EXPECT_EQ(dynamic_cast<SsDayScreen*>(&w.tab().topPage())->dayIndex(), 1);
}

TEST(SabbathSchool, BetweenQuartersNothingIsCurrent) {
  Lessons l;
  l.clock.setLocal(CivilDate{2026, 9, 1}, 9);  // before the sample quarter begins
  SabbathSchoolScreen& q = l.quarter();
  ASSERT_NE(q.model().quarter, nullptr);
  EXPECT_EQ(q.model().currentWeek, -1);
  EXPECT_EQ(findByName(q, "ss-todays-lesson"), nullptr);
  EXPECT_EQ(findByName(q, "ss-this-week"), nullptr);
}

// A strip narrower than its seven cells: Tab walks the cells and scrolls the focused one into
// view, Enter selects it, and a click lands on the cell drawn under it after the scroll.
TEST(SabbathSchool, TheDayStripScrollsToTheFocusedCellAndSelectsByKeyOrClick) {
  std::vector<SsStripCell> cells;
  for (int i = 0; i < 7; ++i)
    cells.push_back({"D" + std::to_string(i), std::to_string(10 + i), i == 2, SsWhen::past});
  std::vector<int> chosen;
  Gtk::Window window;
  window.set_default_size(200, 80);
  auto* strip = Gtk::make_managed<SsDayStrip>(cells, [&](int index) { chosen.push_back(index); });
  window.add(*strip);
  window.show_all();
  ASSERT_TRUE(runUntil([&] { return strip->get_mapped() && strip->get_allocated_width() > 1; }));
  ASSERT_LT(strip->get_allocated_width(), strip->cellBox(6).get_x());
  // Shown, the window gives its one focusable widget the focus: the strip's first cell.
  ASSERT_TRUE(runUntil([&] { return strip->focusedCell() == 0; }));
  for (int i = 0; i < 6; ++i) test::sendKey(window, GDK_KEY_Tab);
  ASSERT_EQ(strip->focusedCell(), 6);
  const Gdk::Rectangle last = strip->cellBox(6);
  EXPECT_GT(strip->offset(), 0);
  EXPECT_GE(last.get_x(), 0);
  EXPECT_LE(last.get_x() + last.get_width(), strip->get_allocated_width());
  test::sendKey(window, GDK_KEY_Return);
  const Gdk::Rectangle box = strip->cellBox(5);
  test::sendClick(*strip, box.get_x() + box.get_width() / 2.0, box.get_height() / 2.0);
  EXPECT_EQ(chosen, (std::vector<int>{6, 5}));
}

// The program's view under the app is black; drawn over black as it is there, the day
// reader's body shows the theme's surface and no black.
TEST(SabbathSchool, TheDaysBodyShowsTheSurfaceOverTheHostsBlack) {
  Lessons l;
  ScreenContext c = l.context();
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  l.w.pushPage(*Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[2], 0, quarter));
  ASSERT_TRUE(runUntil([&] { return l.top<SsDayScreen>() != nullptr && l.top<SsDayScreen>()->get_mapped(); }));
  ASSERT_TRUE(whole(*l.top<SsDayScreen>()));
  CorvellaApp& app = *l.w.app;
  const int width = app.get_allocated_width(), height = app.get_allocated_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  cr->set_source_rgb(0, 0, 0);
  cr->paint();
  gtk_widget_draw(GTK_WIDGET(app.gobj()), cr->cobj());
  surface->flush();
  int black = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const guint32*>(surface->get_data() + y * surface->get_stride());
    for (int x = 0; x < width; ++x) black += (row[x] & 0xFFFFFFu) == 0 ? 1 : 0;
  }
  EXPECT_LT(black, width * height / 200) << black << " black pixels";
}

TEST(SabbathSchool, DaysReplaceEachOtherByStripPagerAndArrows) {
  Lessons l;
  ScreenContext c = l.context();
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  const SsWeek& week = quarter.weeks()[2];
  l.w.pushPage(*Gtk::make_managed<SsDayScreen>(c, week, 0, quarter));
  const int depth = l.w.tab().pageCount();
  // The day of this week, never the same index of another one.
  const auto dayShown = [&](int index) {
    return runUntil([&] {
      auto* d = l.top<SsDayScreen>();
      return d && d->dayIndex() == index && &d->day() == &week.days()[std::size_t(index)] &&
             d->get_mapped();
    });
  };
  ASSERT_TRUE(dayShown(0));
  ASSERT_TRUE(whole(*l.top<SsDayScreen>()));
  // No previous day on the first: the left half is blank and Left does nothing.
  EXPECT_NE(findByName(*l.top<SsDayScreen>(), "ss-pager-prev-blank"), nullptr);
  l.w.sendKey(GDK_KEY_Left);
  test::pumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(l.top<SsDayScreen>()->dayIndex(), 0);

  auto* strip = dynamic_cast<SsDayStrip*>(findByName(*l.top<SsDayScreen>(), "ss-day-strip"));
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->cellCount(), static_cast<int>(week.days().size()));
  strip->activateCell(4);
  ASSERT_TRUE(dayShown(4));
  ASSERT_TRUE(whole(*l.top<SsDayScreen>()));
  l.activate(*l.top<SsDayScreen>(), "ss-pager-next");
  ASSERT_TRUE(dayShown(5));
  ASSERT_TRUE(whole(*l.top<SsDayScreen>()));
  l.activate(*l.top<SsDayScreen>(), "ss-pager-prev");
  ASSERT_TRUE(dayShown(4));
  l.w.sendKey(GDK_KEY_Right);
  ASSERT_TRUE(dayShown(5));
  // A mouse fling to the left is the next day.
  l.top<SsDayScreen>()->swipe()->handleSwipe(-900, 0);
  ASSERT_TRUE(dayShown(6));
  ASSERT_TRUE(whole(*l.top<SsDayScreen>()));
  EXPECT_NE(findByName(*l.top<SsDayScreen>(), "ss-pager-next-blank"), nullptr);
  l.w.sendKey(GDK_KEY_Right);
  test::pumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(l.top<SsDayScreen>()->dayIndex(), 6);
  EXPECT_EQ(l.w.tab().pageCount(), depth);  // every move replaced the page
}

// A week 3 whose Sunday and Friday end on a closing section (a last heading followed by
// paragraphs only), which the bundled sample has none of; its story falls on the Friday.
SsQuarter closingSectionQuarter() {
  return SsQuarter::fromJson(json::parse(R"json({
    "id": "2026-04", "lang": "en", "title": "Closing Sections",
    "weeks": [{"number": 3, "title": "Trust", "days": [
      {"number": 1, "dayName": "Sabbath", "title": "Trust", "blocks": [{"t": "p", "x": "A week on trust."}]},
      {"number": 2, "dayName": "Sunday", "title": "Called to Go", "blocks": [
        {"t": "p", "x": "Read Genesis 12:1-4."},
        {"t": "quote", "x": "Now the LORD had said unto Abram, Get thee out of thy country. (Genesis 12:1)"},
        {"t": "p", "x": "Abram left the familiar because God asked him to."},
        {"t": "p", "x": "What step of trust is before you?"},
        {"t": "head", "x": "Further reading"},
        {"t": "p", "x": "A page on faith and obedience, kept folded until the reader opens it."}]},
      {"number": 7, "dayName": "Friday", "title": "Further Thought", "blocks": [
        {"t": "p", "x": "Look back over the week's passages on trust. Which one spoke to you most, and why?"},
        {"t": "head", "x": "Discussion questions"},
        {"t": "p", "x": "What step of trust is before you? What are you waiting for just now? When have you seen help arrive in time?"}]}],
      "insideStory": {"title": "A Story from the Church Family", "byline": "Sample story", "blocks": [
        {"t": "p", "x": "A young man lost his job in the same week his car broke down. Neighbours he barely knew organised lifts to interviews. He now drives others to appointments every Tuesday."}]}}]})json")
                                 .as_object());
}

TEST(SabbathSchool, TheClosingSectionListsItsUnitsOnlyWhileOpen) {
  const SsQuarter quarter = closingSectionQuarter();
  Lessons l;
  ScreenContext c = l.context();
  const SsWeek& week = quarter.weeks()[0];
  auto& day = *Gtk::make_managed<SsDayScreen>(c, week, 1, quarter);  // blocks p q p p h p
  l.w.pushPage(day);
  ASSERT_TRUE(whole(day));
  EXPECT_EQ(day.units(), (std::vector<int>{1, 2, 3, 4}));
  auto* header = dynamic_cast<CvSectionCard*>(findByName(day, "ss-trailing-header"));
  ASSERT_NE(header, nullptr);
  header->activateRow();
  EXPECT_TRUE(day.trailingOpen());
  EXPECT_EQ(day.units(), (std::vector<int>{1, 2, 3, 4, 6}));
  EXPECT_EQ(day.scope().info().itemKey, "ssday:en:2026-04:3:2");
  EXPECT_EQ(day.scope().info().edition, "ss");
  EXPECT_EQ(day.scope().info().unitToIndex(6), 5);
  EXPECT_EQ(day.scope().info().unitToIndex(10001), std::nullopt);
}

TEST(SabbathSchool, TheStoryDayListsTheStoryAndTheTeacherCardOpensTheComments) {
  Lessons l;
  ScreenContext c = l.context();
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  const SsWeek& week = quarter.weeks()[2];
  auto& day = *Gtk::make_managed<SsDayScreen>(c, week, 6, quarter);
  l.w.pushPage(day);
  ASSERT_TRUE(whole(day));
  EXPECT_NE(findByName(day, "ss-inside-story"), nullptr);
  const std::vector<int> units = day.units();
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units.back() >= 10001, true);
  // The day records itself in the reading history.
  ASSERT_TRUE(runUntil([&] {
    const auto& h = l.w.state().readingHistory();
    return !h.empty() && h.front().key == day.texts().noteKey;
  }));

  const int depth = l.w.tab().pageCount();
  l.activate(day, "ss-teacher-card");
  ASSERT_TRUE(runUntil([&] { return l.top<SsTeacherScreen>() != nullptr; }));
  SsTeacherScreen& teacher = *l.top<SsTeacherScreen>();
  EXPECT_EQ(l.w.tab().pageCount(), depth + 1);
  EXPECT_EQ(teacher.scope().info().itemKey, "ssteach:en-teacher:2026-04:3");
  EXPECT_FALSE(teacher.units().empty());
  const std::size_t history = l.w.state().readingHistory().size();
  test::pumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(l.w.state().readingHistory().size(), history);  // the teacher page records nothing
}

TEST(SabbathSchool, SharesGoToTheClipboard) {
  Lessons l;
  SabbathSchoolScreen& q = l.quarter();
  auto* share = dynamic_cast<Gtk::Button*>(findByName(q, "ss-quarter-share"));
  ASSERT_NE(share, nullptr);
  share->clicked();
  ASSERT_TRUE(runUntil([&] { return !l.clipboard.texts().empty(); }));
  EXPECT_EQ(l.clipboard.last(), ssShareQuarter(*q.model().quarter));

  ScreenContext c = l.context();
  const SsQuarter& quarter = *q.model().quarter;
  auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[0], 0, quarter);
  l.w.pushPage(day);
  dynamic_cast<Gtk::Button*>(findByName(day, "ss-day-share"))->clicked();
  ASSERT_TRUE(runUntil([&] { return l.clipboard.texts().size() == 2; }));
  EXPECT_EQ(l.clipboard.last(), ssShareText({&quarter.weeks()[0].days()[0]}));
  EXPECT_EQ(l.clipboard.last().rfind("Sabbath \u2014 Introduction: Beginnings\n\n", 0), 0u);
}

TEST(SabbathSchool, TheBookmarkSurvivesARestartAndTheNoteRowShowsTheNote) {
  std::string prefs;
  std::string key;
  {
    Lessons l;
    prefs = l.w.prefsPath;
    SabbathSchoolScreen& q = l.quarter();
    key = ssQuarterKey("en", "2026-04");
    EXPECT_FALSE(l.w.state().isBookmarked(key));
    dynamic_cast<Gtk::Button*>(findByName(q, "ss-quarter-bookmark"))->clicked();
    EXPECT_TRUE(l.w.state().isBookmarked(key));
    // The day's note shows under the note row, in place.
    ScreenContext c = l.context();
    const SsQuarter& quarter = *q.model().quarter;
    auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[0], 1, quarter);
    l.w.pushPage(day);
    ASSERT_TRUE(whole(day));
    auto* subtitle = dynamic_cast<CvTextBlock*>(findByName(day, "ss-note-subtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_FALSE(subtitle->get_visible());
    l.w.state().setRichNote(day.texts().noteKey, RichNote::plain(u"Ask about the light."));
    ASSERT_TRUE(runUntil([&] { return subtitle->text("text") == "Ask about the light."; }));
    EXPECT_TRUE(subtitle->get_visible());
  }
  Lessons again(560, false, prefs);
  EXPECT_TRUE(again.w.state().isBookmarked(key));
}

TEST(SabbathSchool, PastTheHeaderTheBarShowsTheDayTitleAndTheStripIgnoresClicks) {
  Lessons l(560);
  ScreenContext c = l.context();
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[2], 1, quarter);
  l.w.pushPage(day);
  ASSERT_TRUE(runUntil([&] { return day.headerHeight() > 150 && day.band() == day.headerHeight() + 30; }));
  auto* title = findByName(day, "ss-day-bar-title");
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(title->get_visible());
  // A title starts right after the back arrow, however short it is.
  Gtk::Button& back = day.dayBar().backButton();
  ASSERT_TRUE(back.get_visible());
  const auto startsAfterBack = [&](Gtk::Widget& label) {
    int bx = 0, by = 0, lx = 0, ly = 0;
    EXPECT_TRUE(back.translate_coordinates(day.dayBar(), 0, 0, bx, by));
    EXPECT_TRUE(label.translate_coordinates(day.dayBar(), 0, 0, lx, ly));
    const int arrowEnd = bx + back.get_allocated_width();
    EXPECT_GE(lx, arrowEnd);
    EXPECT_LE(lx, arrowEnd + 24) << "the title stands at x = " << lx << " of " << day.dayBar().get_allocated_width();
  };
  std::vector<Gtk::Label*> labels;
  test::collectAll(day.dayBar(), labels);
  Gtk::Label* first = nullptr;
  for (Gtk::Label* label : labels) {
    if (label->get_text() == day.texts().barTitle) first = label;
  }
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(runUntil([&] { return first->get_mapped() && first->get_allocated_width() > 1; }));
  startsAfterBack(*first);
  ASSERT_TRUE(whole(day));  // tall enough to scroll past the header
  auto adjustment = day.adjustment();
  adjustment->set_value(day.headerHeight() * 1.2);
  ASSERT_TRUE(runUntil(
      [&] { return title->get_mapped() && title->get_allocated_width() > 1 && title->get_opacity() > 0.99; }));
  startsAfterBack(*title);
  auto* strip = dynamic_cast<SsDayStrip*>(findByName(day, "ss-day-strip"));
  ASSERT_NE(strip, nullptr);
  strip->activateCell(4);
  test::pumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(l.top<SsDayScreen>(), &day);  // the faded strip took no click
}

TEST(SabbathSchool, AHighlightStoresAWordMarkOfTheLessonUnderTheDayKey) {
  Lessons l;
  ScreenContext c = l.context();
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[2], 1, quarter);
  l.w.pushPage(day);
  ASSERT_TRUE(runUntil([&] { return day.unitView(1) && day.unitView(1)->get_mapped(); }));
  ASSERT_EQ(day.textOf(1), std::u16string(u"Read Exodus 3:7-10."));
  holdAndDrag(day, 1, 1, 1, 2);  // the word "Read"
  ASSERT_TRUE(runUntil([&] { return day.bar().showing(); }));
  day.bar().wordBar().colorSwatches()[1]->clicked();  // yellow, blue, ...
  EXPECT_EQ(l.w.state().wordMarksIn("ssday:en:2026-04:3:2"),
            (std::vector<WordMark>{{1, 0, 4, Highlight{"blue", HighlightStyle::fill}, "ss"}}));
}

// The story day: a paragraph, the closed "Additional Reading" (its questions are unit 3) and the
// mission story (unit 10001). A drag from the paragraph to the story passes over the closed
// section without taking it; once the section is open the same drag takes it in.
TEST(SabbathSchool, ADragAcrossTheClosedSectionCopiesOnlyTheShownText) {
  const SsQuarter quarter = closingSectionQuarter();
  Lessons l(1200, false, {}, 1150);
  ScreenContext c = l.context();
  auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[0], 2, quarter);
  l.w.pushPage(day);
  ASSERT_TRUE(whole(day));
  const std::u16string first = *day.textOf(1);
  const std::u16string questions = *day.textOf(3);
  const std::u16string story = *day.textOf(10001);
  ASSERT_EQ(day.units(), (std::vector<int>{1, 10001}));
  // The paragraph near the top, so the story stands clear of the bottom's auto-scroll zone.
  int x = 0, y = 0;
  ASSERT_TRUE(day.unitView(1)->translate_coordinates(day.column(), 0, 0, x, y));
  day.adjustment()->set_value(std::max(0, y - 90));
  const auto copyAcross = [&] {
    day.selection().clear();
    holdAndDrag(day, 1, 0, 10001, static_cast<int>(story.size()) - 2);
    EXPECT_TRUE(runUntil([&] { return day.bar().showing(); }));
    const std::size_t copies = l.clipboard.texts().size();
    day.bar().wordBar().copyButton().clicked();
    EXPECT_TRUE(runUntil([&] { return l.clipboard.texts().size() == copies + 1; }));
    return l.clipboard.last();
  };

  const std::string closed = copyAcross();
  EXPECT_EQ(selectedUnits(day), (std::vector<int>{1, 10001}));
  EXPECT_EQ(closed.rfind(text::u8(first) + "\n\n", 0), 0u) << closed;
  EXPECT_NE(closed.find(text::u8(story.substr(0, 20))), std::string::npos) << closed;
  EXPECT_EQ(closed.find(text::u8(questions.substr(0, 20))), std::string::npos) << closed;

  l.activate(day, "ss-trailing-header");
  ASSERT_TRUE(runUntil([&] { return day.unitView(3) && day.unitView(3)->get_mapped(); }));
  const std::string open = copyAcross();
  EXPECT_EQ(selectedUnits(day), (std::vector<int>{1, 3, 10001}));
  EXPECT_NE(open.find(text::u8(first) + "\n\n" + text::u8(questions) + "\n\n"), std::string::npos) << open;
  EXPECT_NE(open.find(text::u8(story.substr(0, 20))), std::string::npos) << open;
}

// A lesson paragraph with a chapter and a verse reference: the verse opens the passage sheet over
// the day, the chapter the Bible reader on the tab.
TEST(SabbathSchool, AVerseReferenceOpensThePassageSheetAndAChapterTheReader) {
  // Before the window, so the day page goes first.
  const SsQuarter quarter = SsQuarter::fromJson(json::parse(R"({
    "id": "2099-1", "lang": "en", "title": "References",
    "weeks": [{"number": 1, "title": "Links", "days": [{"number": 1, "dayName": "Sabbath", "title": "Refs",
      "blocks": [{"t": "p", "x": "Read Genesis 1 and then John 3:16 once more."}]}]}]})").as_object());
  Lessons l;
  ScreenContext c = l.context();
  auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[0], 0, quarter);
  l.w.pushPage(day);
  ASSERT_TRUE(runUntil([&] { return day.unitView(1) && day.unitView(1)->get_mapped(); }));
  const std::u16string shown = *day.textOf(1);
  const auto click = [&](std::u16string_view word) {
    const auto [x, y] = pointIn(day, 1, 1, static_cast<int>(shown.find(word)) + 1);
    day.unitView(1)->clicked(x, y);
  };

  click(u"John");
  ASSERT_TRUE(runUntil([&] { return l.w.root().hasModal(); }));
  EXPECT_NE(findByName(*l.w.root().topModal(), "passageSheet"), nullptr);
  EXPECT_EQ(l.top<SsDayScreen>(), &day);
  l.w.root().topModal()->close();
  ASSERT_TRUE(runUntil([&] { return !l.w.root().hasModal(); }));

  const int depth = l.w.tab().pageCount();
  click(u"Genesis");
  ASSERT_TRUE(runUntil([&] { return l.w.tab().pageCount() == depth + 1; }));
  EXPECT_EQ(l.w.tab().topPage().get_name(), "BibleReaderScreen");
  EXPECT_FALSE(l.w.root().hasModal());
}

// The height of the first line `text` lays out, in pixels; 0 before it is laid out.
int lineHeight(CvTextBlock& text) {
  Glib::RefPtr<Pango::Layout> layout = text.layout().layoutOf(0);
  if (!layout) return 0;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout->gobj(), 0);
  PangoRectangle logical{};
  pango_layout_line_get_pixel_extents(line, nullptr, &logical);
  return logical.height;
}

// Labels in a size of their own (the quarter's description, the week's and the day's titles, the
// teacher page's section titles) take the text scale: built at 180 %, and when the scale changes
// while they show.
TEST(SabbathSchool, FixedSizeHeadingsFollowTheTextScale) {
  // The page that shows the label: the Lessons tab's quarter screen (on the fixtures' palette
  // quarter) or a page of the sample quarter's third week over it.
  enum class Page { quarter, week, day, teacher };
  const std::vector<std::pair<std::string, Page>> cases = {
      {"ss-quarter-description", Page::quarter},
      {"ss-week-hero-title", Page::week},
      {"ss-day-title", Page::day},
      {"ss-teacher-section-title", Page::teacher},
  };
  // The label `name` on `page`, shown in a new app window at `scale`.
  const auto show = [](std::unique_ptr<test::AppWindow>& w, Page page, const std::string& name,
                       double scale) -> CvTextBlock* {
    test::AppWindowOptions options;
    options.dataDir = page == Page::quarter ? std::string() : kBundleData;
    options.textScale = scale;
    w.reset();
    w = std::make_unique<test::AppWindow>(options);
    w->app->shell()->selectTab(kLessonsTab);
    if (page != Page::quarter) {
      const ContentRepository& repo = w->state().repo();
      const SsQuarter& quarter = *repo.ssQuarter("en", "2026-04");
      const SsWeek& week = quarter.weeks()[2];
      ScreenContext c = w->app->screenContext(w->tab());
      Gtk::Widget* shown = nullptr;
      if (page == Page::week) shown = Gtk::make_managed<SsWeekScreen>(c, quarter, week);
      if (page == Page::day) shown = Gtk::make_managed<SsDayScreen>(c, week, 1, quarter);
      if (page == Page::teacher) {
        shown = Gtk::make_managed<SsTeacherScreen>(c, *ssTeacherQuarter(repo, quarter), *ssTeacherWeek(repo, quarter, week));
      }
      w->pushPage(*shown);
    }
    CvTextBlock* label = nullptr;  // a list row may be built after the first frame
    runUntil([&] {
      label = dynamic_cast<CvTextBlock*>(findByName(w->tab().topPage(), name));
      return label != nullptr && label->get_mapped() && lineHeight(*label) > 0;
    });
    return label;
  };
  for (const auto& [name, page] : cases) {
    std::unique_ptr<test::AppWindow> w;
    CvTextBlock* label = show(w, page, name, 1);
    ASSERT_NE(label, nullptr) << name;
    const int base = lineHeight(*label);
    w->state().setTextScale(1.8);
    EXPECT_TRUE(runUntil([&] { return lineHeight(*label) >= 1.7 * base; }))
        << name << " while shown: " << base << " px at 100 %, " << lineHeight(*label) << " px at 180 %";
    w->state().setTextScale(1);
    EXPECT_TRUE(runUntil([&] { return lineHeight(*label) == base; })) << name;
    label = show(w, page, name, 1.8);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_GE(lineHeight(*label), 1.7 * base) << name << " built at 180 %";
  }
}

// The Display sheet a lesson page opens from its bar action `action`; null when none came up.
CvModal* openDisplay(Lessons& l, Gtk::Widget& page, const std::string& action) {
  auto* button = dynamic_cast<Gtk::Button*>(findByName(page, action));
  if (button == nullptr) return nullptr;
  button->clicked();
  if (!runUntil([&] {
        return l.w.root().hasModal() && findByName(*l.w.root().topModal(), "themeLight");
      })) {
    return nullptr;
  }
  return l.w.root().topModal();
}

void choose(CvModal& sheet, const std::string& option) {
  auto* button = dynamic_cast<Gtk::ToggleButton*>(findByName(sheet, option));
  ASSERT_NE(button, nullptr) << option;
  button->clicked();
}

const std::vector<RichRun>& runsOf(PassageHostPage& page, int unit) {
  static const std::vector<RichRun> none;
  PassageText* view = page.unitView(unit);
  return view != nullptr ? view->textView().layout().text().runs : none;
}

// A quotation stays in italics, in the ink of the theme in force, through the Display sheet's
// theme changes: on a dark Thursday quoting Romans 8, to light, dark and light again.
TEST(SabbathSchool, AQuotationKeepsItsItalicsThroughThemeChanges) {
  Lessons l(560, true);
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  const SsWeek& week = quarter.weeks()[5];
  ScreenContext c = l.context();
  auto& day = *Gtk::make_managed<SsDayScreen>(c, week, 5, quarter);
  l.w.pushPage(day);
  ASSERT_TRUE(whole(day));
  ASSERT_EQ(day.day().dayName(), u"Thursday");
  ASSERT_EQ(ssBlockKind(day.day().blocks()[1]), SsBlockKind::quote);
  ASSERT_NE(day.day().blocks()[0].text().find(u"Romans 8"), std::u16string::npos);
  const int quote = *ssDayBlockUnit(1);
  const auto shownAsQuote = [&] {
    const std::vector<RichRun>& runs = runsOf(day, quote);
    const Rgba ink{l.w.app->theme().theme().colors.onSurface};
    return !runs.empty() && runs.front().style.color == ink &&
           std::all_of(runs.begin(), runs.end(), [](const RichRun& r) { return r.style.italic; });
  };
  ASSERT_TRUE(shownAsQuote()) << "as built in the dark";
  CvModal* sheet = openDisplay(l, day, "ss-day-display");
  ASSERT_NE(sheet, nullptr);
  for (const std::string mode : {"themeLight", "themeDark", "themeLight"}) {
    choose(*sheet, mode);
    EXPECT_TRUE(runUntil(shownAsQuote)) << mode;
  }
}

// Day index `day` of week index `week` of the sample quarter, pushed in `c`'s tab.
SsDayScreen& pushSampleDay(Lessons& l, ScreenContext& c, int week, int day) {
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  auto& page = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[static_cast<std::size_t>(week)],
                                               day, quarter);
  l.w.pushPage(page);
  return page;
}

// The day reader and the teacher page take a typeface chosen on their own Display sheet at
// once, in their titles and their lesson text.
TEST(SabbathSchool, ATypefaceChosenOnALessonPageTakesAtOnce) {
  Lessons l;
  ScreenContext c = l.context();
  SsDayScreen& day = pushSampleDay(l, c, 2, 1);
  ASSERT_TRUE(whole(day));
  struct Page {
    const char* display;
    const char* title;
  };
  for (const Page page : {Page{"ss-day-display", "ss-day-title"},
                          Page{"ss-teacher-display", "ss-teacher-section-title"}}) {
    if (page.display == std::string("ss-teacher-display")) {
      l.activate(day, "ss-teacher-card");
      ASSERT_TRUE(runUntil([&] { return l.top<SsTeacherScreen>() != nullptr; }));
    }
    auto& host = dynamic_cast<PassageHostPage&>(l.w.tab().topPage());
    auto* title = dynamic_cast<CvTextBlock*>(findByName(host, page.title));
    EXPECT_NE(title, nullptr) << page.title;
    // A unit in the reading typeface (a heading keeps its own).
    const std::string built = readingFamilyList(l.w.state().typeface()).front();
    int unit = -1;
    for (PassageText* view : host.scope().unitViews()) {
      const std::vector<RichRun>& runs = runsOf(host, view->unit());
      if (!runs.empty() && runs.front().style.families.front() == built) {
        unit = view->unit();
        break;
      }
    }
    ASSERT_GE(unit, 0) << page.display;
    CvModal* sheet = openDisplay(l, host, page.display);
    ASSERT_NE(sheet, nullptr) << page.display;
    for (const std::string typeface : {"sans", "readable"}) {
      choose(*sheet, "typeface-" + typeface);
      const std::string family = readingFamilyList(typeface).front();
      const auto unitIn = [&] {
        const std::vector<RichRun>& runs = runsOf(host, unit);
        return !runs.empty() && runs.front().style.families.front() == family;
      };
      const auto titleIn = [&] {
        if (title == nullptr) return false;
        Glib::RefPtr<Pango::Layout> laid = title->layout().layoutOf(0);
        return laid && laid->get_font_description().get_family().raw().starts_with(family);
      };
      EXPECT_TRUE(runUntil(unitIn)) << page.display << ": unit " << unit << " in " << typeface;
      EXPECT_TRUE(runUntil(titleIn)) << page.title << " in " << typeface;
    }
    l.w.sendKey(GDK_KEY_Escape);
    ASSERT_TRUE(runUntil([&] { return !l.w.root().hasModal(); }));
  }
}

// The Sabbath's memory verse follows a typeface chosen on the page, as its text does.
TEST(SabbathSchool, TheMemoryVerseFollowsATypefaceChosenOnThePage) {
  Lessons l;
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  ScreenContext c = l.context();
  SsDayScreen& day = pushSampleDay(l, c, 2, 0);
  ASSERT_TRUE(whole(day));
  auto* verse = dynamic_cast<CvTextBlock*>(findByName(day, "verseCardText"));
  ASSERT_NE(verse, nullptr);
  CvModal* sheet = openDisplay(l, day, "ss-day-display");
  ASSERT_NE(sheet, nullptr);
  for (const std::string typeface : {"sans", "readable"}) {
    choose(*sheet, "typeface-" + typeface);
    const std::string family = readingFamilyList(typeface).front();
    EXPECT_TRUE(runUntil([&] {
      Glib::RefPtr<Pango::Layout> laid = verse->layout().layoutOf(0);
      return laid && laid->get_font_description().get_family().raw().starts_with(family);
    })) << typeface;
  }
  // The week's card below follows it too.
  l.w.sendKey(GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return !l.w.root().hasModal(); }));
  auto& week = *Gtk::make_managed<SsWeekScreen>(c, quarter, quarter.weeks()[2]);
  l.w.pushPage(week);
  ASSERT_TRUE(runUntil([&] { return findByName(week, "verseCardText") != nullptr; }));
  auto* weekVerse = dynamic_cast<CvTextBlock*>(findByName(week, "verseCardText"));
  ASSERT_NE(weekVerse, nullptr);
  l.w.state().setTypeface("sans");
  const std::string sans = readingFamilyList("sans").front();
  EXPECT_TRUE(runUntil([&] {
    Glib::RefPtr<Pango::Layout> laid = weekVerse->layout().layoutOf(0);
    return laid && laid->get_font_description().get_family().raw().starts_with(sans);
  }));
}

// The memory verse's reference reads whole at 180 %: a short one on one line, and a list of
// verses broken only between its references, never between a book and its chapter.
TEST(SabbathSchool, TheMemoryReferenceReadsWhole) {
  const SsQuarter listed = SsQuarter::fromJson(json::parse(R"({
    "id": "2099-1", "lang": "en", "title": "References",
    "weeks": [{"number": 1, "title": "Rest", "memoryText": "Remember the sabbath day, to keep it holy.",
      "memoryRef": "Isaiah 58:13, 14; Exodus 20:8-11; 1 Corinthians 10:31",
      "days": [{"number": 1, "dayName": "Sabbath", "title": "Rest", "blocks": [{"t": "p", "x": "Rest."}]}]}]})")
                                                     .as_object());
  Lessons l(560, false, {}, 900, 1.8);
  ScreenContext c = l.context();
  std::string face;  // the face the reference's first run is shaped in
  // The reference's lines on the week screen, and the text before each line.
  const auto linesOf = [&](const SsQuarter& quarter, const SsWeek& week) {
    auto& page = *Gtk::make_managed<SsWeekScreen>(c, quarter, week);
    l.w.pushPage(page);
    CvRichText* view = nullptr;
    EXPECT_TRUE(runUntil([&] {
      Gtk::Widget* card = findByName(page, "ss-memory-card");
      view = card ? dynamic_cast<CvRichText*>(findByName(*card, "verseCardReference")) : nullptr;
      return view != nullptr && view->get_mapped() && view->get_allocated_width() > 1;
    }));
    std::vector<std::pair<std::string, std::string>> lines;  // (the line, what stands before it)
    if (view == nullptr) return lines;
    PangoLayout* layout = view->layout().pangoLayout()->gobj();
    const std::string all = pango_layout_get_text(layout);
    const PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
    if (first != nullptr && first->runs != nullptr) {
      PangoFontDescription* d =
          pango_font_describe(static_cast<PangoGlyphItem*>(first->runs->data)->item->analysis.font);
      face = pango_font_description_get_family(d);
      pango_font_description_free(d);
    }
    for (int i = 0; i < pango_layout_get_line_count(layout); ++i) {
      const PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
      lines.emplace_back(all.substr(std::size_t(line->start_index), std::size_t(line->length)),
                         all.substr(0, std::size_t(line->start_index)));
    }
    return lines;
  };
  const SsQuarter& sample = *l.w.state().repo().ssQuarter("en", "2026-04");
  const auto one = linesOf(sample, sample.weeks()[2]);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one.size(), 1u) << "the second line: \"" << (one.size() > 1 ? one[1].first : "") << "\"";
  EXPECT_EQ(one[0].first, "Galatians\u00A05:1");
  EXPECT_EQ(face, "Lato") << "the reference is named in the card's face, not the platform's";
  const auto many = linesOf(listed, listed.weeks()[0]);
  EXPECT_GT(many.size(), 1u);
  for (std::size_t i = 1; i < many.size(); ++i) {
    EXPECT_TRUE(many[i].second.ends_with("; ")) << "a line starts with \"" << many[i].first << "\"";
  }
}

// Leaving a day stores how far it was read under the day's key.
TEST(SabbathSchool, LeavingADayStoresItsReadFraction) {
  Lessons l(560, false, {}, 600);
  ScreenContext c = l.context();
  const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
  auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[2], 6, quarter);
  l.w.pushPage(day);
  const auto adjustment = day.adjustment();
  ASSERT_TRUE(whole(day));
  ASSERT_GT(adjustment->get_upper(), adjustment->get_page_size() + 200);
  const std::string key = day.texts().noteKey;
  EXPECT_FALSE(l.w.state().readingProgressFor(key).has_value());
  adjustment->set_value((adjustment->get_upper() - adjustment->get_page_size()) / 2);
  test::pumpFor(std::chrono::milliseconds(50));
  l.w.tab().pop();
  ASSERT_TRUE(runUntil([&] { return l.w.state().readingProgressFor(key).has_value(); }));
  const double fraction = *l.w.state().readingProgressFor(key);
  EXPECT_GT(fraction, 0.5);
  EXPECT_LT(fraction, 1.0);
}

// A long day builds the parts its first screen shows before the first frame and the rest after
// it: that frame is full to its bottom while parts still wait, and then every paragraph stands
// in order, a unit of the selection.
TEST(SabbathSchool, ALongDaysFirstFrameIsFullAndTheRestFollowsInOrder) {
  std::string blocks;
  for (int i = 0; i < 60; ++i) {
    blocks += std::string(i ? "," : "") + R"({"t": "p", "x": "Paragraph )" + std::to_string(i + 1) +
              R"(. Read John 3:16-18 and compare Romans 8:28; then Genesis 1 and Psalm 23:1-6."})";
  }
  const SsQuarter quarter = SsQuarter::fromJson(json::parse(R"({"id": "2099-1", "lang": "en", "title": "Long",
    "weeks": [{"number": 1, "title": "Sixty", "days": [{"number": 1, "dayName": "Sabbath", "title": "Sixty",
      "blocks": [)" + blocks + "]}]}]}").as_object());
  struct Case {
    int width;
    double scale;
  };
  for (const Case& at : {Case{560, 1}, Case{1200, 1}, Case{560, 1.8}}) {
    SCOPED_TRACE(std::to_string(at.width) + " wide at " + std::to_string(at.scale));
    Lessons l(at.width, false, {}, 900, at.scale);
    ScreenContext c = l.context();
    auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[0], 0, quarter);
    // What the first frame that paints the day holds.
    struct Seen {
      SsDayScreen& day;
      bool painted = false;
      std::size_t waiting = 0;
      int reach = 0, page = 0;
      int unseen = 0;  // parts built wholly below the page
    } seen{day};
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(l.w.window.gobj()));
    const gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                         auto& s = *static_cast<Seen*>(data);
                                         if (s.painted || !s.day.get_mapped() || s.day.get_allocated_height() <= 1) return;
                                         s.painted = true;
                                         s.waiting = s.day.partsWaiting();
                                         s.reach = s.day.column().get_allocated_height();
                                         s.page = static_cast<int>(s.day.adjustment()->get_page_size());
                                         auto* body = dynamic_cast<Gtk::Box*>(findByName(s.day, "ss-day-body"));
                                         for (Gtk::Widget* part : body->get_children()) {
                                           int x = 0;
                                           int y = 0;
                                           part->translate_coordinates(s.day.column(), 0, 0, x, y);
                                           if (y >= s.page) ++s.unseen;
                                         }
                                       }),
                                       &seen);
    l.w.pushPage(day);
    const bool painted = runUntil([&] { return seen.painted; });
    g_signal_handler_disconnect(clock, id);
    ASSERT_TRUE(painted);
    EXPECT_GT(seen.waiting, 0u);
    EXPECT_GE(seen.reach, seen.page);
    EXPECT_LE(seen.unseen, 1);  // the first frame builds little it does not show
    ASSERT_TRUE(whole(day));
    int above = -1;
    for (int unit = 1; unit <= 60; ++unit) {
      PassageText* view = day.unitView(unit);
      ASSERT_NE(view, nullptr) << unit;
      int x = 0, y = 0;
      ASSERT_TRUE(view->translate_coordinates(day.column(), 0, 0, x, y));
      EXPECT_GT(y, above) << unit;
      above = y;
    }
    EXPECT_EQ(day.units().size(), 60u);
  }
}

// The heroes run to the page's edges at every width, so the bar's light back arrow and actions
// lie on the picture, and their lines keep to the rows' column.
TEST(SabbathSchool, TheHeroesRunToThePagesEdges) {
  const auto spans = [](Gtk::Widget& page, Gtk::Widget& hero, CvAppBar& bar, const std::string& share) {
    ASSERT_TRUE(runUntil([&] { return hero.get_mapped() && hero.get_allocated_width() > 1; }));
    // Page padding follows the first allocation: two more frames and the layout stands.
    for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(test::waitForFrame(page));
    int x = -1, y = -1;
    ASSERT_TRUE(hero.translate_coordinates(page, 0, 0, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(hero.get_allocated_width(), page.get_allocated_width());
    for (Gtk::Widget* icon : std::vector<Gtk::Widget*>{&bar.backButton(), findByName(bar, share)}) {
      ASSERT_NE(icon, nullptr);
      if (!icon->get_visible()) continue;  // a tab's first page has no back arrow
      int ix = -1, iy = -1;
      ASSERT_TRUE(icon->translate_coordinates(hero, 0, 0, ix, iy));
      EXPECT_GE(ix, 0);
      EXPECT_LE(ix + icon->get_allocated_width(), hero.get_allocated_width());
    }
  };
  for (int width : {560, 1200}) {
    SCOPED_TRACE(width);
    Lessons l(width);
    ScreenContext c = l.context();
    const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
    auto& week = *Gtk::make_managed<SsWeekScreen>(c, quarter, quarter.weeks()[2]);
    l.w.pushPage(week);
    Gtk::Widget* hero = findByName(week, "ss-week-hero-box");
    ASSERT_NE(hero, nullptr);
    spans(week, *hero, week.appBar(), "ss-week-share");
    const int row = week.rowOfDay(0);
    ASSERT_TRUE(runUntil([&] { return week.list().rowWidget(row) && week.list().rowWidget(row)->get_mapped(); }));
    Gtk::Widget* title = findByName(*hero, "ss-week-hero-title");
    ASSERT_NE(title, nullptr);
    int tx = 0, ty = 0, rx = 0, ry = 0;
    ASSERT_TRUE(title->translate_coordinates(week, 0, 0, tx, ty));
    ASSERT_TRUE(week.list().rowWidget(row)->translate_coordinates(week, 0, 0, rx, ry));
    EXPECT_NEAR(tx - rx, 4, 1) << "the title stands at " << tx << ", the row at " << rx;

    test::AppWindow palette(width, 900);
    palette.app->shell()->selectTab(kLessonsTab);
    auto* screen = dynamic_cast<SabbathSchoolScreen*>(&palette.tab().rootPage());
    ASSERT_NE(screen, nullptr);
    Gtk::Widget* quarterHero = findByName(*screen, "ss-quarter-hero-box");
    ASSERT_NE(quarterHero, nullptr);
    spans(*screen, *quarterHero, screen->appBar(), "ss-quarter-share");
  }
}

// The fixtures ship no pictures: the heroes and the day's band keep their fills, veils and
// gradients without them (and nothing complains).
TEST(SabbathSchool, MissingPicturesLeaveTheFillsVeilsAndGradients) {
  test::AppWindow w(560, 900);
  w.app->shell()->selectTab(kLessonsTab);
  auto* screen = dynamic_cast<SabbathSchoolScreen*>(&w.tab().rootPage());
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->model().quarter, nullptr);
  const SsQuarter& quarter = *screen->model().quarter;
  const SsHeroPalette palette = *ssHeroPalette(quarter);
  // What `widget` draws near its top right corner, below the bar and clear of its texts, as
  // premultiplied red, green, blue and alpha.
  const auto corner = [](Gtk::Widget& widget) -> std::array<int, 4> {
    const auto surface = test::drawnAtFrameEnd(widget);
    if (!surface || surface->get_width() < 8 || surface->get_height() < 70) return {-1, -1, -1, -1};
    const unsigned char* p = surface->get_data() + 64 * surface->get_stride() + (surface->get_width() - 4) * 4;
    return {p[2], p[1], p[0], p[3]};
  };
  const auto hero = [](Gtk::Widget& page, const std::string& name) -> SsPaintedBox& {
    auto* box = dynamic_cast<SsPaintedBox*>(findByName(page, name));
    EXPECT_NE(box, nullptr) << name;
    EXPECT_TRUE(runUntil([&] { return box != nullptr && box->get_mapped(); })) << name;
    return *box;
  };

  SsPaintedBox& quarterHero = hero(*screen, "ss-quarter-hero");
  const std::array<int, 4> diagonal = corner(quarterHero);
  const std::array<int, 3> from{palette.primary.r, palette.primary.g, palette.primary.b};
  const std::array<int, 3> to{palette.primaryDark.r, palette.primaryDark.g, palette.primaryDark.b};
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(diagonal[i], std::min(from[i], to[i]) - 2) << "the palette's gradient, channel " << i;
    EXPECT_LE(diagonal[i], std::max(from[i], to[i]) + 2) << "the palette's gradient, channel " << i;
  }
  EXPECT_FALSE(quarterHero.pictureShown());

  ScreenContext c = w.app->screenContext(w.tab());
  const SsWeek& week = quarter.weeks()[0];
  auto& weekScreen = *Gtk::make_managed<SsWeekScreen>(c, quarter, week);
  w.pushPage(weekScreen);
  SsPaintedBox& weekHero = hero(weekScreen, "ss-week-hero");
  const std::array<int, 4> dark = corner(weekHero);
  for (int i = 0; i < 3; ++i) EXPECT_LE(dark[i], 0x20) << "the dark fill under its veil, channel " << i;
  EXPECT_EQ(dark[3], 255);
  EXPECT_FALSE(weekHero.pictureShown());

  auto& day = *Gtk::make_managed<SsDayScreen>(c, week, 0, quarter);
  w.pushPage(day);
  ASSERT_TRUE(runUntil([&] { return day.headerHeight() > 150 && day.band() == day.headerHeight() + 30; }));
  // The scrim (black at 35 %) over the page, the picture's place left empty.
  const std::array<int, 4> band = corner(day.scrollable());
  for (int i = 0; i < 3; ++i) EXPECT_LE(band[i], 2) << "channel " << i;
  EXPECT_NEAR(band[3], 0.35 * 255, 4);
}

// However short a day, its page scrolls far enough for the header to finish its fade: at the
// end of the shortest bundled day the curtain is gone, the bar shows the day's title alone and
// the picture has faded out behind the text.
TEST(SabbathSchool, AShortDayScrollsToTheEndOfTheHeadersFade) {
  for (int width : {560, 1200}) {
    SCOPED_TRACE(width);
    Lessons l(width);
    ScreenContext c = l.context();
    const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
    const auto [week, index] = dayByLength(quarter, true);
    auto& day =
        *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[std::size_t(week)], index, quarter);
    l.w.pushPage(day);
    ASSERT_TRUE(whole(day));
    auto adjustment = day.adjustment();
    // Scrolls to the end as the page's extent settles.
    runUntil([&] {
      adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
      return day.scrollOffset() >= day.band();
    });
    EXPECT_GE(day.scrollOffset(), day.band())
        << "the page ends " << day.band() - day.scrollOffset() << " px short of the fade's end";
    EXPECT_EQ(ssPlateOpacity(day.scrollOffset(), day.band()), 0)
        << "the picture shows behind the text";
    std::vector<Gtk::Label*> labels;
    test::collectAll(day.dayBar(), labels);
    const auto drawn = [&](const std::string& title) {
      for (Gtk::Label* label : labels) {
        if (label->get_text() == title) return label->get_visible() ? label->get_opacity() : 0.0;
      }
      return -1.0;
    };
    EXPECT_EQ(drawn(day.texts().barTitle), 0) << "the first title still shows";
    EXPECT_EQ(drawn(text::u8(day.day().title())), 1);
    auto* curtain = findByName(day, "ss-day-curtain");
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->get_opacity(), 0);
  }
}

// At the top of a day its first text, the memory verse's kicker on a Sabbath and the first
// block on the other days, starts below the picture and its fade.
TEST(SabbathSchool, TheFirstTextStartsBelowThePicture) {
  Lessons probe;
  const SsQuarter& bundled = *probe.w.state().repo().ssQuarter("en", "2026-04");
  ASSERT_FALSE(bundled.weeks()[11].memoryText().empty());
  const std::pair<int, int> shortest = dayByLength(bundled, true);
  for (int width : {560, 1200}) {
    for (const auto& [week, index] : {std::pair{11, 0}, shortest}) {
      SCOPED_TRACE(std::to_string(width) + " wide, week " + std::to_string(week + 1) + " day " +
                   std::to_string(index));
      Lessons l(width);
      ScreenContext c = l.context();
      const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
      auto& day =
          *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[std::size_t(week)], index, quarter);
      l.w.pushPage(day);
      ASSERT_TRUE(whole(day));
      auto* body = dynamic_cast<Gtk::Box*>(findByName(day, "ss-day-body"));
      ASSERT_NE(body, nullptr);
      Gtk::Widget* first = body->get_children().front();
      if (index == 0) first = findByName(*first, "verseCardKicker");
      ASSERT_NE(first, nullptr);
      int x = 0, y = 0;
      ASSERT_TRUE(first->translate_coordinates(day.column(), 0, 0, x, y));
      EXPECT_GE(y, day.band()) << "the first text lies on the picture";
    }
  }
}

TEST(SabbathSchoolScreenshots, QuarterWeekDayAndTeacher) {
  for (const double scale : {1.0, 1.8}) {
    for (int width : {560, 1200}) {
      for (bool dark : {false, true}) {
        const std::string suffix =
            std::to_string(width) + (dark ? "_dark" : "_light") + (scale != 1 ? "_scale180" : "");
        Lessons l(width, dark, {}, 900, scale);
        SabbathSchoolScreen& q = l.quarter();
        test::saveScreenshot(l.w.window, "ss_quarter_" + suffix, 300);
        const SsQuarter& quarter = *q.model().quarter;
        ScreenContext c = l.context();
        l.w.pushPage(*Gtk::make_managed<SsWeekScreen>(c, quarter, quarter.weeks()[2]));
        test::saveScreenshot(l.w.window, "ss_week_" + suffix, 300);
        auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[2], 1, quarter);
        l.w.pushPage(day);
        whole(day);
        test::saveScreenshot(l.w.window, "ss_day_top_" + suffix, 300);
        day.adjustment()->set_value(day.headerHeight() * 0.6);
        test::saveScreenshot(l.w.window, "ss_day_mid_" + suffix, 300);
        day.adjustment()->set_value(day.headerHeight() * 1.5);
        test::saveScreenshot(l.w.window, "ss_day_past_" + suffix, 300);
        l.activate(day, "ss-teacher-card");
        runUntil([&] { return l.top<SsTeacherScreen>() != nullptr; });
        test::saveScreenshot(l.w.window, "ss_teacher_" + suffix, 300);
      }
    }
  }
  // A short day (the Thursday quoting Romans 8) and the sample quarter's longest, whole, at
  // their tops and further down.
  for (int width : {560, 1200}) {
    for (bool dark : {false, true}) {
      const std::string suffix = std::to_string(width) + (dark ? "_dark" : "_light");
      Lessons l(width, dark, {}, 900);
      const SsQuarter& quarter = *l.w.state().repo().ssQuarter("en", "2026-04");
      ScreenContext c = l.context();
      for (const auto& [name, at] :
           {std::pair{"short", std::pair{5, 5}}, std::pair{"long", dayByLength(quarter, false)},
            std::pair{"shortest", dayByLength(quarter, true)},
            std::pair{"sabbath", std::pair{11, 0}}}) {
        auto& day = *Gtk::make_managed<SsDayScreen>(c, quarter.weeks()[std::size_t(at.first)],
                                                    at.second, quarter);
        l.w.pushPage(day);
        whole(day);
        test::saveScreenshot(l.w.window, std::string("ss_day_") + name + "_top_" + suffix, 300);
        day.adjustment()->set_value(day.headerHeight() * 1.5);
        test::saveScreenshot(l.w.window, std::string("ss_day_") + name + "_down_" + suffix, 300);
        auto end = day.adjustment();
        end->set_value(end->get_upper() - end->get_page_size());
        test::saveScreenshot(l.w.window, std::string("ss_day_") + name + "_end_" + suffix, 300);
      }
    }
  }
  // A quarter with a palette, on the fixtures: its description lies over the band's dark start.
  for (bool dark : {false, true}) {
    test::AppWindow palette(560, 900);
    if (dark) palette.app->theme().overrideDesktopDark(true);
    palette.app->shell()->selectTab(kLessonsTab);
    test::saveScreenshot(palette.window, std::string("ss_quarter_fixture_560_") + (dark ? "dark" : "light"), 300);
  }
}

}  // namespace
}  // namespace cv
