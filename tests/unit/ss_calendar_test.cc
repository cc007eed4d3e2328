// Reading the day/month/year dates of the Sabbath School quarter files.
#include <gtest/gtest.h>

#include "data/ss_calendar.h"

namespace cv {
namespace {

using namespace std::chrono;

// Feeds ssParseDate one text per row and expects either a real calendar date, day first, or
// nothing. White space around a part, a plus sign and missing leading zeros are accepted; wrong
// part counts, trailing letters and years below 1 are not. The leap rows cover the century rule:
// 2000 divides by 400 and has a 29 February, 1900 does not.
TEST(SsParseDateTest, Table) {
  const std::pair<const char*, std::optional<year_month_day>> cases[] = {
      {"04/01/2025", year{2025} / January / 4},
      {"4/1/2025", year{2025} / January / 4},
      {"31/12/1999", year{1999} / December / 31},
      {"29/02/2024", year{2024} / February / 29},
      {"29/02/2000", year{2000} / February / 29},
      {"29/02/2025", std::nullopt},
      {"29/02/1900", std::nullopt},
      {"31/02/2025", std::nullopt},
      {"31/04/2025", std::nullopt},
      {"32/01/2025", std::nullopt},
      {"0/01/2025", std::nullopt},
      {"1/13/2025", std::nullopt},
      {"1/0/2025", std::nullopt},
      {"1/1/0", std::nullopt},
      {"1/1/-5", std::nullopt},
      {"1/1/1", year{1} / January / 1},
      {"1/1/2025/1", std::nullopt},
      {"1/1", std::nullopt},
      {"1//2025", std::nullopt},
      {"", std::nullopt},
      {"a/1/2025", std::nullopt},
      {"1.5/1/2025", std::nullopt},
      {"1/1/2025x", std::nullopt},
      {"2025-01-04", std::nullopt},
      {"1/1/99999999999999999999", std::nullopt},
      {"1/1/40000", std::nullopt},
      {" 4/ 1/2025 ", year{2025} / January / 4},
      {"+4/01/2025", year{2025} / January / 4},
  };
  // Comparing optionals lets one line check both outcomes: a refused text must equal nullopt, not
  // some default date.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ssParseDate(text), expected) << text;
}

}  // namespace
}  // namespace cv
