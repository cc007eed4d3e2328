// The frame scheduler of a real window: the frame clock's after-paint and layout of a widget's
// toplevel, and the toplevel's check-resize.
#pragma once

#include <gtkmm/widget.h>
#include <sigc++/trackable.h>

#include <functional>
#include <vector>

#include "platform/frame_scheduler.h"
#include "platform/scoped_connection.h"

namespace cv {

// Main thread only. The widget must outlive the scheduler. Before the widget is realized,
// callbacks wait for its first frame. The scheduler follows the widget into another window:
// callbacks pending across the move run after the new window's next frame. A callback that
// throws is logged (g_debug) and the others of its frame still run.
class GtkFrameScheduler final : public FrameScheduler, public sigc::trackable {
 public:
  explicit GtkFrameScheduler(Gtk::Widget& widget);
  ~GtkFrameScheduler() override;
  GtkFrameScheduler(const GtkFrameScheduler&) = delete;
  GtkFrameScheduler& operator=(const GtkFrameScheduler&) = delete;

  void afterNextFrame(std::function<void()> fn) override;
  // Asks the toplevel's clock for a paint phase: a redraw would paint the whole window again.
  void requestFrame() override;
  // In the toplevel's check-resize, once its layout handler has validated the styles and before
  // it allocates the window; in a frame where the window needs no allocation, after the layout
  // handlers.
  void inNextLayout(std::function<void()> fn) override;

 private:
  // Hooks the clock of the widget's current toplevel, leaving any other one; none while the
  // toplevel has no clock (the widget's realize hooks it then).
  void attach();
  void detach();
  bool waiting() const { return !_pending.empty() || !_layoutPending.empty() || !_layoutLater.empty(); }
  static void onAfterPaint(GdkFrameClock* clock, gpointer self);
  static void onBeforePaint(GdkFrameClock* clock, gpointer self);
  static void onCheckResize(GtkContainer* top, gpointer self);
  static void onLayout(GdkFrameClock* clock, gpointer self);
  // Runs the layout callbacks of this frame, if they have not run yet.
  void runLayout();
  void disarmCheckResize();

  Gtk::Widget& _widget;
  std::vector<std::function<void()>> _pending;
  std::vector<std::function<void()>> _layoutPending;
  // Added while layout callbacks run: for the next frame's layout, asked for after this paint.
  std::vector<std::function<void()>> _layoutLater;
  bool _inLayout = false;
  GdkFrameClock* _clock = nullptr;
  gulong _paintHandler = 0, _layoutHandler = 0, _beforePaintHandler = 0;
  // The toplevel whose check-resize runs the layout callbacks: hooked from the before-paint of
  // their frame to its layout (the toplevel's check-resize also runs outside frames).
  GtkWidget* _checkTop = nullptr;
  gulong _checkHandler = 0;
  ScopedConnection _realize, _unrealize, _hierarchy;
};

}  // namespace cv
