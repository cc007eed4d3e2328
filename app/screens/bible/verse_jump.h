// Bringing one verse of a lazily built chapter list into view and flashing it: an estimated
// jump while its row is not built yet, retried after each drawn frame, then an eased scroll.
#pragma once

#include <sigc++/trackable.h>

#include <chrono>
#include <functional>
#include <optional>

#include "platform/timer.h"

namespace cv {

class FrameScheduler;

// The list a jump drives. Rows are addressed by list index (verse - 1); offsets and sizes in
// logical pixels.
class JumpList {
 public:
  virtual ~JumpList() = default;
  // Whether the list is on screen with a scroll range.
  virtual bool attached() const = 0;
  // Whether row `index` is built and laid out, so its top and height are known.
  virtual bool rowMounted(int index) const = 0;
  virtual double rowTop(int index) const = 0;
  virtual double rowHeight(int index) const = 0;
  virtual double viewportHeight() const = 0;
  virtual double maxScroll() const = 0;
  virtual void jumpTo(double offset) = 0;
  // An ease-out scroll over `duration` that brings row `index` to `offset`; the caller does not
  // wait for it. While it runs, the list may aim again at the row's alignment as rows above it
  // are measured. A new jump or animation replaces it.
  virtual void animateTo(int index, double offset, std::chrono::milliseconds duration) = 0;
  // Ends a running animation where it stands.
  virtual void stopAnimation() = 0;
  // Asks for a frame, so that the after-frame retry comes even on a still window.
  virtual void requestFrame() = 0;
};

// The scroll offset that puts a row `alignment` of the free space below the viewport's top,
// clamped to the scroll range.
double alignedRowOffset(double rowTop, double rowHeight, double viewportHeight, double maxScroll,
                        double alignment = 0.08);

// The scroll's ease-out curve (a cubic Bezier with control points (0, 0) and (0.58, 1)):
// progress for time fraction `t`, both clamped to 0 ... 1.
double jumpEaseOut(double t);

// Main thread only. Owned by the reader; callbacks after its end do nothing.
class VerseJump : public sigc::trackable {
 public:
  static constexpr int kMaxTries = 12;
  static constexpr std::chrono::milliseconds kScrollTime{250};
  static constexpr std::chrono::milliseconds kFlashTime{1400};

  // `verseCount` gives the chapter's count as the grid shows it; `flashChanged` is told the
  // flashed verse (nullopt when the flash ends) so the reader can restyle that row.
  VerseJump(JumpList& list, FrameScheduler& frames, TimerSource& timers, std::function<int()> verseCount,
            std::function<void(std::optional<int>)> flashChanged);

  // Verse 1 or less: straight to the top and flash verse 1. Above: jump there over frames.
  void jumpTo(int verse);
  // A chapter change: the pending verse and the flash are dropped.
  void reset();
  // Flashes `verse` for kFlashTime; a newer flash of another verse is left alone.
  void flashVerse(int verse);

  std::optional<int> pending() const { return _pendingVerse; }
  int tries() const { return _scrollTries; }
  std::optional<int> flash() const { return _flash; }

 private:
  void _scheduleScroll();
  void _tryScroll();
  void _setFlash(std::optional<int> verse);

  JumpList& _list;
  FrameScheduler& _frames;
  TimerSource& _timers;
  std::function<int()> _verseCount;
  std::function<void(std::optional<int>)> _flashChanged;
  std::optional<int> _pendingVerse;
  int _scrollTries = 0;
  std::optional<int> _flash;
  Timer _flashTimer;
  // Bumped by reset, so a retry queued for the old chapter does nothing.
  unsigned _generation = 0;
};

}  // namespace cv
