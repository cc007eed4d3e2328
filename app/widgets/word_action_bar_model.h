// What the word action bar and its swatches show, apart from drawing: the style swatch's
// tooltip, the order of the colour swatches and the text scale cap of the selection controls.
#pragma once

#include <string>

#include "models/records.h"

namespace cv {

// The bars and the word popup grow with the user's text size up to this factor only.
inline constexpr double kSelectionTextScaleCap = 1.3;
double selectionTextScale(double textScale);

// "Highlight style: " and the style a tap switches to (the swatch shows the current one).
std::string highlightStyleTooltip(HighlightStyle style);

}  // namespace cv
