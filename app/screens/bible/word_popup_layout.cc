// The word popup's placement rule.
#include "screens/bible/word_popup_layout.h"

#include <algorithm>

namespace cv {

// Centres the popup on the word and puts it above, or below the selection handle when there is no
// room, clamped to the area's margins.
double WordPopupLayout::maxWidth(double areaMaxWidth) {
  return std::max(0.0, areaMaxWidth - 2 * kMargin);
}

CvPoint WordPopupLayout::positionFor(double areaWidth, double areaHeight, double w,
                                     double h) const {
  const double x = std::clamp(anchorRect.center().x - w / 2, kMargin,
                              std::max(kMargin, areaWidth - w - kMargin));
  double y = anchorRect.top() - h - kMargin;
  if (y < kMargin) y = anchorRect.bottom() + kHandleSize + kMargin;
  y = std::clamp(y, kMargin, std::max(kMargin, areaHeight - h - kMargin));
  return CvPoint{x, y};
}

}  // namespace cv
