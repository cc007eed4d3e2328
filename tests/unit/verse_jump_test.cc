// Jumping to a verse over a lazily built list with frames and time under the test's control.
#include "screens/bible/verse_jump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/manual_frame_scheduler.h"
#include "support/manual_timer_source.h"

namespace cv {
namespace {

using namespace std::chrono_literals;

// Rows of 40 px; only rows within a screen of the offset are built, and only after a frame.
class FakeList final : public JumpList {
 public:
  // With builds set to false no row is ever mounted, which forces a jump to use up its retries.
  explicit FakeList(int rows, bool builds = true) : _rows(rows), _builds(builds) {}
  bool attached() const override { return true; }
  bool rowMounted(int index) const override {
    // Measured from _builtAt and not from offset_, so a jump alone mounts nothing until frame()
    // has run. At offset 0, rows 0 to 14 are mounted, since row 15 starts at exactly 600.
    return _builds && index >= 0 && index < _rows && std::abs(index * 40.0 - _builtAt) < 600;
  }
  double rowTop(int index) const override { return index * 40.0; }
  double rowHeight(int) const override { return 40; }
  double viewportHeight() const override { return 500; }
  double maxScroll() const override { return _rows * 40.0 - 500; }
  void jumpTo(double offset) override {
    offset_ = offset;
    jumps.push_back(offset);
  }
  // Arrives at once, with no steps in between; the tests read the recorded target and duration.
  void animateTo(int index, double offset, std::chrono::milliseconds duration) override {
    offset_ = offset;
    animated.push_back(offset);
    animatedRow = index;
    lastDuration = duration;
  }
  void stopAnimation() override { ++stops; }
  void requestFrame() override { ++frameRequests; }
  // A frame lays out rows around the current offset.
  void frame(ManualFrameScheduler& frames) {
    // The rows have to move first, because the callbacks run by frameDrawn ask rowMounted about
    // this frame.
    _builtAt = offset_;
    frames.frameDrawn();
  }

  double offset_ = 0;
  std::vector<double> jumps, animated;
  std::chrono::milliseconds lastDuration{0};
  int animatedRow = -1;
  int frameRequests = 0;
  int stops = 0;

