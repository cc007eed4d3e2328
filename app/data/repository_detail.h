// What the files of ContentRepository share: where a content file sits in the asset tree.
#pragma once

#include <string>
#include <string_view>

#include "data/repository.h"

namespace cv::detail {

// kDataPrefix + file.
inline std::string dataPath(std::string_view file) {
  std::string path(kDataPrefix);
  path += file;
  return path;
}

}  // namespace cv::detail
