// Chapter labels of library books.
#include "screens/pelk_chapter_model.h"

namespace cv {

// Builds chapter labels, with a single position treated as a range from n to n, which drops the
// dash and the second number.
std::string pelkRangeLabel(int a, int b, int total, const TextLookup& text) {
  std::string label = std::to_string(a);
  if (a < b) label += "\u2013" + std::to_string(b);
  if (total >= 1) label += " " + text("positionOf") + " " + std::to_string(total);
  return label;
}

std::string pelkPositionLabel(int n, int total, const TextLookup& text) { return pelkRangeLabel(n, n, total, text); }

}  // namespace cv
