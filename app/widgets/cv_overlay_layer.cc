// A window of its own for one upper layer of a Gtk::Overlay.
#include "widgets/cv_overlay_layer.h"

namespace cv {

CvOverlayLayer::CvOverlayLayer(Gtk::Widget& layer) : _layer(layer) {
  set_visible_window(true);
  set_above_child(false);
  add(layer);
  const auto follow = [this] { _followLayer(); };
  _halignWatch = layer.property_halign().signal_changed().connect(follow);
  _valignWatch = layer.property_valign().signal_changed().connect(follow);
  _hexpandWatch = layer.property_hexpand().signal_changed().connect(follow);
  _vexpandWatch = layer.property_vexpand().signal_changed().connect(follow);
  _followLayer();
  show();
}

void CvOverlayLayer::on_realize() {
  Gtk::EventBox::on_realize();
  // Events fall through this window to whatever lies below it, as they fell through the
  // overlay's own window for the layer; windows inside the layer still take theirs.
  get_window()->set_pass_through(true);
}

void CvOverlayLayer::_followLayer() {
  set_halign(_layer.get_halign());
  set_valign(_layer.get_valign());
  set_hexpand(_layer.get_hexpand());
  set_vexpand(_layer.get_vexpand());
}

}  // namespace cv
