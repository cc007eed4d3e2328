// Sabbath School calendar rules: reading the day/month/year dates of the quarter files.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace cv {

// Reads "d/m/y" into a local calendar date: exactly three "/"-separated integers, month 1-12,
// day 1-31, year above 0 (and within std::chrono::year's range), and a date that exists (no
// roll-over, so 31/02 and 29/02 of a common year give nothing).
std::optional<std::chrono::year_month_day> ssParseDate(std::string_view text);

}  // namespace cv
