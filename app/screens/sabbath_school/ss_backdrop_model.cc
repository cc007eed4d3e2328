// Scroll-effect formulas and picture paths of the Sabbath School screens.
#include "screens/sabbath_school/ss_backdrop_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/json.h"

namespace cv {

// Turns a scroll offset and measured sizes into opacities, heights and fade positions, and ids
// into picture paths, keeping no state. The day screen first limits the raw offset with
// ssTrackedOffset and hands the result to the other formulas. The feather is worked out from the
// curtain's opacity, so both follow the same header height.
double ssCurtainOpacity(double s, double h) {
  if (std::isfinite(h) && h > 0) return std::isfinite(s) ? std::clamp(1 - s / h, 0.0, 1.0) : 0.0;
  return s <= 0 ? 1.0 : 0.0;
}

double ssAppBarTitleOpacity(double s, double h) {
  if (std::isfinite(h) && h > 0) {
    if (!std::isfinite(s)) return 1.0;
    const double threshold = 0.55;
    return std::clamp((s / h - threshold) / (1 - threshold), 0.0, 1.0);
  }
  return s <= 0 ? 0.0 : 1.0;
}

double ssDayBarFeather(double s, double h, double r) {
  if (!std::isfinite(r) || !(r > 0) || !std::isfinite(s)) return 0.0;
  // Grows as the curtain fades and shrinks towards the band's end: h 200, r 230, s 20 gives 0.1 ×
  // 160 × 0.913, about 14.6.
  const double c = ssCurtainOpacity(s, h);
  const double d = std::clamp(1 - s / r, 0.0, 1.0);
  return std::clamp(((1 - c) * 160) * d, 0.0, 40.0);
}

double ssPlateOpacity(double s, double r) {
  const double band = r < 1 ? 1.0 : r;
  if (!std::isfinite(s)) return 0.0;
  return std::clamp(1 - s / band, 0.0, 1.0);
}

double ssPlateFadeStop(double r, double fadeCap) {
  if (!(r > 0) || !std::isfinite(r)) return 1.0;
  // The fade takes at most a third of the band: r 60 with a cap of 30 fades over 20 and starts at
  // 0.67.
  const double fade = std::min(fadeCap, r / 3);
  return std::clamp((r - fade) / r, 0.0, 1.0);
}

double ssTrackedOffset(double offset, double band) {
  const double b = band < 1 || !std::isfinite(band) ? 1.0 : band;
  if (!std::isfinite(offset)) return 0.0;
  return std::clamp(offset, 0.0, 3 * b);
}

std::string ssQuarterPlate(std::string_view quarterId) {
  const std::size_t dash = quarterId.rfind('-');
  const std::string_view tail = dash == std::string_view::npos ? quarterId : quarterId.substr(dash + 1);
  const auto parsed = json::parseIntKey(tail);
  // An unreadable number falls back to 1, and 7 becomes 4.
  const long long number = std::clamp<long long>(parsed ? *parsed : 1, 1, 4);
  return "assets/backdrops/quarter-" + std::to_string(number) + ".png";
}

std::string ssWeekPlate(int weekNumber) {
  char name[48];
  std::snprintf(name, sizeof name, "assets/backdrops/week-%02d.png", std::clamp(weekNumber, 1, 13));
  return name;
}

}  // namespace cv
