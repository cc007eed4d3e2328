// A laid-out RichLayout as the paragraph of one passage unit: hit-testing, Unicode word
// boundaries and line boxes in UTF-16 offsets, with its place on screen given by its owner.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "text/rich_layout.h"
#include "widgets/passage_selection.h"

namespace cv {

// Main thread only. The layout's top left is the paragraph's local origin.
class LayoutParagraph final : public PassageParagraph {
 public:
  struct Source {
    std::function<const RichLayout*()> layout;
    // The global position of the local origin; nullopt while not shown.
    std::function<std::optional<PassagePoint>()> origin;
    // The paragraph's laid-out size (width, height).
    std::function<std::pair<double, double>()> size;
  };
  explicit LayoutParagraph(Source source) : _source(std::move(source)) {}

  std::optional<PassageRect> globalBox() const override;
  double width() const override { return _source.size().first; }
  double height() const override { return _source.size().second; }
  PassagePoint toGlobal(PassagePoint local) const override;
  PassagePoint toLocal(PassagePoint global) const override;
  int positionAt(PassagePoint local) const override;
  TextRange wordBoundaryAt(int position) const override;
  std::vector<PassageRect> boxesFor(int start, int end) const override;

 private:
  PassagePoint origin() const;
  Source _source;
};

}  // namespace cv
