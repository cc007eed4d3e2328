// The scroll body and the scroll view.
#include "screens/home/cv_scroll_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "screens/home/cv_home_model.h"
#include "widgets/cv_paint.h"
#include "widgets/cv_sideways_wheel.h"
#include "widgets/cv_theme_host.h"

namespace cv {

// ---- scroll body ----

CvScrollBody::CvScrollBody() : Glib::ObjectBase("CvScrollBody") {
  set_has_window(true);
  // GTK then queues no full redraw for each allocation; a scroll, which moves the child by
  // allocating it, queues its own.
  set_redraw_on_allocate(false);
  // Only the vertical adjustment has its value followed: the horizontal one is set with its range
  // equal to its page, so it has nowhere to move.
  _watchV =
      property_vadjustment().signal_changed().connect(sigc::mem_fun(*this, &CvScrollBody::_watch));
  _watchH = property_hadjustment().signal_changed().connect(
      sigc::mem_fun(*this, &CvScrollBody::_configure));
}

CvScrollBody::~CvScrollBody() {
  // The scrolled window clears the adjustments when the body leaves it, after this body has run.
  _watchV.disconnect();
  _watchH.disconnect();
  _scrolled.disconnect();
  _destroyHook.disconnect();
  // By now a derived view's part is gone, so the on_remove reached from here is this class's own.
  _releaseChildren();
}

// A container deleted from C++ is torn down by GTK without this class's forall: a child left in
// it would live on with a freed parent.
void CvScrollBody::_releaseChildren() {
  if (_child != nullptr) on_remove(_child);
}

void CvScrollBody::_watch() {
  // The old adjustment is let go first, so that it can no longer move the child once another has
  // taken its place.
  _scrolled.disconnect();
  _vadjustment = get_vadjustment();
  // The adjustment is null when the scrolled window has cleared it; the child then sits at offset
  // 0.
  if (_vadjustment) {
    // A scroll places the child again directly, without asking for a new layout.
    _scrolled = _vadjustment->signal_value_changed().connect([this] {
      _place();
      queue_draw();
    });
  }
  _configure();
}

void CvScrollBody::_configure() {
  // Before the first allocation the size is only a placeholder, and configuring from it would
  // clamp a position already set to 0.
  if (!_allocated) return;
  const double width = get_allocated_width(), height = get_allocated_height();
  const auto set = [](const Glib::RefPtr<Gtk::Adjustment>& adj, double value, double upper,
                      double page) {
    // When the content shrinks the position is pulled back into range: 1200 in content of 800 seen
    // through 500 becomes 300.
    value = std::clamp(value, 0.0, std::max(0.0, upper - page));
    // Exact comparison is enough, since the same sizes give the same numbers; returning here
    // spares the listeners a change signal on every layout.
    if (adj->get_value() == value && adj->get_lower() == 0 && adj->get_upper() == upper &&
        adj->get_page_size() == page && adj->get_step_increment() == page * 0.1 &&
        adj->get_page_increment() == page * 0.9) {
      return;
    }
    adj->configure(value, 0, upper, page * 0.1, page * 0.9, page);
  };
  if (const Glib::RefPtr<Gtk::Adjustment> h = get_hadjustment()) set(h, 0, width, width);
  if (_vadjustment) {
    set(_vadjustment, _vadjustment->get_value(), std::max<double>(_childHeight, height), height);
  }
}

Gtk::SizeRequestMode CvScrollBody::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void CvScrollBody::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 1;
  if (_child != nullptr && _child->get_visible()) _child->get_preferred_width(minimum, natural);
}

void CvScrollBody::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 1;
  if (_child != nullptr && _child->get_visible()) _child->get_preferred_height(minimum, natural);
}

void CvScrollBody::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                        int& natural) const {
  minimum = natural = 1;
  if (_child != nullptr && _child->get_visible())
    _child->get_preferred_height_for_width(width, minimum, natural);
}

