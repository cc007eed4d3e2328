// Sabbath School calendar rules.
#include "data/ss_calendar.h"

#include <array>

#include "platform/json.h"

namespace cv {

std::optional<std::chrono::year_month_day> ssParseDate(std::string_view text) {
  std::array<std::int64_t, 3> parts{};
  std::size_t count = 0;
  std::string_view rest = text;
  while (true) {
    const std::size_t slash = rest.find('/');
    if (count == parts.size()) return std::nullopt;  // more than three parts
    const auto value = cv::json::parseIntKey(rest.substr(0, slash));
    if (!value) return std::nullopt;
    parts[count++] = *value;
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  if (count != parts.size()) return std::nullopt;
  const auto [day, month, year] = parts;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  if (year < 1 || year > static_cast<int>(std::chrono::year::max())) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(year)),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace cv
