// Turns the extracted cross-reference lines into the app's cross-reference file: one anchor
// per verse over its whole KJV text, the targets packed as the app reads them.
#pragma once

#include <boost/json.hpp>

#include <string>
#include <string_view>

#include "content_io.h"

namespace cv::tools {

struct CrossRefFigures {
  std::size_t verses = 0;   // verses with references, one anchor each
  std::size_t targets = 0;  // references kept
  std::size_t self = 0;     // references of a verse to itself, dropped
};

class CrossRefs {
 public:
  // `lines` as written by extract_crossrefs.mjs. Throws on a line it cannot read, or on a
  // verse or target the KJV does not have.
  static boost::json::object build(std::string_view lines, const VerseTexts& kjv, std::string& report,
                                   CrossRefFigures* figures = nullptr);
};

}  // namespace cv::tools
