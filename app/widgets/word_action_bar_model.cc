// Word action bar texts and limits.
#include "widgets/word_action_bar_model.h"

#include <algorithm>
#include <cmath>

#include "l10n.h"
#include "widgets/verse_action_bar_model.h"

namespace cv {

double selectionTextScale(double textScale) {
  // NaN, infinity, zero and negative scales give 1.0 before the cap is looked at, so infinity does
  // not become 1.3. Otherwise 1.5 gives 1.3 and 0.8 stays 0.8.
  if (!std::isfinite(textScale) || textScale <= 0) return 1.0;
  return std::min(textScale, kSelectionTextScaleCap);
}

std::string highlightStyleTooltip(HighlightStyle style) {
  // Keeps the key valid if the next style matches no case.
  const char* key = "fillStyle";
  switch (nextHighlightStyle(style)) {
    case HighlightStyle::fill: key = "fillStyle"; break;
    case HighlightStyle::underline: key = "underlineStyle"; break;
    case HighlightStyle::strike: key = "strikeStyle"; break;
  }
  return L::get("highlightStyle") + ": " + L::get(key);
}

}  // namespace cv
