// A small fixed pool of worker threads, and runOnWorker: work off the main thread, result back on it.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/future.h"

namespace cv {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  // Runs every task already submitted, then joins the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process-wide pool: min(4, hardware threads) threads, never torn down.
  static WorkerPool& shared();

  unsigned size() const { return static_cast<unsigned>(_threads.size()); }
  // Runs `task` on some worker thread. Callable from any thread.
  void submit(MainTask task);

 private:
  void loop();
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<MainTask> _tasks;
  bool _stopping = false;
  std::vector<std::thread> _threads;
};

// Runs `fn()` on a worker of `pool` and completes the returned future on the main loop with its
// result, or with the exception it threw. `fn` and its result cross threads: give it plain
// values (texts, numbers, immutable shared data), never widgets, signals or main-thread state.
template <class F>
auto runOnWorker(WorkerPool& pool, F fn) -> Future<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  Promise<R> promise;
  Future<R> future = promise.future();
  pool.submit([fn = std::move(fn), promise = std::move(promise)]() mutable {
    // The promise must never be touched or dropped here: it moves into the main-thread task.
    try {
      if constexpr (std::is_void_v<R>) {
        fn();
        postToMain([p = std::move(promise)]() mutable { p.setValue(); });
      } else {
        R result = fn();
        postToMain([p = std::move(promise), r = std::move(result)]() mutable { p.setValue(std::move(r)); });
      }
    } catch (...) {
      postToMain([p = std::move(promise), e = std::current_exception()]() mutable { p.setError(e); });
    }
  });
  return future;
}

template <class F>
auto runOnWorker(F fn) {
  return runOnWorker(WorkerPool::shared(), std::move(fn));
}

}  // namespace cv
