// A throwing listener, task or timer callback is logged and swallowed: it never unwinds into the
// main loop, and every result and callback after it is still delivered.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/future.h"
#include "platform/timer.h"
#include "platform/worker_pool.h"
#include "unit/support/pump_until.h"

namespace cv {
namespace {

using namespace std::chrono_literals;

// Pumps until `done`; an exception that escapes the loop is a failure of its own.
bool pumpCatching(const std::function<bool()>& done) {
  try {
    return test::pumpUntil(done, 5s);
  } catch (...) {
    ADD_FAILURE() << "an exception unwound through the main loop";
    return test::pumpUntil(done, 2s);
  }
}

TEST(MainLoopFailures, AThrowingListenerStopsNoLaterResult) {
  WorkerPool pool(1);
  // A failed load whose listener reads the value anyway.
  auto failed = Future<int>::failed(std::make_exception_ptr(std::runtime_error("unreadable")));
  int sameTurn = 0;
  failed.onComplete([](const Future<int>& f) { (void)f.value(); });
  failed.onComplete([&](const Future<int>&) { ++sameTurn; });
  postToMain([] { throw 42; });  // not even a std::exception

  Future<std::string> later = runOnWorker(pool, [] { return std::string("parsed"); });
  bool arrived = false;
  later.onComplete([&](const Future<std::string>&) { arrived = true; });
  EXPECT_TRUE(pumpCatching([&] { return arrived; })) << "the later worker result was dropped";
  EXPECT_EQ(later.value(), "parsed");
  EXPECT_EQ(sameTurn, 1);
}

TEST(MainLoopFailures, AThrowingTimerStopsItselfOnly) {
  int throwing = 0;
  int steady = 0;
  Timer bad = Timer::repeating(1ms, [&]() -> bool {
    ++throwing;
    throw std::runtime_error("tick failed");
  });
  Timer good = Timer::repeating(1ms, [&] { return ++steady < 3; });
  EXPECT_TRUE(pumpCatching([&] { return steady == 3; }));
  EXPECT_EQ(throwing, 1);
  EXPECT_FALSE(bad.active());
}

}  // namespace
}  // namespace cv
