// The reader's verse list as the target of a verse jump: estimated jumps, built rows and an
// eased scroll driven by the list's frame clock.
#pragma once

#include <gtkmm.h>

#include <chrono>

#include "platform/scoped_connection.h"
#include "platform/timer.h"
#include "screens/bible/verse_jump.h"

namespace cv {

class CvLazyList;

// Main thread only. The list must outlive this object. A row counts as mounted once the list
// has built (and so measured) it; its top then comes from the measured rows above it and the
// mean for the rest, so the eased scroll aims again at the row on every frame and lands on
// its alignment even when rows above it are measured on the way. A wheel scroll on the list
// ends a running animation.
class ReaderJumpList final : public JumpList {
 public:
  explicit ReaderJumpList(CvLazyList& list);
  ~ReaderJumpList() override;
  ReaderJumpList(const ReaderJumpList&) = delete;
  ReaderJumpList& operator=(const ReaderJumpList&) = delete;

  bool attached() const override;
  bool rowMounted(int index) const override;
  double rowTop(int index) const override;
  double rowHeight(int index) const override;
  double viewportHeight() const override;
  double maxScroll() const override;
  void jumpTo(double offset) override;
  void animateTo(int index, double offset, std::chrono::milliseconds duration) override;
  void stopAnimation() override;
  void requestFrame() override;

  bool animating() const { return _tick.active(); }

 private:
  bool _step(double frameMs);
  double _targetOf(int index) const;

  CvLazyList& _list;
  Timer _tick;
  int _row = -1;
  double _from = 0;
  double _start = -1;  // frame time of the first tick, ms
  std::chrono::milliseconds _duration{0};
  ScopedConnection _wheel;
};

}  // namespace cv
