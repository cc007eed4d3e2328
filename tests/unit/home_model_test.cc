// The Home dashboard's sections as functions of the state, the date and the strings: the week
// with the programme's days, the verse and its link, the devotion's minutes and drop cap, the
// programme and plan cards, the resume progress and the module grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "data/plans.h"
#include "data/vad_adoru27.h"
#include "l10n.h"
#include "platform/text.h"
#include "screens/home/home_model.h"
#include "support/app_state_harness.h"
#include "support/plan_content.h"
#include "screens/home/cv_home_model.h"

namespace cv {
namespace {

const TextLookup kText = [](std::string_view key) { return L::get(key); };

LocalDateTime at(CivilDate date, int hour = 9) {
  FakeClock clock;
  clock.setLocal(date, hour, 0, 0);
  return clock.nowLocal();
}

// The order of calls matters: a test changes _assets first, then calls startOn, and afterwards
// moves _clock to bring the same state to another day.
class HomeModel : public test::AppStateHarness {
 protected:
  void SetUp() override {
    AppStateHarness::SetUp();
    // The programme's book needs the 88 chapters its schedule reaches.
    std::string index = test::readFile(test::fs::path(CV_FIXTURES_DIR) / "content/assets/data/pelk_index.json");
    const std::string from = R"("c": "DA", "t": "The Desire of Ages", "y": 1898, "cat": "Life of Christ", "ch": 3)";
    const std::size_t pos = index.find(from);
    ASSERT_NE(pos, std::string::npos);
    // The pattern ends in the chapter count, so its last character is the digit to replace: 3
    // becomes 88. The assertion above stops the set-up if the fixture's wording changes and the
    // pattern is no longer found.
    index.replace(pos + from.size() - 1, 1, "88");
    _assets.put("assets/data/pelk_index.json", index);
  }
  AppState& startOn(CivilDate date, int hour = 9) {
    _clock.setLocal(date, hour, 0, 0);
    return start();
  }
  LocalDateTime now() const { return _clock.nowLocal(); }
  static HomeProgrammeCard programme(const HomeTodaysReading& r) {
    // Fatal gtest assertions need a function returning void, so a wrong alternative is recorded
    // here and an empty card returned, where std::get would throw.
    EXPECT_TRUE(std::holds_alternative<HomeProgrammeCard>(r));
    return std::holds_alternative<HomeProgrammeCard>(r) ? std::get<HomeProgrammeCard>(r) : HomeProgrammeCard{};
  }
};

TEST_F(HomeModel, WeekMarksReadDaysTodayAndTheProgrammeDaysOfItsFirstWeek) {
  AppState& state = startOn({2026, 9, 27});  // Sunday
  // Activity is stored under the clock's date at the time of the call, so moving the clock between
  // calls marks Sunday and Tuesday separately.
  state.markActiveToday();
  _clock.setLocal({2026, 9, 29}, 9, 0, 0);  // Tuesday
  state.markActiveToday();
  _clock.setLocal({2026, 10, 3}, 9, 0, 0);  // Saturday; the programme began on Thursday
  state.setPlanDay(std::string(kVadAdoru27Id), 1, true);

  std::optional<HomeWeekView> week = homeWeek(state, now(), kText);
  ASSERT_TRUE(week);
  EXPECT_EQ(week->letters.size(), 7u);
  // The week starts on Sunday, so the flags stand at 0 and 2. Saturday stays false although a
  // programme day was set then: setting a plan day does not mark the date as read.
  EXPECT_EQ(week->read, (std::array<bool, 7>{true, false, true, false, false, false, false}));
  EXPECT_EQ(week->today, 6);
  ASSERT_TRUE(week->programme);
  // 1 October is day 1 at index 4 and is done; Friday and Saturday are days 2 and 3, not done.
  // Counting back gives 0 for Wednesday and -3 for Sunday, and such numbers must read as false.
  EXPECT_EQ(*week->programme, (std::array<bool, 7>{false, false, false, false, true, false, false}))
      << "days before Thursday number 0 and below";
  EXPECT_EQ(week->sabbathLabel, cvSabbathLabel(now(), kText));

  // The clock goes back to the day before the start. Day 1 is still stored as done, so the flags
  // depend on the date and not on the stored days alone.
  _clock.setLocal({2026, 9, 30}, 9, 0, 0);
  ASSERT_TRUE(homeWeek(state, now(), kText));
  EXPECT_FALSE(homeWeek(state, now(), kText)->programme) << "no programme flags before it runs";

  // The string has to split into exactly seven letters. Six, eight or none drop the whole week,
  // since letters and flags are matched by position.
  for (const char* letters : {"S,M,T,W,T,F", "S,M,T,W,T,F,S,S", ""}) {
    const TextLookup odd = [&](std::string_view key) {
      return key == "weekLettersSundayFirst" ? std::string(letters) : L::get(key);
    };
    EXPECT_FALSE(homeWeek(state, now(), odd)) << letters;
  }
}

TEST_F(HomeModel, VerseLinkIsAddedOnlyForExactlyOnePassage) {
  AppState& state = startOn({2026, 3, 10});
  const std::string quoted = "\u201CFor God so loved\u201D";
  // Without a single match the text comes back unchanged, so a caller can use the result without
  // checking whether a link was found.
  EXPECT_EQ(homeWithLink(state, quoted, u"Nowhere 99:1"), quoted);
  EXPECT_EQ(homeWithLink(state, quoted, u""), quoted);
  EXPECT_EQ(homeWithLink(state, quoted, u"J 3"), quoted) << "several books match";
  const std::string linked = homeWithLink(state, quoted, u"John 3:16");
  EXPECT_EQ(linked.rfind(quoted + "\n", 0), 0u) << linked;
  EXPECT_NE(linked.find("/bible/John.3.16"), std::string::npos) << linked;
}

TEST(HomeDevotion, MinutesRoundUpAndDropCapsOnlyLetters) {
  const auto words = [](int n) {
    std::u16string s;
    // Each word ends in a space, so the count must not take the blank at the end for another word;
    // otherwise 400 words would become 401 and 3 minutes.
    for (int i = 0; i < n; ++i) s += u"word ";
    return s;
  };
  // 200 words make a minute, rounded up: 401 / 200 gives 3, 400 / 200 gives 2, and 150 + 51 = 201
  // gives 2. Empty text still counts as one minute.
  EXPECT_EQ(homeDevotionMinutes({words(401)}), 3);
  EXPECT_EQ(homeDevotionMinutes({words(400)}), 2);
  EXPECT_EQ(homeDevotionMinutes({words(150), words(51)}), 2) << "all paragraphs count";
  EXPECT_EQ(homeDevotionMinutes({u""}), 1);
  EXPECT_EQ(homeDevotionMinutes({}), 1);

  // An empty cap means that the paragraph is shown whole, as for a quotation mark, a digit or an
  // accented capital. A missing value means that the paragraph is blank and has no excerpt at all.
  struct Case {
    std::u16string paragraph;
    std::optional<std::u16string> cap, rest;
  } cases[] = {
      {u"  Behold, I come.", u"B", u"ehold, I come."},
      {u"\u201CFear not\u201D", u"", u"\u201CFear not\u201D"},
      {u"12 tribes", u"", u"12 tribes"},
      {u"\u00C9den", u"", u"\u00C9den"},
      {u"   ", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<HomeExcerpt> e = homeExcerpt(c.paragraph);
    ASSERT_EQ(e.has_value(), c.cap.has_value()) << text::u8(c.paragraph);
    if (!e) continue;
    EXPECT_EQ(e->cap, *c.cap) << text::u8(c.paragraph);
    EXPECT_EQ(e->rest, *c.rest) << text::u8(c.paragraph);
  }
}

TEST_F(HomeModel, ProgrammeCardFollowsJoiningTheDaysDoneAndTheLastDay) {
  AppState& state = startOn({2026, 10, 1});
  const std::string id(kVadAdoru27Id);
  HomeProgrammeCard card = programme(homeTodaysReading(state, now(), kText, "5:30"));
  EXPECT_FALSE(card.joined);
  EXPECT_EQ(card.day, 1);
  EXPECT_EQ(card.kicker, "Church programme");
  EXPECT_EQ(card.subtitle, "2 pages a day, together");
  EXPECT_EQ(card.todayLine + " " + card.pages, "Today: Pages 9\u201310");
  EXPECT_TRUE(card.run);
  EXPECT_FALSE(card.reminderPrompt) << "no scheduler";

  state.setPlanDay(id, 1, true);
  card = programme(homeTodaysReading(state, now(), kText, "5:30"));
  EXPECT_TRUE(card.joined);
  EXPECT_TRUE(card.doneToday);
  EXPECT_EQ(card.kicker, "Today's reading · Thu 1 Oct");
  EXPECT_EQ(card.doneText + card.tomorrow, "Day 1 complete · Tomorrow: Pages 11\u201312");
  EXPECT_EQ(card.behindLabel, "");

  _clock.setLocal({2026, 10, 10}, 9, 0, 0);  // day 10, days 1 to 6 done
  state.setPlanDaysUpTo(id, 6);
  card = programme(homeTodaysReading(state, now(), kText, "5:30"));
  EXPECT_EQ(card.day, 10);
  EXPECT_FALSE(card.doneToday);
  // Today is not counted: of days 1 to 9 the days 7, 8 and 9 are open, which makes 3.
  EXPECT_EQ(card.behind, 3);
  EXPECT_EQ(card.behindLabel, "3 days behind");
  EXPECT_EQ(card.subtitle, "Day 10 · Pages 27\u201328");
  // Sets 7 and 9 and leaves 8 open. The count is of open days before today, so one gap gives 1
  // even though day 9 is done.
  for (int d = 7; d <= 9; ++d) state.setPlanDay(id, d, d != 8);
  EXPECT_EQ(programme(homeTodaysReading(state, now(), kText, "5:30")).behindLabel, "1 day behind");

  // Day 1 is the start date itself, so the last day lies kVadAdoru27Days - 1 days after it; adding
  // the full number, as below, gives the first day outside the programme.
  _clock.setLocal(addDays({2026, 10, 1}, kVadAdoru27Days - 1), 9, 0, 0);
  state.setPlanDay(id, kVadAdoru27Days, true);
  card = programme(homeTodaysReading(state, now(), kText, "5:30"));
  EXPECT_EQ(card.day, kVadAdoru27Days);
  EXPECT_TRUE(card.doneToday);
  EXPECT_EQ(card.tomorrow, "") << "no tomorrow on the last day";

  _clock.setLocal(addDays({2026, 10, 1}, kVadAdoru27Days), 9, 0, 0);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(homeTodaysReading(state, now(), kText, "5:30")))
      << "after the programme, with no plan of the user's own";
}

TEST_F(HomeModel, PlanCardShowsTheFirstPlanThatStillResolves) {
  AppState& state = startOn({2026, 3, 10});
  const std::vector<PlanDef> plans = biblePlanDefs(state.repo().bibleBooks());
  ASSERT_GE(plans.size(), 2u);
  // Each plan started goes to the front of the list, so plans[0] is started after plans[1] to
  // stand before it.
  ASSERT_TRUE(state.startPlan(plans[1]));
  ASSERT_TRUE(state.startPlan(plans[0]));
  // Stored first (most recent), a plan over a library book the content does not hold.
  PlanDef gone = *pelkPlanFor(testing_plans::bookRef("XX", 40, 400000), std::nullopt, std::string("pelk-XX"));
  ASSERT_TRUE(state.startPlan(gone));
  ASSERT_EQ(state.plans().size(), 3u);
  ASSERT_EQ(state.plans().front().id, "pelk-XX");

  HomeTodaysReading r = homeTodaysReading(state, now(), kText, "5:30");
  ASSERT_TRUE(std::holds_alternative<HomePlanCard>(r));
  HomePlanCard card = std::get<HomePlanCard>(r);
  // The card passes over the first stored plan, whose book cannot be found, and takes the next.
  EXPECT_EQ(card.plan.id, plans[0].id);
  ASSERT_TRUE(card.day);
  EXPECT_EQ(*card.day, 1);
  EXPECT_TRUE(card.run);
  EXPECT_EQ(card.line.rfind("Day 1 of " + std::to_string(plans[0].days) + " · ", 0), 0u) << card.line;

  state.setPlanDaysUpTo(plans[0].id, plans[0].days);
  card = std::get<HomePlanCard>(homeTodaysReading(state, now(), kText, "5:30"));
  EXPECT_FALSE(card.day);
  EXPECT_FALSE(card.run) << "no Resume on a complete plan";
  EXPECT_EQ(card.line, "Plan complete");
}

TEST_F(HomeModel, ResumeProgressPrefersTheStoredFractionThenTheLoadedChapter) {
  AppState& state = startOn({2026, 3, 10});
  const std::string john3 = "bible:43:3";
  if (!state.repo().bibleIfLoaded(state.bibleLang())) {
    EXPECT_FALSE(cvResumeProgress(state, john3, 12)) << "no load is started for an estimate";
  }
  auto loaded = state.repo().ensureBible(state.bibleLang());
  ASSERT_TRUE(test::waitFor(loaded));
  // The pointer can be used without a check because the load has been waited for.
  const double verses = static_cast<double>(state.repo().bibleIfLoaded(state.bibleLang())->chapter(43, 3).size());
  ASSERT_GT(verses, 0);
  // The estimate is the verse over the chapter's verse count, capped at 1 so that verse 400 does
  // not pass the end.
  EXPECT_DOUBLE_EQ(*cvResumeProgress(state, john3, 12), std::min(1.0, 12 / verses));
  EXPECT_DOUBLE_EQ(*cvResumeProgress(state, john3, 400), 1.0);
  for (std::optional<int> v : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{-3}}) {
    EXPECT_FALSE(cvResumeProgress(state, john3, v));
  }
  // A key without a chapter, a book that is no number, a hymn and a chapter the book lacks: each
  // yields no estimate instead of an exception.
  for (const char* key : {"bible:43", "bible:x:3", "hymn:new:3", "bible:43:999"}) {
    EXPECT_FALSE(cvResumeProgress(state, key, 5)) << key;
  }
  state.recordProgress(john3, 0.25);
  EXPECT_DOUBLE_EQ(*cvResumeProgress(state, john3, 12), 0.25);
}

TEST_F(HomeModel, ModuleCountsOfOneReadInTheSingular) {
  _assets.put("assets/data/cis_hymnal.json",
              R"({"languages": [{"key": "shona", "language": "ChiShona", "title": "Nziyo dzeKristu"}],)"
              R"( "hymns": {"shona": [{"number": 9, "title": "Ndinoda Jesu", "verses": ["Ndinoda Jesu."]}]}})");
  std::string index = test::readFile(test::fs::path(CV_FIXTURES_DIR) / "content/assets/data/pelk_index.json");
  const std::size_t first = index.find("},");  // the end of the first book
  ASSERT_NE(first, std::string::npos);
  // The cut keeps the closing brace of the first book and drops the comma after it, and the added
  // bracket closes the array again, leaving valid JSON with one book.
  _assets.put("assets/data/pelk_index.json", index.substr(0, first + 1) + "\n]");
  AppState& state = startOn({2026, 9, 20});
  std::map<std::string, std::string> subtitles;
  // The loop binds to a member of the returned view, which keeps that temporary alive until the
  // loop ends.
  for (const HomeModule& m : homeModules(state, now(), kText, std::nullopt).modules) subtitles[m.labelKey] = m.subtitle;
  EXPECT_EQ(subtitles["christInSong"], "1 language");
  EXPECT_EQ(subtitles["pelkLibrary"], "1 book");
}

TEST_F(HomeModel, ModulesCountTheContentAndThePlansTileFollowsTheProgramme) {
  AppState& state = startOn({2026, 9, 20});
  HomeModulesView view = homeModules(state, now(), kText, std::nullopt);
  std::vector<std::string> labels;
  for (const HomeModule& m : view.modules) labels.push_back(m.labelKey);
  // The order matters to the rest of this test, as the checks below pick tiles by position: 3
  // doctrines, 4 Sabbath School, 5 beliefs, 7 plans.
  EXPECT_EQ(labels, (std::vector<std::string>{"bible", "christInSong", "sdaHymnal", "bibleDoctrines", "sabbathSchool",
                                              "fundamentalBeliefs", "pelkLibrary", "readingPlans"}));
  EXPECT_EQ(view.count, "8 modules");
  const ContentRepository& repo = state.repo();
  // The doctrines line counts the English lessons and names Shona only when there is some.
  EXPECT_EQ(view.modules[3].subtitle, std::string(repo.hasShonaLessons() ? "English & Shona" : "English") + " · " +
                                          std::to_string(repo.lessonsEn().size()));
  EXPECT_EQ(view.modules[5].subtitle, std::string(repo.hasShonaBeliefs() ? "English & Shona" : "English") + " · " +
                                          std::to_string(repo.beliefsEn().size()));
  EXPECT_EQ(view.modules[4].subtitle, "English") << "no Shona quarters and no quarter today";
  EXPECT_EQ(homeModules(state, now(), kText, "Jan · Feb · Mar 2025").modules[4].subtitle, "Jan · Feb · Mar 2025");
  // Today's English quarter, or the next, or else the last one past.
  EXPECT_EQ(homeQuarterDate(state, now()), "January · February · March 2025");
  EXPECT_EQ(homeQuarterDate(state, at({2025, 1, 2})), "January · February · March 2025");
  EXPECT_EQ(view.modules[7].subtitle, "No plan started yet");
  EXPECT_FALSE(view.modules[7].badge);

  const std::vector<PlanDef> plans = biblePlanDefs(repo.bibleBooks());
  ASSERT_TRUE(state.startPlan(plans[0]));
  EXPECT_EQ(homeModules(state, now(), kText, std::nullopt).modules[7].subtitle, "1 · My plans");

  _clock.setLocal({2026, 10, 5}, 9, 0, 0);
  HomeModule tile = homeModules(state, now(), kText, std::nullopt).modules[7];
  EXPECT_EQ(tile.subtitle + tile.badge.value_or(""), "VadAdoru27 · Start today") << "even with a plan of one's own";
  // Setting day 2 joins the programme. The badge then shows 5, the day of 5 October, and not the
  // last day ticked.
  state.setPlanDay(std::string(kVadAdoru27Id), 2, true);
  tile = homeModules(state, now(), kText, std::nullopt).modules[7];
  EXPECT_EQ(tile.subtitle, "");
  EXPECT_EQ(tile.badge, "VadAdoru27 · Day 5");
  EXPECT_EQ(tile.screen, "PlansScreen");
}

// Content without Sabbath School quarters and without the library: their tiles go, and the
// count says so.
TEST_F(HomeModel, ModulesLeaveOutTheSectionsTheContentLacks) {
  _assets.remove("assets/data/ss_index.json");
  _assets.remove("assets/data/pelk_index.json");
  AppState& state = startOn({2026, 10, 5});
  ASSERT_FALSE(state.repo().hasSabbathSchool());
  ASSERT_FALSE(state.repo().hasPelkLibrary());
  const HomeModulesView view = homeModules(state, now(), kText, std::nullopt);
  std::vector<std::string> labels;
  for (const HomeModule& m : view.modules) labels.push_back(m.labelKey);
  EXPECT_EQ(labels, (std::vector<std::string>{"bible", "christInSong", "sdaHymnal", "bibleDoctrines",
                                              "fundamentalBeliefs", "readingPlans"}))
      << "no programme without its book";
  EXPECT_EQ(view.count, "6 modules");
}

TEST_F(HomeModel, RailKeepsTheFirstTenEntriesThatStillResolveInHistoryOrder) {
  AppState& state = startOn({2026, 3, 10});
  EXPECT_TRUE(homeRail(state, kText).empty());
  // Thirty entries, newest first; the 3rd and the 5th name content the repository lacks.
  std::vector<std::string> newestFirst;
  for (int i = 1; i <= 30; ++i) {
    newestFirst.push_back(i == 3 ? "bible:99:1" : i == 5 ? "hymn:old:1" : "bible:1:" + std::to_string(i));
  }
  // recordRead puts each entry at the front, so the list is fed from its oldest end to come out
  // newest first.
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) state.recordRead(*it);
  ASSERT_EQ(state.readingHistory().size(), 30u);
  state.recordProgress("bible:1:2", 0.4);

