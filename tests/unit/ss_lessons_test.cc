// Sabbath School rules without a display: the calendar against pinned local dates, the quarter
// choice, date and kicker texts, brand palettes, lesson block kinds and quotation splits, the
// scroll-effect formulas and picture paths, and the rows, units, labels and share texts of the
// quarter, week, day and teacher screens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "data/repository.h"
#include "models/sabbath_school.h"
#include "platform/text.h"
#include "platform/worker_pool.h"
#include "screens/sabbath_school/ss_backdrop_model.h"
#include "screens/sabbath_school/ss_blocks_model.h"
#include "screens/sabbath_school/ss_day_model.h"
#include "screens/sabbath_school/ss_quarter_model.h"
#include "screens/sabbath_school/ss_week_model.h"
#include "support/fake_memory_pressure.h"
#include "support/memory_asset_bundle.h"
#include "support/pump_until.h"

namespace cv {
namespace {

using text::u16;

// Builds small quarters, weeks, days and blocks in memory and passes them to the functions that
// decide what the lesson screens show. The helpers from here on fill in plain defaults, so a test
// spells out only the fields it is about. Dates stay day/month/year texts inside the models and
// are parsed by the code under test, while today's date is always an argument. Tests that choose
// among quarters need a repository and get one over an in-memory bundle; the others call the
// functions directly on the built values.
LessonBlock block(const char* type, const char* x) { return LessonBlock(type, u16(x)); }

SsDay day(int number, const char* name, const char* title, const char* date, std::vector<LessonBlock> blocks = {}) {
  return SsDay(number, u16(name), u16(title), date, std::move(blocks));
}

// The title is made from the number, so week 5 is called Title 5, and the expected share texts and
// headings below count on that.
SsWeek week(int number, const char* start, const char* end, std::vector<SsDay> days = {},
            std::optional<SsInsideStory> story = std::nullopt, const char* memory = "", const char* ref = "") {
  return SsWeek(number, u16("Title " + std::to_string(number)), start, end, u16(memory), u16(ref), std::move(days),
                std::move(story));
}

// The default colours are two dark browns that give a palette with white text. Tests that need no
// palette pass empty colours, and the title and date line are fixed because the share texts quote
// them.
SsQuarter quarter(std::string id, std::vector<SsWeek> weeks, std::string lang = "en", const char* primary = "#7B3F2B",
                  const char* dark = "#4A2419", const char* description = "") {
  return SsQuarter(std::move(id), std::move(lang), u"Lessons of Faith", u16(description), u"Jan \u00B7 Mar 2025",
                   primary, dark, std::move(weeks));
}

// Passing 0 blocks gives a story that is present but has nothing to show, which the story day rule
// treats like no story.
SsInsideStory story(const char* date, int blocks = 1) {
  std::vector<LessonBlock> b;
  for (int i = 0; i < blocks; ++i) b.push_back(block("p", "Story paragraph."));
  return SsInsideStory(u"A Story", u"By someone", date, std::move(b));
}

constexpr CivilDate on(int y, int m, int d) { return CivilDate{y, m, d}; }

TEST(SsCalendarTest, WhenAndCurrentWeekAndDayCompareCalendarDates) {
  struct Case {
    CivilDate today;
    const char *start, *end;
    SsWhen when;
  } cases[] = {
      {on(2025, 1, 4), "4/1/2025", "10/1/2025", SsWhen::current},  // start day inclusive
      {on(2025, 1, 10), "4/1/2025", "10/1/2025", SsWhen::current},  // end day inclusive
      {on(2025, 1, 11), "4/1/2025", "10/1/2025", SsWhen::past},
      {on(2025, 1, 3), "4/1/2025", "10/1/2025", SsWhen::future},
      {on(2025, 1, 10), "", "10/1/2025", SsWhen::current},  // one readable end serves as both
      {on(2025, 1, 9), "", "10/1/2025", SsWhen::future},
      {on(2025, 1, 4), "4/1/2025", "31/2/2025", SsWhen::current},
      {on(2025, 1, 4), "", "soon", SsWhen::future},  // neither parses
  };
  // Both ends of a range are inclusive. When only one end can be read it stands for both, so the
  // range shrinks to a single day: with 31/2/2025 as its end, a week starting on 4 January is
  // current on that day.
  for (const auto& c : cases) {
    EXPECT_EQ(ssWhen(c.today, c.start, c.end), c.when) << c.start << " " << c.end;
  }
  EXPECT_EQ(toString(SsWhen::current), "SsWhen.current");

  // The middle week has neither dates nor days. It sits between two dated ones to show that the
  // search passes over it and still returns the position in the full list.
  const SsQuarter q = quarter("2025-1", {week(1, "28/12/2024", "3/1/2025", {day(1, "Sat", "", "28/12/2024")}),
                                         week(2, "", "", {}),
                                         week(3, "4/1/2025", "10/1/2025",
                                              {day(1, "Sat", "", "4/1/2025"), day(2, "Sun", "", "5/1/2025")})});
  // The result is a position counted from 0, not the week's number, and -1 means that no week
  // holds the date.
  EXPECT_EQ(ssCurrentWeek(q, on(2025, 1, 1)), 0);
  EXPECT_EQ(ssCurrentWeek(q, on(2025, 1, 5)), 2);  // the week without dates is never current
  EXPECT_EQ(ssCurrentWeek(q, on(2025, 1, 11)), -1);
  EXPECT_EQ(ssCurrentDay(q.weeks()[2], on(2025, 1, 5)), 1);
  // 6 January lies inside the week, but no day carries that date. Unlike weeks, days match only on
  // their own date.
  EXPECT_EQ(ssCurrentDay(q.weeks()[2], on(2025, 1, 6)), -1);
}

TEST(SsCalendarTest, DateTextsAndKickers) {
  const std::vector<std::string> months = ssMonths();
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(ssFormatDate(months, "4/1/2025"), "Jan 04");
  EXPECT_EQ(ssFormatDate(months, "25/12/2025"), "Dec 25");
  EXPECT_EQ(ssFormatDate(months, "31/4/2026"), "");
  EXPECT_EQ(ssFormatRange(months, "29/3/2025", "4/4/2025"), "Mar 29 \u2013 Apr 04");
  // With one readable end the range shows that date alone, without a dash; with none it is empty.
  EXPECT_EQ(ssFormatRange(months, "29/3/2025", "x"), "Mar 29");
  EXPECT_EQ(ssFormatRange(months, "", "4/4/2025"), "Apr 04");
  EXPECT_EQ(ssFormatRange(months, "", ""), "");
  // The list must hold exactly twelve names. March and January are still present in this shorter
  // one, so the empty results come from its length and not from a missing name.
  const std::vector<std::string> eleven(months.begin(), months.end() - 1);
  EXPECT_EQ(ssFormatRange(eleven, "29/3/2025", "4/4/2025"), "");
  EXPECT_EQ(ssFormatDate(eleven, "4/1/2025"), "");

  // Counts up to thirteen are spelled out and fourteen is written in digits. The noun does not
  // change with the count, and zero or less gives no text.
  EXPECT_EQ(ssWeeksKicker(13), "THIRTEEN WEEKS");
  EXPECT_EQ(ssWeeksKicker(14), "14 WEEKS");
  EXPECT_EQ(ssWeeksKicker(1), "ONE WEEKS");
  EXPECT_EQ(ssWeeksKicker(0), "");
  EXPECT_EQ(ssWeeksKicker(-3), "");

  const std::pair<const char*, const char*> kickers[] = {
      {"2026-1", "QUARTER 1 \u00B7 2026"}, {"2026-01", "QUARTER 1 \u00B7 2026"}, {"2026-5", ""},
      {"2026-0", ""}, {"0-1", ""}, {"2026", ""}, {"2026-1-1", ""}, {"x-1", ""}, {"2026-q", ""}};
  // An id is a year and a quarter from 1 to 4. A leading zero is read as a number, so 2026-01
  // equals 2026-1, while a third part, year 0 or a letter gives an empty kicker.
  for (const auto& [id, kicker] : kickers) EXPECT_EQ(ssQuarterKicker(id), kicker) << id;
}

TEST(SsCalendarTest, BrandColoursAndPalettes) {
  const auto navy = rgb(0x1F4E79);
  // Hex digits may be in either case, with one optional # and white space around them. Eight
  // digits are accepted when the first pair, the alpha, is FF.
  for (const char* text : {"#1F4E79", "1f4e79", "FF1F4E79", "  #1f4E79 "}) EXPECT_EQ(ssBrandColor(text), navy) << text;
  // The first text is well formed but half transparent, so it is refused: contrast can be worked
  // out only for an opaque colour. The others have five digits, two signs, a letter outside hex,
  // or no digits.
  for (const char* text : {"801F4E79", "#1F4E7", "##1F4E79", "#1G4E79", "", "#"}) {
    EXPECT_EQ(ssBrandColor(text), std::nullopt) << text;
  }
  // Contrast is (lighter + 0.05) / (darker + 0.05) on luminances, so white on black gives 1.05 /
  // 0.05 = 21, and a colour on itself gives 1.
  EXPECT_NEAR(ssContrastRatio(rgb(0), rgb(0xFFFFFF)), 21.0, 1e-9);
  EXPECT_NEAR(ssContrastRatio(rgb(0x777777), rgb(0x777777)), 1.0, 1e-9);

  const auto palette = [](const char* a, const char* b) { return ssHeroPalette(quarter("2025-1", {}, "en", a, b)); };
  // Two dark browns: white text.
  auto brown = palette("#7B3F2B", "#4A2419");
  ASSERT_TRUE(brown);
  EXPECT_EQ(brown->foreground, rgb(0xFFFFFF));
  EXPECT_EQ(brown->primary, rgb(0x7B3F2B));
  // Two light colours: black text.
  auto light = palette("#F5E6A8", "#D8F0FF");
  ASSERT_TRUE(light);
  EXPECT_EQ(light->foreground, rgb(0));
  // One colour of each kind, where neither black nor white reaches 4.5 against both.
  EXPECT_FALSE(palette("#FFFFFF", "#000000"));
  // White on the lighter grey gives 1.05 / 0.35 = 3, and black on the darker one 0.15 / 0.05 = 3.
  // One text colour has to serve both, so there is no palette.
  EXPECT_FALSE(palette("#595959", "#959595"));  // luminances 0.1 and 0.3: a worst ratio of 3 either way
  // A colour that cannot be read, here because of its alpha, costs the whole palette; the good one
  // is not used for both.
  EXPECT_FALSE(palette("#7B3F2B", "80FFFFFF"));
  EXPECT_FALSE(palette("", "#4A2419"));
  // One brand colour for both fields always has a palette.
  for (const char* c : {"#777777", "#767676", "#808080", "#FF0000", "#00FF00", "#0000FF"}) {
    // For one colour the contrasts with white and with black multiply to 21, so the better of them
    // is at least the square root of 21, about 4.58, which is above 4.5. The greys listed lie
    // close to that worst case.
    EXPECT_TRUE(palette(c, c)) << c;
  }
}

// A repository over an index and quarter files only.
struct SsRepo {
  // Fills the bundle first and then loads, because the repository reads the index and the quarter
  // files from it. The constructor returns only after the load has ended, so tests can query the
  // repository at once.
  explicit SsRepo(std::string index, std::vector<std::pair<std::string, std::string>> files) {
    bundle.put("assets/data/ss_index.json", std::move(index));
    for (auto& [name, body] : files) bundle.put("assets/data/" + name, std::move(body));
    repo = std::make_unique<ContentRepository>(bundle, memory, pool);
    // ASSERT_TRUE returns from the function and cannot be used in a constructor, so a failed load
    // is recorded here and the test goes on.
    EXPECT_TRUE(test::waitFor(repo->load("kjv", "md")));
  }
  // Members are destroyed in reverse order, so the repository declared last goes before the pool,
  // the bundle and the memory source it was given.
  WorkerPool pool{1};
  MemoryAssetBundle bundle;
  FakeMemoryPressure memory;
  std::unique_ptr<ContentRepository> repo;
};

// Writes two weeks of a single day each: the first on the start date, the second on the end date.
// The quarter thus spans the whole period while most of its dates lie in no week. An empty start
// gives a quarter without weeks.
std::string quarterFile(const std::string& id, const std::string& lang, const std::string& start,
                        const std::string& end) {
  std::string weeks;
  if (!start.empty()) {
    weeks = R"({"number":1,"title":"W","startDate":")" + start + R"(","endDate":")" + start +
            R"(","days":[]},{"number":2,"title":"W2","startDate":")" + end + R"(","endDate":")" + end +
            R"(","days":[]})";
  }
  return R"({"id":")" + id + R"(","lang":")" + lang + R"(","title":"Q )" + id + R"(","weeks":[)" + weeks + "]}";
}

