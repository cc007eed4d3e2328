// The wheel: on a row that only scrolls sideways, and on a list that scrolls down.
#include "widgets/cv_sideways_wheel.h"

#include <algorithm>
#include <cmath>

namespace cv {

double cvSidewaysWheelNotches(const GdkEventScroll& event) {
  switch (event.direction) {
    case GDK_SCROLL_UP:
    case GDK_SCROLL_LEFT: return -1;
    case GDK_SCROLL_DOWN:
    case GDK_SCROLL_RIGHT: return 1;
    case GDK_SCROLL_SMOOTH: return event.delta_x != 0 ? event.delta_x : event.delta_y;
  }
  return 0;
}

double cvWheelScrollDelta(const GdkEventScroll& event, double page) {
  double notches = 0;
  if (event.direction == GDK_SCROLL_SMOOTH) {
    notches = event.delta_y;
  } else if (event.direction == GDK_SCROLL_UP) {
    notches = -1;
  } else if (event.direction == GDK_SCROLL_DOWN) {
    notches = 1;
  }
  if (!std::isfinite(notches) || notches == 0) return 0;
  return notches * std::pow(std::max(1.0, std::isfinite(page) ? page : 1.0), 2.0 / 3.0);
}

}  // namespace cv
