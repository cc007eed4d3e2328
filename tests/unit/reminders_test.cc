// Reminder planning: which devotion and programme reminders the next 21 days get, their ids,
// times, texts and payloads, and the shortening of long devotion texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "data/plans.h"
#include "data/reminders.h"
#include "data/vad_adoru27.h"
#include "support/plan_content.h"
#include "platform/text.h"

namespace cv {
namespace {

using text::u16;

// A key without an entry comes back unchanged, so a text the planner asks for under a new key
// shows up as that key in the title or body.
std::string english(std::string_view key) {
  static const std::pair<const char*, const char*> kTexts[] = {
      {"dailyDevotion", "Daily devotion"}, {"pages", "Pages"},   {"reminderAreReady", "are ready"},
      {"blockDay", "Day"},                 {"dayOf", "of"}};
  for (const auto& [k, v] : kTexts) {
    if (key == k) return v;
  }
  return std::string(key);
}

// Builds a devotional with a single day. The tests plan for September and October and still expect
// its texts, so they rely on this entry being given for dates that have none of their own.
std::shared_ptr<const Devotional> devotionalWith(std::u16string verse, std::u16string reference) {
  std::vector<DevotionalDay> days;
  days.emplace_back(std::nullopt, 1, 1, u"New Year", std::move(verse), std::move(reference),
                    std::vector<std::u16string>{});
  return std::make_shared<const Devotional>("TST", u"Test", 2024, std::move(days));
}

// Starts each test with both reminders on and a fixed time zone. A test sets the clock with
// setNow, changes inputs as it needs and calls plan(), which reads the inputs anew at each call.
class Reminders : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);
    // Changing TZ in the environment is not enough by itself; tzset makes the C library take up
    // the new zone, here and again after the variable is removed.
    tzset();
    refs = {testing_plans::bookRef("DA", 88, 180000)};
    inputs.devotionOn = true;
    inputs.devotional = devotionalWith(u"Seek ye first", u"Matthew 6:33");
    inputs.programmeOn = true;
    inputs.programme = vadAdoru27Plan(refs);
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
  // Goes from wall time to UTC and back, so that inputs.now holds the calendar fields and the
  // matching UTC instant, which the planned times are compared with.
  void setNow(CivilDate d, int h, int m) { inputs.now = localTimeOf(utcOfLocal(d, h, m)); }
  std::vector<PlannedReminder> plan() const { return planReminders(inputs, english); }

  std::vector<PelkBookRef> refs;
  ReminderInputs inputs;
};

std::vector<int> idsOf(const std::vector<PlannedReminder>& list) {
  std::vector<int> ids;
  for (const auto& r : list) ids.push_back(r.id);
  return ids;
}

TEST_F(Reminders, AfterTheReminderTimeTodayIsSkipped) {
  setNow({2026, 10, 1}, 6, 0);  // programme day 1, both reminders at 05:30
  const auto list = plan();
  // At 06:00 today's 05:30 has passed, so of the 21 days 20 are left, with two reminders each. The
  // id modulo 1000 is the number of days from today: 1 for 2 October up to 20 for 21 October.
  ASSERT_EQ(list.size(), 40u);
  EXPECT_EQ(list.front().id % 1000, 1);
  EXPECT_EQ(list[1].id % 1000, 1);
  EXPECT_EQ(list.back().id % 1000, 20);
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1].when.utc, list[i].when.utc);
  for (const auto& r : list) {
    EXPECT_GT(r.when.utc, inputs.now.utc);
    // 05:30 wall time on every day, also after the clocks go back on 25 October.
    EXPECT_EQ(r.when.hour, 5);
    EXPECT_EQ(r.when.minute, 30);
    // Devotion ids run from 1000 and programme ids from 2000, so 2000 separates the two kinds.
    EXPECT_EQ(r.payload, r.id < 2000 ? "devotion" : "zi27");
  }
  // Two reminders on one day at the same minute are both planned.
  EXPECT_EQ(list[0].when.utc, list[1].when.utc);
}

TEST_F(Reminders, DevotionReadTodayAndProgrammeDone) {
  setNow({2026, 10, 1}, 5, 0);
  inputs.devotionReadToday = true;
  auto ids = idsOf(plan());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1000), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 2000), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1001), 1);

  // Done days are programme days counted from 1, while ids count days from today: with day 1 being
  // today, days 1 and 3 are ids 2000 and 2002. That leaves 19 of 21 programme reminders beside 20
  // devotions, today's having been read.
  inputs.programmeDone = {1, 3};
  ids = idsOf(plan());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 2000), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 2002), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 2001), 1);
  EXPECT_EQ(ids.size(), 20u + 19u);
}