void CvScrollBody::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void CvScrollBody::on_size_allocate(Gtk::Allocation& allocation) {
  // The allocation is stored first because _configure and _place read the size back from the
  // widget.
  set_allocation(allocation);
  _allocated = true;
  if (_window) {
    _window->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                         allocation.get_height());
  }
  _childHeight = allocation.get_height();
  if (_child != nullptr && _child->get_visible()) {
    int min = 0, nat = 0;
    _child->get_preferred_height_for_width(allocation.get_width(), min, nat);
    // A short child is stretched to fill the view and a tall one keeps its natural height: in a
    // view of 500, 300 becomes 500 and 1800 stays 1800.
    _childHeight = std::max(allocation.get_height(), nat);
  }
  // The range is set before the child is placed, so that the offset used is one already clamped to
  // the new height.
  _configure();
  _place();
}

void CvScrollBody::_place() {
  if (_child == nullptr || !_child->get_visible()) return;
  // The child sits on whole pixels while the adjustment keeps its fraction: 12.6 places it at -13.
  const int offset = _vadjustment ? static_cast<int>(std::lround(_vadjustment->get_value())) : 0;
  // The position is relative to the body's own window, so it starts at 0 and not at the
  // allocation's x and y.
  Gtk::Allocation a(0, -offset, get_allocated_width(), _childHeight);
  _child->size_allocate(a);
}

void CvScrollBody::on_realize() {
  _window = cvRealizeOwnWindow(*this, Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  // A child added before the body was realized learns of the window here; without it, it would be
  // realized in the wrong one.
  if (_child != nullptr) _child->set_parent_window(_window);
}

void CvScrollBody::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (_child != nullptr) callback(_child->gobj(), data);
}

void CvScrollBody::on_add(Gtk::Widget* child) {
  // There is room for one child; a second is ignored and stays without a parent.
  if (child == nullptr || _child != nullptr) return;
  _child = child;
  // The window must be given before the parent, because set_parent may map and so realize the
  // child at once.
  if (_window) child->set_parent_window(_window);
  child->set_parent(*this);
  queue_resize();
}

void CvScrollBody::on_remove(Gtk::Widget* child) {
  if (child == nullptr || child != _child) return;
  // Visibility is read first, as unparenting may drop the last reference to the child. The pointer
  // is cleared before that too, so forall no longer reports a child that is leaving.
  const bool visible = child->get_visible();
  _child = nullptr;
  child->unparent();
  if (visible) queue_resize();
}

GType CvScrollBody::child_type_vfunc() const {
  // G_TYPE_NONE tells GTK that no further child can be added.
  return _child == nullptr ? Gtk::Widget::get_base_type() : G_TYPE_NONE;
}

// ---- scroll view ----

namespace {

constexpr double kThumbMargin = 2;  // between the thumb and the list's top and bottom
// A long page would shrink the thumb to a sliver: a track of 600 with page 604 of 20000 gives
// about 18, raised to 32.
constexpr double kThumbMin = 32;
constexpr double kEdgeReach = 14;  // how far in from the end edge the pointer widens the thumb

}  // namespace

CvScrollView::CvScrollView() : Glib::ObjectBase("CvScrollView") {
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::POINTER_MOTION_MASK |
             Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  // No scrolled window hands adjustments to this view, so it makes its own. Setting them runs the
  // handlers the base constructor connected, so the child follows the new adjustment from here on.
  set_hadjustment(Gtk::Adjustment::create(0, 0, 0));
  set_vadjustment(Gtk::Adjustment::create(0, 0, 0));
  // Tracked: whoever else holds the adjustment may move it after this view is gone.
  get_vadjustment()->signal_value_changed().connect(sigc::track_obj(
      [this] {
        // A drag needs no reveal for each step: the press has shown the indicator, the timer
        // renews itself while dragging, and the base redraws on every change of value.
        if (!_dragging) _reveal();
      },
      *this));
}

CvScrollView::~CvScrollView() = default;

void CvScrollView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Without this the base would ask for the child's full height, and the page would never need to
  // scroll.
  minimum = natural = 1;
}

void CvScrollView::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = 1;
}

