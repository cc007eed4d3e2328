// What the Sabbath School quarter screen shows, worked out from the repository, the stored
// language and today's local date; and the list-row rules the week screen shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ss_calendar.h"

namespace cv {

class ContentRepository;
class SsQuarter;

// The fixed paragraph that ends every shared lesson text and the quarter screen's list.
const std::string& ssCreditParagraph();

// Share texts: the lines joined with line breaks, trimmed at both ends.
std::string ssJoinTrimmed(const std::vector<std::string>& lines);

// The languages offered: the index's languages without the teacher editions (all of them when
// only teacher editions are listed).
std::vector<std::string> ssLanguages(const ContentRepository& repository);
// The stored language when offered, else the first offered one, else "en".
std::string ssLanguageOf(const ContentRepository& repository, std::string_view stored);

// A list row's date line: the subtitle, with " · " and the tag on a current row.
std::string ssRowSubtitle(const std::string& subtitle, const std::string& tag, SsWhen when);
// Rows have a divider except the last, the current one and the one just above it.
bool ssRowDivider(int index, int count, int current);

struct SsWeekRowModel {
  int number = 0;
  std::string title;
  std::string subtitle;  // the date line, tag included
  SsWhen when = SsWhen::future;
  bool current = false;  // the index is the current week
  bool divider = true;
};

struct SsQuarterModel {
  std::string language;
  const SsQuarter* quarter = nullptr;  // none: the "No results" body
  std::optional<SsHeroPalette> palette;
  int currentWeek = -1;
  int currentDay = -1;  // in the current week
  std::string title, dateText, description;
  std::string quarterKicker;  // "QUARTER 1 · 2026"
  std::string weeksKicker;    // "THIRTEEN WEEKS"
  std::string plate;          // the hero's picture
  std::vector<SsWeekRowModel> rows;
};

SsQuarterModel ssQuarterModel(const ContentRepository& repository, std::string_view storedLang, CivilDate today);

// The tinted band behind the top of the quarter's list (with a palette): from the blend of the
// brand colours 75 % of the way to the dark one, down into the page colour over `height`
// logical pixels from the list's top, taller in the dark theme.
struct SsListBand {
  Rgb from, to;
  double height = 0;
  // The band's colour `y` pixels below the list's top (the page colour past its foot).
  Rgb at(double y) const;
};
SsListBand ssListBand(const SsHeroPalette& palette, Rgb surface, bool dark);
// The ink of a text line lying over the band from `top` to `bottom`: the page's text colour
// where it keeps a contrast of 4.5 over the whole span, else of it and the palette's foreground
// the one whose weakest contrast there is the higher.
Rgb ssInkOverBand(const SsListBand& band, double top, double bottom, Rgb onSurface, Rgb foreground);

// Title, date, the description when there is one, and the credit paragraph.
std::string ssShareQuarter(const SsQuarter& quarter);

}  // namespace cv
