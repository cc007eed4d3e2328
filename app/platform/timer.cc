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

// Owns one reference to an attached source and destroys the source with the handle.
class SourceHandle final : public Timer::Handle {
 public:
  explicit SourceHandle(GSource* source) : _source(source) {}
  ~SourceHandle() override {
    g_source_destroy(_source);
    g_source_unref(_source);
  }
  SourceHandle(const SourceHandle&) = delete;
  SourceHandle& operator=(const SourceHandle&) = delete;
  bool active() const override { return !g_source_is_destroyed(_source); }

 private:
  GSource* _source;
};

}  // namespace

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    // The old callback stops before the new one is taken over.
    cancel();
    _handle = std::move(other._handle);
  }
  return *this;
}

Timer Timer::attach(GSource* source, std::function<bool()> fn) {
  // GLib keeps the callback data alive until a running dispatch returns, so a callback that
  // destroys its Timer finishes safely.
  g_source_set_callback(source, &dispatch, new std::function<bool()>(std::move(fn)), &release);
  g_source_attach(source, g_main_context_default());
  return Timer(std::make_unique<SourceHandle>(source));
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

}  // namespace cv