  const std::vector<HomeRailCard> rail = homeRail(state, kText);
  std::vector<std::string> keys;
  for (const HomeRailCard& c : rail) keys.push_back(c.entry.key);
  // Entries 3 and 5 are skipped without using up a place, so ten cards reach down to entry 12.
  EXPECT_EQ(keys, (std::vector<std::string>{"bible:1:1", "bible:1:2", "bible:1:4", "bible:1:6", "bible:1:7", "bible:1:8",
                                            "bible:1:9", "bible:1:10", "bible:1:11", "bible:1:12"}));
  ASSERT_EQ(rail.size(), 10u);
  EXPECT_EQ(rail[0].kicker, rail[0].entry.extra.value_or("-")) << "the entry's own kicker first";
  EXPECT_EQ(rail[0].entry.category, "bible");
  EXPECT_EQ(rail[1].progress, 0.4);
  EXPECT_FALSE(rail[0].progress) << "no stored fraction and no verse";

  // A hymn has no kicker of its own: the detail's first part stands for it.
  state.setHighlight("hymn:new:12", 0);
  state.recordRead("hymn:new:12");
  const std::vector<HomeRailCard> withHymn = homeRail(state, kText);
  ASSERT_FALSE(withHymn.empty());
  ASSERT_EQ(withHymn[0].entry.key, "hymn:new:12");
  EXPECT_FALSE(withHymn[0].entry.extra);
  EXPECT_EQ(withHymn[0].entry.detail, "SDA Hymnal · 1 highlighted");
  EXPECT_EQ(withHymn[0].kicker, "SDA Hymnal");
  // The hymn takes one of the ten places, so the card at the far end, bible:1:12, drops out.
  EXPECT_EQ(withHymn.size(), 10u) << "the oldest card goes";
}