TEST(SsCalendarTest, QuarterOnPicksCurrentThenFirstFutureThenLastPast) {
  // The index is not in date order and names one file that the bundle lacks. The results below
  // therefore show that the choice does not follow the index order and passes over a quarter that
  // cannot be read.
  SsRepo r(R"([{"lang":"en","id":"2026-2","file":"b.json"},{"lang":"en","id":"2025-4","file":"a.json"},
              {"lang":"en","id":"2025-3","file":"c.json"},
              {"lang":"en","id":"2026-9","file":"missing.json"},
              {"lang":"sn","id":"2025-4","file":"sn.json"},{"lang":"en-teacher","id":"2025-4","file":"t.json"}])",
           {{"a.json", quarterFile("2025-4", "en", "27/9/2025", "26/12/2025")},
            {"b.json", quarterFile("2026-2", "en", "4/4/2026", "26/6/2026")},
            {"c.json", quarterFile("2025-3", "en", "28/6/2025", "26/9/2025")},
            {"sn.json", quarterFile("2025-4", "sn", "27/9/2025", "26/12/2025")},
            {"t.json", quarterFile("2025-4", "en-teacher", "27/9/2025", "26/12/2025")}});
  const ContentRepository& repo = *r.repo;
  // A null result becomes the word none, so a wrong choice shows up as a readable difference and
  // not as a crash.
  const auto idOn = [&](std::string_view lang, CivilDate today) {
    const SsQuarter* q = ssQuarterOn(repo, lang, today);
    return q ? q->id() : std::string("none");
  };
  EXPECT_EQ(idOn("en", on(2025, 12, 26)), "2025-4");  // the last day of the last week
  EXPECT_EQ(idOn("en", on(2025, 12, 27)), "2026-2");  // in the gap: the first future one
  // 1 July falls between the two weeks of this quarter, so what counts is the span from its first
  // week to its last, not a single week.
  EXPECT_EQ(idOn("en", on(2025, 7, 1)), "2025-3");
  EXPECT_EQ(idOn("en", on(2027, 1, 1)), "2026-2");    // all past: the last one
  EXPECT_EQ(idOn("en", on(2020, 1, 1)), "2025-3");    // all future: the first one
  EXPECT_EQ(idOn("xx", on(2025, 7, 1)), "none");

  // Languages: teacher editions are not offered; the stored one when listed.
  EXPECT_EQ(ssLanguages(repo), (std::vector<std::string>{"en", "sn"}));
  EXPECT_EQ(ssLanguageOf(repo, "sn"), "sn");
  // A stored language that is not offered falls back to en, whether it is unknown or a teacher
  // edition.
  EXPECT_EQ(ssLanguageOf(repo, "nd"), "en");
  EXPECT_EQ(ssLanguageOf(repo, "en-teacher"), "en");

  const SsQuarter* lesson = repo.ssQuarter("en", "2025-4");
  ASSERT_TRUE(lesson);
  // The teacher edition is found under the same quarter id in the language with -teacher added.
  // The pointers are compared, so it must be the repository's own object and not an equal copy.
  EXPECT_EQ(ssTeacherQuarter(repo, *lesson), repo.ssQuarter("en-teacher", "2025-4"));
  // A teacher edition has no teacher edition of its own, so the lookup ends here.
  EXPECT_EQ(ssTeacherQuarter(repo, *repo.ssQuarter("en-teacher", "2025-4")), nullptr);
  // The teacher weeks have no sections, so they count as missing.
  EXPECT_EQ(ssTeacherWeek(repo, *lesson, lesson->weeks()[0]), nullptr);
}

