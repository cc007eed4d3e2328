// Points and rectangles.
#include "text/cv_geometry.h"

#include <algorithm>

namespace cv {

// Works on edges, so an empty rectangle still counts: uniting {0, 0, 0, 0} with {10, 10, 5, 5}
// gives {0, 0, 15, 15}, not the second one alone.
CvRect CvRect::united(const CvRect& o) const {
  return fromEdges(std::min(left(), o.left()), std::min(top(), o.top()),
                   std::max(right(), o.right()), std::max(bottom(), o.bottom()));
}

std::ostream& operator<<(std::ostream& os, const CvPoint& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}

std::ostream& operator<<(std::ostream& os, const CvRect& r) {
  return os << "Rect(" << r.x << ", " << r.y << " " << r.width << "x" << r.height << ")";
}

}  // namespace cv
