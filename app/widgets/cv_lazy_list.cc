// The lazy list: rows built near the viewport, placed in the list's own window, scrolled by
// one adjustment; rows far away are dropped again.
#include "widgets/cv_lazy_list.h"

#include <algorithm>
#include <cmath>

#include "widgets/cv_sideways_wheel.h"

namespace cv {
namespace {

constexpr double kDefaultEstimate = 60;
constexpr double kFarOffset = 16000;

}  // namespace

CvLazyList::CvLazyList()
    : _scrollbar(Gtk::Adjustment::create(0, 0, 1, 40, 300, 1), Gtk::ORIENTATION_VERTICAL) {
  set_has_window(true);
  set_can_focus(false);
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  _adjustment = _scrollbar.get_adjustment();
  _valueChanged = _adjustment->signal_value_changed().connect([this] {
    const double end = _adjustment->get_upper() - _adjustment->get_page_size();
    _keepEnd = end > 0 && _adjustment->get_value() >= end - 0.5;
    queue_allocate();
  });
  _scrollbar.set_parent(*this);
  _scrollbar.show();
}

CvLazyList::~CvLazyList() {
  _destroyHook.disconnect();
  releaseChildren();
}

void CvLazyList::releaseChildren() {
  _valueChanged.disconnect();
  _ahead.clear();
  _held = -1;
  for (Row& row : _rows) drop(row);
  for (std::unique_ptr<Gtk::Widget>* part : {&_header, &_footer}) {
    if (*part) {
      if ((*part)->get_parent() == this) (*part)->unparent();
      part->reset();
    }
  }
  if (_scrollbar.get_parent() == this) _scrollbar.unparent();
}

void CvLazyList::setBuilder(Builder builder) { _builder = std::move(builder); }

void CvLazyList::setHeightEstimate(HeightEstimate estimate) {
  _estimate = std::move(estimate);
  dropEstimates();
  queue_resize();
}

void CvLazyList::dropEstimates() {
  for (Row& row : _rows) row.estimate = -2;
}

void CvLazyList::setRowCount(int count) {
  count = std::max(0, count);
  if (count != rowCount()) _keepEnd = false;
  if (_held >= count) _held = -1;
  while (static_cast<int>(_rows.size()) > count) {
    drop(_rows.back());
    _rows.pop_back();
  }
  _rows.resize(static_cast<std::size_t>(count));
  _mean = -1;
  queue_resize();
}

void CvLazyList::resetRows(int count) {
  _held = -1;
  _keepEnd = false;
  for (Row& row : _rows) drop(row);
  _rows.clear();
  _mean = -1;
  _ahead.clear();
  setRowCount(count);
}

void CvLazyList::setPart(std::unique_ptr<Gtk::Widget>& slot, double& height, std::unique_ptr<Gtk::Widget> widget) {
  if (slot) {
    slot->unparent();
    slot.reset();
  }
  slot = std::move(widget);
  height = 0;
  if (slot) {
    adopt(*slot);
    // Before the list has a width the part would be laid out at 1 pixel, every word a line of
    // its own; the first layout measures it at the rows' width.
    if (_measuredWidth > 0) height = measure(*slot);
  }
  queue_resize();
}

void CvLazyList::setHeader(std::unique_ptr<Gtk::Widget> header) { setPart(_header, _headerHeight, std::move(header)); }

void CvLazyList::setFooter(std::unique_ptr<Gtk::Widget> footer) { setPart(_footer, _footerHeight, std::move(footer)); }

void CvLazyList::setInsets(int top, int bottom) {
  top = std::max(0, top);
  bottom = std::max(0, bottom);
  if (top == _insetTop && bottom == _insetBottom) return;
  // A bar that comes over the end leaves the rows where they are.
  if (bottom != _insetBottom) _keepEnd = false;
  const bool rowsStay = top == _insetTop && _measuredWidth > 0 && !_inLayout;
  _insetTop = top;
  _insetBottom = bottom;
  if (!rowsStay) {
    queue_resize();
    return;
  }
  // Room below the footer moves no row: only the scroll bounds change, and the rows are laid
  // out (and painted) again only when the position had to be clamped to them or the scroll bar
  // comes or goes.
  const double value = _adjustment->get_value();
  updateAdjustment();
  const double page = std::max(1, get_allocated_height());
  if (_adjustment->get_value() != value ||
      (contentHeight() > page + 0.5) != _scrollbar.get_child_visible()) {
    queue_allocate();
  }
}

bool CvLazyList::isBuilt(int index) const {
  return index >= 0 && index < rowCount() && _rows[static_cast<std::size_t>(index)].widget;
}

Gtk::Widget* CvLazyList::rowWidget(int index) const {
  return isBuilt(index) ? _rows[static_cast<std::size_t>(index)].widget.get() : nullptr;
}

void CvLazyList::forEachBuilt(const std::function<void(int, Gtk::Widget&)>& fn) const {
  for (int i = 0; i < rowCount(); ++i) {
    if (Gtk::Widget* w = rowWidget(i)) fn(i, *w);
  }
}

double CvLazyList::estimate() const {
  // Kept until a row's measured height changes: a layout asks for it once per unbuilt row.
  if (_mean >= 0) return _mean;
  double sum = 0;
  int n = 0;
  for (const Row& row : _rows) {
    if (row.height >= 0) sum += row.height, ++n;
  }
  _mean = n > 0 ? sum / n : kDefaultEstimate;
  return _mean;
}

double CvLazyList::estimateOf(int index) const {
  const Row& row = _rows[static_cast<std::size_t>(index)];
  if (!_estimate || _width <= 0) return -1;
  if (row.estimate == -2) {
    const double e = _estimate(index, _width);
    row.estimate = std::isfinite(e) && e >= 0 ? e : -1;
  }
  return row.estimate;
}

double CvLazyList::heightOf(int index) const {
  const Row& row = _rows[static_cast<std::size_t>(index)];
  if (row.height >= 0) return row.height;
  const double e = estimateOf(index);
  return e >= 0 ? e : estimate();
}

double CvLazyList::headerHeight() const { return _header ? _headerHeight : 0; }

double CvLazyList::footerHeight() const { return _footer ? _footerHeight : 0; }

double CvLazyList::rowTop(int index) const {
  const double mean = estimate();
  double y = _insetTop + headerHeight();
  for (int i = 0; i < std::min(index, rowCount()); ++i) {
    const double h = _rows[static_cast<std::size_t>(i)].height;
    const double e = h >= 0 ? h : estimateOf(i);
    y += h >= 0 ? h : e >= 0 ? e : mean;
  }
  return y;
}

double CvLazyList::rowHeight(int index) const {
  return index >= 0 && index < rowCount() ? heightOf(index) : estimate();
}

double CvLazyList::contentHeight() const {
  return rowTop(rowCount()) + footerHeight() + _insetBottom;
}

void CvLazyList::scrollToRow(int index) {
  // The adjustment clamps a value to the bounds of the last layout: rows added or measured
  // since (no layout has run yet) would cut the scroll short of the row.
  updateAdjustment();
  const double page = _adjustment->get_page_size();
  const double target = std::clamp(rowTop(std::clamp(index, 0, rowCount())), 0.0,
                                   std::max(0.0, contentHeight() - page));
  _adjustment->set_value(target);
  queue_allocate();
}

CvLazyList::TopPlace CvLazyList::topPlace() const {
  const double value = _adjustment->get_value();
  double y = _insetTop + headerHeight();
  if (value <= 0 || value < y) return {};
  for (int i = 0; i < rowCount(); ++i) {
    const double h = heightOf(i);
    if (y + h > value) return {i, value - y};
    y += h;
  }
  return {};
}

void CvLazyList::keepTopPlace(const TopPlace& place) {
  if (place.row < 0 || place.row >= rowCount()) return;
  // The bounds of the last layout would clamp a value in content that grew since.
  updateAdjustment();
  const double h = heightOf(place.row);
  const double kept = rowTop(place.row) + std::clamp(place.offset, 0.0, std::max(0.0, h - 1));
  if (std::abs(kept - _adjustment->get_value()) > 0.5) correctTo(kept);
}

void CvLazyList::correctTo(double value) {
  const bool was = _correcting;
  _correcting = true;
  _valueChanged.block();
  _adjustment->set_value(value);
  _valueChanged.unblock();
  _correcting = was;
}

void CvLazyList::remeasure() {
  // Before the first layout nothing has a width to be measured at: that layout measures it all.
  if (_measuredWidth <= 0) {
    dropEstimates();
    queue_resize();
    return;
  }
  // The row at the viewport's top stays there, found before the heights change: found after,
  // the same scroll offset would fall in another row.
  const TopPlace top = topPlace();
  for (Row& row : _rows) {
    row.estimate = -2;
    if (row.widget) row.height = measure(*row.widget);
  }
  _mean = -1;
  if (_header) _headerHeight = measure(*_header);
  if (_footer) _footerHeight = measure(*_footer);
  keepTopPlace(top);
  queue_allocate();
}

void CvLazyList::remeasureRows(const std::vector<int>& indexes) {
  const TopPlace top = topPlace();
  bool moved = false;
  for (const int index : indexes) {
    if (!isBuilt(index)) continue;
    Row& row = _rows[static_cast<std::size_t>(index)];
    const double height = measure(*row.widget);
    if (height == row.height) continue;
    row.height = height;
    moved = true;
  }
  if (!moved) return;
  _mean = -1;
  keepTopPlace(top);
  queue_allocate();
}

void CvLazyList::holdRow(int index) {
  index = index >= 0 && index < rowCount() ? index : -1;
  if (index == _held) return;
  _held = index;
  queue_allocate();
}

void CvLazyList::adopt(Gtk::Widget& child) {
  if (_window) child.set_parent_window(_window);
  // Hidden from its parent before it joins: a shown child set on a mapped list is mapped at
  // once, and unmapped again here, before its layout maps it where it goes.
  child.set_child_visible(false);
  child.set_parent(*this);
  // Shown as show_all() would; a child that keeps its own visibility (no-show-all, as a note
  // card hidden while there is no note) is left as it is.
  if (!child.get_no_show_all()) child.show();
}

void CvLazyList::place(Gtk::Widget& part, double top, double height, double value, double page) {
  const bool shown = height > 0 && top + height > value && top < value + page;
  part.set_child_visible(shown);
  if (shown) {
    Gtk::Allocation child(0, static_cast<int>(std::lround(top - value)), _width, static_cast<int>(std::lround(height)));
    part.size_allocate(child);
  }
}

void CvLazyList::drop(Row& row) {
  if (!row.widget) return;
  if (row.widget->get_parent() == this) row.widget->unparent();
  row.widget.reset();
}

double CvLazyList::measure(Gtk::Widget& widget) const {
  if (!widget.get_visible()) return 0;
  int minimum = 0, natural = 0;
  widget.get_preferred_height_for_width(std::max(1, _width), minimum, natural);
  return natural;
}

void CvLazyList::updateAdjustment() {
  const double page = std::max(1, get_allocated_height());
  const double upper = std::max(page, contentHeight());
  const double value = std::clamp(_adjustment->get_value(), 0.0, upper - page);
  // A value clamped to new bounds is the list's own correction as well.
  const bool was = _correcting;
  _correcting = true;
  _valueChanged.block();
  _adjustment->configure(value, 0, upper, 40, page * 0.9, page);
  _valueChanged.unblock();
  _correcting = was;
}

bool CvLazyList::isNear(double top, double height, double value, double page) {
  return top + height >= value - page * 0.5 && top <= value + page * 1.5;
}

bool CvLazyList::isFar(double top, double height, double value, double page) {
  return top + height < value - page * 2 || top > value + page * 3;
}

bool CvLazyList::build(int index) {
  Row& row = _rows[static_cast<std::size_t>(index)];
  row.widget = _builder(index);
  if (!row.widget) return false;
  adopt(*row.widget);
  row.height = measure(*row.widget);
  _mean = -1;
  return true;
}

bool CvLazyList::buildAhead() {
  if (_measuredWidth < 0 || !_builder || _inLayout) return false;
  const double page = std::max(1, get_allocated_height());
  const double value = _adjustment->get_value();
  // One step per call, so a frame that falls due waits for one row at most: first a far row
  // dropped, then the nearest unbuilt row below the viewport, then above it.
  int below = -1, above = -1;
  double y = _insetTop + headerHeight();
  for (int i = 0; i < rowCount(); ++i) {
    Row& row = _rows[static_cast<std::size_t>(i)];
    const double h = heightOf(i);
    if (row.widget && i != _held && isFar(y, h, value, page)) {
      drop(row);  // keeps its measured height
      return true;
    }
    if (!row.widget && isNear(y, h, value, page)) {
      if (y + h < value) {
        above = i;  // the last one above is the nearest
      } else if (below < 0) {
        below = i;
      }
    }
    y += h;
  }
  const int next = below >= 0 ? below : above;
  if (next < 0) return false;
  const double was = heightOf(next);
  const TopPlace top = topPlace();
  if (!build(next)) return false;
  // Built out of view it stays unmapped; a height other than its estimate moves the rows
  // after it, and the row at the viewport's top keeps its place (a row built above it moves
  // the scroll offset by its change).
  if (std::abs(_rows[static_cast<std::size_t>(next)].height - was) > 0.25) {
    keepTopPlace(top);
    queue_allocate();
  }
  return true;
}

void CvLazyList::settleAtEnd(double page) {
  // A row built larger than its estimate pushes the end down, one built smaller brings rows
  // above into view: each pass builds what the end it reckons shows, until none is missing.
  for (bool built = _builder != nullptr; built;) {
    built = false;
    const double end = contentHeight() - page;
    double y = _insetTop + headerHeight();
    for (int i = 0; i < rowCount(); ++i) {
      if (!_rows[static_cast<std::size_t>(i)].widget && y + heightOf(i) >= end && build(i))
        built = true;
      y += heightOf(i);
    }
  }
  updateAdjustment();
  correctTo(std::max(0.0, contentHeight() - page));
}

void CvLazyList::relayout() {
  if (_inLayout) return;
  _inLayout = true;
  const Gtk::Allocation a = get_allocation();
  int sbMin = 0, sbNat = 0;
  _scrollbar.get_preferred_width(sbMin, sbNat);
  const int width = std::max(1, a.get_width() - sbNat);
  // A new width gives every row a new height: the row at the viewport's top is found at the
  // old ones and kept there.
  TopPlace widthTop;
  if (width != _measuredWidth) {
    if (_measuredWidth > 0) widthTop = topPlace();
    _width = width;
    _measuredWidth = width;
    dropEstimates();
    for (Row& row : _rows) row.height = row.widget ? measure(*row.widget) : -1;
    _mean = -1;
  }
  // The header and footer can change size on their own (a note card when a note is added or
  // removed); their resize reaches this allocation, so they are measured each time (GTK
  // caches the answer).
  if (_header) _headerHeight = measure(*_header);
  if (_footer) _footerHeight = measure(*_footer);
  keepTopPlace(widthTop);
  const double page = std::max(1, a.get_height());
  double value = _adjustment->get_value();

  // The first row at the viewport's top keeps its place while rows above change height.
  int anchor = -1;
  double anchorOffset = 0;
  const double firstTop = _insetTop + headerHeight();
  {
    double y = firstTop;
    for (int i = 0; i < rowCount(); ++i) {
      const double h = heightOf(i);
      if (y + h > value) {
        anchor = i;
        anchorOffset = value - y;
        break;
      }
      y += h;
    }
  }

  // A layout builds only the rows the viewport shows; the rows around them (half a page above,
  // one below) are built between frames, and rows far away dropped there, so a scroll frame
  // mostly maps rows that are ready.
  double y = firstTop;
  bool ahead = false;
  for (int i = 0; i < rowCount(); ++i) {
    Row& row = _rows[static_cast<std::size_t>(i)];
    double h = heightOf(i);
    const bool inView = y + h >= value && y <= value + page;
    if (inView && !row.widget && _builder) {
      if (build(i)) h = row.height;
    } else if (!inView && !ahead) {
      ahead = row.widget ? i != _held && isFar(y, h, value, page) : isNear(y, h, value, page) && _builder;
    }
    y += h;
  }
  if (ahead && !_ahead.pending())
    _ahead.queue([this] { return buildAhead() ? CvStep::again : CvStep::done; });
  if (anchor >= 0 && anchor < rowCount()) {
    const double kept = rowTop(anchor) + anchorOffset;
    if (std::abs(kept - value) > 0.5 && value > 0) correctTo(kept);
  }
  if (_keepEnd) settleAtEnd(page);
  updateAdjustment();
  value = _adjustment->get_value();

  if (_header) place(*_header, _insetTop, _headerHeight, value, page);
  y = firstTop;
  for (int i = 0; i < rowCount(); ++i) {
    Row& row = _rows[static_cast<std::size_t>(i)];
    const double h = heightOf(i);
    if (row.widget) {
      const bool shown = (y + h > value && y < value + page) || i == _held;
      row.widget->set_child_visible(shown);
      if (shown) {
        // A held row far out of view stays within what an X window can be placed at.
        const double top = std::clamp(y - value, -kFarOffset, kFarOffset);
        Gtk::Allocation child(0, static_cast<int>(std::lround(top)), _width,
                              static_cast<int>(std::lround(h)));
        row.widget->size_allocate(child);
      }
    }
    y += h;
  }
  if (_footer) place(*_footer, y, _footerHeight, value, page);
  Gtk::Allocation bar(a.get_width() - sbNat, 0, sbNat, a.get_height());
  _scrollbar.size_allocate(bar);
  // Content that fits shows no bar (its slider would fill the whole height); the rows keep
  // the bar's width, so nothing is measured again when the content grows past the page.
  _scrollbar.set_child_visible(contentHeight() > page + 0.5);
  _inLayout = false;
  // No redraw of the whole list: a row, header or footer that moved, resized, came or went is
  // redrawn by its own allocation, map or unmap. A layout that moves nothing (the scroll bar's
  // new bounds, a bar over the list coming or going) paints no row again.
}

void CvLazyList::forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) {
  if (_header) callback(_header->gobj(), data);
  for (Row& row : _rows) {
    if (row.widget) callback(row.widget->gobj(), data);
  }
  if (_footer) callback(_footer->gobj(), data);
  if (includeInternals) callback(GTK_WIDGET(_scrollbar.gobj()), data);
}

