// Main-thread futures and promises, and the one task runner that posts work to the main loop.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <sigc++/adaptors/track_obj.h>
#include <sigc++/functors/slot.h>
#include <sigc++/trackable.h>

namespace cv {

// A move-only callable with no arguments; any callable converts to it.
class MainTask {
 public:
  MainTask() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, MainTask>>>
  MainTask(F fn) : _impl(std::make_unique<Impl<std::decay_t<F>>>(std::move(fn))) {}  // NOLINT
  MainTask(MainTask&&) noexcept = default;
  MainTask& operator=(MainTask&&) noexcept = default;
  explicit operator bool() const { return static_cast<bool>(_impl); }
  void operator()() { _impl->call(); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void call() = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F f) : fn(std::move(f)) {}
    void call() override { fn(); }
    F fn;
  };
  std::unique_ptr<Base> _impl;
};

// Queues `task` to run on the default GLib main context, later, in the order posted.
// Callable from any thread; the task itself runs (and is destroyed) on the main thread.
// A task that throws is logged (g_debug) and the tasks after it still run.
void postToMain(MainTask task);

// Runs `fn` for a main-loop dispatcher (task queue, timer, frame hook): what it throws is
// logged with g_debug, naming `what`, and swallowed, so it never unwinds through GLib or stops
// the callbacks after it. False when `fn` threw.
bool callLogged(const char* what, const std::function<void()>& fn) noexcept;

// The error a future completes with when every promise of it was dropped unfulfilled.
class BrokenPromise : public std::logic_error {
 public:
  BrokenPromise() : std::logic_error("promise dropped before completion") {}
};

// The error of a future a continuation returns when it was skipped because its owner is gone.
class OwnerGone : public std::logic_error {
 public:
  OwnerGone() : std::logic_error("owner destroyed before the continuation ran") {}
};

// The life of an owner, as seen by work that ends after a wait: a continuation, a timer or an
// after-frame callback. The owner is a sigc::trackable; the token dies when the owner's
// trackable base is destroyed (the owner's own destructor body and members come first) and
// never lives again. Moving a trackable ends the tokens of the moved-from object.
// Main thread only, copies and destruction included.
class LifeToken {
 public:
  // A token that was never alive.
  LifeToken() = default;
  explicit LifeToken(const sigc::trackable& owner) : _probe(sigc::track_obj([] {}, owner)) {}

  bool alive() const { return !_probe.empty(); }
  explicit operator bool() const { return alive(); }

 private:
  // A tracked no-op: sigc clears it when the owner dies, and a dropped token unhooks itself.
  sigc::slot<void()> _probe;
};

// `fn` wrapped to run only while `owner` lives. Called once the owner is gone, it does nothing
// and returns a default value: nothing for void, a future failed with OwnerGone for a future,
// else a value-initialised result. The wrapper forwards any arguments to `fn`; main thread only.
template <class F>
auto whileAlive(const sigc::trackable& owner, F fn);

template <class T>
class Future;
template <class T>
class Promise;

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct FutureState {
  std::optional<Stored<T>> value;
  std::exception_ptr error;
  bool done = false;
  std::vector<std::function<void(const Future<T>&)>> listeners;
};

template <class T>
struct IsFuture : std::false_type {
  using Inner = T;
};
template <class T>
struct IsFuture<Future<T>> : std::true_type {
  using Inner = T;
};

}  // namespace detail

// A shared, main-thread result of a load or a write. Copies are handles to the same result:
// two handles compare equal iff they are the same load, and a handle can be used as a map key.
// Listeners always run later on the main loop, never inside the call that adds them or
// inside the call that completes the future, in the order they were added.
template <class T>
class Future {
 public:
  using ValueType = T;
  using Ref = std::conditional_t<std::is_void_v<T>, void, const detail::Stored<T>&>;

  // An empty handle: valid() is false, every other call is undefined.
  Future() = default;

  // A future already completed with `value` (listeners still run later).
  static Future ready(detail::Stored<T> value)
    requires(!std::is_void_v<T>);
  static Future ready()
    requires std::is_void_v<T>;
  static Future failed(std::exception_ptr error);

  bool valid() const { return static_cast<bool>(_state); }
  bool isReady() const { return _state->done; }
  bool hasValue() const { return _state->done && !_state->error; }
  bool hasError() const { return _state->done && static_cast<bool>(_state->error); }
  std::exception_ptr error() const { return _state->error; }

  // The value of a completed future; rethrows its error. Undefined while pending.
  Ref value() const {
    if (_state->error) std::rethrow_exception(_state->error);
    if constexpr (!std::is_void_v<T>) return *_state->value;
  }
  // The value when completed with one, else nullptr.
  const detail::Stored<T>* peek() const
    requires(!std::is_void_v<T>)
  {
    return hasValue() ? &*_state->value : nullptr;
  }

  // Runs `fn(*this)` later on the main loop once the future completes (with a value or an error).
  void onComplete(std::function<void(const Future&)> fn) const;
  // The same, skipped when `owner` is gone by then.
  void onComplete(const sigc::trackable& owner, std::function<void(const Future&)> fn) const;

  // A future of `fn(value)`; an error skips `fn` and passes on. When `fn` returns a future,
  // the result follows that future. An exception thrown by `fn` fails the result.
  template <class F>
  auto then(F fn) const;

  friend bool operator==(const Future& a, const Future& b) { return a._state == b._state; }
  friend bool operator<(const Future& a, const Future& b) {
    return std::less<const void*>()(a._state.get(), b._state.get());
  }
  std::size_t hash() const { return std::hash<const void*>()(_state.get()); }

 private:
  friend class Promise<T>;
  explicit Future(std::shared_ptr<detail::FutureState<T>> s) : _state(std::move(s)) {}
  std::shared_ptr<detail::FutureState<T>> _state;
};

