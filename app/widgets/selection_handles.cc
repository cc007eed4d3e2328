// Selection handles over a scrolling area.
#include "widgets/selection_handles.h"

#include <cmath>

#include "platform/future.h"

namespace cv {
namespace {

// The pointer of the gesture's current event, in toplevel coordinates.
std::optional<CvPoint> pointerOf(GtkGesture* g, Gtk::Widget& widget) {
  // Root coordinates less the toplevel's origin do not depend on where the handle view sits. The
  // view moves under the pointer during a drag, so coordinates relative to it would shift with it.
  GdkEventSequence* sequence = gtk_gesture_single_get_current_sequence(GTK_GESTURE_SINGLE(g));
  const GdkEvent* event = gtk_gesture_get_last_event(g, sequence);
  double rx = 0, ry = 0;
  if (!event || !gdk_event_get_root_coords(event, &rx, &ry)) return std::nullopt;
  Gtk::Widget* top = widget.get_toplevel();
  if (!top || !top->get_window()) return std::nullopt;
  int ox = 0, oy = 0;
  top->get_window()->get_origin(ox, oy);
  return CvPoint{rx - ox, ry - oy};
}

std::optional<CvPoint> originIn(Gtk::Widget& widget, Gtk::Widget& space) {
  int x = 0, y = 0;
  Gtk::Widget* top = widget.get_toplevel();
  // Maps the top left corner of `space` into the toplevel of `widget`; there is no result when GTK
  // cannot relate the two.
  if (!top || !space.translate_coordinates(*top, 0, 0, x, y)) return std::nullopt;
  return CvPoint{static_cast<double>(x), static_cast<double>(y)};
}

// A drop: a disc with the corner that touches the selection end squared off.
void drawHandle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, bool start, Rgb c) {
  const double r = kHandleSize / 2;
  cr->set_source_rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
  cr->arc(x + r, y + r, r, 0, 2 * M_PI);
  cr->fill();
  // Fills one quarter of the disc's bounding square: the top right one for the start handle, the
  // top left one for the end handle.
  cr->rectangle(start ? x + r : x, y, r, r);
  cr->fill();
}

}  // namespace

// Sets up both views the same way, then queues the first measurement. From there measure() stores
// the spots and their visibility, place() shows or hides the views, and childPosition() gives
// their coordinates when the overlay lays out. `host` and `frames` are kept as references and must
// outlive this object.
SelectionHandles::SelectionHandles(Gtk::Overlay& host, FrameScheduler& frames,
                                   SelectionHandlesInputs inputs)
    : _host(host), _frames(frames), _in(std::move(inputs)) {
  for (const bool start : {true, false}) {
    Gtk::DrawingArea& view = start ? _start : _end;
    view.set_name(start ? "selectionStartHandle" : "selectionEndHandle");
    view.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK);
    view.set_halign(Gtk::ALIGN_START);
    view.set_valign(Gtk::ALIGN_START);
    view.set_no_show_all(true);
    view.signal_draw().connect(
        [this, start](const Cairo::RefPtr<Cairo::Context>& cr) {
          const auto& spot = start ? _startSpot : _endSpot;
          if (!spot) return true;
          const HandleBoxes b = handleBoxes(start, spot->lineHeight);
          // The view covers the hit box, so the drop is drawn at its offset inside it: for the
          // start handle -22 - (-35) = 13 across and 0 - (-13) = 13 down.
          drawHandle(cr, b.drawing.x - b.hit.x, b.drawing.y - b.hit.y, start, _color);
          return true;
        },
        false);
    auto drag = Gtk::GestureDrag::create(view);
    drag->set_propagation_phase(Gtk::PHASE_BUBBLE);
    GtkGesture* gesture = GTK_GESTURE(drag->gobj());
    drag->signal_drag_begin().connect([this, start, &view, gesture](double, double) {
      if (const auto p = pointerOf(gesture, view)) dragBegin(start, *p);
    });
    drag->signal_drag_update().connect([this, &view, gesture](double, double) {
      if (const auto p = pointerOf(gesture, view)) dragUpdate(*p);
    });
    drag->signal_drag_end().connect([this](double, double) { dragEnd(); });
    // A cancelled gesture must also release the drag state. If the end signal arrives as well, the
    // second call finds no drag and returns.
    drag->signal_cancel().connect([this](GdkEventSequence*) { dragEnd(); });
    (start ? _startDrag : _endDrag) = drag;
    _host.add_overlay(view);
  }
  // Connected ahead of the default handler, so the position given for a handle is used; a false
  // result leaves the overlay's other children to their normal placement.
  _positionWatch = _host.signal_get_child_position().connect(
      [this](Gtk::Widget* child, Gdk::Rectangle& rect) { return childPosition(child, rect); },
      false);
  listen(_in.scrollController);
  queueMeasure();
}

// The signals go first, so that removing the views cannot call back into an object being torn
// down. The views are members, so they must leave the host before they are destroyed.
SelectionHandles::~SelectionHandles() {
  _scrollWatch.disconnect();
  _positionWatch.disconnect();
  _startDrag.reset();
  _endDrag.reset();
  for (Gtk::DrawingArea* view : {&_start, &_end}) {
    if (view->get_parent() == &_host) static_cast<Gtk::Container&>(_host).remove(*view);
  }
}

void SelectionHandles::update(SelectionHandlesInputs inputs) {
  // Compared before the move, which overwrites the old controller.
  const bool newController = inputs.scrollController != _in.scrollController;
  _in = std::move(inputs);
  if (newController) listen(_in.scrollController);
  queueMeasure();
}

void SelectionHandles::setColor(Rgb color) {
  if (color == _color) return;
  _color = color;
  _start.queue_draw();
  _end.queue_draw();
}

