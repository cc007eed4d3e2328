// A modal bottom sheet: a panel rising from the bottom over a scrim, with a height cap.
#pragma once

#include <gtkmm.h>

#include "widgets/cv_modal.h"

namespace cv {

class CvBottomSheet : public CvModal {
 public:
  // Default cap of a sheet without scroll control: 9/16 of the navigator's height.
  static constexpr double kDefaultMaxHeight = 9.0 / 16.0;
  static constexpr int kMaxWidth = 640;

  // `content` is managed. With `scrollable` the content scrolls inside the sheet when it is
  // taller than the cap; without it the content gets the capped height and scrolls itself.
  explicit CvBottomSheet(Gtk::Widget& content, bool scrollable = true);

  // The cap as a fraction of the navigator's height (1 lets the sheet take the full height).
  void setMaxHeightFraction(double fraction);
  double maxHeightFraction() const { return _fraction; }
  void setShowHandle(bool show);
  Gtk::Widget& content() { return _content; }
  // A downward drag of the handle by at least this much dismisses a dismissible sheet.
  static constexpr double kDismissDrag = 40;
  // The strip around the handle that takes the drag, and its gesture.
  Gtk::Widget& handleArea() { return _grip; }
  const Glib::RefPtr<Gtk::GestureDrag>& handleDrag() const { return _drag; }

 protected:
  Gdk::Rectangle placement(int width, int height) override;

 private:
  Gtk::Widget& _content;
  bool _scrollable;
  double _fraction = kDefaultMaxHeight;
  Gtk::Box _panel{Gtk::ORIENTATION_VERTICAL};
  Gtk::EventBox _grip;
  Gtk::Box _handle;
  Glib::RefPtr<Gtk::GestureDrag> _drag;
  Gtk::ScrolledWindow _scroll;
};

// Shows `sheet` (managed) on the outermost navigator above `context`, so it covers the whole
// window. Completes with what the sheet closed with (empty when dismissed); with no navigator
// the sheet is destroyed and the future completes empty.
Future<std::any> cvShowBottomSheet(Gtk::Widget& context, CvBottomSheet& sheet);

}  // namespace cv
