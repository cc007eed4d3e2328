// Civil dates and local time: calendar arithmetic, and wall time across daylight-saving changes.
#include "platform/clock.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace cv {
namespace {

// Checks day-number arithmetic, then the translation between wall time and UTC by utcOfLocal and
// localTimeOf, then the fake and the system clock. Instants are UtcMicros, so adding multiples of
// kSecond moves real time, not the wall clock. The zone-dependent tests first create a ZoneScope,
// whose POSIX rule fixes offsets and change dates whatever the machine is set to. TZ belongs to
// the whole process, so these tests must not run beside other threads that use local time.
constexpr UtcMicros kSecond = 1'000'000;

// Pins the process time zone for one test and restores it afterwards.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    // Copied into a string because the pointer from getenv may go stale once setenv replaces the
    // variable.
    if (const char* old = std::getenv("TZ")) _old = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope() {
    // A variable that was unset is removed again, not left behind as an empty one.
    if (_old) setenv("TZ", _old->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> _old;
};

TEST(CivilDate, DaysFromCivilAndBack) {
  struct Case {
    CivilDate date;
    std::int64_t days;
    // Monday is 1 and Sunday 7: 1970-01-01 was a Thursday, hence 4.
    int weekday;
  };
  const Case cases[] = {
      {{1970, 1, 1}, 0, 4},       {{1969, 12, 31}, -1, 3},    {{2000, 2, 29}, 11016, 2},
      {{2000, 3, 1}, 11017, 3},   {{2024, 2, 29}, 19782, 4},  {{2024, 6, 9}, 19883, 7},
      {{1900, 3, 1}, -25508, 4},  {{2100, 2, 28}, 47540, 7},  {{1600, 1, 1}, -135140, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" + std::to_string(c.date.day));
    EXPECT_EQ(daysFromCivil(c.date), c.days);
    EXPECT_EQ(civilFromDays(c.days), c.date);
    EXPECT_EQ(weekdayOf(c.date), c.weekday);
  }
  for (std::int64_t d = -800000; d < 800000; d += 997) ASSERT_EQ(daysFromCivil(civilFromDays(d)), d);
  EXPECT_EQ(addDays({2023, 12, 31}, 1), (CivilDate{2024, 1, 1}));
  EXPECT_EQ(addDays({2024, 3, 1}, -1), (CivilDate{2024, 2, 29}));
  // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
  EXPECT_EQ(daysInMonth(1900, 2), 28);
  EXPECT_EQ(daysInMonth(2000, 2), 29);
}

TEST(LocalTime, FollowsTheZoneAcrossASpringForwardDay) {
  ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");  // clocks go 02:00 -> 03:00 on 2024-03-31
  const UtcMicros before = utcOfLocal({2024, 3, 31}, 1, 59, 59);
  const LocalDateTime a = localTimeOf(before);
  const LocalDateTime b = localTimeOf(before + kSecond);
  EXPECT_EQ(a.hour, 1);
  EXPECT_EQ(a.utcOffsetSeconds, 3600);
  EXPECT_EQ(b.hour, 3);
  EXPECT_EQ(b.minute, 0);
  EXPECT_EQ(b.utcOffsetSeconds, 7200);
  EXPECT_EQ(b.weekday, 7);

  // The day has 23 hours: midnight to midnight is not 86400 s.
  const UtcMicros midnight = nextLocalMidnight(utcOfLocal({2024, 3, 30}, 12));
  EXPECT_EQ(localTimeOf(midnight).date, (CivilDate{2024, 3, 31}));
  // The argument is itself a midnight, so the result must lie strictly after it.
  EXPECT_EQ(nextLocalMidnight(midnight) - midnight, 23 * 3600 * kSecond);

  // A wall time inside the gap maps to the first instant after it.
  EXPECT_EQ(utcOfLocal({2024, 3, 31}, 2, 30), before + kSecond);
}

TEST(LocalTime, RepeatedHourMapsToItsFirstInstanceAndTheDayHas25Hours) {
  ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");  // 03:00 -> 02:00 on 2024-10-27
  // 02:30 comes first at 00:30 UTC (offset 7200), then again at 01:30 UTC (offset 3600).
  const UtcMicros first = utcOfLocal({2024, 10, 27}, 2, 30);
  EXPECT_EQ(localTimeOf(first).utcOffsetSeconds, 7200);
  EXPECT_EQ(localTimeOf(first + 3600 * kSecond).hour, 2) << "the hour repeats";
  const UtcMicros start = utcOfLocal({2024, 10, 27});
  EXPECT_EQ(nextLocalMidnight(start) - start, 25 * 3600 * kSecond);
}

TEST(LocalTime, DayWhoseMidnightIsSkippedStartsAfterTheGap) {
  // POSIX offsets count westwards: AAA is UTC-3, and on the second Sunday of March 00:00 becomes
  // 01:00.
  ZoneScope zone("AAA3BBB,M3.2.0/0,M11.1.0/0");  // 2024-03-10 00:00 does not exist
  const UtcMicros start = nextLocalMidnight(utcOfLocal({2024, 3, 9}, 18));
  const LocalDateTime l = localTimeOf(start);
  EXPECT_EQ(l.date, (CivilDate{2024, 3, 10}));
  EXPECT_EQ(l.hour, 1);
  EXPECT_EQ(l.minute, 0);
  EXPECT_EQ(localTimeOf(start - kSecond).date, (CivilDate{2024, 3, 9}));
}

TEST(FakeClock, StandsStillAndAdvancesAcrossTheChange) {
  ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  FakeClock clock;
  clock.setLocal({2024, 3, 31}, 1, 30);
  EXPECT_EQ(clock.nowLocal().hour, 1);
  EXPECT_EQ(clock.nowLocal().utc, clock.nowUtc());
  clock.advance(std::chrono::hours(1));
  EXPECT_EQ(clock.nowLocal().hour, 3);
  EXPECT_EQ(clock.nowLocal().minute, 30);
  EXPECT_EQ(clock.today(), (CivilDate{2024, 3, 31}));
  // 03:30 plus 21 hours is 00:30 the next day.
  clock.advance(std::chrono::hours(21));
  EXPECT_EQ(clock.today(), (CivilDate{2024, 4, 1}));

  SystemClock system;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr)) * kSecond;
  // The slack covers the fraction that time() drops and the delay between the two readings.
  EXPECT_NEAR(static_cast<double>(system.nowUtc()), static_cast<double>(now), 5.0 * kSecond);
}

}  // namespace
}  // namespace cv
