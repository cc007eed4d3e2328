// The library's book files and its two indexes: public-domain classics from plain e-texts,
// Spurgeon's Treasury of David from its SWORD module, and the sample programme book "DA".
#pragma once

#include <boost/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "content_io.h"

namespace sword {
class SWMgr;
}

namespace cv::tools {

struct BookChapter {
  std::string title;
  std::vector<std::string> paragraphs;
};

struct Book {
  std::string code, title, author, category, file;
  int year = 0;
  std::vector<BookChapter> chapters;
};

class Library {
 public:
  // A plain e-text: lines are joined into paragraphs at blank lines (prose joins with spaces,
  // verse keeps its line breaks and starts a paragraph at an indented line); a line matching
  // `heading` starts a chapter. Text before the first heading, the e-text's licence trailer
  // and its line markers (lines of nothing but digits) are left out.
  static std::vector<BookChapter> fromPlainText(std::string_view text, const std::string& heading, bool verse);
  // The 150 psalms of the "TDavid" module, one chapter each.
  static std::vector<BookChapter> fromTreasury(sword::SWMgr& library);
  // Chapters of the given paragraph counts holding the Gospels' KJV verses in order, cut at
  // verse boundaries.
  static std::vector<BookChapter> fromGospels(const VerseTexts& kjv, const std::vector<int>& paragraphCounts);

  static boost::json::object bookJson(const Book& book);
  // An index entry; "a" only when the book has an author.
  static boost::json::object refJson(const Book& book);
  static int words(const Book& book);
};

}  // namespace cv::tools