TEST(SsCalendarTest, AQuarterWithoutWeeksCountsAsFuture) {
  SsRepo r(R"([{"lang":"en","id":"2025-3","file":"c.json"},{"lang":"en","id":"2025-0","file":"empty.json"}])",
           {{"c.json", quarterFile("2025-3", "en", "28/6/2025", "26/9/2025")},
            {"empty.json", quarterFile("2025-0", "en", "", "")}});
  EXPECT_EQ(ssQuarterOn(*r.repo, "en", on(2025, 7, 1))->id(), "2025-3");  // current beats it
  // By 1 December the dated quarter, which ended on 26 September, is past. The one without weeks
  // counts as future and so comes before any past one.
  EXPECT_EQ(ssQuarterOn(*r.repo, "en", on(2025, 12, 1))->id(), "2025-0");  // the first future one
}

TEST(SsCalendarTest, OnlyTeacherEditionsAreOfferedWhenAlone) {
  SsRepo r(R"([{"lang":"en-teacher","id":"2025-4","file":"t.json"}])",
           {{"t.json", quarterFile("2025-4", "en-teacher", "27/9/2025", "26/12/2025")}});
  // With nothing else in the index the list would be empty, so here the teacher edition is
  // offered, and a stored en leads to it.
  EXPECT_EQ(ssLanguages(*r.repo), (std::vector<std::string>{"en-teacher"}));
  EXPECT_EQ(ssLanguageOf(*r.repo, "en"), "en-teacher");
}

