// Paragraph queries of the reader's selection over RichLayout.
#include "text/reader_text_layout.h"

#include <algorithm>

namespace cv {

std::optional<CvRect> RichReaderLayout::paragraphSize(int verse) const {
  const RichLayout* layout = paragraphLayout(verse);
  if (!layout) return std::nullopt;
  // A wrapped paragraph takes its full wrap width: text 180 wide wrapped at 300 gives 300, so the
  // blank part beside short lines belongs to the box. Unwrapped text gives its own 180.
  const double width = layout->wrapWidth() > 0 ? layout->wrapWidth() : layout->width();
  return CvRect{0, 0, width, layout->height()};
}

std::optional<CvRect> RichReaderLayout::paragraphBox(int verse) const {
  // The layout is checked here as well as in paragraphSize(), because a subclass may override that
  // one and give a size without a layout.
  if (!paragraphLayout(verse) || !paragraphOrigin(verse)) return std::nullopt;
  const std::optional<CvRect> size = paragraphSize(verse);
  if (!size || size->width <= 0 || size->height <= 0) return std::nullopt;
  return size;
}

int RichReaderLayout::paragraphLength(int verse) const {
  const RichLayout* layout = paragraphLayout(verse);
  return layout ? layout->length() : 0;
}

int RichReaderLayout::positionAt(int verse, CvPoint local) const {
  const RichLayout* layout = paragraphLayout(verse);
  if (!layout) return 0;
  // The character whose box holds the point, whichever half of it was hit; between characters
  // (past a line's end, in line spacing) the nearest one.
  if (const std::optional<int> hit = layout->charAt(local.x, local.y)) return *hit;
  // offsetNear() may return the length, which is no character: in a text of 10 units, a point
  // below the last line gives 10 and becomes 9. The inner max keeps an empty text at 0.
  return std::min(layout->offsetNear(local.x, local.y), std::max(0, layout->length() - 1));
}

// An offset at or past the end gives an empty range at the text's length.
TextRange RichReaderLayout::wordBoundaryAt(int verse, int offset) const {
  const RichLayout* layout = paragraphLayout(verse);
  return layout ? layout->wordBoundaryAt(offset) : TextRange{};
}

std::vector<CvRect> RichReaderLayout::rangeBoxes(int verse, int start, int end) const {
  std::vector<CvRect> out;
  const RichLayout* layout = paragraphLayout(verse);
  if (!layout) return out;
  for (const TextBox& b : layout->rangeBoxes(start, end)) {
    out.push_back(CvRect{b.x, b.y, b.width, b.height});
  }
  return out;
}

// A plain shift by the origin, without scaling: with the origin at (40, 200), local (5, 10)
// becomes (45, 210), and fromGlobal() undoes it. An unattached paragraph gives none rather than a
// made-up position.
std::optional<CvPoint> RichReaderLayout::toGlobal(int verse, CvPoint local) const {
  const std::optional<CvPoint> origin = paragraphOrigin(verse);
  if (!origin) return std::nullopt;
  return *origin + local;
}

std::optional<CvPoint> RichReaderLayout::fromGlobal(int verse, CvPoint global) const {
  const std::optional<CvPoint> origin = paragraphOrigin(verse);
  if (!origin) return std::nullopt;
  return global - *origin;
}

}  // namespace cv
