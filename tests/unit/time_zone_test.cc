// Where the local time-zone name comes from: TZ, /etc/timezone, the /etc/localtime link, or UTC.
#include "time_zone/time_zone_plugin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using cv::plugins::resolveTimeZone;

// Checks how resolveTimeZone picks one name out of three raw values, which the test passes in
// itself instead of setting the environment or writing files. Each row fills some sources and
// leaves the others as nullopt. A value that is present but unusable, such as an empty TZ, has to
// act like a missing one and hand over to the next source. The rows share no state.
struct Case {
  const char* what;
  std::optional<std::string> tz;
  std::optional<std::string> etcTimezone;
  // The link's target as text, absolute or relative: ../usr/share/zoneinfo/Asia/Kolkata has to
  // give Asia/Kolkata.
  std::optional<std::string> localtime;
  std::string expected;
};

TEST(TimeZone, FirstSourceThatNamesAZoneWins) {
  const Case cases[] = {
      {"nothing at all", std::nullopt, std::nullopt, std::nullopt, "UTC"},
      {"TZ name", "Europe/Berlin", "Asia/Tokyo", "/usr/share/zoneinfo/Africa/Harare", "Europe/Berlin"},
      {"TZ with leading colon", ":America/New_York", std::nullopt, std::nullopt, "America/New_York"},
      {"TZ as zoneinfo path", "/usr/share/zoneinfo/Africa/Harare", std::nullopt, std::nullopt,
       "Africa/Harare"},
      {"empty TZ falls through", "", "Asia/Tokyo\n", std::nullopt, "Asia/Tokyo"},
      {"TZ path outside zoneinfo falls through", ":/etc/localtime", std::nullopt,
       "/usr/share/zoneinfo/Europe/Lisbon", "Europe/Lisbon"},
      {"TZ escaping upwards is refused", "../../etc/passwd", std::nullopt, std::nullopt, "UTC"},
      {"/etc/timezone first line, trimmed", std::nullopt, "  Pacific/Auckland \nrest\n", std::nullopt,
       "Pacific/Auckland"},
      {"blank /etc/timezone falls through", std::nullopt, "\n", "../usr/share/zoneinfo/Asia/Kolkata",
       "Asia/Kolkata"},
      {"localtime link below posix/", std::nullopt, std::nullopt, "/usr/share/zoneinfo/posix/Europe/Oslo",
       "Europe/Oslo"},
      {"localtime link to a plain file path", std::nullopt, std::nullopt, "/etc/zone-copy", "UTC"},
      {"Etc zone with sign", "Etc/GMT+3", std::nullopt, std::nullopt, "Etc/GMT+3"},
  };
  // EXPECT_EQ does not end the test, so a failing row is reported under its what and the later
  // rows still run.
  for (const Case& c : cases) {
    EXPECT_EQ(resolveTimeZone(c.tz, c.etcTimezone, c.localtime), c.expected) << c.what;
  }
}

}  // namespace
