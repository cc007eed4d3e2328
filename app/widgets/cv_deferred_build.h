// The one way a widget builds what follows its first frame: queued steps, run after a drawn
// frame in idle turns below redraw, each turn within a time budget; and the one way it builds
// what its first frame must show but can measure only once laid out.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

#include <sigc++/trackable.h>

#include "platform/timer.h"

namespace cv {

class FrameScheduler;
struct ScreenContext;

// What a step asks for when it returns.
enum class CvStep {
  done,       // finished: the next step follows
  again,      // call it again, in this turn while the budget lasts
  nextFrame,  // call it again after the next drawn frame; the steps behind it wait with it
};

// Main thread only; a member of the widget whose work it runs, so the steps go with the widget.
// Steps run in the order queued, never inside the call that queues them. A step queued while
// none waits runs after the next drawn frame (the frame is not requested unless
// askForFrames(true): a step waiting on a screen at rest would wait until something redraws);
// one queued while turns run joins them. A turn runs at least one step,
// then more until `budget` has passed. A step may queue, clear or flush; one that throws is
// logged (g_debug) and dropped, and the steps after it still run.
class CvDeferredBuild : public sigc::trackable {
 public:
  using Now = std::function<std::chrono::steady_clock::time_point()>;
  // The time one turn may take.
  static constexpr std::chrono::microseconds kSlice = std::chrono::milliseconds(6);
  // A budget of one step a turn, for steps that are a slice of their own.
  static constexpr std::chrono::microseconds kStepATurn{0};

  // Without `frames`, steps start at the next idle turn (for a widget that is given no frame
  // scheduler and is only ever asked from inside a layout, so a frame follows at once). `now`
  // is the clock the budget is read on; empty: std::chrono::steady_clock.
  CvDeferredBuild(FrameScheduler* frames, TimerSource& timers, std::chrono::microseconds budget,
                  Now now = {});
  explicit CvDeferredBuild(const ScreenContext& context, std::chrono::microseconds budget = kSlice);
  ~CvDeferredBuild();
  CvDeferredBuild(const CvDeferredBuild&) = delete;
  CvDeferredBuild& operator=(const CvDeferredBuild&) = delete;

  void queue(std::function<CvStep()> step);
  // A step that is done after one call.
  void queueOnce(std::function<void()> step);
  // Runs every waiting step to its end now, frames and budget aside (for a caller that needs
  // what they build at once).
  void flush();
  // Drops every waiting step.
  void clear();
  bool pending() const { return !_steps.empty() || _running; }
  // Whether each wait for a frame asks for one (without a redraw).
  void askForFrames(bool ask) { _asksFrames = ask; }

  // Runs `step` in the layout phase of the next frame (FrameScheduler::inNextLayout): the
  // styles are up to date, so what the step measures is measured once (measured earlier, say in
  // a frame's update phase, every new widget's first restyle throws the measures away and they
  // are made again), and the window is not allocated yet, so what it builds is laid out once,
  // with the rest, and painted in that frame. The allocations it sees are the last frame's (a
  // widget new in this frame has none). A step that returns false runs again in the next frame's
  // layout. One such step at a time: a new one takes the place of the one waiting. flush() leaves
  // it; clear() drops it. Without a frame scheduler it runs at the next idle turn.
  void inFirstLayout(std::function<bool()> step);
  bool layoutPending() const { return static_cast<bool>(_layoutStep); }

 private:
  void _arm();
  bool _turn();
  // Runs the first step once; false when the helper died inside it.
  bool _runFirst(CvStep& result);
  void _awaitLayout();

  FrameScheduler* _frames;
  TimerSource& _timers;
  std::chrono::microseconds _budget;
  Now _now;
  std::deque<std::function<CvStep()>> _steps;
  Timer _turns;
  // Counts frame waits, so a wait that clear() or flush() ended does nothing when its frame comes.
  std::uint64_t _wait = 0;
  bool _waiting = false;
  bool _running = false;
  bool _asksFrames = false;
  // Bumped by clear(), so a running step's result is not put back into a queue it emptied.
  std::uint64_t _epoch = 0;
  std::function<bool()> _layoutStep;
  // Counts layout waits, as _wait counts frame waits.
  std::uint64_t _layoutWait = 0;
  Timer _layoutTurn;  // without a frame scheduler
};

}  // namespace cv
