// Sabbath School models: the quarter index entries, quarters, weeks, days and the inside story.
// Ids, language keys, file names, colours and day/month/year dates are UTF-8; shown text is
// UTF-16.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/lesson.h"
#include "platform/json_fwd.h"

namespace cv {

// One entry of ss_index.json.
class SsQuarterRef {
 public:
  SsQuarterRef(std::string lang, std::string id, std::string file)
      : _lang(std::move(lang)), _id(std::move(id)), _file(std::move(file)) {}

  // Every key optional; a present key of another type throws ("title", "humanDate" strings
  // and "weeks" an integer are checked but not kept).
  static SsQuarterRef fromJson(const cv::json::Object& object);

  const std::string& lang() const { return _lang; }  // "en" when absent; "<lang>-teacher" marks a teacher edition
  const std::string& id() const { return _id; }
  const std::string& file() const { return _file; }  // file name under assets/data/

 private:
  std::string _lang, _id, _file;
};

// The optional mission story of a week. Its reader never fails.
class SsInsideStory {
 public:
  SsInsideStory(std::u16string title, std::u16string byline, std::string date,
                std::vector<LessonBlock> blocks)
      : _title(std::move(title)), _byline(std::move(byline)), _date(std::move(date)),
        _blocks(std::move(blocks)) {}

  // Lenient: string fields of another type read as ""; blocks kept only when "t" and "x" are
  // strings and "x" is not blank.
  static SsInsideStory fromJson(const cv::json::Object& object);

  const std::u16string& title() const { return _title; }
  const std::u16string& byline() const { return _byline; }
  const std::string& date() const { return _date; }
  const std::vector<LessonBlock>& blocks() const { return _blocks; }

 private:
  std::u16string _title, _byline;
  std::string _date;
  std::vector<LessonBlock> _blocks;
};

class SsDay {
 public:
  SsDay(int number, std::u16string dayName, std::u16string title, std::string date,
        std::vector<LessonBlock> blocks)
      : _number(number), _dayName(std::move(dayName)), _title(std::move(title)),
        _date(std::move(date)), _blocks(std::move(blocks)) {}

  // Every key optional; a present key of another type, or a block that is no object or lacks a
  // string "t" or "x", throws.
  static SsDay fromJson(const cv::json::Object& object);

  int number() const { return _number; }
  const std::u16string& dayName() const { return _dayName; }
  const std::u16string& title() const { return _title; }
  const std::string& date() const { return _date; }  // day/month/year, read with ssParseDate
  const std::vector<LessonBlock>& blocks() const { return _blocks; }

 private:
  int _number;
  std::u16string _dayName, _title;
  std::string _date;
  std::vector<LessonBlock> _blocks;
};

class SsWeek {
 public:
  SsWeek(int number, std::u16string title, std::string startDate, std::string endDate,
         std::u16string memoryText, std::u16string memoryRef, std::vector<SsDay> days,
         std::optional<SsInsideStory> insideStory)
      : _number(number), _title(std::move(title)), _startDate(std::move(startDate)),
        _endDate(std::move(endDate)), _memoryText(std::move(memoryText)),
        _memoryRef(std::move(memoryRef)), _days(std::move(days)),
        _insideStory(std::move(insideStory)) {}

  // Every key optional; a present key of another type throws, except "insideStory", which is
  // read only when it is an object and ignored otherwise.
  static SsWeek fromJson(const cv::json::Object& object);

  int number() const { return _number; }
  const std::u16string& title() const { return _title; }
  const std::string& startDate() const { return _startDate; }  // day/month/year
  const std::string& endDate() const { return _endDate; }      // day/month/year
  const std::u16string& memoryText() const { return _memoryText; }
  const std::u16string& memoryRef() const { return _memoryRef; }
  const std::vector<SsDay>& days() const { return _days; }
  const std::optional<SsInsideStory>& insideStory() const { return _insideStory; }

 private:
  int _number;
  std::u16string _title;
  std::string _startDate, _endDate;
  std::u16string _memoryText, _memoryRef;
  std::vector<SsDay> _days;
  std::optional<SsInsideStory> _insideStory;
};

// The object of one quarter file.
class SsQuarter {
 public:
  SsQuarter(std::string id, std::string lang, std::u16string title, std::u16string description,
            std::u16string humanDate, std::string colorPrimary, std::string colorPrimaryDark,
            std::vector<SsWeek> weeks)
      : _id(std::move(id)), _lang(std::move(lang)), _title(std::move(title)),
        _description(std::move(description)), _humanDate(std::move(humanDate)),
        _colorPrimary(std::move(colorPrimary)), _colorPrimaryDark(std::move(colorPrimaryDark)),
        _weeks(std::move(weeks)) {}

  // Every key optional; a present key of another type, or a week that is no object, throws.
  static SsQuarter fromJson(const cv::json::Object& object);

  const std::string& id() const { return _id; }  // e.g. "2025-01"
  const std::string& lang() const { return _lang; }  // "en" when absent
  const std::u16string& title() const { return _title; }
  const std::u16string& description() const { return _description; }
  const std::u16string& humanDate() const { return _humanDate; }
  const std::string& colorPrimary() const { return _colorPrimary; }  // hex colour text
  const std::string& colorPrimaryDark() const { return _colorPrimaryDark; }
  const std::vector<SsWeek>& weeks() const { return _weeks; }

 private:
  std::string _id, _lang;
  std::u16string _title, _description, _humanDate;
  std::string _colorPrimary, _colorPrimaryDark;
  std::vector<SsWeek> _weeks;
};

}  // namespace cv
