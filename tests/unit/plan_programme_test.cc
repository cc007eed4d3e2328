// The VadAdoru27 programme: its shipped schedule table, the plan built from the library list,
// its days, pages and progress rules.
#include <gtest/gtest.h>

#include "data/plans.h"
#include "data/reminders.h"
#include "data/vad_adoru27.h"
#include "support/plan_content.h"

namespace cv {
namespace {

using testing_plans::bookRef;

// Checks the reading programme from raw table to user progress. The first test walks the schedule
// rows in order and proves they cover chapters 2 to 88 without a gap. The next ones build a plan
// from a list of book references and read its days back through planDayFor, which turns a table
// row into chapter runs. The last one covers the calendar side: which dates belong to the
// programme and how many days a reader is behind. Days count from 1 while table rows and
// paragraphs count from 0, so expected values shift by one between them.
TEST(ProgrammeSchedule, KeepsEveryPropertyOfTheTable) {
  const PlanSchedule& rows = *vadAdoru27Schedule();
  ASSERT_EQ(rows.size(), 361u);
  int chapter = 1, nextParagraph = 0, rowsInChapter = 0, paragraphs = 0;
  int twoParagraphDays = 0, eighteenParagraphDays = 0;
  // Checks the row count of the chapter just finished. The walk starts with chapter 1, which has
  // no rows, so the guard keeps that first call from failing the lower bound.
  auto closeChapter = [&] {
    if (chapter >= 2) {
      EXPECT_GE(rowsInChapter, 2) << "chapter " << chapter;
      EXPECT_LE(rowsInChapter, 9) << "chapter " << chapter;
    }
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto [c1, p1, c2, p2] = rows[i];
    const int day = static_cast<int>(i) + 1;
    ASSERT_EQ(c1, c2) << "day " << day;
    if (c1 != chapter) {
      // Stops the test at a skipped or repeated chapter, because the counters below would then
      // describe the wrong chapter and bury the real error.
      ASSERT_EQ(c1, chapter + 1) << "chapters in order, none skipped, day " << day;
      closeChapter();
      chapter = c1;
      nextParagraph = 0;
      rowsInChapter = 0;
    }
    ASSERT_EQ(p1, nextParagraph) << "no gap or overlap, day " << day;
    // Both paragraph ends are inclusive: day 1 reads 0 to 5, which is 6 paragraphs.
    const int span = p2 - p1 + 1;
    EXPECT_GE(span, 2) << "day " << day;
    EXPECT_LE(span, 18) << "day " << day;
    twoParagraphDays += span == 2;
    eighteenParagraphDays += span == 18;
    paragraphs += span;
    nextParagraph = p2 + 1;
    ++rowsInChapter;
  }
  // The loop closes a chapter only when the next one begins, so the last chapter needs its own
  // call.
  closeChapter();
  EXPECT_EQ(rows.front()[0], 2);  // chapter 1 is never read
  EXPECT_EQ(chapter, 88);
  EXPECT_EQ(paragraphs, 2747);
  EXPECT_EQ(twoParagraphDays, 2);
  EXPECT_EQ(eighteenParagraphDays, 1);

  // Spot checks that the totals above cannot give, since a shifted boundary between two days can
  // keep the sums intact. Days 229 and 261 are the two days of 2 paragraphs, and day 246 is the
  // single day of 18 (19 to 36).
  const std::pair<int, PlanScheduleRow> telling[] = {
      {1, {2, 0, 2, 5}},       {2, {2, 6, 2, 12}},     {3, {2, 13, 2, 18}},
      {4, {2, 19, 2, 23}},     {5, {3, 0, 3, 6}},      {100, {27, 4, 27, 11}},
      {229, {60, 0, 60, 1}},   {261, {68, 0, 68, 1}},  {246, {64, 19, 64, 36}},
      {359, {88, 0, 88, 4}},   {360, {88, 5, 88, 17}}, {361, {88, 18, 88, 33}},
  };
  for (const auto& [day, row] : telling) EXPECT_EQ(rows[day - 1], row) << "day " << day;
}

TEST(ProgrammePlan, NeedsTheBookWithEnoughChapters) {
  EXPECT_FALSE(vadAdoru27Plan({}));
  const std::vector<PelkBookRef> other = {bookRef("GC", 42, 200000)};
  EXPECT_FALSE(vadAdoru27Plan(other));
  // The table reads up to chapter 88, so a book with 87 chapters cannot carry it and gives no
  // plan.
  const std::vector<PelkBookRef> short87 = {bookRef("DA", 87, 180000)};
  EXPECT_FALSE(vadAdoru27Plan(short87));
  // Of two entries with the code, the last one counts.
  const std::vector<PelkBookRef> twice = {bookRef("DA", 88, 1000), bookRef("DA", 87, 2000)};
  EXPECT_FALSE(vadAdoru27Plan(twice));
  // Here the last entry is the usable one. Its 90 chapters and 180500 words must show up in the
  // plan, not the figures of the first.
  const std::vector<PelkBookRef> twiceOk = {bookRef("DA", 87, 1000), bookRef("DA", 90, 180500)};
  const auto plan = vadAdoru27Plan(twiceOk);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->id, "zi27-DA");
  EXPECT_TRUE(isProgrammeId(plan->id));
  EXPECT_EQ(plan->kind, PlanKind::pelk);
  EXPECT_EQ(plan->title, u"VadAdoru27: The Desire of Ages");
  EXPECT_FALSE(plan->titleKey);
  ASSERT_EQ(plan->tracks.size(), 1u);
  EXPECT_EQ(plan->tracks[0].pelkCode, "DA");
  EXPECT_EQ(plan->tracks[0].units, 90);
  // The length comes from the table, so two chapters more than the schedule needs add no days.
  EXPECT_EQ(plan->days, 361);
  EXPECT_EQ(plan->words, 180500);
  EXPECT_FALSE(plan->calendarStart);
  ASSERT_TRUE(plan->paged);
  EXPECT_EQ(plan->paged->firstPage, 9);
  EXPECT_EQ(plan->paged->pagesPerDay, 2);
  EXPECT_EQ(plan->paged->startDay, kVadAdoru27StartDay);
  EXPECT_EQ(kVadAdoru27StartDay, epochDayOf(CivilDate{2026, 10, 1}));
  // 180500 / 361 / 200 = 2.5 minutes, rounded half away from zero.
  EXPECT_EQ(plan->minutesPerDay(), 3);
}

TEST(ProgrammePlan, DaysReadOneParagraphRunAndPages) {
  const std::vector<PelkBookRef> refs = {bookRef("DA", 88, 180000)};
  const PlanDef plan = *vadAdoru27Plan(refs);
  const TextLookup text = [](std::string_view key) {
    return key == "pages" ? std::string("Pages") : std::string(key);
  };
  struct Case {
    int day;
    std::vector<ChapterRun> runs;
    const char* pages;
  };
  // Pages follow from the day alone: the first page is 9 + 2 * (day - 1), so day 246 gives 9 + 490
  // = 499. Days outside 1 to 361 have no runs, and their null pages field skips the page check.
  const Case cases[] = {
      {1, {{0, 2, 2, 0, 5}}, "Pages 9\u201310"},
      {246, {{0, 64, 64, 19, 36}}, "Pages 499\u2013500"},
      {361, {{0, 88, 88, 18, 33}}, "Pages 729\u2013730"},
      {0, {}, nullptr},
      {362, {}, nullptr},
      {-3, {}, nullptr},
  };
  for (const Case& c : cases) {
    const PlanDay day = planDayFor(plan, c.day);
    // The requested number comes back unchanged even when it lies outside the plan.
    EXPECT_EQ(day.day, c.day);
    EXPECT_EQ(day.runs, c.runs) << "day " << c.day;
    if (c.pages) {
      EXPECT_EQ(pagedDayPagesText(*plan.paged, c.day, text), c.pages);
    }
  }
}

TEST(ProgrammePlan, PagedDayNeverReadsPastItsTable) {
  // A paged plan longer than the table it was given reads nothing on the days past it.
  PlanDef plan;
  plan.id = "paged";
  plan.kind = PlanKind::pelk;
  plan.days = 5;
  // Two rows for a plan of five days, so days 3 to 5 have no row to read.
  plan.paged = PagedPlan{1, 1, 100,
                         std::make_shared<const PlanSchedule>(
                             PlanSchedule{{1, 3, 2, 4}, {3, 0, 3, 9}})};
  // A row may span chapters: the first run starts at its paragraph, the last ends at its own.
  EXPECT_EQ(planDayFor(plan, 1).runs,
            (std::vector<ChapterRun>{{0, 1, 1, 3, std::nullopt}, {0, 2, 2, 0, 4}}));
  // Day 2 stays inside chapter 3, so its row is not split.
  EXPECT_EQ(planDayFor(plan, 2).runs.size(), 1u);
  EXPECT_TRUE(planDayFor(plan, 3).runs.empty());
  EXPECT_TRUE(planDayFor(plan, 5).runs.empty());
  // A missing table must act like an empty one, giving no runs instead of a null dereference.
  plan.paged->schedule = nullptr;
  EXPECT_TRUE(planDayFor(plan, 1).runs.empty());
}

TEST(ProgrammePlan, ProgressRules) {
  const std::vector<PelkBookRef> refs = {bookRef("DA", 88, 180000)};
  const PlanDef plan = *vadAdoru27Plan(refs);
  const int start = kVadAdoru27StartDay;
  // Started late, it still starts on its own day 1 and carries only id and start.
  const PlanProgress p = progressFor(plan, start + 50);
  EXPECT_EQ(p.id, "zi27-DA");
  EXPECT_EQ(p.start, start);
  EXPECT_FALSE(p.kind);
  EXPECT_FALSE(p.days);
  EXPECT_EQ(planFirstDay(plan, &p, start + 50), 1);

  EXPECT_FALSE(programmeRunsOn(plan, start - 1));
  EXPECT_TRUE(programmeRunsOn(plan, start));
  // The start is day 1, so start + 360 is day 361, the last one, and start + 361 is already
  // outside.
  EXPECT_TRUE(programmeRunsOn(plan, start + 360));
  EXPECT_FALSE(programmeRunsOn(plan, start + 361));

  PlanProgress joined = p;
  EXPECT_EQ(programmeDaysBehind(joined, 40, plan.days), 39);  // joined on day 40
  EXPECT_EQ(programmeDaysBehind(joined, 1, plan.days), 0);
  EXPECT_EQ(programmeDaysBehind(joined, -20, plan.days), 0);  // before the start
  // Long after the end the count stops at the plan's length and does not keep growing with the
  // date.
  EXPECT_EQ(programmeDaysBehind(joined, 400, plan.days), 361);
  // Of the 39 days before day 40, days 1, 2 and 39 are done, which leaves 36. Day 41 lies ahead
  // and changes nothing.
  joined.done = {1, 2, 39, 40, 41};
  EXPECT_EQ(programmeDaysBehind(joined, 40, plan.days), 36);  // today (40) never counts
  EXPECT_EQ(planGroupOf(plan), PlanGroup::programme);
}

}  // namespace
}  // namespace cv
