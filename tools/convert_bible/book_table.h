// The 66 books of the Bible as the converter writes them: module book ids and display names.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace cv::tools {

struct BookInfo {
  int number;                 // 1..66, canonical order
  char testament;             // 'O' or 'N'
  std::string_view osis;      // the book id the modules use ("Gen", "1John", ...)
  std::string_view english;   // "Genesis", "Song of Solomon", ...
  std::string_view shona;     // empty when no Shona name is known: the English name is written
  std::string_view ndebele;   // empty when no Ndebele name is known: "nd" is left out
};

class BookTable {
 public:
  static std::span<const BookInfo> all();
  static const BookInfo* byOsis(std::string_view osis);
  static const BookInfo* byEnglish(std::string_view english);
};

}  // namespace cv::tools
