// Builds the sample content files from the wording in sample_text.cc: a Sabbath School
// quarter (student and teacher editions) dated around a given day, a doctrine course, the
// statements of belief and a devotional for January. Bible quotations come from the KJV.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "content_io.h"

namespace cv::tools {

class Samples {
 public:
  // Writes ss_index.json, ss_sample_en.json, ss_sample_en_teacher.json, doctrines_en.json,
  // beliefs.json, devotional_index.json and devotional_sample.json into `out`. The quarter is
  // the 13 weeks (Sabbath to Friday) that hold `today`.
  static std::string write(const std::filesystem::path& out, const VerseTexts& kjv,
                           std::chrono::year_month_day today);
};

}  // namespace cv::tools
