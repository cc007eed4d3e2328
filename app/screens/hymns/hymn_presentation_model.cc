// The hymn presentation's arithmetic.
#include "screens/hymns/hymn_presentation_model.h"

#include <algorithm>

namespace cv {

namespace {

// X keysyms, as GDK reports them.
constexpr std::uint32_t kSpace = 0x020, kPageUp = 0xff55, kPageDown = 0xff56, kLeft = 0xff51,
                        kUp = 0xff52, kRight = 0xff53, kDown = 0xff54, kEscape = 0xff1b,
                        kKpSpace = 0xff80, kKpLeft = 0xff96, kKpUp = 0xff97, kKpRight = 0xff98,
                        kKpDown = 0xff99, kKpPageUp = 0xff9a, kKpPageDown = 0xff9b, kHome = 0xff50,
                        kEnd = 0xff57, kKpHome = 0xff95, kKpEnd = 0xff9c;

}  // namespace

// Grows in step with the height between its limits: 480 gives 12, 560 gives 14, 640 and up give
// 16.
double SlideGeometry::labelSizeFor(double height) { return std::clamp(16 * height / 640, 12.0, 16.0); }

SlideGeometry SlideGeometry::of(double height, double numberLine, double counterLine, double top,
                                double bottom) {
  SlideGeometry g;
  g.bodySize = std::clamp(30 * height / 640, 20.0, 30.0);
  g.labelSize = labelSizeFor(height);
  const double chrome = 8 + (top + 4) + std::max(48.0, numberLine) + 16 + (bottom + 4) + counterLine;
  // With a 20 pixel number line, a 17 pixel counter and no insets, chrome is 8 + 4 + 48 + 16 + 4 +
  // 17 = 97. That is below 0.22 of 640 (140.8), so the layout stays roomy, but above 0.22 of 360
  // (79.2), which makes it compact.
  g.compact = chrome > 0.22 * height;
  g.headerPad = g.compact ? 2 : 4;
  g.footerPad = g.compact ? 4 : 16;
  g.headerRow = std::max(g.compact ? 36.0 : 48.0, numberLine);
  g.topInset = std::max(top + 4 + 2 * g.headerPad + g.headerRow, 0.06 * height);
  g.bottomInset = std::max(bottom + 4 + g.footerPad + counterLine, 0.04 * height);
  g.gap = std::clamp(0.035 * height, 8.0, 28.0);
  return g;
}

int slideTapDelta(double x, double width) {
  if (x < 0.32 * width) return -1;
  if (x > 0.68 * width) return 1;
  return 0;
}

SlideKey slideKeyOf(std::uint32_t keyval) {
  switch (keyval) {
    case kRight: case kDown: case kPageDown: case kSpace:
    case kKpRight: case kKpDown: case kKpPageDown: case kKpSpace:
      return SlideKey::next;
    case kLeft: case kUp: case kPageUp: case kKpLeft: case kKpUp: case kKpPageUp:
      return SlideKey::previous;
    case kHome: case kKpHome:
      return SlideKey::first;
    case kEnd: case kKpEnd:
      return SlideKey::last;
    case kEscape:
      return SlideKey::close;
    default:
      return SlideKey::none;
  }
}

int slideTarget(int index, int delta, int count) {
  // Widened so that a large index plus delta cannot overflow; a count of 0 gives -1 whatever the
  // target.
  const long long target = static_cast<long long>(index) + delta;
  return target >= 0 && target < count ? static_cast<int>(target) : -1;
}

double fittedSlideBodySize(double size, double floor, double room, const std::function<double(double)>& heightAt) {
  // Keeps the interval from being inverted when the floor is above the size.
  floor = std::min(floor, size);
  if (heightAt(size) <= room) return size;
  if (heightAt(floor) > room) return floor;
  double fits = floor, fails = size;
  // heightAt(fits) stays within the room and heightAt(fails) does not, so the result fits. From 18
  // to 30 the gap goes 12, 6, 3, 1.5, 0.75, 0.375: five measurements.
  while (fails - fits > 0.5) {
    const double mid = (fits + fails) / 2;
    (heightAt(mid) <= room ? fits : fails) = mid;
  }
  return fits;
}

// 30 gives 18, 20 gives 16, and 14 stays 14 because the floor may not exceed the size.
double slideBodyFloor(double size) { return std::min(size, std::max(16.0, 0.6 * size)); }

std::string slideCounter(int index, int count) {
  if (count <= 0) return "";
  return std::to_string(index + 1) + " / " + std::to_string(count);
}

}  // namespace cv
