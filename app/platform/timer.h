// Owned main-loop timers: a handle that removes its GLib timeout or idle source when destroyed.
#pragma once

#include <chrono>
#include <functional>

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
  Timer() = default;
  ~Timer();
  Timer(Timer&& other) noexcept;
  Timer& operator=(Timer&& other) noexcept;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Runs `fn` once, `delay` from now.
  static Timer once(std::chrono::milliseconds delay, std::function<void()> fn);
  // Runs `fn` every `interval` until it returns false or the timer stops.
  static Timer repeating(std::chrono::milliseconds interval, std::function<bool()> fn);
  // Runs `step` whenever the loop is idle at `priority`, until it returns false or the timer stops.
  static Timer idle(std::function<bool()> step, int priority = kIdleBelowRedraw);

  // True while the callback may still run.
  bool active() const;
  void cancel();

 private:
  explicit Timer(GSource* source) : _source(source) {}
  static Timer attach(GSource* source, std::function<bool()> fn);
  GSource* _source = nullptr;
};

}  // namespace cv
