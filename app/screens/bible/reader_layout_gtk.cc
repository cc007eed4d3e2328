// The reader's layout over its widgets.
#include "screens/bible/reader_layout_gtk.h"

#include <algorithm>

#include "widgets/cv_lazy_list.h"
#include "widgets/frame_ticks.h"

namespace cv {

// Answers layout questions about verses by reading the live GTK widgets. Verses count from 1 and
// list rows from 0, so the conversion happens here. Positions come from toplevelOrigin() in the
// toplevel's coordinates, and a widget that is unmapped or has no size gives no answer. Scrolling
// goes straight to the list's adjustment, and frame callbacks run on the list's frames.
ReaderLayoutGtk::ReaderLayoutGtk(CvLazyList& list, Gtk::Widget& listBox,
                                 std::function<CvRichText*(int verse)> paragraphOf,
                                 std::function<int()> coveredBottom)
    : _list(list),
      _listBox(listBox),
      _paragraphOf(std::move(paragraphOf)),
      _coveredBottom(std::move(coveredBottom)) {}

std::optional<CvPoint> ReaderLayoutGtk::toplevelOrigin(const Gtk::Widget& widget) {
  // The cast is needed because the gtkmm calls below are not const; they only read the widget.
  auto& w = const_cast<Gtk::Widget&>(widget);
  if (!w.get_mapped() || w.get_allocated_width() <= 0 || w.get_allocated_height() <= 0) {
    return std::nullopt;
  }
  Gtk::Widget* top = w.get_toplevel();
  int x = 0, y = 0;
  // Fails when the widget and its toplevel cannot be related, for example before they are
  // realized.
  if (!top || !w.translate_coordinates(*top, 0, 0, x, y)) return std::nullopt;
  return CvPoint{static_cast<double>(x), static_cast<double>(y)};
}

std::vector<int> ReaderLayoutGtk::builtRows() const {
  std::vector<int> rows;
  _list.forEachBuilt([&](int index, Gtk::Widget&) { rows.push_back(index + 1); });
  return rows;
}

std::optional<CvRect> ReaderLayoutGtk::rowRect(int verse) const {
  Gtk::Widget* row = _list.rowWidget(verse - 1);
  if (!row) return std::nullopt;
  const std::optional<CvPoint> origin = toplevelOrigin(*row);
  if (!origin) return std::nullopt;
  return CvRect{origin->x, origin->y, static_cast<double>(row->get_allocated_width()),
                static_cast<double>(row->get_allocated_height())};
}

const RichLayout* ReaderLayoutGtk::paragraphLayout(int verse) const {
  CvRichText* paragraph = _paragraphOf ? _paragraphOf(verse) : nullptr;
  // A paragraph that exists but is not on screen gives no layout, just as an unbuilt one does.
  if (!paragraph || !toplevelOrigin(*paragraph)) return nullptr;
  return &paragraph->layout();
}

std::optional<CvPoint> ReaderLayoutGtk::paragraphOrigin(int verse) const {
  CvRichText* paragraph = _paragraphOf ? _paragraphOf(verse) : nullptr;
  return paragraph ? toplevelOrigin(*paragraph) : std::nullopt;
}

std::optional<CvRect> ReaderLayoutGtk::paragraphSize(int verse) const {
  CvRichText* paragraph = _paragraphOf ? _paragraphOf(verse) : nullptr;
  if (!paragraph) return std::nullopt;
  // Only the size counts: the origin is left at zero, and unlike the position it is given even
  // while unmapped.
  return CvRect{0, 0, static_cast<double>(paragraph->get_allocated_width()),
                static_cast<double>(paragraph->get_allocated_height())};
}

std::optional<CvRect> ReaderLayoutGtk::listRect() const {
  const std::optional<CvPoint> origin = toplevelOrigin(_listBox);
  if (!origin) return std::nullopt;
  const int height = _listBox.get_allocated_height();
  // The clamp keeps the height from going negative: 600 pixels with 80 covered leave 520, and a
  // bar taller than the box leaves 0.
  const int covered = _coveredBottom ? std::clamp(_coveredBottom(), 0, height) : 0;
  return CvRect{origin->x, origin->y, static_cast<double>(_listBox.get_allocated_width()),
                static_cast<double>(height - covered)};
}

std::optional<double> ReaderLayoutGtk::scrollOffset() const {
  if (!_list.get_mapped()) return std::nullopt;
  return _list.vadjustment()->get_value();
}

double ReaderLayoutGtk::maxScrollOffset() const {
  const auto adj = _list.vadjustment();
  return std::max(0.0, adj->get_upper() - adj->get_page_size());
}

// GtkAdjustment itself keeps the value within its range.
void ReaderLayoutGtk::jumpTo(double offset) { _list.vadjustment()->set_value(offset); }

Timer ReaderLayoutGtk::eachFrame(std::function<bool(double frameMs)> tick) {
  return frameTicks(_list, std::move(tick));
}

bool ReaderLayoutGtk::shown() const { return _listBox.get_mapped(); }

}  // namespace cv
