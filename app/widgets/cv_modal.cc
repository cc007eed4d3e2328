// Sheet and dialog routes.
#include "widgets/cv_modal.h"

#include <algorithm>

#include "widgets/cv_navigator.h"

namespace cv {

CvModal::CvModal(Kind kind) : _kind(kind) {
  // The panel's look is drawn by the box inside; this box only takes the input.
  set_visible_window(false);
  set_above_child(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
}

CvModal::~CvModal() {
  // A route destroyed while open (its navigator is going away) counts as dismissed.
  if (_navigator != nullptr) _navigator->forgetModal(*this);
  _navigator = nullptr;
  if (!_promise.isDone()) _promise.setValue(std::any{});
}

void CvModal::close(std::any result) {
  if (_navigator == nullptr) return;
  _navigator->closeModal(*this, std::move(result));
}

Gdk::Rectangle CvModal::placement(int width, int height) {
  int minW = 0, natW = 0;
  get_preferred_width(minW, natW);
  const int w = std::clamp(natW, std::min(minW, width), width);
  int minH = 0, natH = 0;
  get_preferred_height_for_width(w, minH, natH);
  const int h = std::clamp(natH, std::min(minH, height), height);
  return Gdk::Rectangle((width - w) / 2, (height - h) / 2, w, h);
}

}  // namespace cv
