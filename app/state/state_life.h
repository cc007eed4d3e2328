// The life of AppState as its parts see it: a continuation they start runs only while
// AppState lives and is not disposed.
#pragma once

#include <memory>
#include <utility>

#include "platform/future.h"

namespace cv {

// Main thread only.
class StateLife {
 public:
  StateLife() = default;
  ~StateLife() { end(); }
  StateLife(const StateLife&) = delete;
  StateLife& operator=(const StateLife&) = delete;

  // Called on disposal: every pending continuation is dropped from here on.
  void end() { *_flag = false; }
  bool live() const { return *_flag; }

  // A handle that tells, after the fact, whether the life is still going.
  class Watch {
   public:
    bool live() const {
      auto flag = _flag.lock();
      return flag && *flag;
    }

   private:
    friend class StateLife;
    explicit Watch(std::weak_ptr<bool> flag) : _flag(std::move(flag)) {}
    std::weak_ptr<bool> _flag;
  };
  Watch watch() const { return Watch(_flag); }

  // Runs `fn(result)` when `future` completes, unless the life has ended by then.
  template <typename T, typename F>
  void after(const Future<T>& future, F fn) const {
    future.onComplete([alive = std::weak_ptr<bool>(_flag), fn = std::move(fn)](const Future<T>& done) mutable {
      auto flag = alive.lock();
      if (!flag || !*flag) return;
      fn(done);
    });
  }

  // `fn` wrapped so that it does nothing once the life has ended.
  template <typename F>
  auto guard(F fn) const {
    return [alive = std::weak_ptr<bool>(_flag), fn = std::move(fn)](auto&&... args) mutable {
      auto flag = alive.lock();
      if (!flag || !*flag) return;
      fn(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<bool> _flag = std::make_shared<bool>(true);
};

}  // namespace cv
