// Timer: GLib sources on the default main context, owned through a reference.
#include "platform/timer.h"

#include <glib.h>

#include "platform/future.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace cv {
namespace {

gboolean dispatch(gpointer data) {
  auto& fn = *static_cast<std::function<bool()>*>(data);
  bool again = false;
  callLogged("timer callback", [&] { again = fn(); });
  return again ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void release(gpointer data) { delete static_cast<std::function<bool()>*>(data); }

}  // namespace

Timer::~Timer() { cancel(); }

Timer::Timer(Timer&& other) noexcept : _source(std::exchange(other._source, nullptr)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    _source = std::exchange(other._source, nullptr);
  }
  return *this;
}

Timer Timer::attach(GSource* source, std::function<bool()> fn) {
  // GLib keeps the callback data alive until a running dispatch returns, so a callback that
  // destroys its Timer finishes safely.
  g_source_set_callback(source, &dispatch, new std::function<bool()>(std::move(fn)), &release);
  g_source_attach(source, g_main_context_default());
  return Timer(source);
}

Timer Timer::once(std::chrono::milliseconds delay, std::function<void()> fn) {
  GSource* s = g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(0, delay.count())));
  return attach(s, [fn = std::move(fn)] {
    fn();
    return false;
  });
}

Timer Timer::repeating(std::chrono::milliseconds interval, std::function<bool()> fn) {
  GSource* s = g_timeout_source_new(static_cast<guint>(std::max<std::int64_t>(1, interval.count())));
  return attach(s, std::move(fn));
}

Timer Timer::idle(std::function<bool()> step, int priority) {
  GSource* s = g_idle_source_new();
  g_source_set_priority(s, priority);
  return attach(s, std::move(step));
}

bool Timer::active() const { return _source && !g_source_is_destroyed(_source); }

void Timer::cancel() {
  if (!_source) return;
  g_source_destroy(_source);
  g_source_unref(_source);
  _source = nullptr;
}

}  // namespace cv
