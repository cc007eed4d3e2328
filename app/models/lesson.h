// Doctrine lesson models: lessons, their text blocks (shared with Sabbath School days) and the
// user's edited copy of a lesson.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/json_fwd.h"

namespace cv {

// One text block. Types in use: "p", "head", "day", "quote"; others render as prose.
class LessonBlock {
 public:
  LessonBlock(std::string type, std::u16string text)
      : _type(std::move(type)), _text(std::move(text)) {}

  // Strict: "t" and "x" both required strings.
  static LessonBlock fromJson(const cv::json::Object& object);
  // {"t", "x"}.
  cv::json::Object toJson() const;

  const std::string& type() const { return _type; }
  const std::u16string& text() const { return _text; }

 private:
  std::string _type;
  std::u16string _text;
};

class LessonEdit;

// One doctrine lesson (doctrines_en.json, doctrines_sn.json).
class Lesson {
 public:
  Lesson(int number, int quarter, std::u16string quarterTheme, int lessonInQuarter,
         std::u16string title, std::u16string memoryVerse, std::u16string aim,
         std::vector<LessonBlock> blocks, bool review)
      : _number(number), _quarter(quarter), _quarterTheme(std::move(quarterTheme)),
        _lessonInQuarter(lessonInQuarter), _title(std::move(title)),
        _memoryVerse(std::move(memoryVerse)), _aim(std::move(aim)), _blocks(std::move(blocks)),
        _review(review) {}

  // Strict: "number", "quarter", "title", "blocks" required. An absent "lessonInQuarter" is
  // ((number - 1) mod 13) + 1, never below 1.
  static Lesson fromJson(const cv::json::Object& object);

  int number() const { return _number; }
  int quarter() const { return _quarter; }
  const std::u16string& quarterTheme() const { return _quarterTheme; }
  int lessonInQuarter() const { return _lessonInQuarter; }
  const std::u16string& title() const { return _title; }
  const std::u16string& memoryVerse() const { return _memoryVerse; }
  const std::u16string& aim() const { return _aim; }
  const std::vector<LessonBlock>& blocks() const { return _blocks; }
  bool review() const { return _review; }

  // A copy with the edit's title, memory verse, aim and blocks; the rest stays.
  Lesson withEdit(const LessonEdit& edit) const;

 private:
  int _number;
  int _quarter;
  std::u16string _quarterTheme;
  int _lessonInQuarter;
  std::u16string _title, _memoryVerse, _aim;
  std::vector<LessonBlock> _blocks;
  bool _review;
};

// The user's edited copy of a doctrine lesson (the stored form of a lesson edit).
class LessonEdit {
 public:
  LessonEdit() = default;
  LessonEdit(std::u16string title, std::u16string memoryVerse, std::u16string aim,
             std::vector<LessonBlock> blocks)
      : _title(std::move(title)), _memoryVerse(std::move(memoryVerse)), _aim(std::move(aim)),
        _blocks(std::move(blocks)) {}

  // Strict about types; every key optional ("" and no blocks); blocks read as in Lesson.
  static LessonEdit fromJson(const cv::json::Object& object);
  // The editor's starting point for a lesson.
  static LessonEdit fromLesson(const Lesson& lesson);
  // {"title", "memoryVerse", "aim", "blocks"}, all four always present.
  cv::json::Object toJson() const;

  const std::u16string& title() const { return _title; }
  const std::u16string& memoryVerse() const { return _memoryVerse; }
  const std::u16string& aim() const { return _aim; }
  const std::vector<LessonBlock>& blocks() const { return _blocks; }

 private:
  std::u16string _title, _memoryVerse, _aim;
  std::vector<LessonBlock> _blocks;
};

// Strict read of an array of block objects (each element an object with string "t" and "x").
std::vector<LessonBlock> lessonBlocksFromJson(const cv::json::Array& array);

}  // namespace cv