// The writing side of a Future. Copies share the result; the first completion wins and later
// ones are ignored. When the last copy goes away unfulfilled, the future fails with
// BrokenPromise. Main thread only (workers hand results back through postToMain).
template <class T>
class Promise {
 public:
  Promise() : _token(std::make_shared<Token>()) {}

  Future<T> future() const { return Future<T>(_token->state); }
  bool isDone() const { return _token->state->done; }

  // Each returns false when the future was already complete.
  bool setValue(detail::Stored<T> value)
    requires(!std::is_void_v<T>)
  {
    return _token->complete(std::move(value), nullptr);
  }
  bool setValue()
    requires std::is_void_v<T>
  {
    return _token->complete(std::monostate{}, nullptr);
  }
  bool setError(std::exception_ptr error) { return _token->complete(std::nullopt, std::move(error)); }

 private:
  struct Token {
    std::shared_ptr<detail::FutureState<T>> state = std::make_shared<detail::FutureState<T>>();
    ~Token() {
      if (!state->done) complete(std::nullopt, std::make_exception_ptr(BrokenPromise()));
    }
    bool complete(std::optional<detail::Stored<T>> v, std::exception_ptr e) {
      if (state->done) return false;
      state->done = true;
      if (e) {
        state->error = std::move(e);
      } else {
        state->value = std::move(v);
      }
      auto listeners = std::move(state->listeners);
      state->listeners.clear();
      if (!listeners.empty()) {
        postToMain([s = state, ls = std::move(listeners)]() {
          Future<T> f(s);
          for (const auto& l : ls) l(f);
        });
      }
      return true;
    }
  };
  std::shared_ptr<Token> _token;
  friend class Future<T>;
};

template <class T>
Future<T> Future<T>::ready(detail::Stored<T> value)
  requires(!std::is_void_v<T>)
{
  Promise<T> p;
  p.setValue(std::move(value));
  return p.future();
}

template <class T>
Future<T> Future<T>::ready()
  requires std::is_void_v<T>
{
  Promise<T> p;
  p.setValue();
  return p.future();
}

template <class T>
Future<T> Future<T>::failed(std::exception_ptr error) {
  Promise<T> p;
  p.setError(std::move(error));
  return p.future();
}

template <class T>
void Future<T>::onComplete(std::function<void(const Future&)> fn) const {
  if (!_state->done) {
    _state->listeners.push_back(std::move(fn));
    return;
  }
  postToMain([s = _state, fn = std::move(fn)]() { fn(Future(s)); });
}

template <class F>
auto whileAlive(const sigc::trackable& owner, F fn) {
  return [life = LifeToken(owner), fn = std::move(fn)](auto&&... args) mutable {
    using R = decltype(fn(std::forward<decltype(args)>(args)...));
    if (!life.alive()) {
      if constexpr (std::is_void_v<R>) {
        return;
      } else if constexpr (detail::IsFuture<R>::value) {
        return R::failed(std::make_exception_ptr(OwnerGone()));
      } else {
        return R{};
      }
    }
    return fn(std::forward<decltype(args)>(args)...);
  };
}

template <class T>
void Future<T>::onComplete(const sigc::trackable& owner, std::function<void(const Future&)> fn) const {
  onComplete(whileAlive(owner, std::move(fn)));
}

template <class T>
template <class F>
auto Future<T>::then(F fn) const {
  using R = std::conditional_t<std::is_void_v<T>, std::invoke_result<F>,
                               std::invoke_result<F, const detail::Stored<T>&>>::type;
  using U = std::conditional_t<detail::IsFuture<R>::value, typename detail::IsFuture<R>::Inner, R>;
  Promise<U> out;
  onComplete([out, fn = std::move(fn)](const Future& self) mutable {
    if (self.hasError()) {
      out.setError(self.error());
      return;
    }
    try {
      if constexpr (detail::IsFuture<R>::value) {
        R inner = [&] {
          if constexpr (std::is_void_v<T>) return fn();
          else return fn(*self._state->value);
        }();
        inner.onComplete([out](const R& r) mutable {
          if (r.hasError()) {
            out.setError(r.error());
          } else if constexpr (std::is_void_v<U>) {
            out.setValue();
          } else {
            out.setValue(*r.peek());
          }
        });
      } else if constexpr (std::is_void_v<R>) {
        if constexpr (std::is_void_v<T>) fn();
        else fn(*self._state->value);
        out.setValue();
      } else {
        if constexpr (std::is_void_v<T>) out.setValue(fn());
        else out.setValue(fn(*self._state->value));
      }
    } catch (...) {
      out.setError(std::current_exception());
    }
  });
  return out.future();
}

// Completes with every value, in the order of `futures`, once all have completed; fails with
// the first error (in that order) when any fails. An empty list completes with an empty list.
template <class T>
Future<std::vector<T>> whenAll(std::vector<Future<T>> futures) {
  Promise<std::vector<T>> out;
  if (futures.empty()) {
    out.setValue({});
    return out.future();
  }
  auto remaining = std::make_shared<std::size_t>(futures.size());
  for (const auto& f : futures) {
    f.onComplete([out, remaining, futures](const Future<T>&) mutable {
      if (--*remaining > 0) return;
      std::vector<T> values;
      values.reserve(futures.size());
      for (const auto& g : futures) {
        if (g.hasError()) {
          out.setError(g.error());
          return;
        }
        values.push_back(*g.peek());
      }
      out.setValue(std::move(values));
    });
  }
  return out.future();
}

}  // namespace cv

template <class T>
struct std::hash<cv::Future<T>> {
  std::size_t operator()(const cv::Future<T>& f) const { return f.hash(); }
};
