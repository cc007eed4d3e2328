// Points and rectangles in logical pixels, shared by the text layout, the selection code and the
// views. No toolkit types.
#pragma once

#include <ostream>

namespace cv {

// A point in logical pixels; which space it is in is said where it is used.
struct CvPoint {
  double x = 0;
  double y = 0;
  CvPoint operator+(const CvPoint& o) const { return {x + o.x, y + o.y}; }
  CvPoint operator-(const CvPoint& o) const { return {x - o.x, y - o.y}; }
  friend bool operator==(const CvPoint&, const CvPoint&) = default;
};

// A rectangle in logical pixels: top-left corner and size.
struct CvRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  CvPoint center() const { return {x + width / 2, y + height / 2}; }
  // The smallest rectangle holding both.
  CvRect united(const CvRect& o) const;
  static CvRect fromEdges(double left, double top, double right, double bottom) {
    return {left, top, right - left, bottom - top};
  }
  friend bool operator==(const CvRect&, const CvRect&) = default;
};

std::ostream& operator<<(std::ostream& os, const CvPoint& p);
std::ostream& operator<<(std::ostream& os, const CvRect& r);

}  // namespace cv
