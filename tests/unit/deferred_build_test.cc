// The deferred build on manual frames and timers: nothing before a drawn frame, turns cut by
// the budget, steps that wait for frames, an owner that dies mid-build, a step that throws, and
// the step of a frame's layout.
#include "widgets/cv_deferred_build.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/manual_frame_scheduler.h"
#include "support/manual_timer_source.h"

namespace cv {
namespace {

using namespace std::chrono_literals;

// Frames, idle turns and a clock that moves only when a step says it spent time.
struct Fixture {
  ManualFrameScheduler frames;
  test::ManualTimerSource timers;
  std::chrono::steady_clock::time_point clock{};
  std::vector<std::string> ran;

  std::unique_ptr<CvDeferredBuild> make(std::chrono::microseconds budget) {
    return std::make_unique<CvDeferredBuild>(&frames, timers, budget, [this] { return clock; });
  }
  // A step that records `name` and takes `cost` of the turn.
  std::function<void()> step(std::string name, std::chrono::microseconds cost = 1ms) {
    return [this, name, cost] {
      ran.push_back(name);
      clock += cost;
    };
  }
};

TEST(DeferredBuild, StepsRunOnlyAfterTheNextDrawnFrameInIdleTurns) {
  Fixture f;
  auto build = f.make(6ms);
  build->queueOnce(f.step("a"));
  build->queueOnce(f.step("b"));
  EXPECT_EQ(f.timers.runIdle(), 0) << "no turn before a frame is drawn";
  f.frames.frameDrawn();
  EXPECT_TRUE(f.ran.empty()) << "the frame's own callbacks build nothing";
  f.timers.runIdle();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(build->pending());
  EXPECT_EQ(f.timers.pendingIdle(), 0u);

  // Queued while none waits, a step waits for a frame again; queued from a running step, it
  // joins the turns.
  build->queueOnce([&] {
    f.ran.push_back("c");
    build->queueOnce(f.step("d"));
  });
  EXPECT_EQ(f.timers.runIdle(), 0);
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Each turn runs at least one step, then more while the turn is within its budget.
TEST(DeferredBuild, TurnsStayWithinTheBudget) {
  struct Case {
    std::chrono::microseconds budget, cost;
    std::vector<std::size_t> perTurn;
  };
  for (const Case& c : {Case{0ms, 1ms, {1, 1, 1, 1, 1}}, Case{6ms, 2ms, {3, 2}},
                        Case{6ms, 7ms, {1, 1, 1, 1, 1}}, Case{6ms, 1500us, {4, 1}}}) {
    Fixture f;
    auto build = f.make(c.budget);
    int left = 5;
    build->queue([&] {
      f.step("row", c.cost)();
      return --left > 0 ? CvStep::again : CvStep::done;
    });
    f.frames.frameDrawn();
    std::vector<std::size_t> perTurn;
    while (f.timers.runIdle() > 0) {
      perTurn.push_back(f.ran.size());
      f.ran.clear();
    }
    EXPECT_EQ(perTurn, c.perTurn) << c.budget.count() << "us a turn, " << c.cost.count()
                                  << "us a step";
  }
}

// A step that asks for the next frame resumes after it, and the steps behind it wait with it.
TEST(DeferredBuild, AStepWaitingForTheNextFrameHoldsTheOnesBehind) {
  Fixture f;
  auto build = f.make(100ms);
  int tiles = 0;
  build->queue([&] {
    f.ran.push_back("tile" + std::to_string(++tiles));
    if (tiles == 4) return CvStep::done;
    return tiles % 2 == 0 ? CvStep::nextFrame : CvStep::again;
  });
  build->queueOnce(f.step("after"));
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"tile1", "tile2"}));
  EXPECT_EQ(f.timers.runIdle(), 0);
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"tile1", "tile2", "tile3", "tile4", "after"}));
}

// A build told to ask for its frames asks each time it starts waiting for one; others never do.
TEST(DeferredBuild, ABuildThatAsksForFramesAsksForEachItWaitsOn) {
  Fixture f;
  auto quiet = f.make(100ms);
  quiet->queueOnce(f.step("quiet"));
  EXPECT_EQ(f.frames.framesRequested(), 0);
  f.frames.frameDrawn();
  f.timers.runIdle();

  auto build = f.make(100ms);
  build->askForFrames(true);
  int calls = 0;
  build->queue([&] { return ++calls < 2 ? CvStep::nextFrame : CvStep::done; });
  build->queueOnce(f.step("after"));
  EXPECT_EQ(f.frames.framesRequested(), 1);
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(f.frames.framesRequested(), 2);  // the step waits for another frame
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(f.ran, (std::vector<std::string>{"quiet", "after"}));
  EXPECT_EQ(f.frames.framesRequested(), 2);
}