TEST(SsBlocksTest, KindsAndQuotationSplits) {
  // The block type decides first: a head stays a heading even when it begins with Read, and a
  // quote needs no marks. For a p the text decides. A prompt begins with the capitalised word
  // Read, and Reading does not count. A quotation needs curly marks and a reference at its end,
  // with a line break inside or white space after it allowed.
  const struct {
    const char* type;
    const char* x;
    SsBlockKind kind;
  } kinds[] = {
      {"p", "Read Genesis 1:1-5.", SsBlockKind::readPrompt},
      {"p", "   Read Genesis 1:1-5.", SsBlockKind::readPrompt},
      {"p", "\u00A0Read John 3:16.", SsBlockKind::readPrompt},  // NBSP is white space
      {"p", "Reading the Gospels is good.", SsBlockKind::prose},
      {"p", "read John 3:16.", SsBlockKind::prose},
      {"p", "\u201CBe still, and know that I am God.\u201D (Ps. 46:10).", SsBlockKind::quote},
      {"p", "\u201CBe still,\nand know.\u201D (Ps. 46:10)\u00A0", SsBlockKind::quote},
      {"p", "\"Be still, and know that I am God.\" (Ps. 46:10).", SsBlockKind::prose},
      {"head", "Read this", SsBlockKind::heading},
      {"quote", "Anything", SsBlockKind::quote},
      {"day", "Plain text", SsBlockKind::prose},
  };
  for (const auto& k : kinds) EXPECT_EQ(ssBlockKind(block(k.type, k.x)), k.kind) << k.x;
  EXPECT_EQ(toString(SsBlockKind::readPrompt), "SsBlockKind.readPrompt");

  // A reference may have up to 60 characters. Sixty letters and a digit make 61 and stay in the
  // text, while 59 and a digit make 60 and are split off.
  const std::string sixty(60, 'a');
  const struct {
    std::string in;
    std::optional<std::u16string> ref;
    std::u16string shown;
  } splits[] = {
      {"\u201CBe still, and know that I am God.\u201D (Ps. 46:10).", u"Ps. 46:10",
       u"\u201CBe still, and know that I am God.\u201D"},
      {"Faith is the substance of things hoped for (Heb. 11:1)", u"Heb. 11:1",
       u"Faith is the substance of things hoped for"},
      {"A quote (from the author)", std::nullopt, u"A quote (from the author)"},
      {"  Text (" + sixty + "1) ", std::nullopt, u16("Text (" + sixty + "1)")},
      {"Text (" + sixty.substr(1) + "1)", u16(sixty.substr(1) + "1"), u"Text"},
      {"Text (Ps (1) 2)", std::nullopt, u"Text (Ps (1) 2)"},
      {"\u201CLine one\nline two.\u201D (John 1:1)", u"John 1:1", u"\u201CLine one\nline two.\u201D"},
  };
  // Only a last pair of brackets that holds a digit and no inner brackets is taken as a reference.
  // When it is refused the text keeps it, though the white space around the whole is still
  // trimmed.
  for (const auto& s : splits) {
    const SsQuoteSplit got = ssSplitQuote(u16(s.in));
    EXPECT_EQ(got.reference, s.ref) << s.in;
    EXPECT_EQ(got.text, s.shown) << s.in;
  }
  // What a unit shows: the split text for a quotation, the raw text otherwise.
  EXPECT_EQ(ssUnitText(block("quote", "Faith (Heb. 11:1)")), u"Faith");
  // An ordinary paragraph is returned untouched, with its outer spaces and its reference; only
  // quotations are split and trimmed.
  EXPECT_EQ(ssUnitText(block("p", "  Plain (Heb. 11:1) ")), u"  Plain (Heb. 11:1) ");
}

TEST(SsBlocksTest, ClosingSectionStart) {
  const auto start = [](std::initializer_list<const char*> types) {
    std::vector<LessonBlock> blocks;
    for (const char* t : types) blocks.push_back(block(t, "x"));
    return ssTrailingSectionStart(blocks);
  };
  // The result is the position of the last heading, provided that something stands before it and
  // only plain paragraphs follow it. Here that heading is block 3, with two paragraphs after it.
  EXPECT_EQ(start({"head", "p", "p", "head", "p", "p"}), 3);
  EXPECT_EQ(start({"head", "p", "p"}), -1);          // the first block
  EXPECT_EQ(start({"p", "p", "head"}), -1);          // the last block
  EXPECT_EQ(start({"p", "head", "p", "quote"}), -1); // followed by a quotation
  EXPECT_EQ(start({"p", "p"}), -1);
  EXPECT_EQ(start({}), -1);
}

