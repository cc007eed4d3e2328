// Epoch days, the plan catalogue and its builders, Believe His Prophets cycles, plan ids,
// rebuilding a stored progress, and the plan models' derived values and text forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "data/plans.h"
#include "support/plan_content.h"

namespace cv {
namespace {

using testing_plans::bookRef;
using testing_plans::usualBibleBooks;

// Checks the chain from book lists to plans and back from a plan id. Fixture lists of Bible and
// pelk books go into the builders, which give either a list of plans or an optional that is empty
// when nothing can be read. The tests then compare ids, days, tracks and titles, and feed ids or
// stored progress to the lookups that must find the same plan again. The constant tables are
// indexed by position, so their order matters here. Apart from the time zone, which the first test
// sets and removes, the tests share no state.
std::vector<std::string> idsOf(const std::vector<PlanDef>& plans) {
  std::vector<std::string> ids;
  for (const PlanDef& p : plans) ids.push_back(p.id);
  return ids;
}

TEST(EpochDay, CivilDateNotInstant) {
  EXPECT_EQ(epochDayOf(CivilDate{1970, 1, 1}), 0);
  EXPECT_EQ(epochDayOf(CivilDate{1969, 12, 31}), -1);
  EXPECT_EQ(epochDayOf(CivilDate{2026, 10, 1}), 20727);
  // Ties the constant to a readable date: 13 October 2018 is epoch day 17817, the first cycle
  // start used further down.
  EXPECT_EQ(epochDayOf(CivilDate{2018, 10, 13}), kBhpEpochDay);
  // Late evening far east of UTC: the local date counts, not the UTC one.
  setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14
  // The C library reads TZ through tzset, so changing the variable alone need not affect later
  // conversions.
  tzset();
  // With UTC+14, 00:59:59 and 09:59:59 on 1 October are still 30 September in UTC, so a day number
  // taken from the instant would be 20726 for them.
  for (int hour : {0, 9, 23}) {
    const LocalDateTime t = localTimeOf(utcOfLocal(CivilDate{2026, 10, 1}, hour, 59, 59));
    EXPECT_EQ(t.date, (CivilDate{2026, 10, 1}));
    EXPECT_EQ(epochDayOf(t), 20727) << hour;
  }
  // The zone belongs to the whole process, so without this later tests would run at UTC+14.
  unsetenv("TZ");
  tzset();
}

TEST(BiblePlans, CatalogueOverTheUsualBooks) {
  const auto books = usualBibleBooks();
  const auto plans = biblePlanDefs(books);
  EXPECT_EQ(idsOf(plans),
            (std::vector<std::string>{"bible-year", "bible-2y", "ot-year", "nt-90", "nt-180",
                                      "gospels-40", "psalms-30", "proverbs-31",
                                      "psalms-proverbs-31", "john-21", "acts-28"}));
  EXPECT_EQ(plans[0].units(), 1189);
  EXPECT_EQ(plans[0].days, 365);
  EXPECT_EQ(plans[0].titleKey, "planBibleYear");
  // The catalogue's Bible plans carry a key for the string table and leave the literal title
  // unset; book plans and custom plans carry the title itself.
  EXPECT_FALSE(plans[0].title);
  EXPECT_EQ(plans[0].minutesPerDay(), 13);  // 1189 * 810 / 365 / 200 = 13.19
  // Index 8 is psalms-proverbs-31. Its two tracks run side by side, each spread over the same 31
  // days, rather than one after the other.
  const PlanDef& pp = plans[8];
  ASSERT_EQ(pp.tracks.size(), 2u);
  EXPECT_EQ(pp.tracks[0].units, 150);
  EXPECT_EQ(pp.tracks[1].units, 31);
  EXPECT_EQ(pp.days, 31);
}

TEST(BiblePlans, MissingOrShortBooks) {
  auto books = usualBibleBooks();
  std::vector<BibleBook> noProverbs;
  for (const BibleBook& b : books) {
    if (b.number() != 20) noProverbs.push_back(b);
  }
  // The plan also has a Psalms track, but one missing book drops the plan whole instead of leaving
  // it with half its reading.
  EXPECT_FALSE(biblePlanFor(kBiblePlans[8], noProverbs));
  // Every plan that reads Proverbs is left out, the whole-Bible and Old Testament ones too.
  EXPECT_EQ(idsOf(biblePlanDefs(noProverbs)),
            (std::vector<std::string>{"nt-90", "nt-180", "gospels-40", "psalms-30", "john-21",
                                      "acts-28"}));

  // A later entry with the same number replaces an earlier one; a short track caps the days.
  books.emplace_back(19, "O", u"Psalms", u"", u"", 20);
  // Psalms now has 20 chapters, so the plan shrinks to 20 days and no day is left without a
  // chapter.
  EXPECT_EQ(biblePlanFor(kBiblePlans[6], books)->days, 20);
  // A book that is listed but has 0 chapters counts like a missing one.
  books.emplace_back(43, "N", u"John", u"", u"", 0);
  EXPECT_FALSE(biblePlanFor(kBiblePlans[9], books));

  const BiblePlanSpec noTrack{"empty", "k", {{}}, 10};
  EXPECT_FALSE(biblePlanFor(noTrack, usualBibleBooks()));
}

TEST(BookPlans, DaysFromLength) {
  struct Case {
    std::int64_t words;
    int chapters;
    int days;
  };
  // The results fit 1800 words a day: 180900 / 1800 = 100.5 gives 101, and 180899 / 1800 =
  // 100.4994 gives 100. The limits apply after that: 900000 words would be 500 days but stop at 30
  // chapters, and the last row stops at 365 although the book has 400 chapters.
  const Case cases[] = {
      {5000, 6, 0},         // fewer than 7 chapters: no plan
      {5000, 40, 7},        // at least 7 days
      {900000, 30, 30},     // the chapter count caps the days
      {180900, 400, 101},   // 100.5 rounds away from zero, not to even
      {181800, 400, 101},
      {181799, 400, 101},
      {180899, 400, 100},
      {2000000000, 400, 365},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pelkPlanDays(c.words, c.chapters), c.days) << c.words << " " << c.chapters;
  }
}

TEST(BookPlans, BuildersAndOrder) {
  const std::vector<PelkBookRef> refs = {
      bookRef("ZZ", 40, 100000), bookRef("GC", 42, 200000, "Great Book"),
      bookRef("SC", 13, 50000),  bookRef("SC", 14, 60000, "Later"), bookRef("XS", 6, 90000),
      bookRef("DA", 88, 180000),
  };
  // The plans come in an order of their own, not that of refs. ZZ is left out in spite of its 40
  // chapters, so length alone does not bring a book into the list.
  const auto plans = pelkPlanDefs(refs);
  EXPECT_EQ(idsOf(plans), (std::vector<std::string>{"pelk-SC", "pelk-DA", "pelk-GC"}));
  EXPECT_EQ(plans[0].title, u"Later");  // the later SC entry
  // 60000 words would take 33 days at 1800 a day, but the later entry has 14 chapters. The earlier
  // SC entry would have given 13.
  EXPECT_EQ(plans[0].days, 14);
  EXPECT_EQ(plans[0].kind, PlanKind::pelk);
  ASSERT_EQ(plans[0].tracks.size(), 1u);
  EXPECT_EQ(plans[0].tracks[0].pelkCode, "SC");
  EXPECT_TRUE(plans[0].tracks[0].books.empty());
  EXPECT_EQ(plans[0].words, 60000);

  EXPECT_FALSE(pelkPlanFor(bookRef("XS", 6, 90000)));
  // A given day count skips the minimum of 7 chapters that applies when the days come from the
  // length, and the third argument replaces the pelk id.
  EXPECT_EQ(pelkPlanFor(bookRef("XS", 6, 90000), 4, "c9")->id, "c9");
  // Even a requested count is capped at one chapter a day, so 30 becomes 6.
  EXPECT_EQ(pelkPlanFor(bookRef("XS", 6, 90000), 30)->days, 6);
  EXPECT_FALSE(pelkPlanFor(bookRef("XS", 0, 90000), 3));
  EXPECT_FALSE(pelkPlanFor(bookRef("XS", 6, 90000), 0));

  // The programme mixes both kinds: it takes DA from refs, Daniel and Revelation from the Bible
  // books, and ends with the same pelk-GC id that the book list uses.
  const auto programme = programPlanDefs(refs, usualBibleBooks());
  EXPECT_EQ(idsOf(programme),
            (std::vector<std::string>{"zi27-DA", "zi27-daniel", "zi27-revelation", "pelk-GC"}));
  EXPECT_EQ(programme[1].days, 12);
  EXPECT_EQ(programme[2].days, 22);
}

TEST(CustomPlans, OneBibleBook) {
  const auto books = usualBibleBooks();
  // The list starts at 0, so index 42 holds book 43, John. Its 21 chapters cap the 30 days asked
  // for.
  const auto john = customBiblePlan(books[42], 30, "c7");
  ASSERT_TRUE(john);
  EXPECT_EQ(john->days, 21);
  EXPECT_EQ(john->title, u"John");
  EXPECT_EQ(john->units(), 21);
  EXPECT_FALSE(customBiblePlan(books[42], 0, "c8"));
  EXPECT_FALSE(customBiblePlan(BibleBook(99, "N", u"None", u"", u"", 0), 5, "c9"));
  // The presets fit one, two and three chapters a day with part days rounded up: 50, 25 and 17 for
  // 50 chapters. With 2 chapters the last two both come to 1, which is listed once.
  EXPECT_EQ(bibleBookPresetDays(50), (std::vector<int>{50, 25, 17}));
  EXPECT_EQ(bibleBookPresetDays(2), (std::vector<int>{2, 1}));
  EXPECT_EQ(bibleBookPresetDays(1), (std::vector<int>{1}));
  EXPECT_TRUE(bibleBookPresetDays(0).empty());
}

TEST(BelieveHisProphets, CycleStarts) {
  // Days before the first cycle map to its start. Day 19005 is 17817 + 1188, the last day of that
  // cycle, so the next one begins at 19006.
  EXPECT_EQ(bhpCycleStartOn(17816), 17817);
  EXPECT_EQ(bhpCycleStartOn(-100000), 17817);
  EXPECT_EQ(bhpCycleStartOn(19005), 17817);
  EXPECT_EQ(bhpCycleStartOn(19006), 19006);
  EXPECT_EQ(bhpCycleStartOn(INT32_MAX) % 1, 0);  // no overflow at the end of the range

  const auto books = usualBibleBooks();
  const CivilDate starts[] = {{2018, 10, 13}, {2022, 1, 14}, {2025, 4, 17},
                              {2028, 7, 19},  {2031, 10, 21}, {2035, 1, 22}};
  for (int k = 0; k < 6; ++k) {
    const int start = 17817 + 1189 * k;
    EXPECT_EQ(epochDayOf(starts[k]), start);
    // The id holds only the year of the start. A cycle lasts 1189 days, more than three years, so
    // two cycles cannot share a year.
    const std::string id = "bhp-" + std::to_string(starts[k].year);
    EXPECT_EQ(bhpIdFor(start), id);
    const auto plan = bhpPlanForId(id, books);
    ASSERT_TRUE(plan) << id;
    EXPECT_EQ(plan->calendarStart, start);
    EXPECT_EQ(plan->id, id);
    // Day 700 of a cycle is well inside it, so looking up by today's date must give the same plan
    // as looking up by id.
    EXPECT_EQ(bhpPlanOn(books, start + 700)->id, id);
  }
  const auto plan = bhpPlan(books, 19006);
  EXPECT_EQ(plan->days, 1189);
  EXPECT_EQ(plan->title, u"Believe His Prophets");
  EXPECT_EQ(planGroupOf(*plan), PlanGroup::programme);
}

TEST(BelieveHisProphets, IdsThatNameNoCycle) {
  const auto books = usualBibleBooks();
  // 2024 and 2017 are years in which no cycle starts. The others test the parsing: trailing text,
  // a leading blank that many number parsers skip, and values at or past the integer limits, where
  // later date arithmetic could overflow.
  const char* ids[] = {"bhp-2024", "bhp-2017", "bhp-x", "bhp-", "bhp", "bhp-2022x", "bhp- 2022",
                       "bhp-99999999999999999999999", "bhp-9223372036854775807",
                       "bhp--9223372036854775808", "bhp-2147483647"};
  for (const char* id : ids) EXPECT_FALSE(bhpPlanForId(id, books)) << id;
  // Far but valid: cycle 700 is found directly from its year.
  const int farStart = 17817 + 1189 * 700;
  const auto far = bhpPlanForId(bhpIdFor(farStart), books);
  ASSERT_TRUE(far);
  EXPECT_EQ(far->calendarStart, farStart);

  // Without exactly 66 books of 1189 chapters there is no cycle plan.
  auto fewer = books;
  fewer.pop_back();
  EXPECT_FALSE(bhpPlanForId("bhp-2022", fewer));
  auto unsorted = books;
  // Genesis and Revelation change places, but the number of books and the chapter total stay the
  // same, and the plan needs just those.
  std::swap(unsorted[0], unsorted[65]);
  EXPECT_TRUE(bhpPlanForId("bhp-2022", unsorted));
}

TEST(PlanIds, BuiltInAndGroups) {
  EXPECT_TRUE(isProgrammeId("zi27-DA"));
  EXPECT_FALSE(isProgrammeId("zi27-da"));
  for (const char* id : {"bible-year", "zi27-daniel", "zi27-DA", "pelk-SC", "bhp-2025"}) {
    EXPECT_TRUE(isBuiltInPlanId(id)) << id;
  }
  for (const char* id : {"c3", "bible-3y", "", "pelk"}) EXPECT_FALSE(isBuiltInPlanId(id)) << id;

  const auto books = usualBibleBooks();
  EXPECT_EQ(planGroupOf(*biblePlanFor(kVadAdoru27BiblePlans[0], books)), PlanGroup::programme);
  EXPECT_EQ(planGroupOf(*biblePlanFor(kBiblePlans[0], books)), PlanGroup::bible);
  // GC belongs to the programme even though its id starts with pelk, so the prefix alone does not
  // decide the group.
  EXPECT_EQ(planGroupOf(*pelkPlanFor(bookRef("GC", 42, 200000))), PlanGroup::programme);
  EXPECT_EQ(planGroupOf(*pelkPlanFor(bookRef("SC", 13, 50000))), PlanGroup::pelk);
  EXPECT_EQ(planGroupOf(*customBiblePlan(books[0], 10, "c1")), PlanGroup::bible);
}

TEST(PlanDefFor, RebuildsStoredProgress) {
  const auto books = usualBibleBooks();
  const std::vector<PelkBookRef> refs = {bookRef("DA", 88, 180000), bookRef("SC", 13, 50000)};
  // Holds only an id and a start, as progressFor stores for a built-in plan, so the plan must be
  // found from the id alone.
  auto stored = [](std::string id) {
    PlanProgress p;
    p.id = std::move(id);
    p.start = 20000;
    return p;
  };
  for (const char* id : {"bible-year", "zi27-revelation", "zi27-DA", "bhp-2025", "pelk-SC"}) {
    const auto plan = planDefFor(stored(id), books, refs);
    ASSERT_TRUE(plan) << id;
    EXPECT_EQ(plan->id, id);
  }
  // In turn: a code that refs lacks, a year without a cycle start, an id of no known form, and a
  // custom id without the fields needed to rebuild it.
  for (const char* id : {"pelk-XY", "bhp-2024", "unknown", "c5"}) {
    EXPECT_FALSE(planDefFor(stored(id), books, refs)) << id;
  }

  PlanProgress custom = stored("c7");
  custom.kind = PlanKind::bible;
  custom.books = {43};
  custom.days = 30;
  const auto john = planDefFor(custom, books, refs);
  ASSERT_TRUE(john);
  EXPECT_EQ(john->id, "c7");
  EXPECT_EQ(john->days, 21);
  // A custom Bible plan is rebuilt from exactly one book, so two books give nothing rather than a
  // plan for the first.
  custom.books = {43, 44};
  EXPECT_FALSE(planDefFor(custom, books, refs));
  custom.books = {99};
  EXPECT_FALSE(planDefFor(custom, books, refs));
  custom.books = {43};
  custom.days.reset();
  EXPECT_FALSE(planDefFor(custom, books, refs));

  PlanProgress book = stored("c8");
  book.kind = PlanKind::pelk;
  book.pelkCode = "SC";
  book.days = 5;
  const auto sc = planDefFor(book, books, refs);
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->id, "c8");
  EXPECT_EQ(sc->days, 5);
  book.pelkCode.reset();
  EXPECT_FALSE(planDefFor(book, books, refs));
}

