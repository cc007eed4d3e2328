// Jumping to a verse over frames, and the flash that marks it.
#include "screens/bible/verse_jump.h"

#include <algorithm>
#include <cmath>

#include "platform/frame_scheduler.h"
#include "platform/future.h"

namespace cv {

// Brings a verse's row into view and flashes it. jumpTo stores the pending verse, _scheduleScroll
// queues a try for after the next frame, and _tryScroll then animates to a built row, jumps to an
// estimate and queues again, or gives up. Only reset raises the generation, which voids the tries
// already queued.
double alignedRowOffset(double rowTop, double rowHeight, double viewportHeight, double maxScroll,
                        double alignment) {
  const double limit = std::isfinite(maxScroll) ? std::max(0.0, maxScroll) : 0.0;
  double offset = rowTop - alignment * (viewportHeight - rowHeight);
  if (!std::isfinite(offset)) offset = 0;
  return std::clamp(offset, 0.0, limit);
}

VerseJump::VerseJump(JumpList& list, FrameScheduler& frames, TimerSource& timers, std::function<int()> verseCount,
                     std::function<void(std::optional<int>)> flashChanged)
    : _list(list),
      _frames(frames),
      _timers(timers),
      _verseCount(std::move(verseCount)),
      _flashChanged(std::move(flashChanged)) {}

double jumpEaseOut(double t) {
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  // x(u) = 3(1-u)u^2 * 0.58 + u^3 rises from 0 to 1; find u with x(u) = t by bisection, then
  // y(u) = 3(1-u)u^2 + u^3.
  double lo = 0, hi = 1, u = t;
  // Each pass halves the interval. For t = 0.5 the first u = 0.5 gives x = 0.3425, too small, so
  // lo moves up to 0.5.
  for (int i = 0; i < 40; ++i) {
    u = (lo + hi) / 2;
    const double x = 3 * (1 - u) * u * u * 0.58 + u * u * u;
    (x < t ? lo : hi) = u;
  }
  return 3 * (1 - u) * u * u + u * u * u;
}

void VerseJump::jumpTo(int verse) {
  _list.stopAnimation();
  if (verse <= 1) {
    _pendingVerse.reset();
    _scrollTries = 0;
    if (_list.attached()) _list.jumpTo(0);
    flashVerse(1);
    return;
  }
  // A try still queued from an earlier jump reads this newer verse, as the generation has not
  // changed.
  _pendingVerse = verse;
  _scrollTries = 0;
  _scheduleScroll();
}

void VerseJump::reset() {
  ++_generation;
  _list.stopAnimation();
  _pendingVerse.reset();
  _scrollTries = 0;
  _flashTimer.cancel();
  if (_flash) _setFlash(std::nullopt);
}

void VerseJump::_scheduleScroll() {
  _frames.afterNextFrame(whileAlive(*this, [this, generation = _generation] {
    if (generation == _generation) _tryScroll();
  }));
  _list.requestFrame();
}

void VerseJump::_tryScroll() {
  if (!_pendingVerse) return;
  const int v = *_pendingVerse;
  const int index = v - 1;
  if (_list.attached() && _list.rowMounted(index)) {
    _list.animateTo(index,
                    alignedRowOffset(_list.rowTop(index), _list.rowHeight(index), _list.viewportHeight(),
                                     _list.maxScroll()),
                    kScrollTime);
    _pendingVerse.reset();
    _scrollTries = 0;
    flashVerse(v);
    return;
  }
  const int count = _verseCount ? _verseCount() : 0;
  if (_list.attached() && count > 1 && _scrollTries < kMaxTries) {
    ++_scrollTries;
    const double max = std::max(0.0, _list.maxScroll());
    // Assumes rows of equal height: verse 51 of 100 with a range of 2000 lands at 1000. A verse
    // beyond the count stops at the end.
    _list.jumpTo(std::clamp((static_cast<double>(v) - 1) / count * max, 0.0, max));
    _scheduleScroll();
    return;
  }
  // Given up without a flash: the list is not attached, the chapter has too few verses to estimate
  // from, or the tries are used up.
  _pendingVerse.reset();
  _scrollTries = 0;
}

void VerseJump::flashVerse(int verse) {
  _setFlash(verse);
  _flashTimer = _timers.once(kFlashTime, whileAlive(*this, [this, verse] {
    if (_flash == verse) _setFlash(std::nullopt);
  }));
}

void VerseJump::_setFlash(std::optional<int> verse) {
  _flash = verse;
  if (_flashChanged) _flashChanged(verse);
}

}  // namespace cv
