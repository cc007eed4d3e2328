// The hymn presentation's arithmetic: the slide geometry for a height, the tap zones, the keys
// that move between slides and the counter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace cv {

// Layout numbers of one screen size, logical pixels.
struct SlideGeometry {
  bool compact = false;
  double topInset = 0;
  double bottomInset = 0;
  double gap = 0;
  double bodySize = 0;
  double labelSize = 0;
  double headerPad = 0;
  double footerPad = 0;
  double headerRow = 0;

  // `height`: the body's height; `numberLine`: the one-line height of "#<number>" in the
  // header style at labelSize(height); `counterLine`: that of "0 / 0" at 14; `top` and
  // `bottom`: the safe-area insets (0 on the desktop).
  static SlideGeometry of(double height, double numberLine, double counterLine, double top = 0,
                          double bottom = 0);
  // The label size for a height, which the number line is measured at.
  static double labelSizeFor(double height);
};

// A click on the slides at `x` in a width `width`: -1 (left zone, below 0.32 of the width),
// +1 (right zone, beyond 0.68) or 0 (the middle, its edges included).
int slideTapDelta(double x, double width);

// What a key press does on the slides; keypad keys count as their main keys.
enum class SlideKey { none, next, previous, first, last, close };
SlideKey slideKeyOf(std::uint32_t keyval);

// The slide `delta` away from `index` among `count`, or -1 when it falls outside (no wrap).
int slideTarget(int index, int delta, int count);

// The largest body size in [floor, size] (pixels) at which `heightAt(px)` fits in `room`,
// found to within half a pixel; `size` when it fits as it is, `floor` when nothing fits (the
// slide then scrolls). `heightAt` must grow with the size.
double fittedSlideBodySize(double size, double floor, double room, const std::function<double(double)>& heightAt);

// The smallest body size a slide shrinks to before it scrolls, for the geometry's size (pixels,
// text scale applied).
double slideBodyFloor(double size);

// "2 / 6"; empty without slides.
std::string slideCounter(int index, int count);

}  // namespace cv
