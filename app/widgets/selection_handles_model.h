// The selection handles' arithmetic, shared by the reader and the prose screens: where one end
// of a word selection sits, whether its handle shows in the viewport, the handle's drawing and
// hit boxes, and the point a handle drag reports. No toolkit types.
#pragma once

#include <functional>
#include <optional>
#include <ostream>

#include "data/word_selection.h"
#include "text/cv_geometry.h"

namespace cv {

// One end of a word selection: the bottom of its line box, at the box's left edge for the
// start and its right edge for the end, in the local space of the unit's paragraph.
struct HandleSpot {
  double lineHeight = 0;
  CvPoint point;
  int unit = 0;
  friend bool operator==(const HandleSpot&, const HandleSpot&) = default;
};
std::ostream& operator<<(std::ostream& os, const HandleSpot& s);

// (unit, paragraph-local point) -> global point, or none when the unit is not laid out.
using HandleToGlobal = std::function<std::optional<CvPoint>(int unit, CvPoint local)>;

// Whether a handle at `spot` shows: not without a spot; always without a viewport; otherwise
// when the middle of its line, in global space, lies within the viewport's vertical span
// (both edges included).
bool handleShown(const std::optional<HandleSpot>& spot, const std::optional<CvRect>& viewport,
                 const HandleToGlobal& toGlobal);

// A handle's boxes relative to its spot's point.
struct HandleBoxes {
  CvRect drawing;  // where the handle is drawn
  CvRect hit;      // the drawing and the 48 x 48 square around its centre
};

// The drawn handle: a 22 px drop whose pointed corner sits on the selection end, left of it
// for the start handle and right of it for the end handle, hanging below the line.
inline constexpr double kHandleSize = 22;
inline constexpr double kHandleTarget = 48;
HandleBoxes handleBoxes(bool start, double lineHeight);

// The point a handle drag starts from: one pixel inside the selected text, at mid-line.
CvPoint handleDragReference(const HandleSpot& spot, bool start);

// Whether the focus of `selection` (the end a drag moves) lies before its anchor, so that the
// start handle holds it.
bool focusIsStart(const WordSelection& selection);

// How far a list must scroll on (positive: towards its end) so that the line of the selection
// end at `spot` and the drawing of its handle stand above `coverTop`, the global top of a bar
// laid over the list's bottom. 0 when they already do or when the spot is not laid out.
double scrollToUncover(const HandleSpot& spot, bool start, double coverTop,
                       const HandleToGlobal& toGlobal);

// A handle that sits on a laid-out paragraph and follows it while the list scrolls: the
// paragraph registers as the target with a function giving its painted origin (in the space the
// handles are placed in); a follower sits at that origin plus its own offset. Without a target
// (or while the target is not painted) followers are not painted.
class HandleLink {
 public:
  using Origin = std::function<std::optional<CvPoint>()>;
  // `key` names the target, so a later detach from an older target leaves a newer one alone.
  void attach(const void* key, Origin origin);
  void detach(const void* key);
  bool hasTarget() const { return _key != nullptr; }
  // The target's painted origin, or none.
  std::optional<CvPoint> origin() const;

 private:
  const void* _key = nullptr;
  Origin _origin;
};

}  // namespace cv