TEST_F(Reminders, TextsOfBothKinds) {
  setNow({2026, 10, 1}, 5, 0);
  // Times are minutes after midnight, here 425 for 07:05. The programme's 06:00 comes before it,
  // so the list starts with id 2000: the order goes by time, not by id.
  inputs.devotionMinutes = 7 * 60 + 5;
  inputs.programmeMinutes = 6 * 60;
  const auto list = plan();
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0].id, 2000);
  EXPECT_EQ(list[0].title, "VadAdoru27 \u00B7 Pages 9\u201310 are ready");
  EXPECT_EQ(list[0].body, "Day 1 of The Desire of Ages");
  EXPECT_EQ(list[0].when.hour, 6);
  EXPECT_EQ(list[1].id, 1000);
  EXPECT_EQ(list[1].title, "Daily devotion \u00B7 New Year");
  EXPECT_EQ(list[1].body, "\u201CSeek ye first\u201D \u2014 Matthew 6:33");
  EXPECT_EQ(list[1].when.hour, 7);
  EXPECT_EQ(list[1].when.minute, 5);
  // A programme without a literal title uses the programme's own name.
  inputs.programme->title.reset();
  EXPECT_EQ(plan()[0].body, "Day 1 of The Desire of Ages");
}

TEST_F(Reminders, ProgrammeDaysOutsideTheProgramme) {
  // Day 1 is offset 6, so the programme fills offsets 6 to 20, which makes 15 reminders, the first
  // with id 2006.
  setNow({2026, 9, 25}, 4, 0);  // programme day 1 is six days ahead
  auto ids = idsOf(plan());
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](int id) { return id >= 2000; }), 15);
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](int id) { return id < 2000; }), 21);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 2006), 1);

  setNow({2027, 9, 20}, 4, 0);  // programme day 355; the last day is 361 on 26 September
  // Offsets 0 to 6 cover days 355 to 361, hence 7; the devotions are not bound to the programme's
  // length and keep all 21.
  ids = idsOf(plan());
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](int id) { return id >= 2000; }), 7);
  EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](int id) { return id < 2000; }), 21);
}

TEST_F(Reminders, OnlyWhatIsAvailableAndWanted) {
  setNow({2026, 10, 1}, 4, 0);
  // Takes its inputs by value and counts the planned reminders by kind. At 04:00 today still
  // counts, so a kind that is available gives 21.
  auto only = [&](ReminderInputs in) {
    int devotions = 0, programme = 0;
    for (const auto& r : planReminders(in, english)) (r.id < 2000 ? devotions : programme)++;
    return std::pair{devotions, programme};
  };
  ReminderInputs noDevotional = inputs;
  noDevotional.devotional.reset();
  EXPECT_EQ(only(noDevotional), (std::pair{0, 21}));
  ReminderInputs noProgramme = inputs;
  noProgramme.programme.reset();
  EXPECT_EQ(only(noProgramme), (std::pair{21, 0}));
  ReminderInputs off = inputs;
  off.devotionOn = false;
  off.programmeOn = false;
  EXPECT_EQ(only(off), (std::pair{0, 0}));
  ReminderInputs unpaged = inputs;
  unpaged.programme->paged.reset();
  EXPECT_EQ(only(unpaged), (std::pair{21, 0}));
}

TEST_F(Reminders, LongDevotionTextsAreShortenedAtAWord) {
  setNow({2026, 10, 1}, 4, 0);
  // With the programme off, list[0] below is a devotion.
  inputs.programmeOn = false;
  const std::u16string x(200, u'x');
  // Up to 140 units stay whole; a longer body is cut at its last space, or at 140 when that space
  // comes before 70. In the first case the quotes, dash and spaces put the last space at 100, so
  // the reference goes. In the fourth the emoji fills units 139 and 140, so the cut moves back to
  // 139 and drops the pair. In the last, the space at 17 is too early and the cut falls at 140,
  // after 18 units of opening and 122 x.
  struct Case {
    std::u16string verse, reference, body;
    const char* what;
  };
  // The body is “verse” — reference: 5 units around the two texts.
  const Case cases[] = {
      {x.substr(0, 96), x.substr(0, 40),
       u"\u201C" + x.substr(0, 96) + u"\u201D \u2014\u2026", "141 units, last space at 100"},
      {x, u"Ref", u"\u201C" + x.substr(0, 139) + u"\u2026", "no space after 70"},
      {x.substr(0, 130), u"Ps1:1", u"\u201C" + x.substr(0, 130) + u"\u201D \u2014 Ps1:1",
       "exactly 140 kept whole"},
      {x.substr(0, 138) + u"\U0001F600" + x.substr(0, 10), u"R",
       u"\u201C" + x.substr(0, 138) + u"\u2026", "a surrogate pair at the cut stays whole"},
      {u"In the beginning " + x.substr(0, 130), u"Gen 1:1", u"\u201CIn the beginning " +
       x.substr(0, 122) + u"\u2026", "a space before 70 does not count"},
  };
  for (const Case& c : cases) {
    inputs.devotional = devotionalWith(c.verse, c.reference);
    const auto list = plan();
    ASSERT_FALSE(list.empty()) << c.what;
    // Expected bodies are built in UTF-16 so that lengths count in the units of the limit, then
    // converted, as the planned body is UTF-8.
    EXPECT_EQ(list[0].body, text::toU8(c.body)) << c.what;
  }
}

}  // namespace
}  // namespace cv
