// What the reader's selection asks of the laid-out verse list. No toolkit types.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "data/word_selection.h"
#include "platform/timer.h"
#include "text/cv_geometry.h"

namespace cv {

// What the selection asks of the laid-out reader. "Global" is toplevel coordinates, logical
// pixels; a paragraph's local space has its origin at the paragraph's top left. Offsets are
// UTF-16 units into the paragraph's plain text (icons count as one unit each).
class ReaderLayout {
 public:
  virtual ~ReaderLayout() = default;
  // Verse numbers of the rows built in this chapter, in the order they were first built.
  virtual std::vector<int> builtRows() const = 0;
  // The row's box, in global space; none when it is not built, not attached or has no size.
  virtual std::optional<CvRect> rowRect(int verse) const = 0;
  // The size of the verse's text paragraph (as a rectangle at 0, 0); none when it is not laid
  // out, not attached or has no size. The other paragraph queries hold only while this is set.
  virtual std::optional<CvRect> paragraphBox(int verse) const = 0;
  virtual int paragraphLength(int verse) const = 0;
  // The character under a local point (not the nearest caret: the right half of a letter is
  // still that letter); nearest character for points between characters.
  virtual int positionAt(int verse, CvPoint local) const = 0;
  // The word, or the run of spaces or punctuation, around the character at `offset`.
  virtual TextRange wordBoundaryAt(int verse, int offset) const = 0;
  // One box per line of [start, end), local space.
  virtual std::vector<CvRect> rangeBoxes(int verse, int start, int end) const = 0;
  virtual std::optional<CvPoint> toGlobal(int verse, CvPoint local) const = 0;
  virtual std::optional<CvPoint> fromGlobal(int verse, CvPoint global) const = 0;
  // The verse list's box, global; none when it is not laid out.
  virtual std::optional<CvRect> listRect() const = 0;
  // The list's scroll offset, none while it has no attached scroll position.
  virtual std::optional<double> scrollOffset() const = 0;
  virtual double maxScrollOffset() const = 0;
  // Jumps without animation.
  virtual void jumpTo(double offset) = 0;
  // Calls `tick` once in each frame of the list, before it is laid out and painted, with the
  // frame's time in milliseconds (monotonic), until it returns false or the Timer stops.
  virtual Timer eachFrame(std::function<bool(double frameMs)> tick) = 0;
  // Whether the screen is still shown.
  virtual bool shown() const = 0;
};

}  // namespace cv