TEST(SsBackdropTest, ScrollEffectsAndPlates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ssCurtainOpacity(0, 200), 1.0);
  EXPECT_EQ(ssAppBarTitleOpacity(0, 200), 0.0);
  EXPECT_EQ(ssDayBarFeather(0, 200, 230), 0.0);
  // The curtain fades in step with the scroll: 110 of 200 is 0.55, which leaves 0.45. The title
  // only begins to appear at that same point, so it is still 0 in the next check.
  EXPECT_NEAR(ssCurtainOpacity(110, 200), 0.45, 1e-12);
  EXPECT_EQ(ssAppBarTitleOpacity(110, 200), 0.0);
  EXPECT_EQ(ssDayBarFeather(110, 200, 230), 40.0);
  EXPECT_EQ(ssCurtainOpacity(200, 200), 0.0);
  EXPECT_EQ(ssAppBarTitleOpacity(200, 200), 1.0);
  // The feather is 0 at the top and 40 halfway, then shrinks with the distance left: 230 - 200 is
  // 30, giving 160 * 30 / 230 or about 20.9. From 230 on it is 0 again.
  EXPECT_NEAR(ssDayBarFeather(200, 200, 230), 160.0 * 30 / 230, 1e-9);
  EXPECT_EQ(ssDayBarFeather(230, 200, 230), 0.0);
  EXPECT_EQ(ssDayBarFeather(400, 200, 230), 0.0);
  // 155 of 200 is 0.775, halfway between 0.55 and 1, so the title is at half strength.
  EXPECT_NEAR(ssAppBarTitleOpacity(155, 200), (155.0 / 200 - 0.55) / (1 - 0.55), 1e-15);
  // A height that is zero, negative, infinite or not a number cannot be divided by. The effects
  // then switch in one step: the start state at offset 0 and the end state as soon as there is any
  // scroll.
  for (double h : {0.0, nan, -5.0, inf}) {
    EXPECT_EQ(ssCurtainOpacity(0, h), 1.0) << h;
    EXPECT_EQ(ssCurtainOpacity(1, h), 0.0) << h;
    EXPECT_EQ(ssAppBarTitleOpacity(0, h), 0.0) << h;
    EXPECT_EQ(ssAppBarTitleOpacity(1, h), 1.0) << h;
  }
  // An offset that is not a number is treated as scrolled past, so the curtain is gone and the
  // title readable.
  EXPECT_EQ(ssCurtainOpacity(nan, 200), 0.0);
  EXPECT_EQ(ssAppBarTitleOpacity(nan, 200), 1.0);
  EXPECT_EQ(ssDayBarFeather(nan, 200, 230), 0.0);
  EXPECT_EQ(ssDayBarFeather(100, 200, 0), 0.0);
  // The offset is held between 0 and three times the height, here 3 * 230 = 690. A height below 1
  // counts as 1, which is why 0.5 gives a limit of 3 and not 1.5.
  EXPECT_EQ(ssTrackedOffset(5000, 230), 690.0);
  EXPECT_EQ(ssTrackedOffset(-3, 230), 0.0);
  EXPECT_EQ(ssTrackedOffset(2, 0.5), 2.0);
  EXPECT_EQ(ssTrackedOffset(9, 0.5), 3.0);
  // The stop is where the fade begins, as a share of the height: 30 before the end of 230 is 200 /
  // 230. A short picture gets a shorter fade, 20 instead of 30 at height 60, and height 0 gives 1
  // without a division.
  EXPECT_EQ(ssPlateFadeStop(230, 30), 200.0 / 230);
  EXPECT_EQ(ssPlateFadeStop(60, 30), 40.0 / 60);
  EXPECT_EQ(ssPlateFadeStop(0, 30), 1.0);

  const std::pair<const char*, const char*> quarters[] = {{"2025-4", "assets/backdrops/quarter-4.png"},
                                                          {"2025-7", "assets/backdrops/quarter-4.png"},
                                                          {"2025-0", "assets/backdrops/quarter-1.png"},
                                                          {"2025-x", "assets/backdrops/quarter-1.png"},
                                                          {"2025", "assets/backdrops/quarter-4.png"},
                                                          {"2025-02", "assets/backdrops/quarter-2.png"}};
  // The quarter is forced into 1 to 4 so that a picture is always named: 7 gives the fourth and 0
  // the first. A part that is no number gives the first, and an id without a dash the fourth.
  for (const auto& [id, path] : quarters) EXPECT_EQ(ssQuarterPlate(id), path) << id;
  const std::pair<int, const char*> weeks[] = {{0, "assets/backdrops/week-01.png"}, {1, "assets/backdrops/week-01.png"},
                                               {9, "assets/backdrops/week-09.png"}, {13, "assets/backdrops/week-13.png"},
                                               {14, "assets/backdrops/week-13.png"}};
  // Week numbers are forced into 1 to 13 in the same way and written with two digits, as in
  // week-09.
  for (const auto& [n, path] : weeks) EXPECT_EQ(ssWeekPlate(n), path) << n;
}

TEST(SsQuarterModelTest, RowsDividersAndShare) {
  // Divider rules: none on the last row, the current one and the one above it.
  const bool expected[] = {true, false, false, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ssRowDivider(i, 5, 2), expected[i]) << i;
  // With no current week every row but the last keeps its divider. The value -1 must not be taken
  // for a position next to row 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ssRowDivider(i, 5, -1), true) << i;
  EXPECT_EQ(ssRowSubtitle("Jan 04 \u2013 Jan 10", "this week", SsWhen::current), "Jan 04 \u2013 Jan 10 \u00B7 this week");
  EXPECT_EQ(ssRowSubtitle("Jan 04 \u2013 Jan 10", "this week", SsWhen::past), "Jan 04 \u2013 Jan 10");
  // An empty range stays empty even for the current week, so the note never stands alone behind a
  // dot.
  EXPECT_EQ(ssRowSubtitle("", "this week", SsWhen::current), "");

  const SsQuarter plain = quarter("2025-1", {}, "en", "", "");
  EXPECT_EQ(ssShareQuarter(plain), "Lessons of Faith\nJan \u00B7 Mar 2025\n\n" + ssCreditParagraph());
  const SsQuarter described = quarter("2025-1", {}, "en", "", "", "  About faith.  ");
  // The description is copied with its own spaces. When there is none, as above, its blank line
  // goes as well and the credit follows the dates directly.
  EXPECT_EQ(ssShareQuarter(described),
            "Lessons of Faith\nJan \u00B7 Mar 2025\n\n  About faith.  \n\n" + ssCreditParagraph());
  EXPECT_NE(ssCreditParagraph().find("Corvella is an independent app"), std::string::npos);
}

