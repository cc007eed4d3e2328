// The reading-plans screen's model and the plan detail's header and day rows.
#include "screens/plans/plans_model.h"

#include <gtest/gtest.h>

#include "data/vad_adoru27.h"
#include "l10n.h"
#include "screens/plans/plan_detail_model.h"
#include "support/plan_content.h"

namespace cv {
namespace {

using testing_plans::bookRef;
using testing_plans::usualBibleBooks;

std::string tr(std::string_view key) { return L::get(key); }

PelkBookRef book(const std::string& code, int chapters, const std::u16string& category, const std::string& title,
                 const std::u16string& author = u"") {
  return PelkBookRef(code, text::u16(title), 1900, category, chapters, 90000, code + ".json", author);
}

// The usual Bible, a library with the programme book and books in two categories, and a guide.
struct Content {
  std::vector<BibleBook> books = usualBibleBooks();
  std::vector<PelkBookRef> refs{book("DA", 88, u"life", "The Desire of Ages"), book("SC", 6, u"living", "Steps"),
                                book("MH", 40, u"health", "Ministry of Healing"), book("Ed", 30, u"living", "Education"),
                                book("GC", 42, u"history", "The Great Controversy"), book("XY", 12, u"", "Another")};
  std::vector<PelkBookRef> guides{book("TD", 150, u"", "Treasury", u"Spurgeon")};
  std::vector<PlanProgress> plans;
  std::optional<PlanProgress> programme = PlanProgress(std::string(kVadAdoru27Id), kVadAdoru27StartDay);

