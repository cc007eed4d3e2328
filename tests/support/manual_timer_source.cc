// The manual timer source: entries held here, handles that only watch them.
#include "support/manual_timer_source.h"

#include <algorithm>
#include <utility>

namespace cv::test {

// Keeps timeouts and idle steps as shared entries in one list, driven by a virtual time that
// starts at zero. Every timer is made by add; advance then runs the timeouts and runIdle the idle
// steps. Destroying a handle only marks its entry dead, and sweep removes dead entries once a
// round is over, so callbacks can add or stop timers while one is running.
class ManualTimerSource::Handle final : public Timer::Handle {
 public:
  explicit Handle(std::weak_ptr<Entry> entry) : _entry(std::move(entry)) {}
  ~Handle() override {
    if (auto e = _entry.lock()) e->live = false;
  }
  bool active() const override {
    auto e = _entry.lock();
    return e && e->live;
  }

 private:
  std::weak_ptr<Entry> _entry;
};

Timer ManualTimerSource::add(bool idle, bool repeats, std::chrono::milliseconds delay, std::function<bool()> fn) {
  auto entry = std::make_shared<Entry>();
  entry->order = _next++;
  entry->idle = idle;
  entry->repeats = repeats;
  // A repeating timer needs at least 1 ms: with an interval of zero it would stay due at the same
  // moment and advance would never end. A negative one-shot delay counts as zero.
  entry->interval = std::max(delay, std::chrono::milliseconds(repeats ? 1 : 0));
  entry->due = _now + entry->interval;
  entry->fn = std::move(fn);
  _entries.push_back(entry);
  return Timer(std::make_unique<Handle>(entry));
}

Timer ManualTimerSource::once(std::chrono::milliseconds delay, std::function<void()> fn) {
  return add(false, false, delay, [fn = std::move(fn)] {
    fn();
    return false;
  });
}

Timer ManualTimerSource::repeating(std::chrono::milliseconds interval, std::function<bool()> fn) {
  return add(false, true, interval, std::move(fn));
}

Timer ManualTimerSource::idle(std::function<bool()> step) {
  return add(true, true, std::chrono::milliseconds(0), std::move(step));
}

void ManualTimerSource::advance(std::chrono::milliseconds by) {
  const auto target = _now + std::max(by, std::chrono::milliseconds(0));
  for (;;) {
    // The search starts over after each callback, since that callback may have added or stopped
    // timers. With a 30 ms repeating timer at time 0, advance(100) runs it at 30, 60 and 90 and
    // leaves it due at 120.
    std::shared_ptr<Entry> next;
    for (const auto& e : _entries) {
      if (!e->live || e->idle || e->due > target) continue;
      if (!next || e->due < next->due || (e->due == next->due && e->order < next->order)) next = e;
    }
    if (!next) break;
    // The callback sees its own due time in now(), not the target, so a delay it schedules counts
    // from there.
    _now = std::max(_now, next->due);
    // `next` keeps the callback alive while it runs, even when it destroys its own Timer.
    const bool again = next->fn();
    // A callback that destroyed its own Timer must not be scheduled again.
    if (next->live) {
      if (next->repeats && again) {
        next->due += next->interval;
      } else {
        next->live = false;
      }
    }
  }
  _now = target;
  sweep();
}

int ManualTimerSource::runIdle() {
  // The round is fixed before anything runs, so a step added by another step waits for the next
  // call.
  std::vector<std::shared_ptr<Entry>> round;
  for (const auto& e : _entries) {
    if (e->live && e->idle) round.push_back(e);
  }
  int ran = 0;
  for (const auto& e : round) {
    if (!e->live) continue;
    ++ran;
    if (!e->fn() && e->live) e->live = false;
  }
  sweep();
  return ran;
}

std::size_t ManualTimerSource::pendingTimeouts() const {
  return static_cast<std::size_t>(
      std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return e->live && !e->idle; }));
}

std::size_t ManualTimerSource::pendingIdle() const {
  return static_cast<std::size_t>(
      std::count_if(_entries.begin(), _entries.end(), [](const auto& e) { return e->live && e->idle; }));
}

void ManualTimerSource::sweep() {
  std::erase_if(_entries, [](const auto& e) { return !e->live; });
}

}  // namespace cv::test
