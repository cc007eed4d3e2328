// RichLayout behind the passage paragraph interface.
#include "text/layout_paragraph.h"

namespace cv {

// Falls back to (0, 0) while not shown, so toGlobal() and toLocal() then return their point
// unchanged. globalBox() asks the source itself, since it has to tell that case apart.
CvPoint LayoutParagraph::origin() const {
  auto o = _source.origin();
  return o ? *o : CvPoint{};
}

std::optional<CvRect> LayoutParagraph::globalBox() const {
  auto o = _source.origin();
  const auto [w, h] = _source.size();
  if (!o || !_source.layout() || w <= 0 || h <= 0) return std::nullopt;
  return CvRect{o->x, o->y, w, h};
}

CvPoint LayoutParagraph::toGlobal(CvPoint local) const {
  const CvPoint o = origin();
  return {o.x + local.x, o.y + local.y};
}

CvPoint LayoutParagraph::toLocal(CvPoint global) const {
  const CvPoint o = origin();
  return {global.x - o.x, global.y - o.y};
}

// Can return the text's length, a caret after the last character, for a point below the last line.
int LayoutParagraph::positionAt(CvPoint local) const {
  const RichLayout* layout = _source.layout();
  return layout ? layout->offsetNear(local.x, local.y) : 0;
}

// Without a layout the result is an empty range at the position asked for.
TextRange LayoutParagraph::wordBoundaryAt(int position) const {
  const RichLayout* layout = _source.layout();
  return layout ? layout->wordBoundaryAt(position) : TextRange{position, position};
}

std::vector<CvRect> LayoutParagraph::boxesFor(int start, int end) const {
  std::vector<CvRect> out;
  const RichLayout* layout = _source.layout();
  if (!layout) return out;
  // One line can give several boxes, as each separate horizontal stretch has its own.
  for (const TextBox& box : layout->rangeBoxes(start, end)) {
    out.push_back(CvRect{box.x, box.y, box.width, box.height});
  }
  return out;
}

}  // namespace cv
