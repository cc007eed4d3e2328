// Frame-clock ticks as Timers.
#include "widgets/frame_ticks.h"

#include <gtk/gtk.h>

#include <exception>
#include <memory>

namespace cv {
namespace {

// One tick callback of a widget. GTK holds one reference to the state and drops it when the
// callback goes (removed, returned false, or the widget destroyed); the handle holds the other.
class FrameTickHandle final : public Timer::Handle {
 public:
  struct State {
    std::function<bool(double)> tick;
    GtkWidget* widget = nullptr;  // weak: cleared when the widget is finalized
    guint id = 0;                 // 0 once GTK has dropped the callback
  };

  FrameTickHandle(GtkWidget* widget, std::function<bool(double)> tick)
      : _state(std::make_shared<State>()) {
    _state->tick = std::move(tick);
    _state->widget = widget;
    g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&_state->widget));
    _state->id = gtk_widget_add_tick_callback(widget, &FrameTickHandle::onTick,
                                              new std::shared_ptr<State>(_state), &FrameTickHandle::onDrop);
  }
  ~FrameTickHandle() override {
    if (GtkWidget* widget = _state->widget) {
      if (_state->id) gtk_widget_remove_tick_callback(widget, _state->id);
      g_object_remove_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&_state->widget));
    }
    _state->id = 0;
    _state->tick = nullptr;
  }
  FrameTickHandle(const FrameTickHandle&) = delete;
  FrameTickHandle& operator=(const FrameTickHandle&) = delete;

  bool active() const override { return _state->id != 0 && _state->widget; }

 private:
  static gboolean onTick(GtkWidget*, GdkFrameClock* clock, gpointer data) {
    // The callback may stop its own timer, which destroys the handle: keep the state here.
    const std::shared_ptr<State> state = *static_cast<std::shared_ptr<State>*>(data);
    if (!state->id || !state->tick) return G_SOURCE_REMOVE;
    const double frameMs = static_cast<double>(gdk_frame_clock_get_frame_time(clock)) / 1000.0;
    bool again = false;
    try {
      auto tick = state->tick;
      again = tick(frameMs);
    } catch (const std::exception& e) {
      g_debug("frame tick threw: %s", e.what());
    } catch (...) {
      g_debug("frame tick threw");
    }
    if (!again) state->id = 0;
    return again ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }
  static void onDrop(gpointer data) {
    auto* state = static_cast<std::shared_ptr<State>*>(data);
    (*state)->id = 0;
    delete state;
  }

  std::shared_ptr<State> _state;
};

}  // namespace

Timer frameTicks(Gtk::Widget& widget, std::function<bool(double frameMs)> tick) {
  return Timer(std::make_unique<FrameTickHandle>(widget.gobj(), std::move(tick)));
}

}  // namespace cv
