// The day watch: while AppState has listeners, it notices each greeting boundary and each
// resume of the app, so screens that show the day or the greeting refresh.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <sigc++/sigc++.h>

#include "platform/scoped_connection.h"
#include "platform/timer.h"

namespace cv {

class Clock;
class Lifecycle;

// Main thread only.
class DayWatch {
 public:
  // `onNewPeriod` runs when the day or the greeting period changed; `onResumed` after every
  // resume (after `onNewPeriod` when that also ran).
  DayWatch(Clock& clock, Lifecycle& lifecycle, std::function<void()> onNewPeriod, std::function<void()> onResumed);
  ~DayWatch();
  DayWatch(const DayWatch&) = delete;
  DayWatch& operator=(const DayWatch&) = delete;

  void start();
  void stop();
  // The time until the next greeting boundary.
  std::chrono::microseconds delayUntilNextRefresh() const;

 private:
  void _arm();
  void _onBoundary();
  bool _refresh();
  void _onResume();

  Clock& _clock;
  Lifecycle& _lifecycle;
  std::function<void()> _onNewPeriod;
  std::function<void()> _onResumed;
  std::optional<int> _todayEpochDay;
  std::optional<std::string> _greetingKey;
  Timer _dayTimer;
  bool _observing = false;
  ScopedConnection _resumeConnection;
};

}  // namespace cv