// Drops the previous connection first, so at most one adjustment is followed; a null controller
// just stops the following.
void SelectionHandles::listen(const Glib::RefPtr<Gtk::Adjustment>& controller) {
  _scrollWatch.disconnect();
  if (!controller) return;
  _scrollWatch = controller->signal_value_changed().connect([this] {
    // Follow the text in this frame; whether a line left the viewport is known after it.
    place();
    queueMeasure();
  });
}

// Merges requests: however many arrive before the next frame, one measurement runs.
void SelectionHandles::queueMeasure() {
  if (_measureQueued) return;
  _measureQueued = true;
  _frames.afterNextFrame(whileAlive(*this, [this] {
    // Cleared before measuring, so a request made during the measurement queues a new one instead
    // of being lost. An unmapped host skips the measurement without queueing another.
    _measureQueued = false;
    if (_host.get_mapped()) measure();
  }));
  // The callback waits for a frame, and an idle screen draws none unless asked.
  _frames.requestFrame();
}

// Asks the owner for both ends and stores them only when a spot or its visibility changed. While
// inactive both spots stay empty, which makes both handles hidden. Pure scrolling often changes
// none of these values; the scroll listener calls place() itself for that reason.
void SelectionHandles::measure() {
  std::optional<HandleSpot> start, end;
  if (_in.active && _in.spotOf) {
    start = _in.spotOf(true);
    end = _in.spotOf(false);
  }
  const std::optional<CvRect> rect = _in.viewportRect ? _in.viewportRect() : std::nullopt;
  const bool startShown = handleShown(start, rect, _in.toGlobal);
  const bool endShown = handleShown(end, rect, _in.toGlobal);
  if (start == _startSpot && end == _endSpot && startShown == _startShown &&
      endShown == _endShown) {
    return;
  }
  _startSpot = start;
  _endSpot = end;
  _startShown = startShown;
  _endShown = endShown;
  place();
}

void SelectionHandles::place() {
  for (const bool start : {true, false}) {
    Gtk::DrawingArea& view = start ? _start : _end;
    const auto& spot = start ? _startSpot : _endSpot;
    // The measured visibility is not enough: the unit's link must also have an origin now, since
    // its paragraph may have stopped being painted after the measurement.
    const bool shown = _in.active && spot && (start ? _startShown : _endShown) &&
                       _in.linkFor && _in.linkFor(spot->unit).origin();
    if (shown) {
      const HandleBoxes b = handleBoxes(start, spot->lineHeight);
      view.set_size_request(static_cast<int>(std::ceil(b.hit.width)),
                            static_cast<int>(std::ceil(b.hit.height)));
      view.show();
      // Asks for a new layout even if the size request is the same, because childPosition() runs
      // only when the overlay places its children.
      view.queue_resize();
      view.queue_draw();
    } else if (view.get_visible() && _dragging != start) {
      // Hiding the dragged view would break the pointer's grab and with it the drag, so it
      // waits for the drag to end (its line may be scrolled away meanwhile).
      view.hide();
    }
  }
}

bool SelectionHandles::childPosition(Gtk::Widget* child, Gdk::Rectangle& rect) {
  const bool start = child == &_start;
  if (!start && child != &_end) return false;
  const auto& spot = start ? _startSpot : _endSpot;
  // Without a spot the boxes still give a valid size; the position is then moved out of view
  // below.
  const HandleBoxes b = handleBoxes(start, spot ? spot->lineHeight : 0);
  rect.set_width(static_cast<int>(std::ceil(b.hit.width)));
  rect.set_height(static_cast<int>(std::ceil(b.hit.height)));
  std::optional<CvPoint> origin;
  if (spot && _in.linkFor) origin = _in.linkFor(spot->unit).origin();
  const std::optional<CvPoint> host = originIn(_host, _host);
  if (!origin || !host) {
    rect.set_x(-10000);
    rect.set_y(-10000);
    return true;
  }
  // The origin and the host's corner are both in toplevel coordinates, so their difference is
  // local to the host. With origin (100, 200), spot point (50, 20) and host (10, 60), the start
  // handle's hit box at (-35, -13) lands at (105, 147).
  const CvPoint at = *origin + spot->point + CvPoint{b.hit.x, b.hit.y} - *host;
  rect.set_x(static_cast<int>(std::lround(at.x)));
  rect.set_y(static_cast<int>(std::lround(at.y)));
  return true;
}

// Keeps the distance from the pointer to the reference point in the text, so grabbing the drop
// below the line does not make the selection jump. With the reference at (151, 210) and the
// pointer at (140, 230) the offset is (11, -20), and a move to (150, 230) reports (161, 210). If
// the reference cannot be placed, the offset stays zero and the bare pointer is reported.
void SelectionHandles::dragBegin(bool start, CvPoint pointer) {
  const auto& spot = start ? _startSpot : _endSpot;
  _dragOffset = CvPoint{};
  _dragging = start;
  if (spot && _in.toGlobal) {
    if (const auto g = _in.toGlobal(spot->unit, handleDragReference(*spot, start))) {
      _dragOffset = *g - pointer;
    }
  }
  if (_in.onGrab) _in.onGrab(start);
}

void SelectionHandles::dragUpdate(CvPoint pointer) {
  if (_in.onDrag) _in.onDrag(pointer + _dragOffset);
}

void SelectionHandles::dragEnd() {
  if (!_dragging) return;
  // Reset before the owner is told and before place(), which can then hide a view that was kept
  // visible only for the drag.
  _dragging.reset();
  if (_in.onDragEnd) _in.onDragEnd();
  place();
}

}  // namespace cv
