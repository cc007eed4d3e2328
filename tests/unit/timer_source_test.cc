// The manual timer source that screen tests drive: due order, repeating timers, timers that
// stop themselves or outlive the source, and idle rounds.
#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace cv::test {
namespace {

using namespace std::chrono_literals;

TEST(ManualTimerSource, TimeoutsRunInDueOrderOnlyWhenTimeReachesThem) {
  ManualTimerSource timers;
  std::vector<int> ran;
  Timer late = timers.once(30ms, [&] { ran.push_back(30); });
  Timer early = timers.once(10ms, [&] { ran.push_back(10); });
  Timer tie = timers.once(10ms, [&] { ran.push_back(11); });
  int ticks = 0;
  Timer tick = timers.repeating(8ms, [&] { return ++ticks < 3; });
  timers.advance(9ms);
  EXPECT_EQ(ran, std::vector<int>{});
  EXPECT_EQ(ticks, 1);
  timers.advance(21ms);
  EXPECT_EQ(ran, (std::vector<int>{10, 11, 30}));
  // The repeating timer ran at 8, 16 and 24 ms and stopped itself at the third run.
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(tick.active());
  EXPECT_FALSE(late.active());
  EXPECT_EQ(timers.pendingTimeouts(), 0u);
  EXPECT_EQ(timers.now(), 30ms);
}

TEST(ManualTimerSource, StoppedTimersNeverRunAndACallbackMayDropItsOwnTimer) {
  ManualTimerSource timers;
  int fired = 0;
  { Timer dropped = timers.once(5ms, [&] { ++fired; }); }
  Timer replaced = timers.once(5ms, [&] { fired += 100; });
  replaced = timers.once(5ms, [&] { fired += 1000; });
  std::optional<Timer> self;
  self = timers.repeating(5ms, [&] {
    self.reset();  // destroys the running callback's own handle
    fired += 10;
    return true;
  });
  // A callback that schedules a follow-up within the advanced span sees it run in the same call.
  Timer chained;
  Timer first = timers.once(1ms, [&] { chained = timers.once(2ms, [&] { fired += 5; }); });
  timers.advance(20ms);
  EXPECT_EQ(fired, 1015);
  EXPECT_EQ(timers.pendingTimeouts(), 0u);
}

TEST(ManualTimerSource, IdleRoundsAndTimersThatOutliveTheSource) {
  auto timers = std::make_unique<ManualTimerSource>();
  int steps = 0;
  Timer search = timers->idle([&] { return ++steps < 2; });
  Timer later;
  Timer other = timers->idle([&] {
    later = timers->idle([&] { return true; });  // joins the next round, not this one
    return false;
  });
  EXPECT_EQ(timers->runIdle(), 2);
  EXPECT_EQ(timers->runIdle(), 2);  // the search's second step and the step added meanwhile
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(search.active());
  EXPECT_TRUE(later.active());
  timers.reset();
  EXPECT_FALSE(later.active());
  later.cancel();  // a handle that outlived its source is safe to stop
}

}  // namespace
}  // namespace cv::test
