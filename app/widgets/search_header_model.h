// What the shared search header and the recent-searches list show: the compact and tight
// thresholds of the header, the bottom inset of result lists, and the recent-search rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cv {

// The window metrics the search header follows, in logical pixels. The keyboard inset is the
// part of the window's bottom an on-screen keyboard covers (0 when none is up, as on a desktop
// without one).
struct SearchMediaMetrics {
  double height = 0;
  double keyboardInset = 0;
  double topSafeInset = 0;
  double bottomSafeInset = 0;
  std::optional<double> textScale;  // none: no scaling
};

// The text scale applied to a font size of 1, clamped to [1, 4].
double searchHeaderTextScale(const SearchMediaMetrics& m);
// With the keyboard up: less than t + 112·s + 64 above it (app bar goes, actions move into
// the field row). Never with the keyboard down.
bool compactSearchHeader(const SearchMediaMetrics& m);
// With the keyboard up: less than t + 40·s + 4 above it (the field row loses its insets).
bool tightSearchHeader(const SearchMediaMetrics& m);
// `extra` plus the larger of the bottom safe inset and the keyboard inset.
double searchListBottomInset(const SearchMediaMetrics& m, double extra = 0);

// The recent-searches block: nothing for an empty history, else a header with a "clear all"
// button and one row per stored query, newest first.
struct RecentSearchesView {
  struct Row {
    std::string query;    // as stored; the row picks it, its close button removes it
    std::string tooltip;  // of the close button
  };
  bool visible = false;
  std::string header;  // in capitals
  std::string clearLabel;
  std::vector<Row> rows;
};

// `history` is the stored list, newest first.
RecentSearchesView recentSearchesView(const std::vector<std::string>& history);

}  // namespace cv
