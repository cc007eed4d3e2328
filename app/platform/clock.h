// Injectable wall clock and civil (calendar) date arithmetic in the process time zone.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace cv {

// Microseconds since 1970-01-01T00:00:00Z.
using UtcMicros = std::int64_t;

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

// A moment seen on the local wall clock.
struct LocalDateTime {
  CivilDate date;
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..60
  int weekday = 4;  // 1 = Monday .. 7 = Sunday
  int utcOffsetSeconds = 0;  // local minus UTC
  UtcMicros utc = 0;         // the same moment as a UTC instant
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Days from 1970-01-01 to `date` in the proleptic Gregorian calendar (negative before).
std::int64_t daysFromCivil(CivilDate date);
CivilDate civilFromDays(std::int64_t days);
CivilDate addDays(CivilDate date, std::int64_t days);
// 1 = Monday .. 7 = Sunday.
int weekdayOf(CivilDate date);
int daysInMonth(int year, int month);

// The local date-time of an instant in the process time zone (TZ, as set by tzset()).
LocalDateTime localTimeOf(UtcMicros utc);
// The instant of a local wall time. A time skipped by a daylight-saving change maps to the
// moment just after the gap (as mktime normalises it); a repeated time maps to its first instance.
UtcMicros utcOfLocal(CivilDate date, int hour = 0, int minute = 0, int second = 0);
// The first instant of the local day after the one `utc` falls on.
UtcMicros nextLocalMidnight(UtcMicros utc);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual UtcMicros nowUtc() const = 0;
  LocalDateTime nowLocal() const { return localTimeOf(nowUtc()); }
  CivilDate today() const { return nowLocal().date; }
};

class SystemClock final : public Clock {
 public:
  UtcMicros nowUtc() const override;
};

}  // namespace cv
