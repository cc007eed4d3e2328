// A one-off idle callback for code that has no object of its own to keep a Timer in.
#pragma once

#include <functional>

#include <sigc++/trackable.h>

#include "platform/timer.h"

namespace cv {

// Runs `fn` once when the default main context is idle at `priority`, unless `owner` has died
// by then: for a binding on a widget (the widget is the owner) that cannot keep a Timer. What
// `fn` throws is logged (g_debug). Main thread only; anything with a member to keep a Timer in
// uses its timer source instead.
void idleOnce(const sigc::trackable& owner, std::function<void()> fn, int priority = kIdleBelowRedraw);

}  // namespace cv