// Text over the band behind the quarter's list: a line takes the ink that reads where it lies,
// the palette's light foreground on the band's dark start in the light theme, the page's ink
// further down and past the band.
TEST(SsQuarterModelTest, TextOverTheBandTakesAReadableInk) {
  const SsHeroPalette navy{rgb(0x1F3A5F), rgb(0x0E1E33), rgb(0xFFFFFF)};
  const SsHeroPalette sand{rgb(0xF2D7A0), rgb(0xE0B870), rgb(0x000000)};
  // Text has to be readable on the band and on the page below it, so each theme gives the page's
  // colour and the page's own ink.
  constexpr Rgb lightSurface = rgb(0xFFFBFE), lightInk = rgb(0x1C1B1F);
  constexpr Rgb darkSurface = rgb(0x141218), darkInk = rgb(0xE6E1E5);
  struct Case {
    const SsHeroPalette* palette;
    bool dark;
    double top;
    std::optional<Rgb> ink;  // none: either reads
  };
  const Case cases[] = {
      {&navy, false, 20, rgb(0xFFFFFF)}, {&navy, false, 96, lightInk}, {&navy, false, 300, lightInk},
      {&navy, true, 20, std::nullopt},   {&navy, true, 180, std::nullopt}, {&navy, true, 300, darkInk},
      {&sand, false, 20, std::nullopt},  {&sand, true, 20, std::nullopt},
  };
  for (const Case& c : cases) {
    const SsListBand band = ssListBand(*c.palette, c.dark ? darkSurface : lightSurface, c.dark);
    const Rgb onSurface = c.dark ? darkInk : lightInk;
    // A line of text is 22 high and the band changes colour along it, so the ink is chosen for the
    // top and the bottom together.
    const Rgb ink = ssInkOverBand(band, c.top, c.top + 22, onSurface, c.palette->foreground);
    const std::string where = std::string(c.dark ? "dark " : "light ") + c.palette->primary.hex() + " at " +
                              std::to_string(int(c.top));
    if (c.ink) {
      EXPECT_EQ(ink, *c.ink) << where;
    }
    // This holds for every row, including those where either ink would do: 4.5 is the usual least
    // contrast for body text, and it is checked at both edges of the line.
    for (const double y : {c.top, c.top + 22}) EXPECT_GE(ssContrastRatio(ink, band.at(y)), 4.5) << where << " " << y;
  }
  // The same light surface is passed both times, so the difference in height comes from the theme
  // flag alone.
  EXPECT_DOUBLE_EQ(ssListBand(navy, lightSurface, true).height, 200);
  EXPECT_DOUBLE_EQ(ssListBand(navy, lightSurface, false).height, 120);
  // A band without height has no position to divide by, so it gives the page's surface even at its
  // very start.
  EXPECT_EQ((SsListBand{rgb(0x000000), lightSurface, 0}).at(0), lightSurface);
}

TEST(SsWeekModelTest, DayRowsAndShare) {
  const SsWeek w = week(5, "29/3/2025", "4/4/2025",
                        {day(1, "Sabbath", "Intro", "29/3/2025"), day(2, "Sunday", "Light", "30/3/2025"),
                         day(3, "Monday", "", "bad"), day(4, "Friday", "", "4/4/2025")},
                        story("4/4/2025"), "Be still.", "Ps. 46:10");
  // Today is the second day's date, and the story carries the fourth day's date. The positions
  // below count from 0, hence 1 and 3.
  const SsWeekModel m = ssWeekModel(w, on(2025, 3, 30));
  EXPECT_EQ(m.range, "Mar 29 \u2013 Apr 04");
  EXPECT_EQ(m.kicker, "WEEK 5");
  EXPECT_EQ(m.storyDay, 3);
  EXPECT_EQ(m.currentDay, 1);
  ASSERT_EQ(m.rows.size(), 4u);
  EXPECT_EQ(m.rows[0].subtitle, "Mar 29 \u00B7 Intro");
  EXPECT_EQ(m.rows[1].subtitle, "Mar 30 \u00B7 Light \u00B7 today");
  EXPECT_EQ(m.rows[2].subtitle, "");  // no date, no title
  // A date that cannot be read makes the day future, so such a day is never marked as today.
  EXPECT_EQ(m.rows[2].when, SsWhen::future);
  EXPECT_EQ(m.rows[3].subtitle, "Apr 04 \u00B7 Inside Story");  // a story day without a title
  // This is the quarter list's divider rule with row 1 current in a list of four: rows 0 and 1
  // lose theirs, row 2 keeps it, and the last has none.
  EXPECT_EQ((std::vector<bool>{m.rows[0].divider, m.rows[1].divider, m.rows[2].divider, m.rows[3].divider}),
            (std::vector<bool>{false, false, true, false}));
  const SsDay titled = day(1, "Friday", "Rest", "4/4/2025");
  // A story day with a title of its own names both, joined with the word and; without one the
  // story's label stands in for the title.
  EXPECT_EQ(ssDaySubtitle(ssMonths(), titled, "Inside Story"), "Apr 04 \u00B7 Rest and Inside Story");

  EXPECT_EQ(ssShareWeek(w, m.range), "Week 5 \u2014 Title 5\nMar 29 \u2013 Apr 04\n\nMemory Verse: Be still.\nPs. 46:10\n\n" +
                                         ssCreditParagraph());
  const SsWeek bare = week(2, "", "", {}, std::nullopt, "Be still.");
  // Each part brings its own line breaks, so a missing range or reference leaves no empty line
  // behind.
  EXPECT_EQ(ssShareWeek(bare, ""), "Week 2 \u2014 Title 2\n\nMemory Verse: Be still.\n\n" + ssCreditParagraph());
  const SsWeek none = week(2, "", "");
  EXPECT_EQ(ssShareWeek(none, ""), "Week 2 \u2014 Title 2\n\n" + ssCreditParagraph());
}