TEST(HomeDesign, KickerRailHeightAndTilePictures) {
  struct Case {
    std::string_view detail, kicker;
  };
  // The kicker is the text before the separator. A detail that starts with the separator is
  // returned whole, because cutting it would leave nothing.
  for (const Case& c : {Case{"Holy Bible · 2 bookmarked", "Holy Bible"}, Case{"SDA Hymnal", "SDA Hymnal"},
                        Case{" · 3 highlighted", " · 3 highlighted"}, Case{"", ""}}) {
    EXPECT_EQ(cvResumeKicker(c.detail), c.kicker) << c.detail;
  }
  EXPECT_DOUBLE_EQ(cvResumeRailHeight(1), 106);
  // Both values fit 65 + 41 * factor, so the height does not grow in proportion to the factor: 1.3
  // gives 65 + 53.3.
  EXPECT_NEAR(cvResumeRailHeight(1.3), 118.3, 1e-9);
  for (const auto& [category, tile] : {std::pair{"bible", "tile-bible.png"}, std::pair{"hymns", "tile-hymn.png"},
                                       std::pair{"pelkLibrary", "tile-lesson.png"}, std::pair{"lessons", "tile-doctrine.png"},
                                       std::pair{"sabbathSchool", "tile-sabbath.png"},
                                       std::pair{"churchPrograms", "tile-plan.png"}, std::pair{"", "tile-plan.png"}}) {
    EXPECT_EQ(cvSectionTile(category), std::string("assets/tiles/") + tile) << category;
  }
}

