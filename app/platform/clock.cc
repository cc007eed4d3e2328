// Civil date arithmetic (days-from-civil and back) and local-time conversion through libc.
#include "platform/clock.h"

#include <glib.h>

#include <ctime>

namespace cv {

std::int64_t daysFromCivil(CivilDate d) {
  const std::int64_t y = static_cast<std::int64_t>(d.year) - (d.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;                                      // [0, 399]
  const std::int64_t mp = (d.month + 9) % 12;                                  // March = 0
  const std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;                     // [0, 365]
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;              // [0, 146096]
  return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

CivilDate addDays(CivilDate date, std::int64_t days) { return civilFromDays(daysFromCivil(date) + days); }

int weekdayOf(CivilDate date) {
  const std::int64_t z = daysFromCivil(date);  // 1970-01-01 was a Thursday (4)
  const std::int64_t w = ((z % 7) + 7 + 3) % 7;  // 0 = Monday
  return static_cast<int>(w) + 1;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[(month - 1) % 12];
}

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

LocalDateTime localTimeOf(UtcMicros utc) {
  const std::int64_t secs = floorDiv(utc, 1'000'000);
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalDateTime out;
  out.date = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
  out.utcOffsetSeconds = static_cast<int>(tm.tm_gmtoff);
  out.utc = utc;
  return out;
}

namespace {

// Wall-clock seconds of an instant: local date and time counted as if every day had 86400 s.
std::int64_t wallSeconds(std::int64_t secs) {
  const LocalDateTime l = localTimeOf(secs * 1'000'000);
  return daysFromCivil(l.date) * 86400 + l.hour * 3600 + l.minute * 60 + l.second;
}

std::int64_t mktimeWith(CivilDate date, int hour, int minute, int second, int isdst) {
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = isdst;
  return static_cast<std::int64_t>(mktime(&tm));
}

}  // namespace

UtcMicros utcOfLocal(CivilDate date, int hour, int minute, int second) {
  const std::int64_t wall = daysFromCivil(date) * 86400 + hour * 3600 + minute * 60 + second;
  // A wall time can exist twice (clocks set back) or not at all (clocks set forward).
  std::int64_t best = 0;
  bool found = false;
  for (int isdst : {-1, 0, 1}) {
    const std::int64_t t = mktimeWith(date, hour, minute, second, isdst);
    if (wallSeconds(t) == wall && (!found || t < best)) {
      best = t;
      found = true;
    }
  }
  if (!found) {
    // In a gap: the first instant whose wall time is past the requested one. Wall time is
    // increasing across a forward change, so search the few hours before mktime's answer.
    std::int64_t hi = mktimeWith(date, hour, minute, second, -1);
    std::int64_t lo = hi - 4 * 3600;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (wallSeconds(mid) >= wall) hi = mid;
      else lo = mid + 1;
    }
    best = hi;
  }
  return best * 1'000'000;
}

UtcMicros nextLocalMidnight(UtcMicros utc) {
  const CivilDate tomorrow = addDays(localTimeOf(utc).date, 1);
  return utcOfLocal(tomorrow);
}

UtcMicros SystemClock::nowUtc() const { return g_get_real_time(); }

}  // namespace cv
