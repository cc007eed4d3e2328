// Where the word popup goes: above the selected word, or below it and its selection handles when
// there is no room, kept 8 px inside the area it is laid out over.
#pragma once

#include "widgets/selection_handles_model.h"

namespace cv {

// Main thread only where it holds a widget's last anchor; the functions are pure.
struct WordPopupLayout {
  // The selected word's rectangle, in the coordinates of the area the popup is laid out over.
  CvRect anchorRect;

  static constexpr double kMargin = 8;

  // The largest popup width the area allows (the area less 16), never negative; the height is
  // capped by the area's height.
  static double maxWidth(double areaMaxWidth);
  // The popup's top-left corner for a popup of w x h in an area of W x H. Below the word it
  // keeps clear of the selection handles that hang under the word's line.
  CvPoint positionFor(double areaWidth, double areaHeight, double w, double h) const;
  // A new layout is needed only when the anchor moved.
  bool shouldRelayout(const WordPopupLayout& old) const { return !(old.anchorRect == anchorRect); }
};

}  // namespace cv
