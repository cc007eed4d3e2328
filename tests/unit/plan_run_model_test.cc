// Reader routes of plan runs and the chapter range labels.
#include "screens/plans/plan_run_model.h"

#include <gtest/gtest.h>

#include "data/plans.h"
#include "screens/library/pelk_chapter_model.h"

namespace cv {
namespace {

// Turns runs of a plan day into reader routes and checks the screen name and arguments that come
// out. A Bible run and a self-paced book run give a plain chapter route, while a run of a paged
// plan also carries plan, day and run index so the reader can follow the day's reading. The paged
// tests share one small plan whose rows cross chapter borders, and the label test covers the range
// texts. The lookup here supplies fixed words in place of translations and returns unknown keys as
// they are.
std::string text(std::string_view key) {
  if (key == "positionOf") return "of";
  if (key == "blockDay") return "Day";
  if (key == "pages") return "Pages";
  return std::string(key);
}

PlanDef pagedBookPlan() {
  PlanDef plan;
  plan.id = "zi27";
  plan.kind = PlanKind::pelk;
  plan.tracks = {PlanTrack::pelk("DA", 88)};
  plan.days = 6;
  // One row per day, as chapter, paragraph, chapter, paragraph with both ends included. Rows 2 and
  // 5 cross into the next chapter, so those days split into two runs.
  auto rows = std::make_shared<PlanSchedule>(PlanSchedule{
      {1, 0, 1, 5}, {1, 6, 2, 3}, {2, 4, 2, 9}, {3, 0, 3, 4}, {3, 5, 4, 2}, {4, 3, 4, 8}});
  plan.paged = PagedPlan{.firstPage = 9, .pagesPerDay = 2, .startDay = 20727, .schedule = rows};
  return plan;
}

TEST(PlanRunRoute, BibleAndBookRunsOpenTheirReaders) {
  PlanDef bible;
  bible.id = "bible-year";
  bible.tracks = {PlanTrack::bible({43}, {21})};
  const ChapterRun john3{.book = 43, .fromChapter = 3, .toChapter = 4, .fromParagraph = {}, .toParagraph = {}};
  // The route opens the run's first chapter, 3, although the run goes on to chapter 4.
  EXPECT_EQ(planRunRoute(bible, john3, 1, true, text),
            (PlanRunRoute{"BibleReaderScreen", {{"book", "43"}, {"chapter", "3"}}}));
  // With the flag false a Bible run has nowhere to open. The book route below works with the same
  // false.
  EXPECT_EQ(planRunRoute(bible, john3, 1, false, text), std::nullopt);

  PlanDef selfPaced;
  selfPaced.id = "pelk-DA";
  selfPaced.tracks = {PlanTrack::pelk("DA", 88)};
  const ChapterRun chapters{.book = 0, .fromChapter = 5, .toChapter = 7, .fromParagraph = {}, .toParagraph = {}};
  EXPECT_EQ(planRunRoute(selfPaced, chapters, 2, false, text),
            (PlanRunRoute{"PelkChapterScreen", {{"code", "DA"}, {"chapter", "5"}}}));

  PlanDef noBook;
  noBook.id = "empty";
  // Without a track there is no book code to put in a route.
  EXPECT_EQ(planRunRoute(noBook, chapters, 2, false, text), std::nullopt);
}

TEST(PlanRunRoute, APagedDayCarriesItsReading) {
  const PlanDef plan = pagedBookPlan();
  // Day 5 goes from chapter 3, paragraph 5 to chapter 4, paragraph 2, so its last run is chapter 4
  // with index 1.
  const PlanDay day5 = planDayFor(plan, 5);
  ASSERT_FALSE(day5.runs.empty());
  // Refers into day5, which must stay alive and unchanged for the rest of the test.
  const ChapterRun& last = day5.runs.back();

  const auto reading = planReadingFor(plan, last, 5, text);
  ASSERT_TRUE(reading.has_value());
  EXPECT_EQ(reading->planId, "zi27");
  EXPECT_EQ(reading->runs, day5.runs);
  EXPECT_EQ(reading->runIndex, static_cast<int>(day5.runs.size()) - 1);
  // Day 5 starts at page 9 + 2 * 4 = 17.
  EXPECT_EQ(reading->label, "Day 5 \u00b7 Pages 17\u201318");

  const auto route = planRunRoute(plan, last, 5, false, text);
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(route->screen, "PelkChapterScreen");
  // Route arguments travel as text, so the numbers are compared in their string form.
  EXPECT_EQ(route->args.text("plan"), "zi27");
  EXPECT_EQ(route->args.text("day"), "5");
  EXPECT_EQ(route->args.text("run"), std::to_string(reading->runIndex));
  EXPECT_EQ(route->args.text("chapter"), std::to_string(last.fromChapter));

  // A run that is not one of the day's starts the reading at its first run.
  const ChapterRun stranger{.book = 0, .fromChapter = 80, .toChapter = 80, .fromParagraph = {}, .toParagraph = {}};
  EXPECT_EQ(planReadingFor(plan, stranger, 5, text)->runIndex, 0);
  // Day 0 (before the programme) opens the chapter without a reading.
  EXPECT_EQ(planReadingFor(plan, last, 0, text), std::nullopt);
  // The route must still exist here, and only the plan argument is missing.
  EXPECT_FALSE(planRunRoute(plan, last, 0, false, text)->args.has("plan"));
}

TEST(PelkLabels, RangeAndPosition) {
  struct Case {
    int a, b, total;
    const char* label;
  };
  // A total of 0 or below drops the "of" part. Equal ends, or an end before the start as in 5 to
  // 3, shrink the range to its first number.
  for (const Case& c : {Case{3, 5, 40, "3\u20135 of 40"}, Case{3, 3, 0, "3"}, Case{7, 7, 40, "7 of 40"},
                        Case{5, 3, 0, "5"}, Case{1, 2, -1, "1\u20132"}}) {
    EXPECT_EQ(pelkRangeLabel(c.a, c.b, c.total, text), c.label) << c.a << "," << c.b << "," << c.total;
  }
  EXPECT_EQ(pelkPositionLabel(12, 88, text), "12 of 88");
}

}  // namespace
}  // namespace cv
