// The reader's jump target over the lazy list.
#include "screens/bible/reader_jump_list.h"

#include <algorithm>

#include "widgets/cv_lazy_list.h"

namespace cv {

ReaderJumpList::ReaderJumpList(CvLazyList& list) : _list(list) {
  _wheel = _list.signal_scroll_event().connect(
      [this](GdkEventScroll*) {
        stopAnimation();
        return false;
      },
      false);
}

ReaderJumpList::~ReaderJumpList() {
  _wheel.disconnect();
  stopAnimation();
}

bool ReaderJumpList::attached() const {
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
  _start = -1;
  _tick = gtk_widget_add_tick_callback(GTK_WIDGET(_list.gobj()), &ReaderJumpList::onTick, this, nullptr);
}

void ReaderJumpList::stopAnimation() {
  if (_tick == 0) return;
  gtk_widget_remove_tick_callback(GTK_WIDGET(_list.gobj()), _tick);
  _tick = 0;
}

void ReaderJumpList::requestFrame() { _list.queue_draw(); }

gboolean ReaderJumpList::onTick(GtkWidget*, GdkFrameClock* clock, gpointer self) {
  auto* me = static_cast<ReaderJumpList*>(self);
  if (me->_step(gdk_frame_clock_get_frame_time(clock))) return G_SOURCE_CONTINUE;
  me->_tick = 0;
  return G_SOURCE_REMOVE;
}

bool ReaderJumpList::_step(gint64 frameTime) {
  if (_start < 0) _start = frameTime;
  const double total = static_cast<double>(_duration.count()) * 1000.0;
  const double t = total > 0 ? static_cast<double>(frameTime - _start) / total : 1.0;
  const double target = _targetOf(_row);
  const double value = t >= 1 ? target : _from + (target - _from) * jumpEaseOut(t);
  const auto adj = _list.vadjustment();
  adj->set_value(std::clamp(value, 0.0, std::max(0.0, adj->get_upper() - adj->get_page_size())));
  return t < 1;
}

}  // namespace cv