  PlansInputs inputs(int today) const {
    PlansInputs in;
    in.bibleBooks = books;
    in.pelkBooks = refs;
    in.guides = guides;
    in.categories = {u"life", u"living", u"health", u"history", u"empty"};
    in.plans = plans;
    in.programme = programme;
    in.today = today;
    in.names = PlanBookNames{books, BookNameLanguage::english};
    in.categoryTitle = [](const std::u16string& c) { return "Category " + text::u8(c); };
    return in;
  }
};

std::vector<std::string> ids(const std::vector<MyPlanCardView>& cards) {
  std::vector<std::string> out;
  for (const MyPlanCardView& c : cards) out.push_back(c.plan.id);
  return out;
}

TEST(PlansModel, MyPlansFollowTheProgrammeDaysAndTheContent) {
  Content c;
  const int start = kVadAdoru27StartDay;
  // On the programme's first day it is listed though never opened.
  PlansView view = plansView(c.inputs(start), tr);
  ASSERT_EQ(ids(view.myPlans), std::vector<std::string>{"zi27-DA"});
  EXPECT_EQ(view.myPlans[0].kicker, "VADADORU27");
  EXPECT_EQ(view.myPlans[0].status, "Day 1 of 361 \u00b7 Pages 9\u201310");
  EXPECT_EQ(view.myPlans[0].progress, 0);
  // The day before and the day after: not listed, until a day of it is done.
  EXPECT_TRUE(plansView(c.inputs(start - 1), tr).myPlans.empty());
  EXPECT_TRUE(plansView(c.inputs(start + 361), tr).myPlans.empty());
  c.programme->done = {1};
  EXPECT_EQ(ids(plansView(c.inputs(start + 361), tr).myPlans), std::vector<std::string>{"zi27-DA"});

  // Held plans follow, most recent first; one whose book left the library is skipped and
  // comes back with it.
  c.programme->done.clear();
  PlanProgress mh("pelk-MH", start);
  mh.done = {1, 2};
  c.plans = {PlanProgress("bible-year", start), mh, PlanProgress("pelk-GONE", start)};
  view = plansView(c.inputs(start), tr);
  EXPECT_EQ(ids(view.myPlans), (std::vector<std::string>{"zi27-DA", "bible-year", "pelk-MH"}));
  EXPECT_EQ(view.myPlans[1].status, "Day 1 of 365 \u00b7 Genesis 1\u20133");
  EXPECT_EQ(view.myPlans[1].kicker, "BIBLE");
  EXPECT_EQ(view.myPlans[2].kicker, "PELK");
  EXPECT_DOUBLE_EQ(view.myPlans[2].progress, 2.0 / view.myPlans[2].plan.days);
  c.refs.push_back(bookRef("GONE", 20, 50000));
  EXPECT_EQ(plansView(c.inputs(start), tr).myPlans.size(), 4u);

  // Without the programme book, no programme anywhere.
  c.refs.erase(c.refs.begin());
  view = plansView(c.inputs(start), tr);
  EXPECT_EQ(ids(view.myPlans), (std::vector<std::string>{"bible-year", "pelk-MH", "pelk-GONE"}));
  ASSERT_TRUE(view.programme);
  for (const PlanTileView& tile : view.programme->tiles) EXPECT_NE(tile.plan.id, "zi27-DA");
  EXPECT_EQ(view.programme->span, "");
}

TEST(PlansModel, ProgrammeAndCycleCards) {
  Content c;
  PlansView view = plansView(c.inputs(kVadAdoru27StartDay), tr);
  ASSERT_TRUE(view.programmeGroup);
  // The programme, its two Bible plans, "pelk-GC", the guide and the cycle.
  EXPECT_EQ(view.programmeCount, 6);
  ASSERT_TRUE(view.programme);
  EXPECT_EQ(view.programme->span, "1 Oct 2026 \u2013 26 Sep 2027");
  ASSERT_EQ(view.programme->tiles.size(), 3u);
  EXPECT_EQ(view.programme->tiles[0].plan.id, "zi27-DA");
  EXPECT_TRUE(view.programme->tiles[0].enrolled);
  EXPECT_EQ(view.programme->tiles[1].title, "VadAdoru27: Daniel in 12 Days");
  EXPECT_FALSE(view.programme->tiles[1].enrolled);
  ASSERT_TRUE(view.programme->gcTile);
  EXPECT_EQ(view.programme->gcTile->title, "VadAdoru27: The Great Controversy");
  EXPECT_EQ(view.programme->guides,
            (std::vector<GuideRowView>{{"TD", "Treasury", "Spurgeon \u00b7 150 chapters"}}));

  // The cycle that holds today: day 3 of the cycle from 2025-04-17 reads Genesis 3.
  const int cycle = kBhpEpochDay + 2 * kBhpCycleDays;
  view = plansView(c.inputs(cycle + 2), tr);
  ASSERT_TRUE(view.bhp);
  EXPECT_EQ(view.bhp->plan.id, "bhp-2025");
  EXPECT_EQ(view.bhp->subtitle, "Today: Genesis 3");
  EXPECT_EQ(view.bhp->span, "17 Apr 2025 \u2013 18 Jul 2028");
  EXPECT_FALSE(view.bhp->enrolled);
  // Before the first cycle: the chapter count.
  EXPECT_EQ(plansView(c.inputs(kBhpEpochDay - 1), tr).bhp->subtitle, "1189 chapters");
  // A plan of an earlier cycle stays in My plans; the card offers the current one.
  c.plans = {PlanProgress("bhp-2022", kBhpEpochDay + kBhpCycleDays)};
  view = plansView(c.inputs(cycle + 2), tr);
  EXPECT_EQ(ids(view.myPlans), std::vector<std::string>{"bhp-2022"});
  EXPECT_EQ(view.bhp->plan.id, "bhp-2025");
  EXPECT_FALSE(view.bhp->enrolled);

  // Without Revelation: no cycle and no Revelation plan; without the library, no book plans
  // and no programme book. Daniel's plan keeps the group.
  c.books.pop_back();
  c.refs.clear();
  view = plansView(c.inputs(cycle), tr);
  EXPECT_FALSE(view.bhp);
  ASSERT_TRUE(view.programme);
  ASSERT_EQ(view.programme->tiles.size(), 1u);
  EXPECT_EQ(view.programme->tiles[0].plan.id, "zi27-daniel");
  EXPECT_EQ(view.programmeCount, 2);
  EXPECT_FALSE(view.pelkGroup);
  EXPECT_TRUE(view.bibleReadAsPlan);
  // No Bible and no library: no group, no "Read as a plan".
  c.books.clear();
  c.guides.clear();
  view = plansView(c.inputs(cycle), tr);
  EXPECT_FALSE(view.programmeGroup);
  EXPECT_FALSE(view.bibleReadAsPlan);
}

TEST(PlansModel, BibleGroupAndBookCategories) {
  Content c;
  PlansView view = plansView(c.inputs(kVadAdoru27StartDay), tr);
  EXPECT_EQ(view.bibleCount, 11);
  EXPECT_EQ(view.biblePlans.front().subtitle, "365 days \u00b7 1189 chapters \u00b7 ~13 min a day");
  // Book plans in the order of the categories; the book of 12 chapters outside the plan order
  // and the empty category are left out.
  EXPECT_EQ(view.pelkCount, 4);  // MH, Ed, DA, GC; SC has too few chapters
  std::vector<std::string> keys;
  for (const PelkCategoryView& s : view.pelkCategories) keys.push_back(s.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"pelkCategory-life", "pelkCategory-living", "pelkCategory-health",
                                            "pelkCategory-history"}));
  EXPECT_EQ(view.pelkCategories[1].title, "Category living");
  EXPECT_EQ(view.pelkCategories[1].subtitle, "1 plan");
  for (const PelkCategoryView& s : view.pelkCategories) EXPECT_FALSE(s.startsExpanded) << s.key;
  // A section starts expanded when one of its plans is held.
  c.plans = {PlanProgress("pelk-MH", kVadAdoru27StartDay)};
  view = plansView(c.inputs(kVadAdoru27StartDay), tr);
  EXPECT_TRUE(view.pelkCategories[2].startsExpanded);
  EXPECT_TRUE(view.pelkCategories[2].tiles[0].enrolled);
  EXPECT_FALSE(view.pelkCategories[1].startsExpanded);
}

