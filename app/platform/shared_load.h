// SharedLoad: one lazily started load whose result is cached until evicted, shared by every caller.
#pragma once

#include <functional>
#include <utility>

#include <sigc++/trackable.h>

#include "platform/future.h"

namespace cv {

// Main thread only. get() gives the cached result, else the load running now, else starts one
// with `start`. A load that ends with a value caches it (loaded() then holds it); one that ends
// with an error caches nothing, so the next get() starts again. evict() drops the cache: a load
// running then is still given by get() until it ends, but never fills the cache. reset() drops
// the running load as well: the next get() starts a new one.
template <class T>
class SharedLoad : public sigc::trackable {
 public:
  using Start = std::function<Future<T>()>;

  explicit SharedLoad(Start start) : _start(std::move(start)) {}
  SharedLoad(const SharedLoad&) = delete;
  SharedLoad& operator=(const SharedLoad&) = delete;

  Future<T> get() {
    if (_cached.valid()) return _cached;
    if (_running.valid()) return _running;
    Future<T> load = _start();
    _cached = load;
    _running = load;
    load.onComplete(*this, [this](const Future<T>& done) { _settle(done); });
    return load;
  }

  // The value of the cached load, or T{} while none is cached.
  const T& loaded() const { return _value; }
  bool isLoaded() const { return _loaded; }
  // True while get() would give a load that has not ended.
  bool isLoading() const { return _running.valid(); }

  void evict() {
    _cached = Future<T>();
    _value = T{};
    _loaded = false;
  }
  void reset() {
    evict();
    _running = Future<T>();
  }

 private:
  void _settle(const Future<T>& done) {
    if (_running == done) _running = Future<T>();
    if (_cached != done) return;  // evicted or reset while it ran
    if (done.hasError()) {
      _cached = Future<T>();
      return;
    }
    _value = done.value();
    _loaded = true;
  }

  Start _start;
  Future<T> _cached, _running;
  T _value{};
  bool _loaded = false;
};

}  // namespace cv
