// Day-clock functions over local date-times.
#include "data/home_clock.h"

#include <vector>

namespace cv {
namespace {

// Derives weekday positions, Sabbath text, the date line and greeting periods from a local
// date-time, with wording fetched through a text lookup. Weekday sums pass through mod7, while
// waiting times are differences of UTC instants.
std::vector<std::string_view> splitCommas(std::string_view s) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t comma = s.find(',');
    out.push_back(s.substr(0, comma));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

// In C++ the remainder takes the sign of v, hence the added 7: a Sunday (weekday 7) gives 6 - 7 =
// -1 in cvDaysToSabbath, which becomes 6.
int mod7(int v) { return ((v % 7) + 7) % 7; }

}  // namespace

int cvWeekIndex(const LocalDateTime& t) { return mod7(weekdayOf(t.date)); }

LocalDateTime cvWeekStart(const LocalDateTime& t) {
  // Converting to UTC and back fills in all fields for that midnight instead of keeping t's hour.
  return localTimeOf(utcOfLocal(addDays(t.date, -cvWeekIndex(t))));
}

int cvDaysToSabbath(const LocalDateTime& t) { return mod7(6 - weekdayOf(t.date)); }

std::string cvSabbathLabel(const LocalDateTime& t, const TextLookup& text) {
  const int days = cvDaysToSabbath(t);
  if (days == 0) return text("sabbathToday");
  if (days == 1) return text("sabbathTomorrow");
  return text("sabbathIn") + " " + std::to_string(days) + " " + text("daysWord");
}

std::string cvHomeDateLine(const LocalDateTime& t, const TextLookup& text) {
  // Both strings need names because splitCommas returns views into them.
  const std::string daysLong = text("daysLong");
  const std::string monthsLong = text("monthsLong");
  const auto days = splitCommas(daysLong);
  const auto months = splitCommas(monthsLong);
  if (days.size() == 7 && months.size() == 12) {
    return std::string(days[static_cast<std::size_t>(weekdayOf(t.date) - 1)]) + " " +
           std::to_string(t.date.day) + " " +
           std::string(months[static_cast<std::size_t>(t.date.month - 1)]);
  }
  return std::to_string(t.date.day) + "/" + std::to_string(t.date.month) + "/" +
         std::to_string(t.date.year);
}

std::string_view cvGreetingKey(const LocalDateTime& t) {
  if (t.hour < 12) return "greetMorning";
  if (t.hour < 17) return "greetAfternoon";
  return "greetEvening";
}

std::chrono::microseconds cvTimeToNextGreeting(const LocalDateTime& t) {
  for (int boundary : {12, 17}) {
    if (t.hour < boundary) {
      // Subtracting instants counts a clock change before the boundary; at 11:30 on an ordinary
      // day this is 30 minutes.
      const UtcMicros diff = utcOfLocal(t.date, boundary) - t.utc;
      if (diff > 0) return std::chrono::microseconds(diff);
    }
  }
  const UtcMicros diff = utcOfLocal(addDays(t.date, 1)) - t.utc;
  if (diff > 0) return std::chrono::microseconds(diff);
  return std::chrono::seconds(60);
}

}  // namespace cv
