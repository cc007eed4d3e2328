// Reads the two public-domain commentaries into the app's commentary file: Matthew Henry's
// Concise Commentary (sections by verse range, chapter outlines and notes, book
// introductions) and the Scofield Reference Notes of 1917 (verse notes, book introductions).
#pragma once

#include <boost/json.hpp>

#include <string>

namespace sword {
class SWMgr;
}

namespace cv::tools {

struct CommentaryCounts {
  int verseComments = 0, chapterComments = 0, bookComments = 0, pointers = 0;
};

class Commentary {
 public:
  // `library` must hold the modules "MHCC" and "Scofield", both read by the zCom driver.
  // Fills the book -> chapter -> comments object and the sources array.
  static void build(sword::SWMgr& library, boost::json::object& comments,
                    boost::json::array& sources, std::string& report);
};

}  // namespace cv::tools
