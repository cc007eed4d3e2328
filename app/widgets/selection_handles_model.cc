// Selection handle arithmetic.
#include "widgets/selection_handles_model.h"

#include <algorithm>

namespace cv {

// Holds the geometry of the selection handles and the link that ties them to a paragraph. A spot
// is in paragraph-local coordinates; the caller's mapping turns it into a global point for the
// visibility and scroll checks, and a missing mapping or result counts as not laid out. The boxes
// are relative to the spot, so they need no mapping.
std::ostream& operator<<(std::ostream& os, const HandleSpot& s) {
  return os << "HandleSpot(" << s.lineHeight << ", " << s.point << ", " << s.unit << ")";
}

bool handleShown(const std::optional<HandleSpot>& spot, const std::optional<CvRect>& viewport,
                 const HandleToGlobal& toGlobal) {
  if (!spot) return false;
  if (!viewport) return true;
  const std::optional<CvPoint> g =
      toGlobal ? toGlobal(spot->unit, CvPoint{spot->point.x, spot->point.y - spot->lineHeight / 2})
               : std::nullopt;
  if (!g) return false;
  return viewport->top() <= g->y && g->y <= viewport->bottom();
}

HandleBoxes handleBoxes(bool start, double /*lineHeight*/) {
  // The start handle's pointed corner is its top right, the end handle's its top left.
  const CvPoint anchor = start ? CvPoint{kHandleSize, 0} : CvPoint{0, 0};
  const CvRect drawing{-anchor.x, -anchor.y, kHandleSize, kHandleSize};
  const CvPoint c = drawing.center();
  const CvRect target{c.x - kHandleTarget / 2, c.y - kHandleTarget / 2, kHandleTarget,
                      kHandleTarget};
  // For the start handle the drawing spans x -22 to 0 and y 0 to 22, its centre is (-11, 11), and
  // the hit box starts at (-35, -13).
  return HandleBoxes{drawing, drawing.united(target)};
}

CvPoint handleDragReference(const HandleSpot& spot, bool start) {
  return CvPoint{spot.point.x + (start ? 1.0 : -1.0), spot.point.y - spot.lineHeight / 2};
}

bool focusIsStart(const WordSelection& selection) {
  return !selection.isWord() &&
         selection.startPosition() == UnitPosition{selection.focus.verse, selection.focus.start};
}

double scrollToUncover(const HandleSpot& spot, bool start, double coverTop,
                       const HandleToGlobal& toGlobal) {
  const std::optional<CvPoint> lineBottom =
      toGlobal ? toGlobal(spot.unit, spot.point) : std::nullopt;
  if (!lineBottom) return 0;
  // With the line's bottom at 700, a 22 high drawing and a cover at 710, the list must scroll by
  // 12.
  return std::max(0.0,
                  lineBottom->y + handleBoxes(start, spot.lineHeight).drawing.bottom() - coverTop);
}

void HandleLink::attach(const void* key, Origin origin) {
  _key = key;
  _origin = std::move(origin);
}

void HandleLink::detach(const void* key) {
  // A stale key changes nothing, so a new paragraph may attach before the old one detaches.
  if (key != _key) return;
  _key = nullptr;
  _origin = nullptr;
}

std::optional<CvPoint> HandleLink::origin() const {
  if (!_key || !_origin) return std::nullopt;
  return _origin();
}

}  // namespace cv
