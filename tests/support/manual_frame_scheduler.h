// A frame scheduler for tests: frames happen when the test says so.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/frame_scheduler.h"

namespace cv {

class ManualFrameScheduler final : public FrameScheduler {
 public:
  void afterNextFrame(std::function<void()> fn) override { _pending.push_back(std::move(fn)); }
  void inNextLayout(std::function<void()> fn) override { _layout.push_back(std::move(fn)); }
  void requestFrame() override { ++_requested; }
  // How many times a frame was asked for.
  int framesRequested() const { return _requested; }
  // A frame was laid out: runs the layout callbacks queued before this call, in order.
  void frameLaidOut() {
    auto batch = std::move(_layout);
    _layout.clear();
    for (auto& fn : batch) fn();
  }
  std::size_t pendingLayouts() const { return _layout.size(); }
  // A frame was drawn: runs the callbacks queued before this call, in order.
  void frameDrawn() {
    auto batch = std::move(_pending);
    _pending.clear();
    for (auto& fn : batch) fn();
  }
  std::size_t pending() const { return _pending.size(); }

 private:
  std::vector<std::function<void()>> _pending;
  std::vector<std::function<void()>> _layout;
  int _requested = 0;
};

}  // namespace cv
