// Quoting and size fitting for the verse card.
#include "widgets/verse_card_model.h"

#include <cmath>

#include "platform/text.h"

namespace cv {

// Prepares a verse for the card by quoting it and choosing its type size, leaving line counting to
// a callback so no text layout is needed here.
std::u16string cvQuotedVerse(std::u16string_view text) {
  const std::u16string_view t = text::trim(text);
  if (t.empty()) return {};
  switch (t.front()) {
    case u'\u201C':
    case u'"':
    case u'\u2018':
    case u'\'':
    case u'\u00AB':
      return std::u16string(t);
    default:
      break;
  }
  std::u16string out;
  out.reserve(t.size() + 2);
  out += u'\u201C';
  out += t;
  out += u'\u201D';
  return out;
}

int cvFitVerseSizeFor(double width, std::u16string_view quoted, const std::function<int(int size)>& lineCountAt) {
  constexpr int kSmallest = kVerseCardSizes.back();
  if (!std::isfinite(width) || width <= 0) return kSmallest;
  if (quoted.empty()) return kVerseCardSizes.front();
  // Sizes run from largest to smallest, so the first fit wins: 7, 5 and 4 lines at 27, 23 and 19
  // give 23.
  for (int size : kVerseCardSizes) {
    if (lineCountAt(size) <= kVerseCardFitLines) return size;
  }
  return kSmallest;
}

double cvVerseTextScale(double textScale) { return std::isfinite(textScale) && textScale > 0 ? textScale : 1.0; }

}  // namespace cv
