// Worker pool: work runs off the main thread, results and errors come back on the main loop.
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/pump_until.h"

namespace cv {
namespace {

using test::waitFor;

// Checks that work given to a pool runs away from the main thread while its outcome, a value or an
// exception, is delivered through a future. Tests that need a result call waitFor before they read
// it. The later tests look at the pool itself: its parallelism, its size and what its destructor
// does with queued tasks.
TEST(RunOnWorker, RunsOffTheMainThreadAndCompletesOnIt) {
  const auto mainThread = std::this_thread::get_id();
  std::thread::id workerThread;
  std::thread::id listenerThread;
  auto f = runOnWorker([&workerThread] {
    workerThread = std::this_thread::get_id();
    return std::string(200000, 'k');  // a parsed file, say
  });
  // The worker may have finished before this line runs; the listener is expected on the main
  // thread either way.
  f.onComplete([&](const Future<std::string>&) { listenerThread = std::this_thread::get_id(); });
  ASSERT_TRUE(waitFor(f));
  EXPECT_NE(workerThread, mainThread);
  EXPECT_EQ(listenerThread, mainThread);
  EXPECT_EQ(f.value().size(), 200000u);
}

TEST(RunOnWorker, ThrownExceptionFailsTheFuture) {
  // The lambda has no return statement, so without the written int its future would carry no value
  // type.
  auto f = runOnWorker([]() -> int { throw std::runtime_error("bad json"); });
  auto v = runOnWorker([] {});
  ASSERT_TRUE(waitFor(f));
  ASSERT_TRUE(waitFor(v));
  EXPECT_THROW(f.value(), std::runtime_error);
  EXPECT_TRUE(v.hasValue());
}

TEST(WorkerPool, RunsTasksInParallelUpToItsSize) {
  WorkerPool pool(3);
  std::mutex m;
  std::condition_variable cv;
  int arrived = 0;
  std::vector<Future<bool>> all;
  for (int i = 0; i < 3; ++i) {
    all.push_back(runOnWorker(pool, [&] {
      std::unique_lock lock(m);
      ++arrived;
      // The wait releases the mutex, which lets the next task in to count itself. With fewer than
      // three threads, arrived could not reach 3 and the wait would time out with false.
      cv.notify_all();
      // Only true when all three run at the same time.
      return cv.wait_for(lock, std::chrono::seconds(60), [&] { return arrived == 3; });
    }));
  }
  for (auto& f : all) {
    ASSERT_TRUE(waitFor(f));
    EXPECT_TRUE(f.value());
  }
  EXPECT_GE(WorkerPool::shared().size(), 1u);
  EXPECT_LE(WorkerPool::shared().size(), 4u);
}

TEST(WorkerPool, DestructionRunsTheTasksAlreadySubmitted) {
  std::atomic<int> ran{0};
  {
    // One thread is unlikely to finish 50 tasks before the block ends, so the count relies on the
    // destructor draining the queue. The counter lives outside the block because tasks still use
    // it then.
    WorkerPool pool(1);
    for (int i = 0; i < 50; ++i) pool.submit([&ran] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 50);
}

}  // namespace
}  // namespace cv
