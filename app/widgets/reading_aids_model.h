// The pure rules of the reading aids: swipe and arrow-key navigation, the read fraction of a
// scrolled view, and the display sheet's text-size steps.
#pragma once

#include <optional>
#include <string>

namespace cv {

enum class PageTurn { none, next, previous };

// A fling of at least this speed (pixels per second along the drag) turns the page.
inline constexpr double kSwipeMinVelocity = 250;

// The page turn at the end of a drag with velocity (vx, vy): a horizontal drag (|vx| > |vy|)
// at −250 or faster turns to the next page, at 250 or faster to the previous one.
PageTurn swipeTurn(double vx, double vy);

enum class ArrowKey { left, right };
// Right selects the next page, left the previous one.
PageTurn arrowTurn(ArrowKey key);

// The share of a scrolled view's content that has passed through its viewport, in [0, 1], from
// a vertical adjustment (value, lower, upper, page size); none when there is no content or no
// viewport yet. A page that fits its viewport reads 1.
std::optional<double> readFraction(double value, double lower, double upper, double page);

// The text-size slider: 0.8 to 1.8 in steps of 0.1, labelled as a percentage ("80%").
inline constexpr double kTextScaleMin = 0.8;
inline constexpr double kTextScaleMax = 1.8;
double textScaleStep(double sliderValue);
std::string textScaleLabel(double scale);

}  // namespace cv
