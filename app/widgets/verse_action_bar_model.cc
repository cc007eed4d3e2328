// The verse action bar's inputs and its highlight, bookmark and study rules.
#include "widgets/verse_action_bar_model.h"

#include <algorithm>

#include "app_state.h"
#include "data/bible_reference.h"
#include "widgets/highlight_palette_model.h"

namespace cv {

// Works out what the bar shows for a verse selection and carries out its colour, style, bookmark
// and study actions, keeping no state of its own. Verse numbers start at 1 while AppState counts
// from 0, so lookups subtract 1 and writes go through indexes(). The colour and style actions
// split the selection by whether a verse has a highlight, because the two groups are written with
// different arguments.
std::vector<int> VerseBarSelection::indexes() const {
  std::vector<int> out;
  out.reserve(verses.size());
  for (int v : verses) out.push_back(v - 1);
  return out;
}

std::vector<int> restrictedSelection(const std::set<int>& selected, int listCount) {
  std::vector<int> out;
  for (int v : selected) {
    // The set iterates in ascending order, so the result is sorted without duplicates: {0, 2, 5}
    // with listCount 3 gives {2}.
    if (v >= 1 && v <= listCount) out.push_back(v);
  }
  return out;
}

VerseBarInputs verseBarInputs(const VerseBarSelection& selection, const AppState& app) {
  VerseBarInputs in;
  in.reference = formatVerseSet(selection.bookName, selection.chapter, selection.verses);
  in.count = static_cast<int>(selection.verses.size());
  in.showHint = in.count <= 1;
  in.strongs = selection.versionKey == "kjv";
  in.style = selection.lastStyle;
  if (!selection.verses.empty()) {
    // The first selected verse's own style takes precedence over lastStyle; later verses have no
    // say.
    if (const Highlight* first = app.highlightAt(selection.itemKey, selection.verses.front() - 1)) {
      in.style = first->style;
    }
  }
  int bookmarked = 0;
  std::vector<const Highlight*> highlights;
  for (int v : selection.verses) {
    const Highlight* h = app.highlightAt(selection.itemKey, v - 1);
    // Nulls are kept so that one verse without a highlight rules out every active colour below.
    highlights.push_back(h);
    in.anyHighlighted = in.anyHighlighted || h != nullptr;
    bookmarked += app.isVerseBookmarked(selection.itemKey, v - 1);
  }
  const int n = in.count;
  in.allBookmarked = n > 0 && bookmarked == n;
  in.someBookmarked = bookmarked > 0 && bookmarked < n;
  // all_of is true for an empty range, so without this check an empty selection would report every
  // palette colour as active.
  if (n > 0) {
    for (std::string_view name : kHighlightNames) {
      const bool all = std::all_of(highlights.begin(), highlights.end(),
                                   [&](const Highlight* h) { return h != nullptr && h->color == name; });
      if (all) in.activeColors.emplace(name);
    }
  }
  return in;
}

HighlightStyle nextHighlightStyle(HighlightStyle style) {
  switch (style) {
    case HighlightStyle::fill:
      return HighlightStyle::underline;
    case HighlightStyle::underline:
      return HighlightStyle::strike;
    case HighlightStyle::strike:
      break;
  }
  return HighlightStyle::fill;
}

namespace {

// The selection's indexes split into those with a block highlight and those without.
struct Split {
  std::vector<int> highlighted, plain;
  std::optional<std::string> firstColor;  // the first highlighted verse's colour
};

Split splitByHighlight(const AppState& app, const VerseBarSelection& selection) {
  Split s;
  for (int i : selection.indexes()) {
    if (const Highlight* h = app.highlightAt(selection.itemKey, i)) {
      s.highlighted.push_back(i);
      if (!s.firstColor) s.firstColor = h->color;
    } else {
      s.plain.push_back(i);
    }
  }
  return s;
}

}  // namespace

void applyVerseBarColor(AppState& app, const VerseBarSelection& selection, const std::string& color,
                        HighlightStyle barStyle) {
  const Split s = splitByHighlight(app, selection);
  if (!s.highlighted.empty()) app.setHighlightRange(selection.itemKey, s.highlighted, color);
  if (!s.plain.empty()) app.setHighlightRange(selection.itemKey, s.plain, color, barStyle);
}

HighlightStyle applyVerseBarStyle(AppState& app, const VerseBarSelection& selection, HighlightStyle barStyle) {
  const HighlightStyle next = nextHighlightStyle(barStyle);
  // The split is taken before any write, so the groups and firstColor describe the old state. With
  // verse 3 blue, verse 4 plain and barStyle fill, verse 3 becomes underlined and verse 4 gets a
  // blue underline.
  const Split s = splitByHighlight(app, selection);
  if (!s.highlighted.empty()) app.setHighlightRange(selection.itemKey, s.highlighted, std::nullopt, next);
  if (!s.plain.empty()) {
    app.setHighlightRange(selection.itemKey, s.plain, s.firstColor.value_or("yellow"), next);
  }
  return next;
}

void removeVerseBarHighlights(AppState& app, const VerseBarSelection& selection) {
  const Split s = splitByHighlight(app, selection);
  if (s.highlighted.empty()) return;  // the swatch is disabled then
  app.removeHighlightRange(selection.itemKey, selection.indexes());
}

void toggleVerseBarBookmarks(AppState& app, const VerseBarSelection& selection) {
  if (selection.verses.empty()) return;
  const std::vector<int> indexes = selection.indexes();
  // A partly bookmarked selection counts as not all, so the first toggle bookmarks every verse and
  // the next one removes them.
  const bool all = std::all_of(indexes.begin(), indexes.end(),
                               [&](int i) { return app.isVerseBookmarked(selection.itemKey, i); });
  app.setVerseBookmarks(selection.itemKey, indexes, !all);
}

VerseStudyRange verseBarStudyRange(const std::vector<int>& verses, int primaryCount, int listCount) {
  if (verses.empty()) return {};
  const auto [lo, hi] = std::minmax_element(verses.begin(), verses.end());
  VerseStudyRange r;
  // With primaryCount 20 and listCount 25, verses {22, 24} give 20 to 24. The inner max keeps a
  // primary count of 0 from pulling the start below 1.
  r.from = std::min(*lo, std::max(primaryCount, 1));
  r.to = std::max(1, std::min(*hi, listCount));
  return r;
}

}  // namespace cv
