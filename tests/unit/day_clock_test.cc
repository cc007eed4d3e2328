// The day clock: weekday and week start, Sabbath countdown, date line, greeting periods and
// the time to the next greeting, with the time zone pinned (including daylight-saving days).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>

#include "data/home_clock.h"

namespace cv {
namespace {

using namespace std::chrono_literals;

class DayClock : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }
  static LocalDateTime at(CivilDate d, int h = 0, int m = 0, int s = 0) {
    return localTimeOf(utcOfLocal(d, h, m, s));
  }
};

const std::map<std::string, std::string, std::less<>> kEnglish = {
    {"sabbathToday", "Sabbath today"},
    {"sabbathTomorrow", "Sabbath tomorrow"},
    {"sabbathIn", "Sabbath in"},
    {"daysWord", "days"},
    {"daysLong", "Monday,Tuesday,Wednesday,Thursday,Friday,Saturday,Sunday"},
    {"monthsLong",
     "January,February,March,April,May,June,July,August,September,October,November,December"},
};

std::string english(std::string_view key) {
  const auto it = kEnglish.find(key);
  return it == kEnglish.end() ? std::string(key) : it->second;
}

TEST_F(DayClock, WeekIndexAndSabbath) {
  struct Case {
    CivilDate date;
    int weekIndex, toSabbath;
    const char* label;
  };
  const Case cases[] = {
      {{2026, 10, 3}, 6, 0, "Sabbath today"},      // Saturday
      {{2026, 10, 2}, 5, 1, "Sabbath tomorrow"},   // Friday
      {{2026, 10, 4}, 0, 6, "Sabbath in 6 days"},  // Sunday
      {{2026, 9, 30}, 3, 3, "Sabbath in 3 days"},  // Wednesday
      {{2026, 10, 1}, 4, 2, "Sabbath in 2 days"},  // Thursday
      {{2026, 9, 28}, 1, 5, "Sabbath in 5 days"},  // Monday
  };
  for (const Case& c : cases) {
    const LocalDateTime t = at(c.date, 23, 30);
    EXPECT_EQ(cvWeekIndex(t), c.weekIndex) << c.label;
    EXPECT_EQ(cvDaysToSabbath(t), c.toSabbath) << c.label;
    EXPECT_EQ(cvSabbathLabel(t, english), c.label);
  }
}

TEST_F(DayClock, WeekStartsOnSundayMidnight) {
  struct Case {
    CivilDate date;
    CivilDate sunday;
  };
  const Case cases[] = {
      {{2032, 3, 2}, {2032, 2, 29}},    // Tuesday of a leap year: back to 29 February
      {{2027, 1, 3}, {2027, 1, 3}},     // a Sunday starts its own week
      {{2027, 1, 2}, {2026, 12, 27}},   // Saturday: back into the year before
      {{2026, 3, 31}, {2026, 3, 29}},   // the Sunday clocks went forward
      {{2026, 10, 31}, {2026, 10, 25}}, // the Sunday clocks went back
  };
  for (const Case& c : cases) {
    const LocalDateTime start = cvWeekStart(at(c.date, 15, 45, 10));
    EXPECT_EQ(start.date, c.sunday) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    EXPECT_EQ(start.hour, 0);
    EXPECT_EQ(start.minute, 0);
    EXPECT_EQ(start.second, 0);
    EXPECT_EQ(start.weekday, 7);
    EXPECT_EQ(start.utc, utcOfLocal(c.sunday));
  }
}

TEST_F(DayClock, DateLine) {
  EXPECT_EQ(cvHomeDateLine(at({2026, 12, 14}), english), "Monday 14 December");
  EXPECT_EQ(cvHomeDateLine(at({2025, 12, 14}), english), "Sunday 14 December");
  // Tables that do not split into 7 and 12 names give the numeric form.
  const TextLookup sixDays = [](std::string_view key) {
    return key == "daysLong" ? std::string("Mon,Tue,Wed,Thu,Fri,Sat") : english(key);
  };
  const TextLookup trailingComma = [](std::string_view key) {
    return key == "monthsLong" ? english(key) + "," : english(key);
  };
  EXPECT_EQ(cvHomeDateLine(at({2027, 3, 5}), sixDays), "5/3/2027");
  EXPECT_EQ(cvHomeDateLine(at({2027, 3, 5}), trailingComma), "5/3/2027");
  // The names are used as split, untrimmed.
  const TextLookup spaced = [](std::string_view key) {
    return key == "daysLong" ? std::string("Mo, Tu, We, Th, Fr, Sa, Su") : english(key);
  };
  EXPECT_EQ(cvHomeDateLine(at({2027, 3, 5}), spaced), " Fr 5 March");
}

TEST_F(DayClock, GreetingPeriods) {
  const std::pair<int, const char*> cases[] = {{0, "greetMorning"},    {11, "greetMorning"},
                                               {12, "greetAfternoon"}, {16, "greetAfternoon"},
                                               {17, "greetEvening"},   {23, "greetEvening"}};
  for (const auto& [hour, key] : cases) {
    EXPECT_EQ(cvGreetingKey(at({2026, 5, 5}, hour, 59)), key) << hour;
  }
}

TEST_F(DayClock, TimeToNextGreeting) {
  struct Case {
    LocalDateTime t;
    std::chrono::microseconds expected;
    const char* what;
  };
  const Case cases[] = {
      {at({2026, 5, 5}, 11, 59, 30), 30s, "to noon"},
      {at({2026, 5, 5}, 12, 0, 0), 5h, "at noon: to 17:00"},
      {at({2026, 5, 5}, 16, 59, 0), 1min, "to 17:00"},
      {at({2026, 5, 5}, 17, 0, 0), 7h, "at 17:00: to midnight"},
      {at({2026, 5, 5}, 23, 59, 59), 1s, "to midnight"},
      {at({2026, 5, 5}, 0, 0, 0), 12h, "from midnight"},
      // Clocks go forward at 02:00 on 29 March 2026 and back at 03:00 on 25 October 2026.
      {at({2026, 3, 29}, 0, 30), 10h + 30min, "noon on the short day"},
      {at({2026, 10, 25}, 0, 30), 12h + 30min, "noon on the long day"},
      {at({2026, 3, 28}, 20, 0), 4h, "midnight before the short day"},
      {at({2026, 10, 25}, 17, 0), 7h, "midnight after the change"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cvTimeToNextGreeting(c.t), c.expected) << c.what;
  }
}

TEST_F(DayClock, SixtySecondsWhenNoBoundaryLiesAhead) {
  // The wall reading says 23:59 but the instant is already past the next midnight (a reading
  // taken before the day turned): the next boundary is behind, so the floor applies.
  LocalDateTime stale = at({2026, 5, 5}, 23, 59);
  stale.utc = utcOfLocal({2026, 5, 6}, 0, 0, 30);
  EXPECT_EQ(cvTimeToNextGreeting(stale), 60s);
  stale.utc = utcOfLocal({2026, 5, 6});
  EXPECT_EQ(cvTimeToNextGreeting(stale), 60s);  // zero is not ahead either
}

}  // namespace
}  // namespace cv
