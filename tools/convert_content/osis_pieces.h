// Splits one OSIS entry of a commentary module into plain pieces: runs of text, headings,
// bold and italic runs, paragraph breaks and table cells, for the commentary and book readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cv::tools {

struct OsisPiece {
  enum class Kind { Text, Title, Bold, Break, RowStart, Cell, RowEnd };
  Kind kind = Kind::Text;
  std::string text;  // UTF-8, character references resolved, white space as in the source
  std::string type;  // a title's type attribute ("x-s2", "x-ms", ...)
};

// Notes and Strong's attributes are dropped; the words of references, italics and words are
// kept as text. A bold or title run is one piece; any other markup separates nothing.
std::vector<OsisPiece> splitOsis(std::string_view osis);

// Collapses runs of white space to one space and trims both ends.
std::string squeeze(std::string_view text);

}  // namespace cv::tools
