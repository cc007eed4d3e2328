// The reader's jump target over the lazy list.
#include "screens/bible/reader_jump_list.h"

#include <algorithm>

#include "widgets/cv_lazy_list.h"
#include "widgets/frame_ticks.h"

namespace cv {

// Moves the verse list to an offset at once, or eases it to a row over a given time. animateTo()
// records the start offset and the duration, then _step() runs on the list's frames until the time
// is up. jumpTo(), a new animateTo(), a wheel scroll and destruction each cancel a running
// animation first.
ReaderJumpList::ReaderJumpList(CvLazyList& list) : _list(list) {
  _wheel = _list.signal_scroll_event().connect(
      [this](GdkEventScroll*) {
        // Runs ahead of the list's own handler, and returning false lets the wheel event scroll it
        // as usual.
        stopAnimation();
        return false;
      },
      false);
}

// Both the wheel handler and the frame tick capture this object, so neither may outlive it.
ReaderJumpList::~ReaderJumpList() {
  _wheel.disconnect();
  stopAnimation();
}

bool ReaderJumpList::attached() const {
  // GTK 3 gives a widget a 1 by 1 size before its first layout, hence the test for more than 1.
  return _list.get_realized() && _list.get_mapped() && _list.get_allocated_height() > 1;
}

bool ReaderJumpList::rowMounted(int index) const { return _list.isBuilt(index); }

double ReaderJumpList::rowTop(int index) const { return _list.rowTop(index); }

double ReaderJumpList::rowHeight(int index) const { return _list.rowHeight(index); }

double ReaderJumpList::viewportHeight() const { return _list.vadjustment()->get_page_size(); }

double ReaderJumpList::maxScroll() const {
  const auto adj = _list.vadjustment();
  return std::max(0.0, _list.contentHeight() - adj->get_page_size());
}

void ReaderJumpList::jumpTo(double offset) {
  stopAnimation();
  const auto adj = _list.vadjustment();
  // The adjustment's range follows the estimates of the last layout; the list clamps again.
  adj->set_value(std::clamp(offset, 0.0, std::max(0.0, adj->get_upper() - adj->get_page_size())));
  _list.queue_allocate();
}

double ReaderJumpList::_targetOf(int index) const {
  return alignedRowOffset(rowTop(index), rowHeight(index), viewportHeight(), maxScroll());
}

void ReaderJumpList::animateTo(int index, double offset, std::chrono::milliseconds duration) {
  stopAnimation();
  (void)offset;  // aimed at afresh on every frame from the row itself
  _row = index;
  _from = _list.vadjustment()->get_value();
  _duration = duration;
  // Negative means no frame yet: _step() takes its first frame's time as the start.
  _start = -1;
  _tick = frameTicks(_list, [this](double frameMs) { return _step(frameMs); });
}

void ReaderJumpList::stopAnimation() { _tick.cancel(); }

void ReaderJumpList::requestFrame() { _list.queue_draw(); }

bool ReaderJumpList::_step(double frameMs) {
  if (_start < 0) _start = frameMs;
  const double total = static_cast<double>(_duration.count());
  // A start at 1000 ms with a 300 ms duration gives 0.5 at 1150 ms. A zero duration finishes on
  // the first frame.
  const double t = total > 0 ? (frameMs - _start) / total : 1.0;
  const double target = _targetOf(_row);
  const double value = t >= 1 ? target : _from + (target - _from) * jumpEaseOut(t);
  const auto adj = _list.vadjustment();
  adj->set_value(std::clamp(value, 0.0, std::max(0.0, adj->get_upper() - adj->get_page_size())));
  return t < 1;
}

}  // namespace cv