 private:
  int _rows;
  bool _builds;
  double _builtAt = 0;
};

// Members are built in the order written and destroyed in reverse, so jump has to come after the
// list, frames, timers and flashes it uses. Its callbacks hold this, so a Rig must stay where it
// was made.
struct Rig {
  explicit Rig(int rows, bool builds = true) : list(rows, builds) {}
  FakeList list;
  ManualFrameScheduler frames;
  test::ManualTimerSource timers;
  std::vector<std::optional<int>> flashes;
  VerseJump jump{list, frames, timers, [this] { return count; }, [this](std::optional<int> v) { flashes.push_back(v); }};
  int count = 176;
};

TEST(VerseJump, AFarVerseJumpsByEstimateThenScrollsAndFlashes) {
  Rig r(176);
  r.jump.jumpTo(150);
  EXPECT_EQ(r.frames.pending(), 1u) << "waits for a frame";
  EXPECT_GE(r.list.frameRequests, 1) << "and asks for one";
  r.list.frame(r.frames);  // the first frame built only the first rows
  ASSERT_EQ(r.list.jumps.size(), 1u);
  // Verse 150 is row 149, so the estimate is 149/176 of the scroll range of 6540, about 5537. The
  // row really starts at 5960, which is less than 600 away, so the next frame builds it.
  EXPECT_NEAR(r.list.jumps[0], 149.0 / 176 * (176 * 40 - 500), 1e-9);
  EXPECT_EQ(r.jump.tries(), 1);
  r.list.frame(r.frames);  // now the row is built: an eased scroll to alignment 0.08
  ASSERT_EQ(r.list.animated.size(), 1u);
  // The row's top is 5960, and 0.08 of the 460 px left over in the viewport is 36.8, so the scroll
  // ends at 5923.2.
  EXPECT_DOUBLE_EQ(r.list.animated[0], 149 * 40.0 - 0.08 * (500 - 40));
  EXPECT_EQ(r.list.animatedRow, 149);
  EXPECT_EQ(r.list.lastDuration, 250ms);
  EXPECT_FALSE(r.jump.pending());
  EXPECT_EQ(r.jump.flash(), 150);
  // The flash lasts 1400 ms: still on at 1399, gone with the next one.
  r.timers.advance(1399ms);
  EXPECT_EQ(r.jump.flash(), 150);
  r.timers.advance(1ms);
  EXPECT_FALSE(r.jump.flash());
  EXPECT_EQ(r.flashes, (std::vector<std::optional<int>>{150, std::nullopt}));
}

TEST(VerseJump, VerseOneGoesToTheTopWithoutARetry) {
  Rig r(176);
  r.list.offset_ = 900;
  r.jump.jumpTo(1);
  // The top is at offset 0 whether or not any row is built, so neither an estimate nor a frame is
  // needed.
  EXPECT_EQ(r.list.jumps, (std::vector<double>{0}));
  EXPECT_EQ(r.frames.pending(), 0u);
  EXPECT_EQ(r.jump.flash(), 1);
}

TEST(VerseJump, ARowThatNeverBuildsGivesUpAfterTwelveTriesWithoutAFlash) {
  Rig r(176, /*builds=*/false);
  r.jump.jumpTo(100);
  // The limit of 20 rounds keeps the test from running on forever if the retries did not end.
  for (int i = 0; i < 20 && r.frames.pending() > 0; ++i) r.list.frame(r.frames);
  EXPECT_EQ(r.list.jumps.size(), 12u);
  EXPECT_FALSE(r.jump.pending());
  EXPECT_EQ(r.jump.tries(), 0);
  EXPECT_TRUE(r.flashes.empty());
  EXPECT_EQ(r.frames.pending(), 0u);

  r.count = 1;  // no estimate to make: give up at once
  r.jump.jumpTo(100);
  r.list.frame(r.frames);
  // Still the 12 jumps from above: the second attempt has added none.
  EXPECT_EQ(r.list.jumps.size(), 12u);
  EXPECT_FALSE(r.jump.pending());
}

TEST(VerseJump, AChapterChangeDropsThePendingVerseAndTheFlash) {
  Rig r(176);
  r.jump.flashVerse(4);
  r.jump.jumpTo(150);
  // Read after jumpTo, so that only the stop made by reset() is counted.
  const int stops = r.list.stops;
  r.jump.reset();
  EXPECT_EQ(r.list.stops, stops + 1) << "a running scroll stops with the chapter";
  EXPECT_FALSE(r.jump.pending());
  EXPECT_FALSE(r.jump.flash());
  r.list.frame(r.frames);
  EXPECT_TRUE(r.list.jumps.empty()) << "the retry queued before the change does nothing";
  r.timers.advance(2000ms);
  // Just two entries: the end is reported by reset(), and verse 4's timer must not report it a
  // second time.
  EXPECT_EQ(r.flashes, (std::vector<std::optional<int>>{4, std::nullopt}));

  // A newer flash of another verse outlives the older one's end.
  r.jump.flashVerse(5);
  r.timers.advance(700ms);
  r.jump.flashVerse(7);
  r.timers.advance(700ms);
  // 1400 ms have passed since verse 5 began to flash but only 700 since verse 7 did, so the older
  // timer must not clear the newer flash.
  EXPECT_EQ(r.jump.flash(), 7);
  r.timers.advance(700ms);
  EXPECT_FALSE(r.jump.flash());
}

TEST(VerseJump, QueuedRetriesAfterTheJumpEndsDoNothing) {
  ManualFrameScheduler frames;
  test::ManualTimerSource timers;
  FakeList list(176);
  {
    VerseJump jump(list, frames, timers, [] { return 176; }, nullptr);
    jump.jumpTo(150);
  }
  // The retry queued by jumpTo can outlast the jump in frames, so this frame must not reach the
  // destroyed object.
  list.frame(frames);
  EXPECT_TRUE(list.jumps.empty());
}

TEST(VerseJump, EaseOutStartsFastAndEndsAtRest) {
  EXPECT_EQ(jumpEaseOut(0), 0);
  EXPECT_EQ(jumpEaseOut(1), 1);
  EXPECT_EQ(jumpEaseOut(-1), 0);
  EXPECT_EQ(jumpEaseOut(2), 1);
  // NaN fails every ordered comparison, so it can pass through a plain clamp; it has to come out
  // as 0.
  EXPECT_EQ(jumpEaseOut(NAN), 0);
  double last = 0;
  for (double t = 0.1; t < 1; t += 0.1) {
    const double y = jumpEaseOut(t);
    EXPECT_GT(y, last) << t;
    EXPECT_GT(y, t) << "ahead of linear at " << t;
    last = y;
  }
  // The curve's slope at the end is 0: the last tenth moves little.
  EXPECT_LT(jumpEaseOut(1) - jumpEaseOut(0.9), 0.02);
}

TEST(AlignedRowOffset, ClampsToTheScrollRange) {
  // 1000 less 36.8 is 963.2, inside the range. The next two rows would land at -26.8 and 4953.2
  // and are held at 0 and 4800.
  EXPECT_DOUBLE_EQ(alignedRowOffset(1000, 40, 500, 5000), 1000 - 0.08 * 460);
  EXPECT_DOUBLE_EQ(alignedRowOffset(10, 40, 500, 5000), 0);
  EXPECT_DOUBLE_EQ(alignedRowOffset(4990, 40, 500, 4800), 4800);
  // A list shorter than its viewport has a negative scroll range; the lower bound of 0 wins then.
  EXPECT_DOUBLE_EQ(alignedRowOffset(100, 40, 500, -3), 0);
  EXPECT_DOUBLE_EQ(alignedRowOffset(NAN, 40, 500, 100), 0);
}

}  // namespace
}  // namespace cv