TEST(SsDayModelTest, StoryDay) {
  // A week takes its days by value, so each call makes a fresh list instead of sharing one that
  // has been moved away.
  const auto days = [] {
    return std::vector<SsDay>{day(1, "Sat", "", "29/3/2025"), day(2, "Sun", "", "30/3/2025"),
                              day(3, "Mon", "", "31/3/2025")};
  };
  // The story goes to the day with the same date. If no day matches or the story has no date, it
  // goes to the last day, here position 2.
  EXPECT_EQ(ssInsideStoryDay(week(1, "", "", days(), story("30/3/2025"))), 1);
  EXPECT_EQ(ssInsideStoryDay(week(1, "", "", days(), story("1/1/2030"))), 2);  // dated like no day
  EXPECT_EQ(ssInsideStoryDay(week(1, "", "", days(), story(""))), 2);
  EXPECT_EQ(ssInsideStoryDay(week(1, "", "", days(), story("30/3/2025", 0))), -1);
  EXPECT_EQ(ssInsideStoryDay(week(1, "", "", days())), -1);
  // Without any day there is nowhere to put the story, so the result is -1 although the story has
  // a block.
  EXPECT_EQ(ssInsideStoryDay(week(1, "", "", {}, story(""))), -1);
}

TEST(SsDayModelTest, UnitsTextsAndTheCollisionRule) {
  // A unit is a block's position plus 1, so the six blocks are units 1 to 6, and the headings
  // among them count too.
  const SsDay d = day(2, "Sunday", "Rest",  "30/3/2025",
                      {block("head", "Start"), block("p", "One"), block("p", "Two"), block("head", "More"),
                       block("p", "Five"), block("quote", "Six (Heb. 11:1)")});
  // The last heading is followed by a quotation: no closing section.
  EXPECT_EQ(ssDayUnits(d, false, nullptr), (std::vector<int>{1, 2, 3, 4, 5, 6}));

  const SsDay closing = day(2, "Sunday", "Rest", "30/3/2025",
                            {block("head", "Start"), block("p", "One"), block("p", "Two"), block("head", "More"),
                             block("p", "Five"), block("p", "Six")});
  const std::vector<LessonBlock> tale{block("p", "a"), block("p", "b"), block("p", "c")};
  EXPECT_EQ(ssDayUnits(closing, false, nullptr), (std::vector<int>{1, 2, 3}));
  // The flag says whether the closing section is open. Its heading is block 3, which would be unit
  // 4 but gets none, so opening the section adds 5 and 6 only.
  EXPECT_EQ(ssDayUnits(closing, true, nullptr), (std::vector<int>{1, 2, 3, 5, 6}));
  // Story units start at 10001 whatever the length of the day, so a unit tells by its size which
  // text it belongs to.
  EXPECT_EQ(ssDayUnits(closing, true, &tale), (std::vector<int>{1, 2, 3, 5, 6, 10001, 10002, 10003}));
  EXPECT_EQ(ssDayTextOf(d, &tale, 6), u"Six");  // a quotation's shown text
  EXPECT_EQ(ssDayTextOf(d, &tale, 7), std::nullopt);
  EXPECT_EQ(ssDayTextOf(d, &tale, 0), std::nullopt);
  EXPECT_EQ(ssDayTextOf(d, &tale, 10003), u"c");
  EXPECT_EQ(ssDayTextOf(d, &tale, 10004), std::nullopt);
  // The same unit gave a text while the story was passed in. Without a story it gives nothing and
  // does not fall back to a day block.
  EXPECT_EQ(ssDayTextOf(d, nullptr, 10001), std::nullopt);
  // The highlight index is the unit minus 1 and exists for the day's own blocks only, so a story
  // unit has none.
  EXPECT_EQ(ssDayHighlightIndex(d, 1), 0);
  EXPECT_EQ(ssDayHighlightIndex(d, 7), std::nullopt);
  EXPECT_EQ(ssDayHighlightIndex(d, 10001), std::nullopt);

  // A day block at position 10000 or later would take the story's units: it gets none.
  EXPECT_EQ(ssDayBlockUnit(9999), 10000);
  EXPECT_EQ(ssDayBlockUnit(10000), std::nullopt);
  // Of these 10002 blocks the first 10000 get units 1 to 10000 and the last two get none. The
  // three story units follow, so no number appears twice.
  std::vector<LessonBlock> many(10002, block("p", "x"));
  const SsDay huge = day(1, "Sat", "", "", std::move(many));
  const std::vector<int> units = ssDayUnits(huge, false, &tale);
  EXPECT_EQ(units.size(), 10000u + 3u);
  EXPECT_EQ(units[9999], 10000);
  EXPECT_EQ(units[10000], 10001);
  EXPECT_EQ(ssDayTextOf(huge, &tale, 10001), u"a");  // the story's block, not day block 10000
  // A teacher block j of 1000 or more would take the next section's: it gets none.
  EXPECT_EQ(ssTeacherBlockUnit(0, 999), 1000);
  // The unit is section * 1000 + block + 1. Block 1000 of section 0 would give 1001, which is
  // already the first block of section 1.
  EXPECT_EQ(ssTeacherBlockUnit(0, 1000), std::nullopt);
  EXPECT_EQ(ssTeacherBlockUnit(1, 0), 1001);
}

