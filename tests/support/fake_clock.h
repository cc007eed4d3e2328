// A clock for tests: stands still until set or advanced.
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace cv {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(UtcMicros start = 0) : _now(start) {}
  UtcMicros nowUtc() const override { return _now; }
  void set(UtcMicros utc) { _now = utc; }
  void setLocal(CivilDate date, int hour = 0, int minute = 0, int second = 0) {
    _now = utcOfLocal(date, hour, minute, second);
  }
  void advance(std::chrono::microseconds by) { _now += by.count(); }

 private:
  UtcMicros _now;
};

// A clock standing at a local time, as a base of a test window: made before the app the window
// hands it to, and outliving it.
struct LocalClockBase {
  explicit LocalClockBase(CivilDate date, int hour = 9, int minute = 0, int second = 0) {
    clock.setLocal(date, hour, minute, second);
  }
  FakeClock clock;
};

}  // namespace cv
