// The two drag handles at the ends of a word selection, laid over a scrolling area: they
// follow their text while it scrolls, hide when their line leaves the viewport and report
// drags to the owner. Only their 48 x 48 (or larger) hit boxes take input.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>

#include "cv_tokens.h"
#include "platform/frame_scheduler.h"
#include "platform/scoped_connection.h"
#include "widgets/selection_handles_model.h"

namespace cv {

// What the owner gives the handles; the callbacks are asked afresh on every measurement.
struct SelectionHandlesInputs {
  bool active = false;  // the owner has a word selection
  std::function<std::optional<HandleSpot>(bool start)> spotOf;
  std::function<HandleLink&(int unit)> linkFor;
  HandleToGlobal toGlobal;
  std::function<std::optional<CvRect>()> viewportRect;
  std::function<void(bool start)> onGrab;
  std::function<void(CvPoint global)> onDrag;
  std::function<void()> onDragEnd;
  // The viewport's scroll position: every change re-measures.
  Glib::RefPtr<Gtk::Adjustment> scrollController;
};

// Main thread only. Adds its two handle views to `host` as overlay children (each as large as
// its hit box, so the rest of the area keeps taking its own input) and removes them when it
// dies. Positions are taken from each unit's HandleLink when the overlay lays its children
// out, so a scroll moves the handles in the same frame as the text.
class SelectionHandles : public sigc::trackable {
 public:
  SelectionHandles(Gtk::Overlay& host, FrameScheduler& frames, SelectionHandlesInputs inputs);
  ~SelectionHandles();
  SelectionHandles(const SelectionHandles&) = delete;
  SelectionHandles& operator=(const SelectionHandles&) = delete;

  // A new build by the owner: takes the inputs (moving the scroll listener when the controller
  // changed) and queues a measurement.
  void update(SelectionHandlesInputs inputs);
  void setColor(Rgb color);

  // Last measured values.
  const std::optional<HandleSpot>& startSpot() const { return _startSpot; }
  const std::optional<HandleSpot>& endSpot() const { return _endSpot; }
  bool startShown() const { return _startShown; }
  bool endShown() const { return _endShown; }
  bool measureQueued() const { return _measureQueued; }
  CvPoint dragOffset() const { return _dragOffset; }
  // The handle views ("selectionStartHandle", "selectionEndHandle"); shown only while their
  // handle is.
  Gtk::DrawingArea& handleView(bool start) { return start ? _start : _end; }

 private:
  void queueMeasure();
  void measure();
  void place();
  bool childPosition(Gtk::Widget* child, Gdk::Rectangle& rect);
  void listen(const Glib::RefPtr<Gtk::Adjustment>& controller);
  void dragBegin(bool start, CvPoint pointer);
  void dragUpdate(CvPoint pointer);
  void dragEnd();

  Gtk::Overlay& _host;
  FrameScheduler& _frames;
  SelectionHandlesInputs _in;
  std::optional<HandleSpot> _startSpot, _endSpot;
  bool _startShown = false, _endShown = false;
  bool _measureQueued = false;
  CvPoint _dragOffset;
  // The handle whose drag runs (start: true); its view is not hidden until the drag ends.
  std::optional<bool> _dragging;
  Rgb _color;
  Gtk::DrawingArea _start, _end;
  Glib::RefPtr<Gtk::GestureDrag> _startDrag, _endDrag;
  ScopedConnection _scrollWatch;
  ScopedConnection _positionWatch;
};

}  // namespace cv