TEST(PlansModel, PickersAndPlansById) {
  Content c;
  EXPECT_EQ(bibleBookPresetOptions(1, tr), (std::vector<PresetOption>{{1, "1 chapters a day \u00b7 1 days"}}));
  EXPECT_EQ(bibleBookPresetOptions(50, tr),
            (std::vector<PresetOption>{{50, "1 chapters a day \u00b7 50 days"},
                                       {25, "2 chapters a day \u00b7 25 days"},
                                       {17, "3 chapters a day \u00b7 17 days"}}));
  const std::vector<BibleBookPickRow> rows = bibleBookPickRows(PlanBookNames{c.books, BookNameLanguage::english}, tr);
  ASSERT_EQ(rows.size(), 66u);
  EXPECT_EQ(rows[18].title, "Psalms");
  EXPECT_EQ(rows[18].subtitle, "150 chapters");

  // Every library book of 7 chapters or more, by title (outside the plan order too).
  std::vector<std::string> titles;
  for (const PlanDef& plan : pelkPickerPlans(c.refs)) titles.push_back(text::u8(plan.title.value_or(u"")));
  EXPECT_EQ(titles, (std::vector<std::string>{"Another", "Education", "Ministry of Healing", "The Desire of Ages",
                                              "The Great Controversy"}));

  PlanProgress custom("c4", 100);
  custom.kind = PlanKind::bible;
  custom.books = {43};
  custom.days = 30;
  c.plans = {custom};
  EXPECT_EQ(planForId("c4", c.plans, c.books, c.refs)->days, 21);
  EXPECT_FALSE(planForId("c5", c.plans, c.books, c.refs));
  EXPECT_EQ(planForId("bhp-2022", c.plans, c.books, c.refs)->calendarStart, kBhpEpochDay + kBhpCycleDays);
  EXPECT_EQ(planForId("pelk-XY", c.plans, c.books, c.refs)->days, 12);
  EXPECT_FALSE(planForId("pelk-QQ", c.plans, c.books, c.refs));
  EXPECT_TRUE(planForId("zi27-DA", c.plans, c.books, c.refs)->paged);
}

// --- the detail screen ---

PlanDef programmePlan(const Content& c) { return *vadAdoru27Plan(c.refs); }

