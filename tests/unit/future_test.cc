// Main-loop scheduling: futures (listeners later, identity, chaining, failure, joining), the
// task runner, owned timers and the manual after-frame scheduler.
#include "platform/future.h"

#include <glib.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/frame_scheduler.h"
#include "platform/timer.h"
#include "support/pump_until.h"
#include "support/manual_frame_scheduler.h"

namespace cv {
namespace {

using test::pumpUntil;
using test::waitFor;

TEST(Future, ListenersNeverRunInlineWhetherAddedBeforeOrAfterCompletion) {
  // Both orders are covered because a listener added to a finished future is the case that could
  // run at once. Callers may rely on their own function returning before a listener runs.
  for (bool addAfter : {false, true}) {
    SCOPED_TRACE(addAfter ? "added after completion" : "added before completion");
    Promise<int> p;
    Future<int> f = p.future();
    std::vector<int> seen;
    auto listen = [&] {
      f.onComplete([&](const Future<int>& g) { seen.push_back(g.value()); });
      f.onComplete([&](const Future<int>& g) { seen.push_back(g.value() * 10); });
    };
    if (!addAfter) listen();
    EXPECT_TRUE(p.setValue(7));
    if (addAfter) listen();
    // Listeners are queued on the main loop, so nothing can arrive until the loop is pumped below,
    // where they run in the order they were added.
    EXPECT_TRUE(seen.empty()) << "a listener ran inside the call";
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<int>{7, 70}));
    EXPECT_FALSE(p.setValue(8)) << "a second completion must be ignored";
    EXPECT_EQ(f.value(), 7);
  }
}

TEST(Future, ReadyFutureStillCallsBackLater) {
  auto f = Future<std::string>::ready("done");
  ASSERT_TRUE(f.isReady());
  ASSERT_NE(f.peek(), nullptr);
  bool ran = false;
  f.onComplete([&](const auto&) { ran = true; });
  EXPECT_FALSE(ran);
  ASSERT_TRUE(pumpUntil([&] { return ran; }));
}

TEST(Future, HandlesHaveTheIdentityOfTheirLoad) {
  Promise<int> a;
  Promise<int> b;
  Future<int> a1 = a.future();
  Future<int> a2 = a1;
  EXPECT_EQ(a1, a2);
  // Equality and hash follow the shared load and not the handle or the value, so a copy or a
  // second call of future() is the same key, while another promise's future differs even before
  // either completes.
  EXPECT_EQ(a1, a.future());
  EXPECT_FALSE(a1 == b.future());
  std::unordered_map<Future<int>, std::string> byLoad;
  byLoad[a1] = "a";
  byLoad[b.future()] = "b";
  EXPECT_EQ(byLoad.at(a2), "a");
  EXPECT_EQ(byLoad.size(), 2u);
  // A copy sees the completion made through the promise.
  a.setValue(3);
  EXPECT_EQ(a2.value(), 3);
}

TEST(Future, ThenTransformsFlattensAndPassesErrorsOn) {
  Promise<int> p;
  // The steps show three outcomes: a plain result is wrapped in a future, a returned future is
  // flattened so that chained holds a string, and a throw becomes the error of the new future.
  // With 21 the chain gives 42 and then "42".
  auto doubled = p.future().then([](int v) { return v * 2; });
  auto chained = doubled.then([](int v) { return Future<std::string>::ready(std::to_string(v)); });
  bool skippedRan = false;
  Promise<int> bad;
  auto skipped = bad.future().then([&](int v) {
    skippedRan = true;
    return v;
  });
  auto thrown = p.future().then([](int) -> int { throw std::runtime_error("parse failed"); });
  p.setValue(21);
  bad.setError(std::make_exception_ptr(std::runtime_error("read failed")));
  ASSERT_TRUE(waitFor(chained));
  ASSERT_TRUE(waitFor(skipped));
  ASSERT_TRUE(waitFor(thrown));
  EXPECT_EQ(doubled.value(), 42);
  EXPECT_EQ(chained.value(), "42");
  EXPECT_FALSE(skippedRan);
  EXPECT_TRUE(skipped.hasError());
  EXPECT_THROW(skipped.value(), std::runtime_error);
  EXPECT_TRUE(thrown.hasError());
}

TEST(Future, DroppedPromiseFailsTheFuture) {
  Future<int> f;
  {
    // Both promise handles die at the closing brace without a value, and f is then ready at once
    // with BrokenPromise, with no pumping needed. Otherwise a waiter would hang on a load that
    // nobody can finish.
    Promise<int> p;
    Promise<int> copy = p;
    f = p.future();
  }
  ASSERT_TRUE(f.isReady());
  EXPECT_THROW(f.value(), BrokenPromise);
}

TEST(Future, VoidFuturesCompleteAndChain) {
  Promise<void> p;
  int steps = 0;
  auto next = p.future().then([&] { ++steps; });
  auto last = next.then([&] {
    ++steps;
    return 5;
  });
  p.setValue();
  ASSERT_TRUE(waitFor(last));
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(last.value(), 5);
  EXPECT_TRUE(Future<void>::ready().hasValue());
}

TEST(Future, WhenAllKeepsOrderAndFailsOnAnyError) {
  Promise<int> first;
  Promise<int> second;
  auto all = whenAll(std::vector<Future<int>>{first.future(), second.future()});
  // The second input completes first, yet the result follows the input order, 1 then 2, and not
  // the order of completion.
  second.setValue(2);
  EXPECT_FALSE(all.isReady());
  first.setValue(1);
  ASSERT_TRUE(waitFor(all));
  EXPECT_EQ(all.value(), (std::vector<int>{1, 2}));

  Promise<int> ok;
  Promise<int> broken;
  auto failing = whenAll(std::vector<Future<int>>{ok.future(), broken.future()});
  ok.setValue(1);
  broken.setError(std::make_exception_ptr(std::runtime_error("x")));
  ASSERT_TRUE(waitFor(failing));
  EXPECT_TRUE(failing.hasError());

  // With no inputs there is no completion to wait for, so the joined future has to finish by
  // itself with an empty list.
  auto none = whenAll(std::vector<Future<int>>{});
  ASSERT_TRUE(waitFor(none));
  EXPECT_TRUE(none.value().empty());
}