TEST(HomeDesign, ScrollThumbFollowsThePageAndADragPutsThePageBack) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double track, value, upper, page, start, length;
  };
  // The length is track * page / upper = 300 * 300 / 1000 = 90, leaving 210 of free track. The
  // scroll range is 1000 - 300 = 700, so position 350 puts the start at 210 * 350 / 700 = 105. For
  // 100000 the length would be 0.9 and is raised to 32, or to the track's own 20. A length of 0
  // means no thumb.
  for (const Case& c :
       {Case{300, 0, 1000, 300, 0, 90}, Case{300, 350, 1000, 300, 105, 90},
        Case{300, 700, 1000, 300, 210, 90}, Case{300, 5000, 1000, 300, 210, 90},  // past the end
        Case{300, -50, 1000, 300, 0, 90}, Case{300, 0, 100000, 300, 0, 32},  // the least length
        Case{20, 0, 100000, 300, 0, 20},                             // a track shorter than that
        Case{300, 0, 300, 300, 0, 0}, Case{300, 0, 200, 300, 0, 0},  // the content fits
        Case{0, 0, 1000, 300, 0, 0}, Case{300, nan, 1000, 300, 0, 0}, Case{300, 0, inf, 300, 0, 0},
        Case{300, 0, 1000, 0, 0, 0}}) {
    const CvScrollThumb t = cvScrollThumb(c.track, c.value, c.upper, c.page, 32);
    EXPECT_DOUBLE_EQ(t.start, c.start)
        << c.track << " " << c.value << " " << c.upper << " " << c.page;
    EXPECT_DOUBLE_EQ(t.length, c.length)
        << c.track << " " << c.value << " " << c.upper << " " << c.page;
  }
  // The inverse: 105 of 210 free track is half of the range of 700, which gives 350. Positions
  // outside the track are held to 0 and 700.
  EXPECT_DOUBLE_EQ(cvScrollValueAt(105, 300, 1000, 300, 32), 350);
  EXPECT_DOUBLE_EQ(cvScrollValueAt(-10, 300, 1000, 300, 32), 0);
  EXPECT_DOUBLE_EQ(cvScrollValueAt(900, 300, 1000, 300, 32), 700);
  EXPECT_DOUBLE_EQ(cvScrollValueAt(nan, 300, 1000, 300, 32), 0);
  EXPECT_DOUBLE_EQ(cvScrollValueAt(50, 300, 200, 300, 32), 0)
      << "content that fits stays at its top";
  // With thumb and track both 20 long the free track is 0, so the inverse must not divide by it.
  EXPECT_DOUBLE_EQ(cvScrollValueAt(5, 20, 100000, 300, 32), 0)
      << "a thumb as long as its track cannot move";
}

TEST(HomeHeader, ToggleGoesToTheOppositeOfTheBrightnessInForce) {
  // The choice depends on the brightness shown and not on the mode set, so each press changes what
  // is seen.
  EXPECT_EQ(homeToggleTarget(Brightness::dark), ThemeMode::light);
  EXPECT_EQ(homeToggleTarget(Brightness::light), ThemeMode::dark);
  EXPECT_EQ(homeHeader(at({2026, 10, 5}, 11), kText).greeting, "Good morning");
  EXPECT_EQ(homeHeader(at({2026, 10, 5}, 12), kText).greeting, "Good afternoon");
}

}  // namespace
}  // namespace cv
