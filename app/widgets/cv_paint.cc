// Small Cairo helpers shared by the hand-drawn views.
#include "widgets/cv_paint.h"

#include <algorithm>
#include <cmath>

namespace cv {

void cvSetSource(const Cairo::RefPtr<Cairo::Context>& cr, const Rgb& color, double alpha) {
  // Cairo takes channels from 0 to 1, so 51 becomes 0.2.
  cr->set_source_rgba(color.r / 255.0, color.g / 255.0, color.b / 255.0, alpha);
}

void cvRoundedRectPath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
  // A 40 by 10 box asked for radius 8 gets 5; a negative radius becomes 0.
  r = std::max(0.0, std::min({r, w / 2, h / 2}));
  // Without a new sub-path, a line would join any current point to the first arc.
  cr->begin_new_sub_path();
  // Cairo links each arc to the one before with a straight line, which forms the sides.
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

}  // namespace cv
