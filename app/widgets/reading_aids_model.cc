// Reading aid rules.
#include "widgets/reading_aids_model.h"

#include <algorithm>
#include <cmath>

namespace cv {

// Stateless functions that turn input values into page turns, a read fraction and text scale
// steps. swipeTurn, readFraction and textScaleStep test for non-finite input first and fall back
// to a fixed result.
PageTurn swipeTurn(double vx, double vy) {
  if (!std::isfinite(vx)) return PageTurn::none;
  // Equal speeds count as vertical, so (300, 300) turns nothing.
  if (std::isfinite(vy) && std::abs(vy) >= std::abs(vx)) return PageTurn::none;
  if (vx <= -kSwipeMinVelocity) return PageTurn::next;
  if (vx >= kSwipeMinVelocity) return PageTurn::previous;
  return PageTurn::none;
}

PageTurn arrowTurn(ArrowKey key) { return key == ArrowKey::right ? PageTurn::next : PageTurn::previous; }

std::optional<double> readFraction(double value, double lower, double upper, double page) {
  if (!std::isfinite(value) || !std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(page)) {
    return std::nullopt;
  }
  if (page <= 0) return std::nullopt;
  // Extents: min = lower, max = upper − page, viewport = page.
  const double total = upper - lower;
  if (!(total > 0)) return std::nullopt;
  // With lower 0, upper 1000 and page 250, value 0 gives 0.25 and value 750 gives 1.
  return std::clamp((value - lower + page) / total, 0.0, 1.0);
}

double textScaleStep(double sliderValue) {
  if (!std::isfinite(sliderValue)) return 1.0;
  const double v = std::clamp(sliderValue, kTextScaleMin, kTextScaleMax);
  // 1.26 becomes 12.6, rounds to 13 and returns 1.3.
  return std::round(v * 10) / 10;
}

std::string textScaleLabel(double scale) {
  return std::to_string(static_cast<long>(std::lround(scale * 100))) + "%";
}

}  // namespace cv