void CvScrollView::on_add(Gtk::Widget* child) {
  CvScrollBody::on_add(child);
  // The base may have refused the child, so it is recorded only once it really has this view as
  // its parent.
  if (_content == nullptr && child != nullptr && child->get_parent() == this) _content = child;
}

void CvScrollView::on_remove(Gtk::Widget* child) {
  if (child != nullptr && child == _content) _content = nullptr;
  CvScrollBody::on_remove(child);
}

bool CvScrollView::_atEdge(double x) const {
  const double w = get_allocated_width();
  return get_direction() == Gtk::TEXT_DIR_RTL ? x <= kEdgeReach : x >= w - kEdgeReach;
}

void CvScrollView::_redrawEdge() {
  const int w = get_allocated_width();
  const int reach = static_cast<int>(kEdgeReach);
  // Only the strip at the end edge is redrawn; its 14 pixels cover the thumb even at its widest,
  // 8.
  queue_draw_area(get_direction() == Gtk::TEXT_DIR_RTL ? 0 : std::max(0, w - reach), 0, reach,
                  get_allocated_height());
}

void CvScrollView::_reveal() {
  const Glib::RefPtr<Gtk::Adjustment> adj = get_vadjustment();
  // Content that fits the page has no thumb, so nothing is shown and no timer starts.
  if (cvScrollThumb(get_allocated_height() - 2 * kThumbMargin, adj->get_value(), adj->get_upper(),
                    adj->get_page_size(), kThumbMin)
          .length <= 0) {
    return;
  }
  _shown = true;
  _redrawEdge();
  _hide = Timer::once(std::chrono::milliseconds(1000), [this] {
    // While the pointer rests on the edge or a drag goes on, the timer starts again instead of
    // hiding the indicator.
    if (_hover || _dragging) {
      _reveal();
      return;
    }
    _shown = false;
    _redrawEdge();
  });
}

bool CvScrollView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The child is drawn first so that the thumb lies over it.
  CvScrollBody::on_draw(cr);
  // GTK may call this for a window other than the view's own; the thumb belongs to that one alone.
  if (!_shown || !_window || !gtk_cairo_should_draw_window(cr->cobj(), _window->gobj()))
    return true;
  const Glib::RefPtr<Gtk::Adjustment> adj = get_vadjustment();
  const double w = get_allocated_width(), h = get_allocated_height();
  const CvScrollThumb thumb = cvScrollThumb(h - 2 * kThumbMargin, adj->get_value(),
                                            adj->get_upper(), adj->get_page_size(), kThumbMin);
  if (thumb.length <= 0) return true;
  // The theme's scroll bar slider: thin and faint at rest, wide and in full under the pointer.
  const bool wide = _hover || _dragging;
  const double width = wide ? 8 : 3;
  const double x = get_direction() == Gtk::TEXT_DIR_RTL ? 0 : w - width;
  // The thumb's start is measured along the track, which begins one margin below the top.
  cvRoundedRectPath(cr, x, kThumbMargin + thumb.start, width, thumb.length, width / 2);
  cvSetSource(cr, cvThemeOf(*this).colors.onSurface, wide ? 0.35 : 0.35 * 0.25);
  cr->fill();
  return true;
}

bool CvScrollView::on_scroll_event(GdkEventScroll* event) {
  const Glib::RefPtr<Gtk::Adjustment> adj = get_vadjustment();
  const double page = adj->get_page_size();
  // Content shorter than the page would put the end before the start; the max makes the range
  // empty instead.
  const double max = std::max(adj->get_lower(), adj->get_upper() - page);
  const double dy = cvWheelScrollDelta(*event, page);
  // Returning false lets an enclosing widget take the wheel when the turn is not vertical or there
  // is nothing to scroll. At either end of a longer page the event is still consumed.
  if (dy == 0 || max <= adj->get_lower()) return false;
  adj->set_value(std::clamp(adj->get_value() + dy, adj->get_lower(), max));
  return true;
}

