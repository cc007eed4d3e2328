// Responsive layout arithmetic.
#include "widgets/cv_layout_rules.h"

#include <algorithm>
#include <cmath>

namespace cv {

// Derives margins, content widths, gutters and grid columns from plain numbers, without touching a
// widget. cvPagePaddingFor chains the others: the window width gives a content width, and half of
// what is left over is added to each side inset.
double cvDesktopMargin(double width) { return std::clamp(0.04 * width, 24.0, 96.0); }

double cvMaxWidthFor(double width, double maxWidth, double textScale) {
  if (!std::isfinite(width)) return maxWidth;
  const double available = width - 2 * cvDesktopMargin(width);
  // At width 1400 the margin is 56, so a cap of 720 grows to 1288.
  if (maxWidth > 640) return std::max(maxWidth, available);
  const double s = (std::isfinite(textScale) && textScale > 0) ? textScale : 1.0;
  // Cap 640, scale 1.5 and width 1000: 960 is wanted, 920 is available, so 920 results.
  return std::max(maxWidth, std::min(maxWidth * s, available));
}

double cvGutterFor(double width, double contentWidth) {
  if (std::isfinite(width) && width > contentWidth) return (width - contentWidth) / 2;
  return 0;
}

CvInsets cvPagePaddingFor(double width, double textScale, CvInsets insets, double maxWidth) {
  const double g = cvGutterFor(width, cvMaxWidthFor(width, maxWidth, textScale));
  if (g == 0) return insets;
  insets.left += g;
  insets.right += g;
  return insets;
}

int cvGridColumns(int minColumns, double width, double minTileWidth, std::optional<int> maxColumns) {
  // No usable width: the minimum, which no cap lowers.
  if (!std::isfinite(width) || width <= 0) return minColumns;
  const double fit = minTileWidth > 0 ? std::floor(width / minTileWidth) : minColumns;
  // The 1e6 limit keeps the conversion to int in range when tiles are tiny.
  int columns = std::max(minColumns, static_cast<int>(std::min(fit, 1e6)));
  // Applied last, so a maximum below minColumns wins.
  if (maxColumns) columns = std::min(columns, *maxColumns);
  return columns;
}

}  // namespace cv
