// The reader's layout queries answered by its widgets: the verse rows of the lazy list, their
// rich-text paragraphs, the list's box and its scroll adjustment.
#pragma once

#include <gtkmm.h>

#include <functional>

#include "text/reader_text_layout.h"
#include "widgets/cv_rich_text.h"

namespace cv {

class CvLazyList;

// Main thread only. Every function it is given is asked afresh on each query, so rows built,
// dropped or moved since the last query are seen as they are now.
class ReaderLayoutGtk final : public RichReaderLayout {
 public:
  // `paragraphOf(verse)`: the verse's rich-text view, or null while its row is not built.
  // `listBox`: the rectangle the list and the layers over it cover. `coveredBottom()`: how much
  // of that rectangle's bottom a bar over it hides now (logical pixels); listRect() leaves it out.
  ReaderLayoutGtk(CvLazyList& list, Gtk::Widget& listBox,
                  std::function<CvRichText*(int verse)> paragraphOf,
                  std::function<int()> coveredBottom = nullptr);

  std::vector<int> builtRows() const override;
  std::optional<CvRect> rowRect(int verse) const override;
  const RichLayout* paragraphLayout(int verse) const override;
  std::optional<CvPoint> paragraphOrigin(int verse) const override;
  std::optional<CvRect> paragraphSize(int verse) const override;
  std::optional<CvRect> listRect() const override;
  std::optional<double> scrollOffset() const override;
  double maxScrollOffset() const override;
  void jumpTo(double offset) override;
  Timer eachFrame(std::function<bool(double frameMs)> tick) override;
  bool shown() const override;

  // A widget's top-left corner in toplevel coordinates, or none while it is not mapped with a
  // size (not attached or not laid out).
  static std::optional<CvPoint> toplevelOrigin(const Gtk::Widget& widget);

 private:
  CvLazyList& _list;
  Gtk::Widget& _listBox;
  std::function<CvRichText*(int)> _paragraphOf;
  std::function<int()> _coveredBottom;
};

}  // namespace cv
