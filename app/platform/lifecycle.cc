// Turns the window's active state into lifecycle notifications.
#include "platform/lifecycle.h"

namespace cv {

Lifecycle::~Lifecycle() = default;

void WindowLifecycle::setActive(bool active) {
  if (active == _active) return;
  _active = active;
  if (active) emitResumed();
}

}  // namespace cv
