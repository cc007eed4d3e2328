// The life of AppState as its parts see it: a continuation they start runs only while
// AppState lives and is not disposed.
#pragma once

#include <functional>
#include <utility>

#include <sigc++/trackable.h>

#include "platform/future.h"

namespace cv {

// Main thread only. Its life tokens die on disposal (`end`) or destruction, whichever comes first.
class StateLife : public sigc::trackable {
 public:
  StateLife() = default;
  StateLife(const StateLife&) = delete;
  StateLife& operator=(const StateLife&) = delete;

  // Called on disposal: every pending continuation is dropped from here on.
  void end() {
    _ended = true;
    notify_callbacks();
  }
  bool live() const { return !_ended; }

  // A token of this life; never alive once the life has ended.
  LifeToken token() const { return _ended ? LifeToken() : LifeToken(*this); }

  // Runs `fn(result)` when `future` completes, unless the life has ended by then.
  template <typename T, typename F>
  void after(const Future<T>& future, F fn) const {
    if (_ended) return;
    future.onComplete(*this, std::function<void(const Future<T>&)>(std::move(fn)));
  }

  // `fn` wrapped so that it does nothing once the life has ended.
  template <typename F>
  auto guard(F fn) const {
    return [life = token(), fn = std::move(fn)](auto&&... args) mutable {
      if (!life.alive()) return;
      fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  bool _ended = false;
};

}  // namespace cv
