// Devotional day lookup by date and devotion item keys.
#include "data/devotionals.h"

namespace cv {

// Looks up a reading by trying the date itself, then one and two days earlier, so a short gap in a
// book shows a recent day. The pointer lookup goes through the same index. Both key builders share
// one beginning, so a code's collapse prefix matches its day keys.
std::optional<int> devotionIndexForDate(const Devotional& devotional, const CivilDate& date) {
  if (devotional.isEmpty()) return std::nullopt;
  for (int k = 0; k < 3; ++k) {
    // addDays carries over month ends: for 1 March in a common year, k = 1 looks up 28 February.
    const CivilDate d = addDays(date, -k);
    if (const auto i = devotional.indexOf(d.month, d.day)) return i;
  }
  return static_cast<int>(devotional.days().size()) - 1;
}

const DevotionalDay* devotionForDate(const Devotional& devotional, const CivilDate& date) {
  const auto i = devotionIndexForDate(devotional, date);
  return i ? &devotional.days()[static_cast<std::size_t>(*i)] : nullptr;
}

bool devotionIsSubstitute(const Devotional& devotional, const CivilDate& date) {
  return !devotional.isEmpty() && !devotional.indexOf(date.month, date.day);
}

std::string devotionItemKey(std::string_view code, int month, int day) {
  return "devotion:" + std::string(code) + ":" + std::to_string(month) + ":" +
         std::to_string(day);
}

std::string devotionCollapsePrefix(std::string_view code) {
  return "devotion:" + std::string(code) + ":";
}

}  // namespace cv