TEST(DeferredBuild, NothingRunsOnceTheOwnerIsGone) {
  // Gone before its frame, between turns, and inside one of its own steps.
  Fixture f;
  auto beforeFrame = f.make(0ms);
  beforeFrame->queueOnce(f.step("never"));
  beforeFrame.reset();
  f.frames.frameDrawn();
  EXPECT_EQ(f.timers.runIdle(), 0);

  auto betweenTurns = f.make(0ms);
  betweenTurns->queueOnce(f.step("first"));
  betweenTurns->queueOnce(f.step("never"));
  f.frames.frameDrawn();
  f.timers.runIdle();
  betweenTurns.reset();
  EXPECT_EQ(f.timers.runIdle(), 0);

  auto inside = f.make(100ms);
  inside->queueOnce([&] {
    f.ran.push_back("last");
    inside.reset();
  });
  inside->queueOnce(f.step("never"));
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(f.timers.runIdle(), 0);
  EXPECT_EQ(f.ran, (std::vector<std::string>{"first", "last"}));
}

TEST(DeferredBuild, AThrowingStepIsDroppedAndTheRestStillRun) {
  Fixture f;
  auto build = f.make(100ms);
  int calls = 0;
  build->queue([&]() -> CvStep {
    ++calls;
    throw std::runtime_error("no content");
  });
  build->queueOnce([] { throw 7; });
  build->queueOnce(f.step("after"));
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(calls, 1) << "a step that threw is not called again";
  EXPECT_EQ(f.ran, std::vector<std::string>{"after"});
  EXPECT_FALSE(build->pending());
}

TEST(DeferredBuild, FlushBuildsEverythingNowAndClearDropsIt) {
  Fixture f;
  auto build = f.make(0ms);
  int left = 3;
  build->queue([&] {
    f.step("row")();
    return --left > 0 ? CvStep::nextFrame : CvStep::done;
  });
  build->queueOnce(f.step("rail"));
  build->flush();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"row", "row", "row", "rail"}));
  EXPECT_FALSE(build->pending());
  // The frame the flushed steps waited for starts no turn.
  f.frames.frameDrawn();
  EXPECT_EQ(f.timers.pendingIdle(), 0u);

  build->queueOnce(f.step("dropped"));
  f.frames.frameDrawn();
  build->clear();
  EXPECT_EQ(f.timers.runIdle(), 0);
  // A step that clears the queue is not put back into it.
  build->queue([&] {
    f.ran.push_back("clearing");
    build->clear();
    return CvStep::again;
  });
  build->queueOnce(f.step("dropped"));
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_FALSE(build->pending());
  EXPECT_EQ(f.ran.back(), "clearing");
  // What a step queues after clearing still runs, after the next frame.
  build->queue([&] {
    build->clear();
    build->queueOnce(f.step("requeued"));
    return CvStep::done;
  });
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_TRUE(build->pending());
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(f.ran.back(), "requeued");
  EXPECT_FALSE(build->pending());
}

// The layout step runs in a frame's layout, never inline nor after a drawn frame; one that is not
// done runs in the next layout; a new one takes the waiting one's place; flush leaves it, clear
// and the owner's end drop it; without frames it runs at the next idle turn.
TEST(DeferredBuild, TheLayoutStepRunsInAFramesLayoutUntilDone) {
  Fixture f;
  auto build = f.make(6ms);
  int runs = 0;
  build->inFirstLayout([&] { return ++runs == 2; });
  EXPECT_EQ(runs, 0);
  build->flush();
  f.frames.frameDrawn();
  f.timers.runIdle();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(build->layoutPending());
  f.frames.frameLaidOut();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(build->layoutPending()) << "not done: again in the next layout";
  f.frames.frameLaidOut();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(build->layoutPending());
  f.frames.frameLaidOut();
  EXPECT_EQ(runs, 2);

  build->inFirstLayout([&] { return f.ran.push_back("replaced"), true; });
  build->inFirstLayout([&] { return f.ran.push_back("new"), true; });
  f.frames.frameLaidOut();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"new"}));
  build->inFirstLayout([&] { return f.ran.push_back("cleared"), true; });
  build->clear();
  f.frames.frameLaidOut();
  build->inFirstLayout([&] { return f.ran.push_back("orphan"), true; });
  build.reset();
  f.frames.frameLaidOut();
  EXPECT_EQ(f.ran, (std::vector<std::string>{"new"}));

  CvDeferredBuild idle(nullptr, f.timers, 6ms);
  idle.inFirstLayout([&] { return f.ran.push_back("idle"), true; });
  EXPECT_EQ(f.ran.size(), 1u);
  f.timers.runIdle();
  EXPECT_EQ(f.ran.back(), "idle");
}

}  // namespace
}  // namespace cv
