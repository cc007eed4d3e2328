// The Home design views' pure parts: the tile picture of a section, the resume card's kicker,
// the rail's height, the fixed colours, the faded rule's stops and the scroll indicator's thumb.
#pragma once

#include <string>
#include <string_view>

#include "theme.h"

namespace cv {

// The bundled tile picture of a section key ("bible", "hymns", ...); the plan tile for any other.
std::string cvSectionTile(std::string_view category);
// The detail before its first " · " when that separator comes after the start; else the detail.
std::string cvResumeKicker(std::string_view detail);
// The continue-reading rail's height: 41 scaled by the text scale, plus 65.
double cvResumeRailHeight(double textScale);
// The programme bar of the week strip.
Rgb cvProgrammeBarColor(const Theme& theme);
// The circle behind a module tile's icon.
Rgb kCvModuleCircle(const Theme& theme);
// The plate under a resume card's clip-art picture (strokes in any colour read on it).
Rgb cvResumePlateColor(const Theme& theme);
// The read bar of a day other than today.
Rgb cvReadDayColor(const Theme& theme);
// Where a faded rule reaches full colour, as a fraction of its width: fade / width clamped to
// 0..0.5, or 0.2 for a width that is not finite and positive.
double cvFadedRuleStop(double fade, double width);

// The scroll indicator's thumb along a track `track` long, for a scroll position `value` of
// content `upper` long seen through a page `page` long: its start and length (at least
// `minLength`, at most the track). No thumb (length 0) while the content fits the page or any
// input is not finite.
struct CvScrollThumb {
  double start = 0;
  double length = 0;
};
CvScrollThumb cvScrollThumb(double track, double value, double upper, double page,
                            double minLength);
// The scroll position that puts the thumb's start at `start` on that track, clamped to the
// content's range (0 while the content fits the page).
double cvScrollValueAt(double start, double track, double upper, double page, double minLength);

}  // namespace cv
