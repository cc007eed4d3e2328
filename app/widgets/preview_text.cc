// Word-aware preview cuts.
#include "widgets/preview_text.h"

#include "platform/text.h"

namespace cv {

// Picks a cut, lets safeCut adjust it, then strips trailing white space by whole code points
// before adding the ellipsis, which is not counted in max.
std::u16string previewText(std::u16string_view text, std::size_t max) {
  if (text.size() <= max) return std::u16string(text);
  const std::size_t space = text.rfind(u' ', max);
  // With max 220, a space at 110 is too early, so the cut is 220; a space at 111 is used.
  std::size_t cut = space != std::u16string_view::npos && space > max / 2 ? space : max;
  cut = text::safeCut(text, cut);
  std::u16string_view head = text.substr(0, cut);
  while (!head.empty()) {
    std::size_t start = head.size() - 1;
    if (start > 0 && text::isLowSurrogate(head[start]) && text::isHighSurrogate(head[start - 1])) --start;
    if (!text::isWhiteSpace(text::codePointAt(head, start))) break;
    head = head.substr(0, start);
  }
  std::u16string out(head);
  out += u'\u2026';
  return out;
}

}  // namespace cv