TEST(PostToMain, RunsLaterInOrderAndTasksPostedByTasksWaitForTheNextTurn) {
  std::vector<int> order;
  postToMain([&] {
    order.push_back(1);
    postToMain([&] { order.push_back(3); });
  });
  postToMain([&] { order.push_back(2); });
  EXPECT_TRUE(order.empty());
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(PostToMain, ADispatchStopsAfterAboutAMillisecondAndTheRestKeepTheirOrder) {
  // Each task keeps the thread busy past the dispatch's budget, so one loop turn runs one.
  const auto busy = [] {
    const gint64 until = g_get_monotonic_time() + 1500;
    while (g_get_monotonic_time() < until) {
    }
  };
  std::vector<int> order;
  // The loop index is captured by value, because the tasks run after the loop has ended.
  for (int i = 1; i <= 3; ++i) postToMain([&, i] {
    busy();
    order.push_back(i);
    // Posted while 2 and 3 still wait from the cut-off dispatch, so 4 must come after them.
    if (i == 1) postToMain([&] { order.push_back(4); });
  });
  ASSERT_TRUE(pumpUntil([&] { return !order.empty(); }));
  EXPECT_EQ(order, (std::vector<int>{1}));
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Timer, OnceFiresOnceAfterItsDelay) {
  using namespace std::chrono_literals;
  int fired = 0;
  const auto start = std::chrono::steady_clock::now();
  Timer t = Timer::once(40ms, [&] { ++fired; });
  EXPECT_TRUE(t.active());
  ASSERT_TRUE(pumpUntil([&] { return fired == 1; }));
  // Only the lower bound is checked, as a busy machine may fire the timer late but must not fire
  // it early.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
  test::pumpFor(60ms);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(t.active());
}

TEST(Timer, DestroyedCancelledOrReplacedTimersNeverFire) {
  using namespace std::chrono_literals;
  // The amounts tell the timers apart: 1 for the dropped and the cancelled one, 100 for the
  // replaced one and 1000 for its successor, so a total of exactly 1000 means only the last fired.
  int fired = 0;
  { Timer dropped = Timer::once(10ms, [&] { ++fired; }); }
  Timer cancelled = Timer::once(10ms, [&] { ++fired; });
  cancelled.cancel();
  Timer replaced = Timer::once(10ms, [&] { fired += 100; });
  replaced = Timer::once(10ms, [&] { fired += 1000; });
  ASSERT_TRUE(pumpUntil([&] { return fired != 0; }));
  test::pumpFor(60ms);
  EXPECT_EQ(fired, 1000);
}

TEST(Timer, RepeatingStopsWhenItSaysSoAndMayDestroyItself) {
  using namespace std::chrono_literals;
  int ticks = 0;
  // Returning true keeps the timer running: the first two ticks give true and the third, 3 < 3,
  // gives false and ends it.
  Timer t = Timer::repeating(5ms, [&] { return ++ticks < 3; });
  ASSERT_TRUE(pumpUntil([&] { return !t.active(); }));
  EXPECT_EQ(ticks, 3);

  // The timer sits on the heap so that its callback can destroy it. The true returned afterwards
  // must not bring it back, which is why one tick is expected.
  auto owner = std::make_unique<Timer>();
  int selfTicks = 0;
  *owner = Timer::repeating(5ms, [&] {
    ++selfTicks;
    owner.reset();  // the owner goes away inside its own callback
    return true;
  });
  ASSERT_TRUE(pumpUntil([&] { return selfTicks != 0; }));
  test::pumpFor(40ms);
  EXPECT_EQ(selfTicks, 1);
}

TEST(Timer, IdleStepsYieldToRedraw) {
  std::vector<std::string> order;
  int steps = 0;
  // GLib dispatches lower priority numbers first, and G_PRIORITY_HIGH_IDLE + 20 is the priority
  // GTK uses for redrawing, so long work cut into idle steps lets a frame through first.
  Timer search = Timer::idle([&] {
    order.push_back("step");
    return ++steps < 2;
  });
  // A redraw-priority source attached after the search still runs first.
  g_idle_add_full(G_PRIORITY_HIGH_IDLE + 20, [](gpointer o) -> gboolean {
    // A plain function pointer cannot capture, so the vector comes in as user data; it outlives
    // the source, which removes itself after one run.
    static_cast<std::vector<std::string>*>(o)->push_back("redraw");
    return G_SOURCE_REMOVE;
  }, &order, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return steps == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"redraw", "step", "step"}));
}

TEST(ManualFrameScheduler, CallbacksWaitForAFrameAndOnesAddedDuringItWaitForTheNext) {
  ManualFrameScheduler frames;
  std::vector<int> ran;
  frames.afterNextFrame([&] {
    ran.push_back(1);
    frames.afterNextFrame([&] { ran.push_back(2); });
  });
  EXPECT_TRUE(ran.empty());
  frames.frameDrawn();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  // The callback added during the first frame is kept for the next one, so a callback that re-adds
  // itself runs once per frame instead of looping inside one.
  EXPECT_EQ(frames.pending(), 1u);
  frames.frameDrawn();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace cv
