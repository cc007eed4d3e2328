// The day watch's timer and resume observer.
#include "state/day_watch.h"

#include <algorithm>

#include "data/home_clock.h"
#include "data/plans.h"
#include "platform/clock.h"
#include "platform/lifecycle.h"

namespace cv {

// Calls back when the day or the greeting changes and when the app resumes. start() records the
// current period, arms a one-shot timer and connects the resume signal; the timer and the signal
// both lead to _refresh(), which compares the clock with the recorded period, and then arm the
// timer again. stop() undoes both but keeps the record, so a change missed while stopped is
// noticed at the next refresh.
DayWatch::DayWatch(Clock& clock, Lifecycle& lifecycle, std::function<void()> onNewPeriod,
                   std::function<void()> onResumed)
    : _clock(clock), _lifecycle(lifecycle), _onNewPeriod(std::move(onNewPeriod)), _onResumed(std::move(onResumed)) {}

DayWatch::~DayWatch() { stop(); }

std::chrono::microseconds DayWatch::delayUntilNextRefresh() const { return cvTimeToNextGreeting(_clock.nowLocal()); }

void DayWatch::start() {
  const LocalDateTime now = _clock.nowLocal();
  if (!_todayEpochDay) _todayEpochDay = epochDayOf(now);
  if (!_greetingKey) _greetingKey = std::string(cvGreetingKey(now));
  if (!_dayTimer.active()) _arm();
  if (!_observing) {
    _resumeConnection = _lifecycle.signalResumed().connect([this] { _onResume(); });
    _observing = true;
  }
}

void DayWatch::stop() {
  _dayTimer.cancel();
  if (_observing) {
    _resumeConnection.disconnect();
    _observing = false;
  }
}

void DayWatch::_arm() {
  _dayTimer.cancel();
  // Rounded up so the timer does not aim before the boundary: 1500 microseconds become 2 ms, where
  // 1 ms would still find the old period.
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(delayUntilNextRefresh());
  _dayTimer = Timer::once(std::max(delay, std::chrono::milliseconds(1)), [this] { _onBoundary(); });
}

void DayWatch::_onBoundary() {
  _refresh();
  _arm();
}

bool DayWatch::_refresh() {
  const LocalDateTime now = _clock.nowLocal();
  const int day = epochDayOf(now);
  const std::string greeting(cvGreetingKey(now));
  if (_todayEpochDay == day && _greetingKey == greeting) return false;
  _todayEpochDay = day;
  _greetingKey = greeting;
  if (_onNewPeriod) _onNewPeriod();
  return true;
}

void DayWatch::_onResume() {
  _refresh();
  if (_onResumed) _onResumed();
  _arm();
}

}  // namespace cv