bool CvScrollView::_pointOf(GdkWindow* window, double ex, double ey, double& x, double& y) const {
  x = ex;
  y = ey;
  // The event may come from a child's window: its place in this widget's window.
  for (GdkWindow* w = window; w != nullptr; w = gdk_window_get_parent(w)) {
    // Each step up adds the window's place in its parent: y 350 in a child window placed at -300
    // is 50 here. If the walk ends without meeting this window, `x` and `y` mean nothing to the
    // caller.
    if (_window && w == _window->gobj()) return true;
    gdk_window_coords_to_parent(w, x, y, &x, &y);
  }
  return false;
}

bool CvScrollView::on_motion_notify_event(GdkEventMotion* event) {
  double x = 0, y = 0;
  if (!_pointOf(event->window, event->x, event->y, x, y))
    return CvScrollBody::on_motion_notify_event(event);
  // During a drag only `y` counts, so the pointer may stray from the edge without letting the
  // thumb go.
  if (_dragging) {
    _dragTo(y);
    return true;
  }
  const bool hover = _atEdge(x);
  if (hover != _hover) {
    _hover = hover;
    _redrawEdge();
  }
  _reveal();
  return CvScrollBody::on_motion_notify_event(event);
}

bool CvScrollView::on_leave_notify_event(GdkEventCrossing* event) {
  // An inferior crossing means the pointer went into a child's window and is still within the
  // view, so the hover state stays.
  if (_hover && _window && event->window == _window->gobj() &&
      event->detail != GDK_NOTIFY_INFERIOR) {
    _hover = false;
    _redrawEdge();
  }
  return CvScrollBody::on_leave_notify_event(event);
}

void CvScrollView::_dragTo(double y) {
  const Glib::RefPtr<Gtk::Adjustment> adj = get_vadjustment();
  const double track = get_allocated_height() - 2 * kThumbMargin;
  // Taking off the margin and the grab gives the thumb's start. With height 404 and content of
  // 1616 the track is 400 and the thumb 100; a pointer at 52 holding it 20 down gives start 30 of
  // 300, so position 121.2.
  adj->set_value(cvScrollValueAt(y - kThumbMargin - _grab, track, adj->get_upper(),
                                 adj->get_page_size(), kThumbMin));
}

bool CvScrollView::on_button_press_event(GdkEventButton* event) {
  // GTK sends double and triple clicks as extra events after the plain presses, and those must not
  // start a second drag.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
    return CvScrollBody::on_button_press_event(event);
  double x = 0, y = 0;
  if (!_pointOf(event->window, event->x, event->y, x, y))
    return CvScrollBody::on_button_press_event(event);
  const Glib::RefPtr<Gtk::Adjustment> adj = get_vadjustment();
  const CvScrollThumb thumb =
      cvScrollThumb(get_allocated_height() - 2 * kThumbMargin, adj->get_value(), adj->get_upper(),
                    adj->get_page_size(), kThumbMin);
  if (thumb.length <= 0 || !_atEdge(x)) return CvScrollBody::on_button_press_event(event);
  // On the thumb it is held where it was pressed; elsewhere on the edge it comes under the
  // pointer, centred.
  const double at = y - kThumbMargin;
  // With a thumb from 100 to 180, a press at 130 holds it at 30 and leaves it in place; a press at
  // 300 holds it at 40, so it jumps to start at 260.
  _grab =
      at >= thumb.start && at <= thumb.start + thumb.length ? at - thumb.start : thumb.length / 2;
  // This is set before the first _dragTo, so the value change it causes does not reveal the
  // indicator as well; the call below does that once.
  _dragging = true;
  _hover = true;
  _dragTo(y);
  _reveal();
  return true;
}

bool CvScrollView::on_button_release_event(GdkEventButton* event) {
  if (!_dragging || event->button != 1) return CvScrollBody::on_button_release_event(event);
  _dragging = false;
  double x = 0, y = 0;
  // Hover was not followed during the drag, so it is worked out anew from where the button was let
  // go. The edge test runs only when the point was found.
  _hover = _pointOf(event->window, event->x, event->y, x, y) && _atEdge(x);
  // This redraws the thumb at its new width and starts the countdown to hiding it.
  _reveal();
  return true;
}

}  // namespace cv
