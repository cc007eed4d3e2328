// A timer source for tests: time moves only when the test advances it, idle steps run when the
// test asks, and nothing touches the main loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/timer.h"

namespace cv::test {

// Main thread only. Timers it hands out may outlive it; they are inactive from then on.
class ManualTimerSource final : public TimerSource {
 public:
  Timer once(std::chrono::milliseconds delay, std::function<void()> fn) override;
  Timer repeating(std::chrono::milliseconds interval, std::function<bool()> fn) override;
  Timer idle(std::function<bool()> step) override;

  // Moves time forward by `by`, running each timeout that falls due on the way in the order of
  // its due time (ties: the order scheduled). A repeating one runs once per interval passed.
  // Timers scheduled by a callback run in the same call when they fall due within it.
  void advance(std::chrono::milliseconds by);
  // One round of idle steps: every idle step active when the round starts runs once, in the
  // order scheduled, unless stopped meanwhile. Returns how many ran.
  int runIdle();

  std::chrono::milliseconds now() const { return _now; }
  // Timeouts and idle steps still active.
  std::size_t pendingTimeouts() const;
  std::size_t pendingIdle() const;

 private:
  struct Entry {
    std::uint64_t order = 0;
    bool idle = false;
    bool repeats = false;
    std::chrono::milliseconds due{0};
    std::chrono::milliseconds interval{0};
    std::function<bool()> fn;
    bool live = true;
  };
  class Handle;

  Timer add(bool idle, bool repeats, std::chrono::milliseconds delay, std::function<bool()> fn);
  void sweep();

  std::chrono::milliseconds _now{0};
  std::uint64_t _next = 0;
  std::vector<std::shared_ptr<Entry>> _entries;
};

}  // namespace cv::test
