// Which devotional reading belongs to a date (with its fallback for dates a book lacks), and
// the item keys under which a devotional day is saved and recorded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "models/devotional.h"
#include "platform/clock.h"

namespace cv {

// The position of the reading for a date: that month and day, else one of the two days before
// it, else the last day of the devotional; none when it has no days.
std::optional<int> devotionIndexForDate(const Devotional& devotional, const CivilDate& date);
// The reading at devotionIndexForDate, pointing into `devotional`; nullptr when it has no days.
const DevotionalDay* devotionForDate(const Devotional& devotional, const CivilDate& date);
// True when the devotional has days but none for the date's own month and day.
bool devotionIsSubstitute(const Devotional& devotional, const CivilDate& date);
// "devotion:<code>:<month>:<day>".
std::string devotionItemKey(std::string_view code, int month, int day);
// "devotion:<code>:".
std::string devotionCollapsePrefix(std::string_view code);

}  // namespace cv
