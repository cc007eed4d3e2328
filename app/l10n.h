// The app's interface texts: one constant English table, looked up by key.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

class L {
 public:
  L() = delete;

  struct Entry {
    std::string_view key;
    std::string_view text;
  };

  // The English text of `key`, or `key` itself when the table has no entry for it.
  static std::string get(std::string_view key);
  // Whether the table holds `key`.
  static bool has(std::string_view key);
  // The items of a comma-separated list text ("monthsShort", "daysLong", ...), split at ",".
  static std::vector<std::string> list(std::string_view key);
  // `text` with every occurrence of `placeholder` (e.g. "{n}") replaced by `value`, as plain text.
  static std::string fill(std::string text, std::string_view placeholder, std::string_view value);
  // Every entry in table order.
  static std::span<const Entry> entries();
};

}  // namespace cv
