// GtkFrameScheduler: one-shot hooks on the toplevel's frame clock "after-paint" signal.
#include "platform/frame_scheduler_gtk.h"

#include <gtk/gtk.h>

#include "platform/future.h"

namespace cv {

GtkFrameScheduler::GtkFrameScheduler(Gtk::Widget& widget) : _widget(widget) {
  // A widget that moves is unrealized and unparented from its old window first, so the old
  // clock is left there; the new window's clock is hooked once the widget is in it.
  _realize = _widget.signal_realize().connect([this] {
    if (!_pending.empty()) attach();
  });
  _unrealize = _widget.signal_unrealize().connect([this] { detach(); });
  _hierarchy = _widget.signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    if (!_pending.empty()) attach();
  });
}

GtkFrameScheduler::~GtkFrameScheduler() {
  _realize.disconnect();
  _unrealize.disconnect();
  _hierarchy.disconnect();
  detach();
}

void GtkFrameScheduler::afterNextFrame(std::function<void()> fn) {
  _pending.push_back(std::move(fn));
  attach();
}

void GtkFrameScheduler::attach() {
  GtkWidget* top = gtk_widget_get_toplevel(_widget.gobj());
  GdkFrameClock* clock = top ? gtk_widget_get_frame_clock(top) : nullptr;
  if (clock == _clock && _paintHandler != 0) return;
  detach();
  if (!clock) return;
  _clock = GDK_FRAME_CLOCK(g_object_ref(clock));
  _paintHandler = g_signal_connect(_clock, "after-paint", G_CALLBACK(&GtkFrameScheduler::onAfterPaint), this);
}

void GtkFrameScheduler::detach() {
  if (_paintHandler != 0) {
    g_signal_handler_disconnect(_clock, _paintHandler);
    _paintHandler = 0;
  }
  if (_clock) {
    g_object_unref(_clock);
    _clock = nullptr;
  }
}

void GtkFrameScheduler::onAfterPaint(GdkFrameClock*, gpointer self) {
  auto* s = static_cast<GtkFrameScheduler*>(self);
  // One-shot: unhook before running, so the callbacks can add more for the next frame
  // (or destroy the scheduler).
  s->detach();
  auto batch = std::move(s->_pending);
  s->_pending.clear();
  for (auto& fn : batch) callLogged("after-frame callback", fn);
}

}  // namespace cv
