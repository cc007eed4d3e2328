// The statements of belief (beliefs.json, beliefs_sn.json).
#pragma once

#include <string>
#include <utility>

#include "platform/json_fwd.h"

namespace cv {

// There are no setters, so a value changes only by whole assignment. The text accessors return
// references into the object, which hold only while it lives.
class Belief {
 public:
  // Takes the texts by value and moves them in; nothing is checked here, fromJson does that.
  Belief(int number, std::u16string title, std::u16string statement, std::u16string references)
      : _number(number), _title(std::move(title)), _statement(std::move(statement)),
        _references(std::move(references)) {}

  // Strict: "number", "title", "statement" required; "references" optional ("").
  static Belief fromJson(const cv::json::Object& object);

  int number() const { return _number; }
  const std::u16string& title() const { return _title; }
  const std::u16string& statement() const { return _statement; }
  const std::u16string& references() const { return _references; }

 private:
  int _number;
  std::u16string _title, _statement, _references;
};

}  // namespace cv
