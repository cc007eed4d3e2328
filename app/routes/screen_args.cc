// Typed reads of a screen's arguments.
#include "routes/screen_args.h"

#include <charconv>

namespace cv {

std::optional<std::string> ScreenArgs::text(std::string_view key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

std::optional<long long> ScreenArgs::integer(std::string_view key) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  // The view points into the stored string, so a sign can be dropped without copying the value.
  std::string_view s = it->second;
  // from_chars takes no leading '+', and nothing may follow the digits.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // With the plus gone, "+-5" would reach from_chars as "-5" and pass. A lone "+" leaves an
    // empty view, which from_chars refuses.
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  long long value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // "12a" parses as 12 without an error; only the end pointer shows the leftover "a".
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<int> ScreenArgs::intIn(std::string_view key, int lo, int hi) const {
  const std::optional<long long> value = integer(key);
  // The range is checked as long long, so the cast below cannot change the value.
  if (!value || *value < lo || *value > hi) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace cv
