// What the selection code asks of laid-out text: a box on screen, and a paragraph that
// hit-tests points to UTF-16 positions and words and gives its line boxes. No toolkit types.
#pragma once

#include <optional>
#include <vector>

#include "data/word_selection.h"
#include "text/cv_geometry.h"

namespace cv {

// Points and rectangles are in logical pixels. Global means
// toplevel-window coordinates, which stay valid while the list scrolls under a held pointer.

// Something laid out on screen.
class LaidOutBox {
 public:
  virtual ~LaidOutBox() = default;
  // The global box; nullopt while not attached or without a size.
  virtual std::optional<CvRect> globalBox() const = 0;
};

// The laid-out paragraph of one unit's text. Offsets are UTF-16 units; points local to the
// paragraph (origin at its top left).
class PassageParagraph : public LaidOutBox {
 public:
  virtual double width() const = 0;
  virtual double height() const = 0;
  virtual CvPoint toGlobal(CvPoint local) const = 0;
  virtual CvPoint toLocal(CvPoint global) const = 0;
  // The text position nearest to a local point.
  virtual int positionAt(CvPoint local) const = 0;
  // The Unicode word-segmentation stretch around a position (a word, or a run of spaces).
  virtual TextRange wordBoundaryAt(int position) const = 0;
  // The line boxes covering [start, end), local coordinates, in text order.
  virtual std::vector<CvRect> boxesFor(int start, int end) const = 0;
};

}  // namespace cv
