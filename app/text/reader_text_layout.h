// The paragraph half of the reader's layout queries, answered by the verses' RichLayouts:
// hit positions, word boundaries, range boxes and paragraph <-> global conversion. Subclasses
// say where each verse's layout is and where it sits; the rows, the list and its scroll are
// theirs too.
#pragma once

#include "text/reader_layout.h"
#include "text/rich_layout.h"

namespace cv {

// Main thread only.
class RichReaderLayout : public ReaderLayout {
 public:
  // The verse's laid-out paragraph, or null when it is not laid out (or has no size).
  virtual const RichLayout* paragraphLayout(int verse) const = 0;
  // The paragraph's top-left corner in global space; none while it is not attached.
  virtual std::optional<CvPoint> paragraphOrigin(int verse) const = 0;
  // The paragraph's allocated size; by default the layout's wrap width and height.
  virtual std::optional<CvRect> paragraphSize(int verse) const;

  std::optional<CvRect> paragraphBox(int verse) const override;
  int paragraphLength(int verse) const override;
  int positionAt(int verse, CvPoint local) const override;
  TextRange wordBoundaryAt(int verse, int offset) const override;
  std::vector<CvRect> rangeBoxes(int verse, int start, int end) const override;
  std::optional<CvPoint> toGlobal(int verse, CvPoint local) const override;
  std::optional<CvPoint> fromGlobal(int verse, CvPoint global) const override;
};

}  // namespace cv
