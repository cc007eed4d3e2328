// Ticks on a widget's frame clock: a Timer that calls back once in each frame the widget's
// window draws, before layout and paint, so what the callback moves shows in that frame.
#pragma once

#include <gtkmm/widget.h>

#include <functional>

#include "platform/timer.h"

namespace cv {

// Calls `tick` with the frame's time (milliseconds, monotonic) in each frame of `widget` until
// it returns false, the Timer is cancelled or destroyed, or the widget goes. A tick may cancel
// its own Timer. Main thread only.
Timer frameTicks(Gtk::Widget& widget, std::function<bool(double frameMs)> tick);

}  // namespace cv
