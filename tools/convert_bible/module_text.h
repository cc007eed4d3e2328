// Reads the verses of an installed Bible module through libsword, for the 66 books we carry.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sword {
class SWMgr;
}

namespace cv::tools {

class ModuleText {
 public:
  // book number -> chapter number -> the raw OSIS text of each verse; verse n at index n - 1
  // (an empty string where the versification has a verse the module leaves out).
  using Books = std::map<int, std::map<int, std::vector<std::string>>>;

  // Throws std::runtime_error naming the module when the library lacks it.
  static Books read(sword::SWMgr& library, const std::string& moduleName);
};

}  // namespace cv::tools
