// The list of daily verses: well-known single verses and short passages, one per day of a
// leap year, written "Book chapter:verse" or "Book chapter:first-last" with English book names.
#pragma once

#include <span>
#include <string_view>

namespace cv::tools {

class DailyVerseList {
 public:
  static std::span<const std::string_view> references();
};

}  // namespace cv::tools
