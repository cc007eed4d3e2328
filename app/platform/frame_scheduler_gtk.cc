// GtkFrameScheduler: one-shot hooks on the toplevel's frame clock "after-paint", "before-paint"
// and "layout" signals and on the toplevel's "check-resize".
#include "platform/frame_scheduler_gtk.h"

#include <gtk/gtk.h>

#include "platform/future.h"

namespace cv {

// Nothing is hooked on a clock here; the three widget signals only re-aim hooks for callbacks
// already queued, so an idle scheduler holds no clock.
GtkFrameScheduler::GtkFrameScheduler(Gtk::Widget& widget) : _widget(widget) {
  // A widget that moves is unrealized and unparented from its old window first, so the old
  // clock is left there; the new window's clock is hooked once the widget is in it.
  _realize = _widget.signal_realize().connect([this] {
    if (waiting()) attach();
  });
  _unrealize = _widget.signal_unrealize().connect([this] { detach(); });
  _hierarchy = _widget.signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    if (waiting()) attach();
  });
}

// The widget signals go first so none can call back into a scheduler being torn down; detach()
// then removes the clock and toplevel handlers, which carry a raw `this`.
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

void GtkFrameScheduler::requestFrame() {
  GtkWidget* top = gtk_widget_get_toplevel(_widget.gobj());
  if (GdkFrameClock* clock = top ? gtk_widget_get_frame_clock(top) : nullptr) {
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
  }
}

// A callback queued by a running layout callback goes to _layoutLater. attach() then hooks
// after-paint, where onAfterPaint moves it to _layoutPending and asks for another layout.
void GtkFrameScheduler::inNextLayout(std::function<void()> fn) {
  (_inLayout ? _layoutLater : _layoutPending).push_back(std::move(fn));
  attach();
}

void GtkFrameScheduler::attach() {
  GtkWidget* top = gtk_widget_get_toplevel(_widget.gobj());
  GdkFrameClock* clock = top ? gtk_widget_get_frame_clock(top) : nullptr;
  // The reference held on _clock keeps the old clock valid until detach() has disconnected from
  // it.
  if (clock != _clock) {
    detach();
    if (!clock) return;
    _clock = GDK_FRAME_CLOCK(g_object_ref(clock));
  }
  if (!_clock) return;
  if (_paintHandler == 0 && (!_pending.empty() || !_layoutLater.empty())) {
    _paintHandler = g_signal_connect(_clock, "after-paint", G_CALLBACK(&GtkFrameScheduler::onAfterPaint), this);
  }
  if (_layoutHandler == 0 && !_layoutPending.empty()) {
    // Connected after the toplevel's own layout handler, so onLayout is the fallback: it finds
    // callbacks waiting only if check-resize did not run them.
    _layoutHandler = g_signal_connect_after(_clock, "layout", G_CALLBACK(&GtkFrameScheduler::onLayout), this);
    _beforePaintHandler = g_signal_connect(_clock, "before-paint",
                                           G_CALLBACK(&GtkFrameScheduler::onBeforePaint), this);
    gdk_frame_clock_request_phase(_clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
  }
}

void GtkFrameScheduler::disarmCheckResize() {
  if (_checkHandler != 0) {
    g_signal_handler_disconnect(_checkTop, _checkHandler);
    _checkHandler = 0;
  }
  if (_checkTop) {
    g_object_unref(_checkTop);
    _checkTop = nullptr;
  }
}

// Drops hooks and references but leaves the queues alone, which lets callbacks survive a move to
// another window. It does nothing when nothing is hooked.
void GtkFrameScheduler::detach() {
  if (_paintHandler != 0) {
    g_signal_handler_disconnect(_clock, _paintHandler);
    _paintHandler = 0;
  }
  if (_layoutHandler != 0) {
    g_signal_handler_disconnect(_clock, _layoutHandler);
    _layoutHandler = 0;
  }
  if (_beforePaintHandler != 0) {
    g_signal_handler_disconnect(_clock, _beforePaintHandler);
    _beforePaintHandler = 0;
  }
  disarmCheckResize();
  if (_clock) {
    g_object_unref(_clock);
    _clock = nullptr;
  }
}

void GtkFrameScheduler::onAfterPaint(GdkFrameClock*, gpointer self) {
  auto* s = static_cast<GtkFrameScheduler*>(self);
  // One-shot: unhook before running, so the callbacks can add more for the next frame
  // (or destroy the scheduler).
  g_signal_handler_disconnect(s->_clock, s->_paintHandler);
  s->_paintHandler = 0;
  // Layout callbacks added in this frame's layout ask for the next frame's.
  for (auto& fn : s->_layoutLater) s->_layoutPending.push_back(std::move(fn));
  s->_layoutLater.clear();
  auto batch = std::move(s->_pending);
  s->_pending.clear();
  // Must come before the batch: a callback may destroy the scheduler, so `s` is not touched
  // afterwards. The batch is local and still runs to its end.
  s->attach();
  for (auto& fn : batch) callLogged("after-frame callback", fn);
}

void GtkFrameScheduler::onBeforePaint(GdkFrameClock*, gpointer self) {
  auto* s = static_cast<GtkFrameScheduler*>(self);
  g_signal_handler_disconnect(s->_clock, s->_beforePaintHandler);
  s->_beforePaintHandler = 0;
  GtkWidget* top = gtk_widget_get_toplevel(s->_widget.gobj());
  // gtk_widget_get_toplevel returns the topmost ancestor even when that is no window; the
  // callbacks then wait for onLayout.
  if (s->_layoutPending.empty() || !GTK_IS_CONTAINER(top) || !gtk_widget_is_toplevel(top)) return;
  s->disarmCheckResize();
  s->_checkTop = GTK_WIDGET(g_object_ref(top));
  // Before the toplevel's own handler, which allocates the window.
  s->_checkHandler =
      g_signal_connect(top, "check-resize", G_CALLBACK(&GtkFrameScheduler::onCheckResize), s);
}

void GtkFrameScheduler::onCheckResize(GtkContainer*, gpointer self) {
  auto* s = static_cast<GtkFrameScheduler*>(self);
  // Unhooked before running, so a resize check triggered by a callback cannot enter here again.
  s->disarmCheckResize();
  s->runLayout();
}

void GtkFrameScheduler::onLayout(GdkFrameClock*, gpointer self) {
  auto* s = static_cast<GtkFrameScheduler*>(self);
  g_signal_handler_disconnect(s->_clock, s->_layoutHandler);
  s->_layoutHandler = 0;
  // Still connected when the callback was queued after this frame's before-paint had passed.
  if (s->_beforePaintHandler != 0) {
    g_signal_handler_disconnect(s->_clock, s->_beforePaintHandler);
    s->_beforePaintHandler = 0;
  }
  s->disarmCheckResize();
  s->runLayout();
}

void GtkFrameScheduler::runLayout() {
  // With two callbacks queued, check-resize runs both and empties the queue, so the call from
  // onLayout in the same frame stops here.
  if (_layoutPending.empty()) return;
  auto batch = std::move(_layoutPending);
  _layoutPending.clear();
  const LifeToken life(*this);
  _inLayout = true;
  for (auto& fn : batch) {
    callLogged("layout callback", fn);
    // The callback destroyed the scheduler: members are gone, and the rest of the batch is dropped
    // unrun.
    if (!life) return;
  }
  _inLayout = false;
  attach();
}

}  // namespace cv
