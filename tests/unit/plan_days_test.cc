// Plan day arithmetic: what a day reads, progress records, next day, done counts, spans and
// the behind counts of self-paced and calendar plans.
#include <gtest/gtest.h>

#include "data/plans.h"
#include "support/plan_content.h"

namespace cv {
namespace {

using testing_plans::bookRef;
using testing_plans::usualBibleBooks;

// Checks what a plan asks for on a given day and how far a reader has come. A plan comes from a
// builder, progressFor makes its record for a start day, and the tests edit the set of done days
// and pass an explicit today, so no result depends on the clock. Self-paced plans count days from
// the reader's start, while calendar plans count from the cycle start and use the reader's start
// only to find the first day owed. This helper builds the expected whole-chapter runs, without
// paragraphs.
ChapterRun run(int book, int from, int to) { return ChapterRun{book, from, to, {}, {}}; }

// Returns a reference into the given list, so the list must outlive it. An unknown id throws,
// which fails the test instead of comparing against a wrong plan.
const PlanDef& planById(const std::vector<PlanDef>& plans, const std::string& id) {
  for (const PlanDef& p : plans) {
    if (p.id == id) return p;
  }
  throw std::runtime_error(id);
}

TEST(PlanDayFor, BibleTracksSpreadChaptersEvenly) {
  const auto plans = biblePlanDefs(usualBibleBooks());
  const PlanDef& year = planById(plans, "bible-year");
  const PlanDef& pp = planById(plans, "psalms-proverbs-31");
  struct Case {
    const PlanDef* plan;
    int day;
    std::vector<ChapterRun> runs;
  };
  // Day d ends at chapter d * units / days, rounded down, and starts after the end of the day
  // before. For day 16, 15 * 1189 / 365 gives 48 and 16 * 1189 / 365 gives 52, so it reads
  // chapters 49 to 52: the last two of Genesis and the first two of Exodus. Days outside 1 to 365
  // read nothing.
  const Case cases[] = {
      {&year, 1, {run(1, 1, 3)}},
      {&year, 4, {run(1, 10, 13)}},
      {&year, 16, {run(1, 49, 50), run(2, 1, 2)}},
      {&year, 365, {run(66, 19, 22)}},
      {&pp, 1, {run(19, 1, 4), run(20, 1, 1)}},
      {&pp, 31, {run(19, 146, 150), run(20, 31, 31)}},
      {&year, 0, {}},
      {&year, -1, {}},
      {&year, 366, {}},
  };
  for (const Case& c : cases) {
    const PlanDay d = planDayFor(*c.plan, c.day);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.runs, c.runs) << c.plan->id << " day " << c.day;
  }
  // 3 chapters on 271 days, 4 on 94; every chapter once, in order.
  int threes = 0, fours = 0, next = 0;
  for (int day = 1; day <= 365; ++day) {
    int chapters = 0;
    for (const ChapterRun& r : planDayFor(year, day).runs) chapters += r.toChapter - r.fromChapter + 1;
    threes += chapters == 3;
    fours += chapters == 4;
    next += chapters;
  }
  EXPECT_EQ(threes, 271);
  EXPECT_EQ(fours, 94);
  EXPECT_EQ(next, 1189);
}

TEST(PlanDayFor, ShortDaysComeFirstAndBookRunsHaveNoParagraphs) {
  const BibleBook three(90, "N", u"Three", u"", u"", 3);
  const PlanDef plan = *customBiblePlan(three, 2, "c1");
  // 1 * 3 / 2 rounds down to 1, so the first day gets one chapter and the second takes the other
  // two.
  EXPECT_EQ(planDayFor(plan, 1).runs, (std::vector<ChapterRun>{run(90, 1, 1)}));
  EXPECT_EQ(planDayFor(plan, 2).runs, (std::vector<ChapterRun>{run(90, 2, 3)}));

  const PlanDef book = *pelkPlanFor(bookRef("MH", 40, 5000));  // 7 days
  EXPECT_EQ(book.days, 7);
  // Book runs use 0 as the book number. 40 / 7 rounds down to 5 and 80 / 7 to 11, which gives
  // chapters 6 to 11.
  EXPECT_EQ(planDayFor(book, 2).runs, (std::vector<ChapterRun>{run(0, 6, 11)}));
  EXPECT_EQ(planDayFor(book, 7).runs, (std::vector<ChapterRun>{run(0, 35, 40)}));
}

TEST(ProgressFor, BuiltInPlansStoreOnlyIdAndStart) {
  const auto books = usualBibleBooks();
  const PlanProgress year = progressFor(*biblePlanFor(kBiblePlans[0], books), 20500);
  EXPECT_EQ(year.id, "bible-year");
  EXPECT_EQ(year.start, 20500);
  EXPECT_FALSE(year.kind);
  EXPECT_TRUE(year.books.empty());
  EXPECT_FALSE(year.days);
  EXPECT_TRUE(year.done.empty());
  EXPECT_FALSE(progressFor(*pelkPlanFor(bookRef("SC", 13, 50000)), 1).kind);

  const PlanProgress custom = progressFor(*customBiblePlan(books[42], 30, "c4"), 20500);
  EXPECT_EQ(custom.kind, PlanKind::bible);
  EXPECT_EQ(custom.books, std::vector<int>{43});
  // The record keeps the capped 21 days, not the 30 asked for.
  EXPECT_EQ(custom.days, 21);
  EXPECT_FALSE(custom.pelkCode);

  const PlanProgress book = progressFor(*pelkPlanFor(bookRef("XS", 9, 1), 5, "c5"), 20500);
  EXPECT_EQ(book.kind, PlanKind::pelk);
  EXPECT_EQ(book.pelkCode, "XS");
  EXPECT_TRUE(book.books.empty());
  EXPECT_EQ(book.days, 5);
  // What progressFor stores is enough to rebuild the plan.
  const std::vector<PelkBookRef> refs = {bookRef("XS", 9, 1)};
  EXPECT_EQ(planDefFor(book, books, refs)->days, 5);
  EXPECT_EQ(planDefFor(custom, books, refs)->tracks[0].books, std::vector<int>{43});
}

TEST(SelfPaced, StartedTodayAndReadingAhead) {
  const PlanDef plan = *biblePlanFor(kBiblePlans[9], usualBibleBooks());  // john-21
  const int today = 20700;
  PlanProgress p = progressFor(plan, today);
  EXPECT_EQ(planNextDay(plan, p, today), 1);
  EXPECT_EQ(planDoneCount(plan, p, today), 0);
  EXPECT_EQ(planSpan(plan, &p, today), 21);
  EXPECT_EQ(planDaysBehind(p, plan.days, today), 1);  // today counts as due

  p.done = {2, 3};  // day 1 skipped, read ahead
  // The next day is the first one not done, so reading ahead does not hide the skipped day 1.
  EXPECT_EQ(planNextDay(plan, p, today + 2), 1);
  // Day 3 is scheduled and two days are done, which leaves one behind.
  EXPECT_EQ(planDaysBehind(p, plan.days, today + 2), 1);
  p.done = {1, 2, 3, 40};  // a done day past the end is ignored
  EXPECT_EQ(planDoneCount(plan, p, today), 3);
  EXPECT_EQ(planDaysBehind(p, plan.days, today + 1), 0);
  for (int d = 1; d <= 21; ++d) p.done.insert(d);
  EXPECT_EQ(planNextDay(plan, p, today), std::nullopt);

  struct Case {
    int start, today, days, scheduled;
  };
  // The scheduled day is today - start + 1, kept within 1 and the plan's days: 130 - 100 + 1 = 31
  // becomes 21, and a today before the start gives 1. A start of 0 or less also gives 1, however
  // late today is, and a plan of 0 days gives 0.
  const Case cases[] = {{100, 100, 21, 1}, {100, 90, 21, 1},  {100, 130, 21, 21},
                        {0, 500, 21, 1},   {100, 105, 0, 0},  {-5, 500, 21, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(planScheduledDay(c.start, c.today, c.days), c.scheduled)
        << c.start << " " << c.today << " " << c.days;
  }
}

TEST(CalendarPlan, JoinedOnCycleDay500) {
  const auto books = usualBibleBooks();
  const int cycleStart = 17817 + 1189 * 2;  // 2025-04-17
  const PlanDef plan = *bhpPlan(books, cycleStart);
  // Day 1 is the cycle start itself, so day 500 falls 499 days later.
  const int joinDay = cycleStart + 499;
  PlanProgress p = progressFor(plan, joinDay);
  EXPECT_EQ(p.start, joinDay);
  EXPECT_EQ(planFirstDay(plan, &p, joinDay), 500);
  // Without a record the first day is today's place in the cycle, here 499 + 5 + 1 = 505.
  EXPECT_EQ(planFirstDay(plan, nullptr, joinDay + 5), 505);
  EXPECT_EQ(planNextDay(plan, p, joinDay), 500);
  // Only the days from joining onward count: 1189 - 500 + 1 = 690.
  EXPECT_EQ(planSpan(plan, &p, joinDay), 690);
  EXPECT_EQ(calendarDaysBehind(plan, p, joinDay), 0);  // today never counts

  // Day 10 lies before the first day owed, so it adds nothing to the count and does not move the
  // next day.
  p.done = {10};
  EXPECT_EQ(planDoneCount(plan, p, joinDay), 0);
  EXPECT_EQ(planNextDay(plan, p, joinDay), 500);

  p.done = {10, 500, 501};
  // Today is cycle day 503, so days 500 to 502 are due, and two of them are done.
  EXPECT_EQ(calendarDaysBehind(plan, p, joinDay + 3), 1);  // day 502
  EXPECT_EQ(planDoneCount(plan, p, joinDay + 3), 2);

  // Clamped into the cycle: a start before it reads from day 1, long after it up to the last.
  PlanProgress early = p;
  early.start = cycleStart - 50;
  EXPECT_EQ(planFirstDay(plan, &early, cycleStart), 1);
  PlanProgress late = p;
  late.start = cycleStart + 5000;
  EXPECT_EQ(planFirstDay(plan, &late, cycleStart), 1189);
  // Today is past the end of the cycle, so the last day is now due. It is the only day owed and it
  // is not done.
  EXPECT_EQ(calendarDaysBehind(plan, late, cycleStart + 6000), 1);

  // Without a calendar start nothing is behind.
  const PlanDef john = *biblePlanFor(kBiblePlans[9], books);
  EXPECT_EQ(calendarDaysBehind(john, progressFor(john, 100), 200), 0);
  EXPECT_EQ(planFirstDay(john, nullptr, 200), 1);
}

}  // namespace
}  // namespace cv
