// A laid-out RichLayout as the paragraph of one passage unit: hit-testing, Unicode word
// boundaries and line boxes in UTF-16 offsets, with its place on screen given by its owner.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "text/rich_layout.h"
#include "text/laid_out.h"

namespace cv {

// Main thread only. The layout's top left is the paragraph's local origin.
class LayoutParagraph final : public PassageParagraph {
 public:
  struct Source {
    std::function<const RichLayout*()> layout;
    // The global position of the local origin; nullopt while not shown.
    std::function<std::optional<CvPoint>()> origin;
    // The paragraph's laid-out size (width, height).
    std::function<std::pair<double, double>()> size;
  };
  explicit LayoutParagraph(Source source) : _source(std::move(source)) {}

  std::optional<CvRect> globalBox() const override;
  double width() const override { return _source.size().first; }
  double height() const override { return _source.size().second; }
  CvPoint toGlobal(CvPoint local) const override;
  CvPoint toLocal(CvPoint global) const override;
  int positionAt(CvPoint local) const override;
  TextRange wordBoundaryAt(int position) const override;
  std::vector<CvRect> boxesFor(int start, int end) const override;

 private:
  CvPoint origin() const;
  Source _source;
};

}  // namespace cv
