// The words of the sample content: original plain English written for this app, to be
// replaced by real publications. Bible quotations are added from the KJV by reference.
#pragma once

#include <span>
#include <string_view>

namespace cv::tools::samples {

struct Belief {
  std::string_view title, statement, references;
};

struct Lesson {
  std::string_view title, memoryRef, aim;
  std::string_view points[3];  // one paragraph each
  std::string_view readingRef;
};

struct Day {
  std::string_view title, ref, thought, question;
};

struct Week {
  std::string_view title, memoryRef;
  Day days[5];  // Sunday to Thursday; Sabbath and Friday are built from the week
  std::string_view story;  // the inside story's one paragraph
};

struct Devotion {
  std::string_view title, ref, thought;
};

std::span<const Belief> beliefs();
std::span<const Lesson> lessons();
std::span<const Week> weeks();
std::span<const Devotion> devotions();

}  // namespace cv::tools::samples
