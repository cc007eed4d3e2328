// The scrolled body of a page that scrolls itself: a scroll body in place of a viewport and the
// scroll view, a scroll body with its own adjustment, the wheel and a thin indicator, in place
// of a scrolled window.
#pragma once

#include <gtkmm.h>

#include "platform/scoped_connection.h"
#include "platform/timer.h"
#include "widgets/cv_own_window.h"

namespace cv {

// The body of a scrolled window: its one child across its width at the child's height for that
// width, moved up by the vertical adjustment in a window of its own that clips it. Put straight
// into a Gtk::ScrolledWindow it is the scrollable, in place of a viewport (whose window pair,
// adjustments set on every layout and drawing cache a new page pays for); it sets the
// adjustments only when what they hold changes. The child is managed and
// added with add().
class CvScrollBody : public Gtk::Scrollable, public CvOwnWindowContainer {
 public:
  CvScrollBody();
  ~CvScrollBody() override;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;

 private:
  // Follows the adjustment the scrolled window gives.
  void _watch();
  // Sets the adjustments to the allocation and the child's height, where they differ.
  void _configure();
  // Allocates the child at the adjustment's offset.
  void _place();
  void _releaseChildren();

  Gtk::Widget* _child = nullptr;
  bool _allocated = false;
  int _childHeight = 0;
  Glib::RefPtr<Gtk::Adjustment> _vadjustment;
  ScopedConnection _watchV, _watchH, _scrolled;
  CvDestroyHook _destroyHook{*this, [this] { _releaseChildren(); }};
};

// A page's scrolled body: a scroll body that scrolls itself, in place of a scrolled window (which
// builds, styles and re-parents two scroll bars for every new page). Its adjustment is its
// own; the mouse wheel moves it (the step a scrolled window takes for a notch), and a thin
// indicator at the end edge shows where the page stands while the pointer moves over the list
// or the wheel turns, and for a second after. Over the edge the indicator widens; pressed there
// it scrolls to the pointer and follows a drag. The child is managed and added with add().
class CvScrollView : public CvScrollBody {
 public:
  CvScrollView();
  ~CvScrollView() override;

  Gtk::Widget* get_child() { return _content; }
  // True while the indicator shows.
  bool indicatorShown() const { return _shown; }

 protected:
  // Any height: the content scrolls within it.
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  // Shows the indicator and hides it a second after, unless the pointer is on it then.
  void _reveal();
  // The point (ex, ey) of `window` in this widget's window; false when that window is not in it.
  bool _pointOf(GdkWindow* window, double ex, double ey, double& x, double& y) const;
  // The pointer at `x` is over the end edge, where the indicator widens and takes presses.
  bool _atEdge(double x) const;
  // Scrolls so the thumb, held `_grab` below its start, is under the pointer at `y`.
  void _dragTo(double y);
  void _redrawEdge();

  Gtk::Widget* _content = nullptr;
  bool _shown = false, _hover = false, _dragging = false;
  double _grab = 0;
  Timer _hide;
};

}  // namespace cv
