// Responsive layout arithmetic: side margins, content widths, gutters, page insets, grid columns.
#pragma once

#include <optional>

namespace cv {

// Insets in logical pixels.
struct CvInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const CvInsets&, const CvInsets&) = default;
};

// Side margin of a window width: clamp(0.04 × width, 24, 96).
double cvDesktopMargin(double width);
// Content width. A cap above 640 is a minimum that grows with the window (less the margins);
// a cap of 640 or less is a reading measure that widens with the text scale as far as the
// margins allow, never below the cap. A width that is not finite gives the cap.
double cvMaxWidthFor(double width, double maxWidth, double textScale);
// (width − contentWidth) / 2 when the width is finite and wider than the content, else 0.
double cvGutterFor(double width, double contentWidth);
// `insets` widened left and right by the gutter of `maxWidth` at this width and text scale.
CvInsets cvPagePaddingFor(double width, double textScale, CvInsets insets, double maxWidth = 720);
// max(minColumns, floor(width / minTileWidth)), capped at maxColumns when given; minColumns
// (uncapped) when the width is not finite or not positive.
int cvGridColumns(int minColumns, double width, double minTileWidth, std::optional<int> maxColumns = {});

}  // namespace cv
