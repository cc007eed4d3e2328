// Owned main-loop timers: a handle that stops its timeout or idle callback when destroyed, and
// the timer source screens get them from (GLib here, a manual one in tests).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

typedef struct _GSource GSource;

namespace cv {

// Below the toolkit's redraw priority (G_PRIORITY_HIGH_IDLE + 20), so a long search stepping on
// an idle source never holds back a frame. Equal to G_PRIORITY_DEFAULT_IDLE.
inline constexpr int kIdleBelowRedraw = 200;

// Main thread only. Move-only; destroying, reassigning or cancel() stops the source, and its
// callback is never called after that. A callback may destroy its own Timer. A callback that
// throws is logged (g_debug) and its source stops, as if it had returned false.
class Timer {
 public:
  // What a timer source hands out for one scheduled callback: destroying it stops the callback.
  class Handle {
   public:
    virtual ~Handle() = default;
    // True while the callback may still run.
    virtual bool active() const = 0;
  };

  Timer() = default;
  explicit Timer(std::unique_ptr<Handle> handle) : _handle(std::move(handle)) {}
  Timer(Timer&& other) noexcept = default;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() = default;

  // GLib sources on the default main context, for code that is given no timer source.
  // Runs `fn` once, `delay` from now.
  static Timer once(std::chrono::milliseconds delay, std::function<void()> fn);
  // Runs `fn` every `interval` until it returns false or the timer stops.
  static Timer repeating(std::chrono::milliseconds interval, std::function<bool()> fn);
  // Runs `step` whenever the loop is idle at `priority`, until it returns false or the timer stops.
  static Timer idle(std::function<bool()> step, int priority = kIdleBelowRedraw);

  // True while the callback may still run.
  bool active() const { return _handle && _handle->active(); }
  void cancel() { _handle.reset(); }

 private:
  static Timer attach(GSource* source, std::function<bool()> fn);
  std::unique_ptr<Handle> _handle;
};

// Where timers come from. Main thread only. Each call schedules one callback and returns the
// Timer that owns it; the callback runs later, never inside the call.
class TimerSource {
 public:
  virtual ~TimerSource() = default;
  // Runs `fn` once, `delay` from now.
  virtual Timer once(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  // Runs `fn` every `interval` until it returns false or the timer stops.
  virtual Timer repeating(std::chrono::milliseconds interval, std::function<bool()> fn) = 0;
  // Runs `step` whenever the loop has nothing more urgent, below redraw, until it returns false
  // or the timer stops.
  virtual Timer idle(std::function<bool()> step) = 0;
};

// Timers on the default GLib main context.
class GlibTimerSource final : public TimerSource {
 public:
  Timer once(std::chrono::milliseconds delay, std::function<void()> fn) override {
    return Timer::once(delay, std::move(fn));
  }
  Timer repeating(std::chrono::milliseconds interval, std::function<bool()> fn) override {
    return Timer::repeating(interval, std::move(fn));
  }
  Timer idle(std::function<bool()> step) override { return Timer::idle(std::move(step), kIdleBelowRedraw); }
};

}  // namespace cv
