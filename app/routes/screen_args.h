// The arguments a screen is opened with: named plain values, as an incoming link, the shell or
// the screen registry's samples give them.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cv {

class ScreenArgs {
 public:
  ScreenArgs() = default;
  ScreenArgs(std::initializer_list<std::pair<const std::string, std::string>> values) : _values(values) {}

  // Sets `key`, replacing an earlier value.
  void set(std::string key, std::string value) { _values.insert_or_assign(std::move(key), std::move(value)); }
  bool has(std::string_view key) const { return _values.find(key) != _values.end(); }
  std::optional<std::string> text(std::string_view key) const;
  // The value as a decimal integer (an optional sign, then digits only); nullopt when absent,
  // not such a number, or out of range.
  std::optional<long long> integer(std::string_view key) const;
  // The value as an integer within [lo, hi]; nullopt when absent, not such a number, or outside
  // the range (which a value too large for any integer type always is).
  std::optional<int> intIn(std::string_view key, int lo, int hi) const;
  // intIn, or `fallback` when that gives nothing.
  int intOr(std::string_view key, int fallback, int lo, int hi) const { return intIn(key, lo, hi).value_or(fallback); }

  bool empty() const { return _values.empty(); }
  const std::map<std::string, std::string, std::less<>>& values() const { return _values; }
  friend bool operator==(const ScreenArgs&, const ScreenArgs&) = default;

 private:
  std::map<std::string, std::string, std::less<>> _values;
};

}  // namespace cv
