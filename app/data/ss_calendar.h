// Sabbath School calendar rules: reading the day/month/year dates of the quarter files, which
// quarter, week and day are current on a local date, the short date texts, the quarter
// screen's kickers, and the readable palette of a quarter's brand colours.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cv_tokens.h"
#include "platform/clock.h"

namespace cv {

class ContentRepository;
class SsQuarter;
class SsWeek;

// Reads "d/m/y" into a local calendar date: exactly three "/"-separated integers, month 1-12,
// day 1-31, year above 0 (and within std::chrono::year's range), and a date that exists (no
// roll-over, so 31/02 and 29/02 of a common year give nothing).
std::optional<std::chrono::year_month_day> ssParseDate(std::string_view text);

enum class SsWhen { past, current, future };
// "SsWhen.past", "SsWhen.current", "SsWhen.future".
std::string toString(SsWhen when);

// Where the local date `today` lies against the range of two date texts, both ends inclusive.
// One readable end serves as both; none gives future. Calendar dates only: the time of day and
// daylight-saving changes play no part.
SsWhen ssWhen(CivilDate today, std::string_view start, std::string_view end);
// The index of the first week (or day) current on `today`, or -1.
int ssCurrentWeek(const SsQuarter& quarter, CivilDate today);
int ssCurrentDay(const SsWeek& week, CivilDate today);
// The quarter of `lang` to show on `today`: the first current one in id order, else the first
// future one, else the last past one; null when the language has no loaded quarter.
const SsQuarter* ssQuarterOn(const ContentRepository& repository, std::string_view lang, CivilDate today);

// The twelve month abbreviations of the string table.
std::vector<std::string> ssMonths();
// "Jan 04"; empty unless `months` has 12 entries and the text parses.
std::string ssFormatDate(const std::vector<std::string>& months, std::string_view date);
// "Mar 29 – Apr 04", one readable end alone, or empty.
std::string ssFormatRange(const std::vector<std::string>& months, std::string_view start, std::string_view end);
// "THIRTEEN WEEKS", "14 WEEKS"; empty below 1.
std::string ssWeeksKicker(int count);
// "QUARTER 1 · 2026" for "2026-1" or "2026-01"; empty for a malformed id.
std::string ssQuarterKicker(std::string_view quarterId);

// An opaque colour from "#RRGGBB", "RRGGBB" or "AARRGGBB" with AA = FF; none otherwise.
std::optional<Rgb> ssBrandColor(std::string_view text);
// The WCAG 2.0 contrast ratio of two colours, 1 to 21.
double ssContrastRatio(const Rgb& a, const Rgb& b);

struct SsHeroPalette {
  Rgb primary;
  Rgb primaryDark;
  Rgb foreground;  // black or white, readable over both brand colours
  friend bool operator==(const SsHeroPalette&, const SsHeroPalette&) = default;
};
// The palette of the quarter's two brand colours; none when either is missing or malformed, or
// when neither black nor white reaches a contrast of 4.5 against both.
std::optional<SsHeroPalette> ssHeroPalette(const SsQuarter& quarter);

}  // namespace cv