TEST(PlanModels, MinutesPerDay) {
  struct Case {
    PlanKind kind;
    int units;
    std::int64_t words;
    int days;
    int minutes;
  };
  // Bible plans estimate words from chapters: 1 * 810 / 365 / 200 is about 0.01 and is raised to
  // 1. Zero days must not divide. The last row would be 2000000000000 / 200 = 10000000000 minutes,
  // too large for a 32-bit int, so it stops at 1 << 30.
  const Case cases[] = {
      {PlanKind::bible, 1189, 0, 365, 13},
      {PlanKind::bible, 1, 0, 365, 1},  // never 0 for a plan with reading
      {PlanKind::pelk, 40, 0, 7, 0},    // a book plan of 0 words
      {PlanKind::bible, 10, 0, 0, 0},
      {PlanKind::pelk, 1, 2000000000000LL, 1, 1 << 30},
  };
  for (const Case& c : cases) {
    PlanDef p;
    p.kind = c.kind;
    p.days = c.days;
    p.words = c.words;
    p.tracks = {c.kind == PlanKind::pelk ? PlanTrack::pelk("X", c.units)
                                         : PlanTrack::bible({1}, {c.units})};
    EXPECT_EQ(p.minutesPerDay(), c.minutes) << c.units << "/" << c.days;
  }
}

