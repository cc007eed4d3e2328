// The wheel: on a row that only scrolls sideways, and on a list that scrolls down.
#pragma once

#include <gdk/gdk.h>

namespace cv {

// How far `event` moves a row that only scrolls sideways, in wheel notches: a vertical turn
// counts as a sideways one, and a touchpad's sideways motion wins over its vertical one.
// Negative: towards the row's start; 0: no movement.
double cvSidewaysWheelNotches(const GdkEventScroll& event);

// How far `event` moves a list down a page `page` pixels high, in pixels: a notch (or a
// touchpad's vertical delta of 1) moves the page's height to the power 2/3, as a scrolled
// window does. Negative: up; 0: no vertical turn (a delta that is not finite included).
double cvWheelScrollDelta(const GdkEventScroll& event, double page);

}  // namespace cv
