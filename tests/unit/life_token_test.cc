// The life token: continuations, callbacks and chained steps of an owner run only while it lives.
#include "platform/future.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/frame_scheduler.h"
#include "unit/support/pump_until.h"

namespace cv {
namespace {

using test::pumpUntil;
using test::waitFor;

// Ties callbacks to an owner's lifetime, in which destroying the owner turns its tokens dead. The
// tests follow that through direct token copies, future listeners, wrapped callables and chained
// steps. In most of them the owner is destroyed after the work is registered but before it runs,
// so that order of statements is what is being tested.
struct Owner : sigc::trackable {
  int seen = 0;
};

TEST(LifeToken, DiesWithItsOwnerAndStaysDeadInEveryCopy) {
  // A token made without an owner counts as dead.
  EXPECT_FALSE(LifeToken().alive());
  auto owner = std::make_unique<Owner>();
  LifeToken token(*owner);
  LifeToken copy = token;
  EXPECT_TRUE(token.alive());
  EXPECT_TRUE(copy);
  {
    LifeToken dropped(*owner);  // a token dropped first leaves the others alone
  }
  owner.reset();
  EXPECT_FALSE(token.alive());
  EXPECT_FALSE(copy.alive());
  // Copying after the owner's death must carry over the dead state.
  LifeToken later = token;
  EXPECT_FALSE(later.alive());
}

TEST(LifeToken, ListenersOfAGoneOwnerAreSkippedAndTheOthersStillRun) {
  Promise<int> p;
  auto kept = std::make_unique<Owner>();
  auto gone = std::make_unique<Owner>();
  int plain = 0;
  // The lambdas hold raw pointers to their owners. Passing the owner as the first argument is what
  // stops the second listener from writing through a dangling pointer once "gone" is reset.
  p.future().onComplete(*kept, [o = kept.get()](const Future<int>& f) { o->seen = f.value(); });
  p.future().onComplete(*gone, [o = gone.get()](const Future<int>& f) { o->seen = f.value(); });
  p.future().onComplete([&](const Future<int>& f) { plain = f.value(); });
  p.setValue(4);
  gone.reset();  // between the completion and the listeners' turn
  ASSERT_TRUE(pumpUntil([&] { return plain == 4; }));
  EXPECT_EQ(kept->seen, 4);
}

TEST(LifeToken, WrappedCallablesReturnDefaultsOnceTheOwnerIsGone) {
  auto owner = std::make_unique<Owner>();
  auto add = whileAlive(*owner, [](int a, int b) { return a + b; });
  auto name = whileAlive(*owner, [] { return std::string("kept"); });
  int frames = 0;
  ManualFrameScheduler scheduler;
  scheduler.afterNextFrame(whileAlive(*owner, [&] { ++frames; }));
  scheduler.afterNextFrame(whileAlive(*owner, [&] { ++frames; }));
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(name(), "kept");
  scheduler.frameDrawn();
  EXPECT_EQ(frames, 2);
  // Queued while the owner lives, drawn after its death: the count stays at 2, which also shows
  // that the first two callbacks ran once each.
  scheduler.afterNextFrame(whileAlive(*owner, [&] { ++frames; }));
  owner.reset();
  scheduler.frameDrawn();
  EXPECT_EQ(frames, 2);
  // A call on a dead owner still has to return something, so it yields the result type's default:
  // 0 for int, "" for string.
  EXPECT_EQ(add(2, 3), 0);
  EXPECT_EQ(name(), "");
}

TEST(LifeToken, ChainedStepsOfAGoneOwnerFailTheChainWithOwnerGone) {
  auto owner = std::make_unique<Owner>();
  Promise<void> start;
  int steps = 0;
  auto first = start.future().then(whileAlive(*owner, [&]() -> Future<void> {
    ++steps;
    return Future<void>::ready();
  }));
  auto second = first.then(whileAlive(*owner, [&] { return ++steps; }));
  ASSERT_TRUE(waitFor(Future<void>::ready()));
  owner.reset();
  start.setValue();
  // The second step hangs on the first, so once it has settled the first has too, and both can be
  // examined.
  ASSERT_TRUE(waitFor(second));
  EXPECT_EQ(steps, 0);
  // Reading the value rethrows the stored error; the skipped step failed the future instead of
  // leaving it pending.
  EXPECT_THROW(first.value(), OwnerGone);
  EXPECT_TRUE(second.hasError());
}

}  // namespace
}  // namespace cv
