// WorkerPool: a mutex-guarded FIFO of tasks served by a fixed set of threads.
#include "platform/worker_pool.h"

#include <algorithm>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

namespace cv {
namespace {

// Hands the allocator's whole free pages back to the system. Parsing a content file leaves tens
// of megabytes of freed small blocks behind (a Bible's JSON tree, say), which the allocator
// would otherwise keep resident for the rest of the run.
// Under the address sanitizer the allocator is the sanitizer's own, and glibc's trim would walk
// arenas that were never set up.
void releaseFreedMemory() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  malloc_trim(0);
#endif
}

}  // namespace

WorkerPool::WorkerPool(unsigned threads) {
  threads = std::max(1u, threads);
  _threads.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) _threads.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  for (auto& t : _threads) t.join();
}

WorkerPool& WorkerPool::shared() {
  static auto* pool = new WorkerPool(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
  return *pool;
}

void WorkerPool::submit(MainTask task) {
  {
    std::lock_guard lock(_mutex);
    _tasks.push_back(std::move(task));
  }
  _wake.notify_one();
}

void WorkerPool::loop() {
  for (;;) {
    MainTask task;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stopping || !_tasks.empty(); });
      if (_tasks.empty()) return;  // stopping, and nothing left to run
      task = std::move(_tasks.front());
      _tasks.pop_front();
    }
    task();
    task = MainTask();  // its captures (a file's text, say) go before the pages are handed back
    bool idle = false;
    {
      std::lock_guard lock(_mutex);
      idle = _tasks.empty();
    }
    // When the queue runs dry, not after every task of a burst.
    if (idle) releaseFreedMemory();
  }
}

}  // namespace cv
