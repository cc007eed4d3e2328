// The wheel on a row that only scrolls sideways.
#include "widgets/cv_sideways_wheel.h"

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

}  // namespace cv