TEST(PlanDetailModel, ProgrammeOnItsFirstDayAndLater) {
  Content c;
  const PlanDef plan = programmePlan(c);
  const PlanBookNames names{c.books, BookNameLanguage::english};
  PlanProgress progress(plan.id, kVadAdoru27StartDay);
  PlanDetailState state{&progress, kVadAdoru27StartDay};
  PlanDetailHeader h = planDetailHeader(plan, state, names, tr);
  EXPECT_EQ(h.dateRange, "Thu 1 Oct 2026 \u2013 Sun 26 Sep 2027");
  EXPECT_TRUE(h.enrolled);
  EXPECT_EQ(h.status, "Day 1 of 361");
  EXPECT_EQ(h.line, "On track \u00b7 361 days left");
  EXPECT_EQ(h.button, PlanDetailHeader::Button::resume);
  EXPECT_EQ(h.buttonLabel, "Resume \u00b7 Pages 9\u201310");
  EXPECT_EQ(h.resumeRun, (ChapterRun{0, 2, 2, 0, 5}));
  EXPECT_EQ(h.today, PlanDetailHeader::Today::none) << "today is the next day";
  EXPECT_TRUE(planDetailCanReset(plan, state));
  EXPECT_FALSE(planDetailCanLeave(plan, state));
  EXPECT_EQ(planDetailFirstDay(plan, state), 1);
  EXPECT_EQ(planDetailDayCount(plan, state), 361);
  // Without a stored progress the programme still counts as enrolled.
  EXPECT_TRUE(planDetailHeader(plan, PlanDetailState{nullptr, kVadAdoru27StartDay}, names, tr).enrolled);

  // Joined on day 40 with nothing done: 39 days behind, and today's button for day 40.
  state.today = kVadAdoru27StartDay + 39;
  h = planDetailHeader(plan, state, names, tr);
  EXPECT_EQ(h.line, "39 days behind \u00b7 361 days left");
  EXPECT_EQ(h.today, PlanDetailHeader::Today::button);
  EXPECT_EQ(h.todayLabel, "Today's reading \u00b7 Day 40 \u00b7 Pages 87\u201388");
  // Today's day done: the done line.
  progress.done = {40};
  h = planDetailHeader(plan, state, names, tr);
  EXPECT_EQ(h.today, PlanDetailHeader::Today::done);
  EXPECT_EQ(h.todayLabel, "Today's reading \u00b7 Day 40 \u00b7 Day complete");
  EXPECT_EQ(h.line, "39 days behind \u00b7 360 days left");
  // Before the start: when it starts; after the end: nothing.
  state.today = kVadAdoru27StartDay - 3;
  EXPECT_EQ(planDetailHeader(plan, state, names, tr).todayLabel, "Starts Thu 1 Oct 2026");
  state.today = kVadAdoru27StartDay + 361;
  EXPECT_EQ(planDetailHeader(plan, state, names, tr).today, PlanDetailHeader::Today::none);

  // Rows: a date, one pages chip with the day's run, and the next day tinted.
  state.today = kVadAdoru27StartDay;
  progress.done = {1};
  const PlanDayRow row = planDayRow(plan, state, 2, names, tr);
  EXPECT_EQ(row.label, "Day 2 \u00b7 Fri 2 Oct");
  EXPECT_TRUE(row.isNext);
  EXPECT_FALSE(row.done);
  EXPECT_EQ(row.chips, (std::vector<PlanDayChip>{{"Pages 11\u201312", ChapterRun{0, 2, 2, 6, 12}}}));
  EXPECT_TRUE(planDayRow(plan, state, 1, names, tr).done);
  EXPECT_EQ(planDayOffer(state, 1, tr), std::nullopt);
  EXPECT_EQ(planDayOffer(state, 2, tr), "Day 2");

  // All done: complete, no button.
  for (int d = 1; d <= 361; ++d) progress.done.insert(d);
  h = planDetailHeader(plan, state, names, tr);
  EXPECT_EQ(h.status, "Plan complete");
  EXPECT_EQ(h.line, "361 of 361");
  EXPECT_EQ(h.button, PlanDetailHeader::Button::none);
  EXPECT_DOUBLE_EQ(h.progress, 1.0);
}

TEST(PlanDetailModel, SelfPacedAndCalendarPlans) {
  Content c;
  const PlanBookNames names{c.books, BookNameLanguage::english};
  const PlanDef year = *biblePlanFor(kBiblePlans.front(), c.books);
  // Not started: the start button, disabled rows, no menu, no dates.
  PlanDetailState state{nullptr, 20000};
  PlanDetailHeader h = planDetailHeader(year, state, names, tr);
  EXPECT_FALSE(h.enrolled);
  EXPECT_EQ(h.button, PlanDetailHeader::Button::start);
  EXPECT_EQ(h.buttonLabel, "Start plan");
  EXPECT_FALSE(h.dateRange);
  EXPECT_FALSE(planDetailCanReset(year, state));
  PlanDayRow row = planDayRow(year, state, 16, names, tr);
  EXPECT_EQ(row.label, "Day 16");
  EXPECT_FALSE(row.enrolled);
  EXPECT_EQ(row.chips.size(), 2u);
  EXPECT_EQ(row.chips[1].label, "Exodus 1\u20132");

  // Started today: 1 day behind until day 1 is done.
  PlanProgress progress("bible-year", 20000);
  state.progress = &progress;
  h = planDetailHeader(year, state, names, tr);
  EXPECT_EQ(h.line, "1 day behind \u00b7 365 days left");
  EXPECT_EQ(h.buttonLabel, "Resume \u00b7 Genesis 1\u20133");
  EXPECT_TRUE(planDetailCanLeave(year, state));

  // A cycle joined on its day 500 lists days 500 to 1189.
  const PlanDef bhp = *bhpPlan(c.books, kBhpEpochDay);
  PlanProgress joined(bhp.id, kBhpEpochDay + 499);
  state = PlanDetailState{&joined, kBhpEpochDay + 499};
  h = planDetailHeader(bhp, state, names, tr);
  EXPECT_EQ(h.status, "Day 500 of 1189");
  EXPECT_EQ(h.line, "On track \u00b7 690 days left");
  EXPECT_EQ(planDetailFirstDay(bhp, state), 500);
  EXPECT_EQ(planDetailDayCount(bhp, state), 690);
  EXPECT_EQ(h.dateRange, "Sat 13 Oct 2018 \u2013 Thu 13 Jan 2022");
  // Not joined, the cycle shows today's button.
  state.progress = nullptr;
  h = planDetailHeader(bhp, state, names, tr);
  EXPECT_EQ(h.today, PlanDetailHeader::Today::button);
  EXPECT_EQ(h.todayDay, 500);
}

}  // namespace
}  // namespace cv
