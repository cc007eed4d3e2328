// The Sabbath School day header's scroll effects as pure formulas of the scroll offset s, the
// header height h and the band r (the backdrop's height), and the asset paths of the quarter and
// week pictures.
#pragma once

#include <string>
#include <string_view>

namespace cv {

// The header's opacity: 1 at the top, 0 once scrolled by its height.
double ssCurtainOpacity(double s, double h);
// The opacity of the bar's day title: 0 until 55 % of the header has scrolled, 1 at 100 %.
double ssAppBarTitleOpacity(double s, double h);
// The height of the veil's soft lower edge (0 to 40).
double ssDayBarFeather(double s, double h, double r);
// The plate's opacity at s over the band r.
double ssPlateOpacity(double s, double r);
// Where the plate's fade to the page colour starts, as a fraction of r (1: no fade).
double ssPlateFadeStop(double r, double fadeCap);
// The scroll offset the effects see: clamped to three bands, so scrolling far below the header
// changes nothing.
double ssTrackedOffset(double offset, double band);

// "assets/backdrops/quarter-N.png" from the number after the id's last "-" (1 to 4).
std::string ssQuarterPlate(std::string_view quarterId);
// "assets/backdrops/week-NN.png" for the week number clamped to 1 to 13.
std::string ssWeekPlate(int weekNumber);

}  // namespace cv
