// The day clock: weekday counted from Sunday, week start, Sabbath countdown and label, the
// home date line, greeting periods and the time until the greeting next changes. Pure
// functions of a local date-time.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace cv {

// A string-table lookup: the UI text of a key (the key itself when the table has none).
using TextLookup = std::function<std::string(std::string_view key)>;

// Sunday 0 .. Saturday 6.
int cvWeekIndex(const LocalDateTime& t);
// Local midnight starting the Sunday of t's week.
LocalDateTime cvWeekStart(const LocalDateTime& t);
// Saturday 0, Friday 1, ..., Sunday 6.
int cvDaysToSabbath(const LocalDateTime& t);
// "Sabbath today", "Sabbath tomorrow" or "Sabbath in <n> days".
std::string cvSabbathLabel(const LocalDateTime& t, const TextLookup& text);
// "Monday 14 December", or "14/12/2026" when the day or month names do not split into
// exactly 7 and 12 names.
std::string cvHomeDateLine(const LocalDateTime& t, const TextLookup& text);
// "greetMorning" (hours 0-11), "greetAfternoon" (12-16) or "greetEvening" (17-23).
std::string_view cvGreetingKey(const LocalDateTime& t);
// Time from t to the next of today's 12:00 and 17:00 still ahead, else to the next local
// midnight; 60 seconds when that does not lie ahead.
std::chrono::microseconds cvTimeToNextGreeting(const LocalDateTime& t);

}  // namespace cv
