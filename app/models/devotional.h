// Daily devotional content: the index entry, the devotional book and one day's reading,
// each read from its JSON asset object. Immutable once built.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/json_fwd.h"

namespace cv {

// One entry of the devotional index (assets/data/devotional_index.json).
class DevotionalRef {
 public:
  DevotionalRef() = default;
  DevotionalRef(std::string code, std::u16string title, int year, std::string file);

  // Throws cv::json::JsonError when a present key has another JSON type.
  static DevotionalRef fromJson(const json::Object& o);

  const std::string& code() const { return _code; }
  const std::u16string& title() const { return _title; }
  int year() const { return _year; }
  // File name under assets/data/.
  const std::string& file() const { return _file; }

 private:
  std::string _code;
  std::u16string _title;
  int _year = 0;
  std::string _file;
};

// One day's reading.
class DevotionalDay {
 public:
  using VerseKey = std::array<int, 3>;  // book, chapter, verse

  DevotionalDay() = default;
  DevotionalDay(std::optional<VerseKey> verseKey, int month, int day, std::u16string title,
                std::u16string verse, std::u16string reference,
                std::vector<std::u16string> paragraphs);

  // Strict except "k", which reads as none when it is not an array starting with three
  // integers. Throws cv::json::JsonError.
  static DevotionalDay fromJson(const json::Object& o);

  const std::optional<VerseKey>& verseKey() const { return _verseKey; }
  int month() const { return _month; }
  int day() const { return _day; }
  const std::u16string& title() const { return _title; }
  const std::u16string& verse() const { return _verse; }
  const std::u16string& reference() const { return _reference; }
  const std::vector<std::u16string>& paragraphs() const { return _paragraphs; }

 private:
  std::optional<VerseKey> _verseKey;
  int _month = 0;
  int _day = 0;
  std::u16string _title;
  std::u16string _verse;
  std::u16string _reference;
  std::vector<std::u16string> _paragraphs;
};

// A devotional book: its days in file order and an index by date.
class Devotional {
 public:
  Devotional() = default;
  Devotional(std::string code, std::u16string title, int year, std::vector<DevotionalDay> days);

  // Throws cv::json::JsonError on a present key of another type, including inside a day.
  static Devotional fromJson(const json::Object& o);

  const std::string& code() const { return _code; }
  const std::u16string& title() const { return _title; }
  int year() const { return _year; }
  const std::vector<DevotionalDay>& days() const { return _days; }
  // month * 100 + day of month -> position in days(); of two days with one date the later wins.
  const std::map<int, int>& dayIndex() const { return _dayIndex; }

  bool isEmpty() const { return _days.empty(); }
  std::optional<int> indexOf(int month, int day) const;

 private:
  std::string _code;
  std::u16string _title;
  int _year = 0;
  std::vector<DevotionalDay> _days;
  std::map<int, int> _dayIndex;
};

std::ostream& operator<<(std::ostream& os, const DevotionalRef& r);
std::ostream& operator<<(std::ostream& os, const Devotional& d);
std::ostream& operator<<(std::ostream& os, const DevotionalDay& d);

}  // namespace cv
