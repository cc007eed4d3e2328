// The wheel on a row that only scrolls sideways.
#pragma once

#include <gdk/gdk.h>

namespace cv {

// How far `event` moves a row that only scrolls sideways, in wheel notches: a vertical turn
// counts as a sideways one, and a touchpad's sideways motion wins over its vertical one.
// Negative: towards the row's start; 0: no movement.
double cvSidewaysWheelNotches(const GdkEventScroll& event);

}  // namespace cv
