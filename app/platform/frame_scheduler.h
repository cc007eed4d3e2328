// After-frame callbacks: run a function once after the next drawn frame, without asking for one.
#pragma once

#include <functional>

namespace cv {

class FrameScheduler {
 public:
  virtual ~FrameScheduler() = default;
  // Runs `fn` once, on the main thread, after the next frame is drawn. Never requests a frame:
  // when nothing redraws, `fn` waits. Callbacks added while callbacks run wait for the frame after.
  virtual void afterNextFrame(std::function<void()> fn) = 0;
};

}  // namespace cv
