// A window of its own for one upper layer of a Gtk::Overlay, so the layer's widgets show their
// tooltips.
#pragma once

#include <gtkmm.h>

#include "platform/scoped_connection.h"

namespace cv {

// Without it, a widget on an overlay's upper layer never shows its tooltip: the pointer's
// motion lands on the overlay, whose lookup of the widget under the pointer takes the main
// child. Add the layer to the overlay through this holder in place of the layer itself. The
// holder takes the layer's alignment and expansion (and keeps following them), draws nothing
// and takes no click of its own: a click on it goes where it went without it.
class CvOverlayLayer : public Gtk::EventBox {
 public:
  explicit CvOverlayLayer(Gtk::Widget& layer);

 protected:
  void on_realize() override;

 private:
  void _followLayer();

  Gtk::Widget& _layer;
  ScopedConnection _halignWatch;
  ScopedConnection _valignWatch;
  ScopedConnection _hexpandWatch;
  ScopedConnection _vexpandWatch;
};

}  // namespace cv