TEST(SsDayModelTest, TeacherUnitsKeyAndTitles) {
  const SsWeek t = week(3, "", "",
                        {day(1, "Key Thought", "Faith", "", {block("p", "a"), block("head", "h"), block("p", "b"),
                                                              block("p", "c")}),
                         day(2, "Discuss", "", "", {block("p", "d"), block("p", "e")})});
  // Headings are left out here, unlike in a day's units, but they still use up their number: the
  // one at block 1 would be unit 2, so the list goes from 1 to 3.
  EXPECT_EQ(ssTeacherUnits(t), (std::vector<int>{1, 3, 4, 1001, 1002}));
  EXPECT_EQ(ssTeacherTextOf(t, 1002), u"e");
  EXPECT_EQ(ssTeacherTextOf(t, 1003), std::nullopt);
  // Unit 2001 would be the first block of a third section, which this week does not have.
  EXPECT_EQ(ssTeacherTextOf(t, 2001), std::nullopt);
  EXPECT_EQ(ssTeacherTextOf(t, 0), std::nullopt);
  // One block more than a section can number: the last one gets no unit, so unit 1001 leads to the
  // second section.
  std::vector<LessonBlock> big(1001, block("p", "x"));
  const SsWeek wide = week(3, "", "", {day(1, "A", "", "", std::move(big)), day(2, "B", "", "", {block("p", "next")})});
  const std::vector<int> wideUnits = ssTeacherUnits(wide);
  EXPECT_EQ(wideUnits.size(), 1001u);  // 1000 of the first section, then the second's own
  EXPECT_EQ(wideUnits.back(), 1001);
  EXPECT_EQ(ssTeacherTextOf(wide, 1001), u"next");

  const SsQuarter teacher = quarter("2025-4", {t}, "en-teacher");
  // The key joins the language, the quarter id and the week number, so the same week in another
  // language has another key.
  EXPECT_EQ(ssTeacherKey(teacher, t), "ssteach:en-teacher:2025-4:3");
  EXPECT_EQ(ssTeacherBarTitle(t), "Teacher Comments \u00B7 Week 3");
  EXPECT_EQ(ssTeacherScopeTitle(teacher, t), "Lessons of Faith, Teacher Comments \u00B7 Week 3: Title 3");
  // The share text of a week's sections starts with the first section and ends with the credit.
  std::vector<const SsDay*> sections;
  // The list holds pointers to the days inside t, so t has to stay alive until the share text is
  // built.
  for (const SsDay& s : t.days()) sections.push_back(&s);
  const std::string share = ssShareText(sections);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the text. A section without a title keeps its dash and the space after it.
  EXPECT_EQ(share.rfind("Key Thought \u2014 Faith\n\na\n\nh\n\nb\n\nc\n\nDiscuss \u2014 \n\nd\n\ne\n\n\n", 0), 0u) << share;
  EXPECT_TRUE(share.ends_with(ssCreditParagraph()));
}

TEST(SsDayModelTest, StripPagerTextsAndShare) {
  const SsWeek w = week(3, "29/3/2025", "4/4/2025",
                        {day(1, "Sabbath", "Intro", "29/3/2025"), day(7, "\U0001F600\U0001F601x\U0001F602", "", "bad"),
                         day(8, " thursday ", "", "")});
  // The selected day and today are given separately: the second cell is selected while the first
  // is today, so a cell may be one without the other.
  const std::vector<SsStripCell> cells = ssDayStrip(w, 1, on(2025, 3, 29));
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].label, "SAT");  // the date's weekday
  EXPECT_EQ(cells[0].number, "29");
  EXPECT_EQ(cells[0].when, SsWhen::current);
  EXPECT_FALSE(cells[0].selected);
  EXPECT_EQ(cells[1].label, "\U0001F600\U0001F601X");  // three characters, an emoji kept whole
  // Without a readable date the cell shows the day's own number, and its label comes from the name
  // instead of the weekday.
  EXPECT_EQ(cells[1].number, "7");
  EXPECT_TRUE(cells[1].selected);
  EXPECT_EQ(cells[1].when, SsWhen::future);
  // The name is trimmed before its first three letters are taken and put in capitals.
  EXPECT_EQ(cells[2].label, "THU");

  // At either end of the week the missing neighbour has an empty label. A neighbour's name is
  // shown in full and as written, not shortened as in the strip.
  const SsDayPagerModel first = ssDayPager(w, 0);
  EXPECT_EQ(first.prev.label, "");
  EXPECT_EQ(first.next.label, "\U0001F600\U0001F601x\U0001F602");
  EXPECT_EQ(first.next.date, "");
  const SsDayPagerModel last = ssDayPager(w, 2);
  EXPECT_EQ(last.next.label, "");

  const SsQuarter q = quarter("2025-4", {w});
  // The week and the day are taken from the quarter itself, and each text draws on a different mix
  // of the three.
  const SsDayTexts texts = ssDayTexts(q, q.weeks()[0], q.weeks()[0].days()[0]);
  EXPECT_EQ(texts.weekLine, "WEEK 3 \u00B7 TITLE 3");
  EXPECT_EQ(texts.kicker, "SABBATH \u00B7 MAR 29");
  EXPECT_EQ(texts.barTitle, "Sabbath \u00B7 Week 3");
  EXPECT_EQ(texts.scopeTitle, "Lessons of Faith, Week 3 \u00B7 Sabbath: Intro");
  // The key ends in the week number and the day's own number, not its position in the list, so the
  // first day gives 1.
  EXPECT_EQ(texts.noteKey, "ssday:en:2025-4:3:1");
  // This day's date cannot be read, so the kicker is the name alone, with no dot after it.
  EXPECT_EQ(ssDayTexts(q, q.weeks()[0], q.weeks()[0].days()[1]).kicker, "\U0001F600\U0001F601X\U0001F602");

  const SsDay sunday = day(1, "Sunday", "Rest", "", {block("p", "First."), block("head", "Second.")});
  // Headings and paragraphs are written alike, each followed by an empty line, and the credit
  // closes the text.
  EXPECT_EQ(ssShareText({&sunday}), "Sunday \u2014 Rest\n\nFirst.\n\nSecond.\n\n\n" + ssCreditParagraph());
}

}  // namespace
}  // namespace cv
