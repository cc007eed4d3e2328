// After-frame callbacks: run a function once after the next drawn frame, without asking for one.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace cv {

class FrameScheduler {
 public:
  virtual ~FrameScheduler() = default;
  // Runs `fn` once, on the main thread, after the next frame is drawn. Never requests a frame:
  // when nothing redraws, `fn` waits. Callbacks added while callbacks run wait for the frame after.
  virtual void afterNextFrame(std::function<void()> fn) = 0;
};

// A scheduler for tests: frames happen when the test says so.
class ManualFrameScheduler final : public FrameScheduler {
 public:
  void afterNextFrame(std::function<void()> fn) override { _pending.push_back(std::move(fn)); }
  // A frame was drawn: runs the callbacks queued before this call, in order.
  void frameDrawn() {
    auto batch = std::move(_pending);
    _pending.clear();
    for (auto& fn : batch) fn();
  }
  std::size_t pending() const { return _pending.size(); }

 private:
  std::vector<std::function<void()>> _pending;
};

}  // namespace cv