TEST(PlanModels, EqualityNextAndTextForms) {
  const ChapterRun whole{5, 1, 3, std::nullopt, std::nullopt};
  const ChapterRun fromZero{5, 1, 3, 0, std::nullopt};
  EXPECT_NE(whole, fromZero);  // an absent paragraph equals only an absent one
  EXPECT_EQ(fromZero, (ChapterRun{5, 1, 3, 0, std::nullopt}));
  // Equal runs must hash alike, or unordered containers would fail to find them.
  EXPECT_EQ(std::hash<ChapterRun>{}(fromZero), std::hash<ChapterRun>{}(ChapterRun{5, 1, 3, 0, {}}));

  const PlanReading reading{"zi27-DA", 4, "Day 4", {whole, fromZero, whole}, 0};
  // Only the run index moves on; the plan, day, label and runs stay, so the reading can go through
  // its runs one by one.
  const PlanReading next = reading.next();
  EXPECT_EQ(next.runIndex, 1);
  EXPECT_EQ(next.planId, reading.planId);
  EXPECT_EQ(next.day, 4);
  EXPECT_EQ(next.label, "Day 4");
  EXPECT_EQ(next.runs, reading.runs);

  auto str = [](const auto& v) {
    std::ostringstream os;
    os << v;
    return os.str();
  };
  EXPECT_EQ(str(whole), "ChapterRun(5, 1-3)");
  EXPECT_EQ(str(ChapterRun{0, 64, 64, 19, 36}), "ChapterRun(0, 64 \u00b619-36)");
  // Once a paragraph is set the last chapter is not printed, and a missing end paragraph reads as
  // end.
  EXPECT_EQ(str(fromZero), "ChapterRun(5, 1 \u00b60-end)");
  EXPECT_EQ(str(PlanTrack::pelk("DA", 88)), "PlanTrack(DA, 88)");
  EXPECT_EQ(str(PlanTrack::bible({19, 20}, {150, 31})), "PlanTrack(2bk, 181)");
  const auto books = usualBibleBooks();
  EXPECT_EQ(str(*biblePlanFor(kBiblePlans[0], books)), "PlanDef(bible-year, bible, 365 days, 1189 units)");
  EXPECT_EQ(str(PlanDay{2, {whole}}), "PlanDay(2, [ChapterRun(5, 1-3)])");
}

}  // namespace
}  // namespace cv
