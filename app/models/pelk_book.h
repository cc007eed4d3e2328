// Library book models: the catalogue entries of the library and guide indexes, and a loaded
// book with its chapters.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/json_fwd.h"

namespace cv {

// Reading time in minutes of a word count: words / 200 rounded half away from zero, at least
// 1; 0 for a count of 0 or below; never above 2^30.
int pelkReadingMinutes(std::int64_t words);

// Words of a text: maximal runs of characters other than tab, line feed, carriage return and
// space (other white space, such as U+00A0, belongs to a word).
std::int64_t pelkWordCount(std::u16string_view text);

// One entry of pelk_index.json or guides_index.json.
class PelkBookRef {
 public:
  PelkBookRef(std::string code, std::u16string title, int year, std::u16string category,
              int chapters, std::int64_t words, std::string file, std::u16string author)
      : _code(std::move(code)), _title(std::move(title)), _year(year),
        _category(std::move(category)), _chapters(chapters), _words(words),
        _file(std::move(file)), _author(std::move(author)) {}

  // Every key optional; a present key of another type throws.
  static PelkBookRef fromJson(const cv::json::Object& object);

  const std::string& code() const { return _code; }  // e.g. "DA"
  const std::u16string& title() const { return _title; }
  int year() const { return _year; }
  const std::u16string& category() const { return _category; }
  int chapters() const { return _chapters; }
  std::int64_t words() const { return _words; }
  const std::string& file() const { return _file; }  // file name under assets/data/
  const std::u16string& author() const { return _author; }  // empty for Pelk's own books

  bool isGuide() const { return !_author.empty(); }
  int readingMinutes() const { return pelkReadingMinutes(_words); }

  // "PelkBookRef(<code>, <title>, <chapters> ch)".
  std::string toString() const;

 private:
  std::string _code;
  std::u16string _title;
  int _year;
  std::u16string _category;
  int _chapters;
  std::int64_t _words;
  std::string _file;
  std::u16string _author;
};
std::ostream& operator<<(std::ostream& os, const PelkBookRef& ref);

class PelkChapter {
 public:
  // The word count is computed here from the paragraphs.
  PelkChapter(std::u16string title, std::vector<std::u16string> paragraphs);

  // "t" optional string; "p" optional array whose non-string elements are skipped; a present
  // key of another type throws.
  static PelkChapter fromJson(const cv::json::Object& object);

  const std::u16string& title() const { return _title; }
  const std::vector<std::u16string>& paragraphs() const { return _paragraphs; }
  std::int64_t words() const { return _words; }
  int readingMinutes() const { return pelkReadingMinutes(_words); }

  // "PelkChapter(<title>, <paragraphs>p)".
  std::string toString() const;

 private:
  std::u16string _title;
  std::vector<std::u16string> _paragraphs;
  std::int64_t _words;
};
std::ostream& operator<<(std::ostream& os, const PelkChapter& chapter);

// One loaded book file.
class PelkBook {
 public:
  PelkBook(std::string code, std::u16string title, int year, std::vector<PelkChapter> chapters,
           std::u16string author)
      : _code(std::move(code)), _title(std::move(title)), _year(year),
        _chapters(std::move(chapters)), _author(std::move(author)) {}

  // Every key optional; "ch" elements that are no objects are skipped; a present key of
  // another type (including inside a chapter object) throws.
  static PelkBook fromJson(const cv::json::Object& object);

  const std::string& code() const { return _code; }
  const std::u16string& title() const { return _title; }
  int year() const { return _year; }
  const std::vector<PelkChapter>& chapters() const { return _chapters; }
  const std::u16string& author() const { return _author; }

  // The sum of the chapters' word counts.
  std::int64_t words() const;

  // "PelkBook(<code>, <chapters> ch)".
  std::string toString() const;

 private:
  std::string _code;
  std::u16string _title;
  int _year;
  std::vector<PelkChapter> _chapters;
  std::u16string _author;
};
std::ostream& operator<<(std::ostream& os, const PelkBook& book);

}  // namespace cv
