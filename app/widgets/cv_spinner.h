// A spinner painted with Cairo: the look of a GTK spinner without the icon it draws.
#pragma once

#include <gtkmm.h>

#include "platform/scoped_connection.h"
#include "platform/timer.h"

namespace cv {

// Turns once a second in the style's colour while active; draws nothing while stopped. The
// theme's spinner is an icon: drawing it loads the icon theme and an SVG renderer, which costs
// more than everything else a start-up splash paints.
class CvSpinner : public Gtk::Spinner {
 public:
  CvSpinner();
  ~CvSpinner() override;
  CvSpinner(const CvSpinner&) = delete;
  CvSpinner& operator=(const CvSpinner&) = delete;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void _followActive();

  Timer _tick;  // redraws every frame while active
  ScopedConnection _activeWatch;
};

}  // namespace cv
