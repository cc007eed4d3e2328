// The plan texts: titles, facts, run and day labels, behind counts, dates and date spans.
#include "screens/plans/plan_labels.h"

#include <gtest/gtest.h>

#include "data/plans.h"
#include "data/vad_adoru27.h"
#include "l10n.h"
#include "support/plan_content.h"

namespace cv {
namespace {

using testing_plans::bookRef;
using testing_plans::usualBibleBooks;

// Checks the texts shown for plans against exact English strings. Plans are built from the fixture
// books, and the label functions turn a plan, day, run or date into text, taking their words from
// a lookup passed in by the caller. This helper is that lookup, backed by the string table; the
// date test swaps in others to give broken name lists. The expected strings therefore change
// whenever the table's wording does.
std::string tr(std::string_view key) { return L::get(key); }

// Finds a table entry by id, so these tests do not depend on the order of the table. An unknown id
// throws.
const BiblePlanSpec& spec(std::string_view id) {
  for (const BiblePlanSpec& s : kBiblePlans) {
    if (s.id == id) return s;
  }
  throw std::runtime_error("no spec");
}

TEST(PlanLabels, TitlesAndFacts) {
  const std::vector<BibleBook> books = usualBibleBooks();
  const PlanDef year = *biblePlanFor(spec("bible-year"), books);
  EXPECT_EQ(planTitle(year, tr), "Whole Bible in a Year");
  EXPECT_EQ(planFactsLine(year, tr), "365 days \u00b7 1189 chapters \u00b7 ~13 min a day");

  const std::vector<PelkBookRef> refs{bookRef("DA", 88, 180000, "The Desire of Ages")};
  const PlanDef programme = *vadAdoru27Plan(refs);
  EXPECT_EQ(planTitle(programme, tr), "VadAdoru27: The Desire of Ages");
  // A paged plan shows pages a day in place of a chapter count. The time is 180000 / 361 / 200 =
  // 2.49 minutes, shown as 2.
  EXPECT_EQ(planFactsLine(programme, tr), "361 days \u00b7 2 pages a day \u00b7 ~2 min a day");

  // No words, no time; no title at all, the id.
  PlanDef bare;
  bare.id = "c9";
  bare.tracks = {PlanTrack::pelk("XY", 10)};
  bare.days = 10;
  bare.kind = PlanKind::pelk;
  EXPECT_EQ(planTitle(bare, tr), "c9");
  // With 0 words the time is left out altogether rather than shown as 0 minutes.
  EXPECT_EQ(planFacts(bare, tr), (std::vector<std::string>{"10 days", "10 chapters"}));
}

TEST(PlanLabels, RunAndDayLabels) {
  const std::vector<BibleBook> books = usualBibleBooks();
  const PlanBookNames names{books, BookNameLanguage::english};
  const PlanDef year = *biblePlanFor(spec("bible-year"), books);
  const PlanDef psalmsProverbs = *biblePlanFor(spec("psalms-proverbs-31"), books);
  struct Case {
    const PlanDef* plan;
    int day;
    std::string label;
  };
  // Day 16 crosses from one book to the next and the last case has two tracks; both join their
  // runs with the same dot. Day 366 is past the end and gives an empty label, not an error.
  for (const Case& c : {Case{&year, 1, "Genesis 1\u20133"}, Case{&year, 16, "Genesis 49\u201350 \u00b7 Exodus 1\u20132"},
                        Case{&year, 365, "Revelation 19\u201322"}, Case{&year, 366, ""},
                        Case{&psalmsProverbs, 31, "Psalms 146\u2013150 \u00b7 Proverbs 31"}}) {
    EXPECT_EQ(planDayLabel(*c.plan, c.day, names, tr), c.label) << c.day;
  }

  // Paged days read as pages: the first and last of the programme.
  const std::vector<PelkBookRef> refs{bookRef("DA", 88, 180000)};
  const PlanDef programme = *vadAdoru27Plan(refs);
  EXPECT_EQ(planDayLabel(programme, 1, names, tr), "Pages 9\u201310");
  // Each day takes two pages from page 9 on, so day 361 starts at 9 + 2 * 360 = 729.
  EXPECT_EQ(planDayLabel(programme, 361, names, tr), "Pages 729\u2013730");

  // A book run counts the book's chapters; a run of a book the list lacks has no label.
  const PlanDef book = *pelkPlanFor(bookRef("SC", 40, 60000));
  // The total of 40 comes from the plan, since a run holds only its own first and last chapter.
  EXPECT_EQ(planRunLabel(book, ChapterRun{0, 5, 7, {}, {}}, names, tr), "5\u20137 of 40");
  EXPECT_EQ(planRunLabel(year, ChapterRun{67, 1, 2, {}, {}}, names, tr), "");

  // Shona and Ndebele versions name the books in their language.
  const std::vector<BibleBook> named{BibleBook(19, "O", u"Psalms", u"Mapisarema", u"AmaHubo", 150)};
  for (auto [language, label] : {std::pair{BookNameLanguage::shona, "Mapisarema 23"},
                                 std::pair{BookNameLanguage::ndebele, "AmaHubo 23"},
                                 std::pair{BookNameLanguage::english, "Psalms 23"}}) {
    // The name comes from the list passed in, not from the plan, so a list with Psalms alone is
    // enough. A single chapter is shown without a dash.
    EXPECT_EQ(planRunLabel(year, ChapterRun{19, 23, 23, {}, {}}, PlanBookNames{named, language}, tr), label);
  }
}

TEST(PlanLabels, RangesAndBehind) {
  EXPECT_EQ(chapterRangeLabel(u"Genesis", 49, 50), "Genesis 49\u201350");
  // Blanks around a name are trimmed. In the next case the name is blank throughout, so only the
  // number remains, and an end before the start counts as a single chapter.
  EXPECT_EQ(chapterRangeLabel(u" Psalms ", 23, 23), "Psalms 23");
  EXPECT_EQ(chapterRangeLabel(u"  ", 5, 3), "5");
  EXPECT_EQ(planBehindLabel(1, tr), "1 day behind");
  // Only 1 takes the singular; 0 reads as a plural.
  EXPECT_EQ(planBehindLabel(0, tr), "0 days behind");
  EXPECT_EQ(planBehindLabel(39, tr), "39 days behind");
}

TEST(PlanLabels, DatesAndSpans) {
  EXPECT_EQ(planDateOn(kVadAdoru27StartDay, 1, true, tr), "Thu 1 Oct 2026");
  EXPECT_EQ(planDateOn(kVadAdoru27StartDay, 1, false, tr), "Thu 1 Oct");
  // Day 1 is the start day itself, so day 361 is 360 days later.
  EXPECT_EQ(planDateOn(kVadAdoru27StartDay, 361, true, tr), "Sun 26 Sep 2027");
  // Day 0 is the day before the start, and epoch day -1 must still give a correct date and
  // weekday.
  EXPECT_EQ(planDateOn(0, 0, true, tr), "Wed 31 Dec 1969");

  const std::vector<PelkBookRef> refs{bookRef("DA", 88, 180000)};
  const PlanDef programme = *vadAdoru27Plan(refs);
  EXPECT_EQ(planDayDate(*programme.paged, 5, tr), "Mon 5 Oct");
  EXPECT_EQ(programmeSpanLabel(*programme.paged, programme.days, tr), "1 Oct 2026 \u2013 26 Sep 2027");
  // The span includes its last day: 17 April 2025 plus 1188 days is 18 July 2028, the day before
  // the next cycle starts.
  EXPECT_EQ(calendarSpanLabel(kBhpEpochDay + 2 * kBhpCycleDays, kBhpCycleDays, tr), "17 Apr 2025 \u2013 18 Jul 2028");

  // Day or month names that do not split into 7 and 12: numbers, with the year either way.
  const TextLookup shortDays = [](std::string_view key) {
    return key == "daysShort" ? std::string("Mon,Tue") : L::get(key);
  };
  const TextLookup noMonths = [](std::string_view key) {
    return key == "monthsShort" ? std::string("Jan,Feb,,") : L::get(key);
  };
  // The year was not asked for, but the plain number form includes it anyway.
  EXPECT_EQ(planDateOn(kVadAdoru27StartDay, 1, false, shortDays), "1/10/2026");
  EXPECT_EQ(planDateOn(kVadAdoru27StartDay, 1, true, noMonths), "1/10/2026");
  EXPECT_EQ(programmeSpanLabel(*programme.paged, programme.days, noMonths), "1/10/2026 \u2013 26/9/2027");
  // A span shows no weekdays, so broken day names leave it unchanged.
  EXPECT_EQ(programmeSpanLabel(*programme.paged, programme.days, shortDays), "1 Oct 2026 \u2013 26 Sep 2027");
}

TEST(PlanLabels, GroupKickers) {
  const std::vector<BibleBook> books = usualBibleBooks();
  const std::vector<PelkBookRef> refs{bookRef("DA", 88, 180000), bookRef("GC", 42, 200000), bookRef("SC", 13, 40000)};
  // Epoch day 20000 falls in the cycle that runs from 19006 to 20194. GC is a pelk book that is
  // also in the programme, so its label names both, while a custom Bible plan reads the same as a
  // built-in one.
  const std::vector<std::pair<PlanDef, std::string>> cases{
      {*bhpPlanOn(books, 20000), "Believe His Prophets"},
      {*vadAdoru27Plan(refs), "VadAdoru27"},
      {*biblePlanFor(kVadAdoru27BiblePlans.front(), books), "VadAdoru27"},
      {*pelkPlanFor(refs[1]), "VadAdoru27 \u00b7 Pelk"},
      {*pelkPlanFor(refs[2]), "Pelk"},
      {*biblePlanFor(spec("john-21"), books), "Bible"},
      {*customBiblePlan(books[42], 7, "c1"), "Bible"},
  };
  for (const auto& [plan, kicker] : cases) EXPECT_EQ(planGroupLabel(plan, tr), kicker) << plan.id;
}

}  // namespace
}  // namespace cv
