// After-frame callbacks: run a function once after the next drawn frame, without asking for one
// unless told; and layout callbacks, run inside the next frame before it paints.
#pragma once

#include <functional>

namespace cv {

class FrameScheduler {
 public:
  virtual ~FrameScheduler() = default;
  // Runs `fn` once, on the main thread, after the next frame is drawn. Never requests a frame:
  // when nothing redraws, `fn` waits. Callbacks added while callbacks run wait for the frame after.
  virtual void afterNextFrame(std::function<void()> fn) = 0;
  // Asks for a frame without marking anything to redraw, for an `afterNextFrame` callback that
  // must not wait for a screen at rest.
  virtual void requestFrame() {}
  // Runs `fn` once, on the main thread, in the layout phase of the next frame, which it asks
  // for: after the toolkit has brought the styles up to date and before it allocates the window
  // (the allocations `fn` sees are the last frame's), so what `fn` measures is measured once in
  // the styles in effect and what it changes is laid out once, with the rest, and painted in that
  // frame. In a frame whose window needs no allocation, `fn` runs after the layout, and what it
  // changes is laid out again in that frame. Callbacks added while callbacks run wait for the
  // frame after.
  virtual void inNextLayout(std::function<void()> fn) = 0;
};

}  // namespace cv
