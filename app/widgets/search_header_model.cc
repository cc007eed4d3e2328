// Search header thresholds and the recent-searches rows.
#include "widgets/search_header_model.h"

#include <algorithm>
#include <cmath>

#include "l10n.h"
#include "platform/text.h"

namespace cv {

// Decides from the window's metrics when the search header shrinks and how much room a result list
// leaves at its bottom, and turns the stored history into display rows. Both thresholds compare
// the height left above the keyboard with what the header takes at the clamped text scale; with no
// keyboard up, neither applies.
double searchHeaderTextScale(const SearchMediaMetrics& m) {
  const double s = m.textScale.value_or(1.0);
  // Clamping would let a NaN through, because its comparisons with both bounds are false.
  if (std::isnan(s)) return 1.0;
  return std::clamp(s, 1.0, 4.0);
}

namespace {

bool keyboardUp(const SearchMediaMetrics& m) { return m.keyboardInset > 0; }

double heightAboveKeyboard(const SearchMediaMetrics& m) { return m.height - m.keyboardInset; }

}  // namespace

bool compactSearchHeader(const SearchMediaMetrics& m) {
  if (!keyboardUp(m)) return false;
  const double s = searchHeaderTextScale(m);
  // At scale 1 without a top inset the limit is 48 + 64 + 64 = 176, so 170 is compact and 176 is
  // not.
  return heightAboveKeyboard(m) < m.topSafeInset + 48 * s + 64 + 64 * s;
}

bool tightSearchHeader(const SearchMediaMetrics& m) {
  if (!keyboardUp(m)) return false;
  const double s = searchHeaderTextScale(m);
  return heightAboveKeyboard(m) < m.topSafeInset + 40 * s + 4;
}

double searchListBottomInset(const SearchMediaMetrics& m, double extra) {
  return extra + std::max(m.bottomSafeInset, m.keyboardInset);
}

RecentSearchesView recentSearchesView(const std::vector<std::string>& history) {
  RecentSearchesView view;
  if (history.empty()) return view;
  view.visible = true;
  view.header = text::toU8(text::toUpper(text::toU16(L::get("recentSearches"))));
  view.clearLabel = L::get("clearAll");
  const std::string tooltip = L::get("delete");
  for (const std::string& q : history) view.rows.push_back({q, tooltip});
  return view;
}

}  // namespace cv
