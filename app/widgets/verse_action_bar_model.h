// What the reader's verse action bar shows for a selection of whole verses, and what its
// highlight, bookmark and study controls do, as pure functions over AppState.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "models/records.h"

namespace cv {

class AppState;

// A selection of whole verses in one chapter.
struct VerseBarSelection {
  std::string itemKey;      // bible:<book>:<chapter>
  std::u16string bookName;  // in the primary version's language
  int chapter = 0;
  std::vector<int> verses;  // verse numbers, ascending, each within the list
  std::string versionKey;   // the primary version
  HighlightStyle lastStyle = HighlightStyle::fill;  // the reader's last chosen style

  // 0-based indexes of `verses`, as AppState addresses them.
  std::vector<int> indexes() const;
};

// The reader's selected verse numbers restricted to 1..listCount, ascending.
std::vector<int> restrictedSelection(const std::set<int>& selected, int listCount);

// The bar's inputs.
struct VerseBarInputs {
  std::u16string reference;  // "John 3:5, 16-18"
  int count = 0;
  bool showHint = false;  // one verse or none: the "dragToSelect" line
  HighlightStyle style = HighlightStyle::fill;
  std::set<std::string> activeColors;  // palette names every selected verse is highlighted in
  bool anyHighlighted = false;
  bool allBookmarked = false;
  bool someBookmarked = false;  // some but not all
  bool strongs = false;         // the Strong's button shows (King James text only)

  // The Bookmark button is the only one ever drawn active.
  bool bookmarkActive() const { return allBookmarked || someBookmarked; }
};

VerseBarInputs verseBarInputs(const VerseBarSelection& selection, const AppState& app);

// fill → underline → strike → fill.
HighlightStyle nextHighlightStyle(HighlightStyle style);

// A colour swatch: highlighted verses take the colour and keep their style; the others get the
// colour in `barStyle`.
void applyVerseBarColor(AppState& app, const VerseBarSelection& selection, const std::string& color,
                        HighlightStyle barStyle);
// The style swatch: the style after `barStyle`; highlighted verses keep their colour, the others
// get the first highlighted verse's colour (yellow when none). Returns the new last style.
HighlightStyle applyVerseBarStyle(AppState& app, const VerseBarSelection& selection, HighlightStyle barStyle);
// Removes the selected verses' block highlights (the caller then clears the selection).
void removeVerseBarHighlights(AppState& app, const VerseBarSelection& selection);
// Bookmarks every selected verse, or removes them all when every one is bookmarked.
void toggleVerseBarBookmarks(AppState& app, const VerseBarSelection& selection);

// The verses the study sheet opens on: the smallest selected verse lowered to the primary
// chapter's count (at least 1), and the largest lowered to the list's count.
struct VerseStudyRange {
  int from = 1;
  int to = 1;
  friend bool operator==(const VerseStudyRange&, const VerseStudyRange&) = default;
};
VerseStudyRange verseBarStudyRange(const std::vector<int>& verses, int primaryCount, int listCount);

}  // namespace cv
