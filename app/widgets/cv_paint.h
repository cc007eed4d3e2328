// Small Cairo helpers shared by the hand-drawn views: a colour as source, a rounded rectangle.
#pragma once

#include <cairomm/context.h>

#include "cv_tokens.h"

namespace cv {

// Sets `color` (0-255 channels) with `alpha` (0-1) as the source of `cr`.
void cvSetSource(const Cairo::RefPtr<Cairo::Context>& cr, const Rgb& color, double alpha = 1);

// Adds a closed rounded-rectangle sub-path; the radius shrinks to fit half the shorter side.
void cvRoundedRectPath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r);

}  // namespace cv
