// The deferred build: a queue of steps, a frame wait, idle turns cut by a time budget.
#include "widgets/cv_deferred_build.h"

#include <utility>

#include "platform/frame_scheduler.h"
#include "platform/future.h"
#include "routes/screen_context.h"

namespace cv {

// Runs queued steps in idle turns: queue() arms a wait for a drawn frame, the frame starts a turn,
// and the turn takes steps from the front until the budget is spent or a step asks for another
// frame. Layout steps travel a separate path with their own slot and counter. Steps may destroy,
// clear or refill the helper while they run, so state is checked again after each call.
CvDeferredBuild::CvDeferredBuild(FrameScheduler* frames, TimerSource& timers,
                                 std::chrono::microseconds budget, Now now)
    : _frames(frames), _timers(timers), _budget(budget), _now(std::move(now)) {
  if (!_now) _now = [] { return std::chrono::steady_clock::now(); };
}

CvDeferredBuild::CvDeferredBuild(const ScreenContext& context, std::chrono::microseconds budget)
    : CvDeferredBuild(&context.frames, context.timers, budget) {}

CvDeferredBuild::~CvDeferredBuild() = default;

void CvDeferredBuild::queue(std::function<CvStep()> step) {
  _steps.push_back(std::move(step));
  // A step that queues another needs no arming: the loop running it, in _turn() or flush(), looks
  // at the queue again.
  if (!_running) _arm();
}

void CvDeferredBuild::queueOnce(std::function<void()> step) {
  queue([step = std::move(step)] {
    step();
    return CvStep::done;
  });
}

void CvDeferredBuild::_arm() {
  if (_waiting || _turns.active() || _steps.empty()) return;
  if (_frames == nullptr) {
    _turns = _timers.idle([this] { return _turn(); });
    return;
  }
  _waiting = true;
  _frames->afterNextFrame(whileAlive(*this, [this, wait = ++_wait] {
    if (wait != _wait) return;
    _waiting = false;
    _turns = _timers.idle([this] { return _turn(); });
  }));
  if (_asksFrames) _frames->requestFrame();
}

bool CvDeferredBuild::_runFirst(CvStep& result) {
  // Taken out of the queue before the call, so the step can clear or extend the queue without
  // destroying the function being run.
  std::function<CvStep()> step = std::move(_steps.front());
  _steps.pop_front();
  const std::uint64_t epoch = _epoch;
  const LifeToken life(*this);
  _running = true;
  result = CvStep::done;
  callLogged("deferred build step", [&] { result = step(); });
  // The step may have destroyed this object, so no member may be touched from here on.
  if (!life) return false;
  _running = false;
  // Back at the front, so an unfinished step still comes before the ones queued behind it.
  if (result != CvStep::done && epoch == _epoch) _steps.push_front(std::move(step));
  return true;
}

bool CvDeferredBuild::_turn() {
  const auto began = _now();
  while (!_steps.empty()) {
    CvStep result = CvStep::done;
    if (!_runFirst(result)) return false;
    if (!_turns.active()) {
      // The step cleared the queue, and this turn with it: what it queued after waits afresh.
      _arm();
      return false;
    }
    if (result == CvStep::nextFrame && !_steps.empty()) {
      // This turn's Timer stops when the callback returns false; the frame wait starts a new one.
      _turns.cancel();
      _arm();
      return false;
    }
    // Checked only after a step, so a turn can overrun: with a budget of 6 ms and steps of 4 ms,
    // the second starts at 4, ends at 8 and closes the turn.
    if (_now() - began >= _budget) break;
  }
  return !_steps.empty();
}

void CvDeferredBuild::flush() {
  _turns.cancel();
  ++_wait;
  _waiting = false;
  // Here again and nextFrame both mean an immediate new call, so a step must be able to finish
  // without a frame being drawn.
  while (!_steps.empty()) {
    CvStep result = CvStep::done;
    if (!_runFirst(result)) return;
  }
}

void CvDeferredBuild::inFirstLayout(std::function<bool()> step) {
  _layoutStep = std::move(step);
  _awaitLayout();
}

void CvDeferredBuild::_awaitLayout() {
  _layoutTurn.cancel();
  auto run = whileAlive(*this, [this, wait = ++_layoutWait] {
    if (wait != _layoutWait || !_layoutStep) return;
    // A copy, since the step may call inFirstLayout() or clear() and so replace the stored
    // function while it runs.
    const std::function<bool()> step = _layoutStep;
    const LifeToken life(*this);
    bool done = true;
    callLogged("deferred build layout step", [&] { done = step(); });
    // A changed counter means the step was replaced or cleared during the call; its result must
    // not erase or rerun the new one.
    if (!life || wait != _layoutWait) return;
    if (done) {
      _layoutStep = nullptr;
    } else {
      _awaitLayout();
    }
  });
  if (_frames == nullptr) {
    _layoutTurn = _timers.idle([run]() mutable {
      run();
      return false;
    });
    return;
  }
  _frames->inNextLayout(std::move(run));
}

void CvDeferredBuild::clear() {
  _layoutStep = nullptr;
  ++_layoutWait;
  _layoutTurn.cancel();
  _steps.clear();
  ++_epoch;
  ++_wait;
  _waiting = false;
  _turns.cancel();
}

}  // namespace cv
