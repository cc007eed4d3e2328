// The Home design views' pure parts.
#include "screens/home/cv_home_model.h"

#include <algorithm>
#include <cmath>

namespace cv {

// Turns section keys, texts, theme and scroll numbers into what the Home views draw, keeping
// nothing between calls. The two scroll functions at the end are inverses: the one that turns a
// dragged thumb into a position first asks the other for the thumb's length, so that drawing and
// dragging agree.
std::string cvSectionTile(std::string_view category) {
  struct Tile {
    std::string_view key, file;
  };
  static constexpr Tile kTiles[] = {
      {"bible", "tile-bible.png"},       {"hymns", "tile-hymn.png"},
      {"pelkLibrary", "tile-lesson.png"}, {"lessons", "tile-doctrine.png"},
      {"beliefs", "tile-beliefs.png"},   {"devotional", "tile-devotional.png"},
      {"sabbathSchool", "tile-sabbath.png"},
  };
  std::string_view file = "tile-plan.png";
  for (const Tile& t : kTiles) {
    if (t.key == category) file = t.file;
  }
  return "assets/tiles/" + std::string(file);
}

std::string cvResumeKicker(std::string_view detail) {
  const std::size_t at = detail.find(" · ");
  // A separator at the very start would leave an empty kicker, so " · b" stays whole while "a · b"
  // gives "a".
  if (at != std::string_view::npos && at > 0) return std::string(detail.substr(0, at));
  return std::string(detail);
}

double cvResumeRailHeight(double textScale) {
  const double s = std::isfinite(textScale) && textScale > 0 ? textScale : 1.0;
  return 41 * s + 65;
}

Rgb cvProgrammeBarColor(const Theme& theme) { return theme.colors.onPrimaryContainer; }

Rgb kCvModuleCircle(const Theme& theme) { return theme.isDark() ? rgb(0x102B3D) : rgb(0xC9E3F5); }

Rgb cvResumePlateColor(const Theme& theme) { return theme.isDark() ? rgb(0xB9D7EC) : rgb(0xDCEBF6); }

Rgb cvReadDayColor(const Theme& theme) { return theme.isDark() ? rgb(0x286695) : rgb(0x7DBDE8); }

double cvFadedRuleStop(double fade, double width) {
  if (!std::isfinite(width) || width <= 0) return 0.2;
  // A fade of 48 over 480 stops at 0.1; over 60 it would be 0.8 and is held at 0.5, where the two
  // ends meet.
  return std::clamp(fade / width, 0.0, 0.5);
}

CvScrollThumb cvScrollThumb(double track, double value, double upper, double page,
                            double minLength) {
  if (!std::isfinite(track) || !std::isfinite(value) || !std::isfinite(upper) ||
      !std::isfinite(page) || !std::isfinite(minLength) || track <= 0 || page <= 0 ||
      upper <= page) {
    return {};
  }
  // The inner min keeps the lower bound from passing the upper one on a track shorter than
  // `minLength`, which std::clamp does not allow. A track of 400 with page 500 of 2000 gives 100.
  const double length =
      std::clamp(track * page / upper, std::min(std::max(0.0, minLength), track), track);
  const double fraction = std::clamp(value / (upper - page), 0.0, 1.0);
  return {(track - length) * fraction, length};
}

double cvScrollValueAt(double start, double track, double upper, double page, double minLength) {
  // The length does not depend on the position, so 0 serves here.
  const CvScrollThumb thumb = cvScrollThumb(track, 0, upper, page, minLength);
  if (thumb.length <= 0 || !std::isfinite(start)) return 0;
  const double room = track - thumb.length;
  if (room <= 0) return 0;
  return std::clamp(start / room, 0.0, 1.0) * (upper - page);
}

}  // namespace cv