void CvLazyList::on_add(Gtk::Widget*) {
  g_debug("CvLazyList builds its own rows; add() is ignored");
}

void CvLazyList::on_remove(Gtk::Widget* widget) {
  // A child destroyed from outside: let it go; its row is rebuilt when needed.
  if (widget == nullptr || widget->get_parent() != this) return;
  widget->unparent();
  for (Row& row : _rows) {
    if (row.widget.get() == widget) {
      (void)row.widget.release();  // its owner is destroying it
      row.height = -1;
      _mean = -1;
    }
  }
  if (_header.get() == widget) (void)_header.release();
  if (_footer.get() == widget) (void)_footer.release();
}

GType CvLazyList::child_type_vfunc() const { return G_TYPE_NONE; }

Gtk::SizeRequestMode CvLazyList::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

void CvLazyList::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 1;
  natural = 300;
}

void CvLazyList::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = 1;
  natural = 300;
}

void CvLazyList::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (_window) {
    _window->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                         allocation.get_height());
  }
  relayout();
}

void CvLazyList::on_realize() {
  _window = cvRealizeOwnWindow(*this, Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  for (Row& row : _rows) {
    if (row.widget) row.widget->set_parent_window(_window);
  }
  if (_header) _header->set_parent_window(_window);
  if (_footer) _footer->set_parent_window(_window);
  _scrollbar.set_parent_window(_window);
}

bool CvLazyList::on_scroll_event(GdkEventScroll* event) {
  const double page = _adjustment->get_page_size();
  const double dy = cvWheelScrollDelta(*event, page);
  if (dy == 0) return false;
  _adjustment->set_value(std::clamp(_adjustment->get_value() + dy, 0.0,
                                    std::max(0.0, _adjustment->get_upper() - page)));
  return true;
}

}  // namespace cv
