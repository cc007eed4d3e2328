// What the action bar of a passage selection shows and does: its derived values (ranges, text,
// quote, the first mark and style, whole-unit highlights under the selection, whether anything
// can be removed) and the actions that change AppState under the passage's item key.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/word_selection.h"
#include "models/records.h"
#include "widgets/passage_text_model.h"

namespace cv {

class AppState;
class PassageSelection;

// A whole-unit highlight under the selection.
struct LegacyHighlight {
  int unit = 0;
  Highlight highlight;
  bool operator==(const LegacyHighlight&) const = default;
};

// The selected units' whole-unit highlights, in range order; empty without unitToIndex.
std::vector<LegacyHighlight> legacyUnder(const AppState& state, const PassageInfo& info,
                                         const std::vector<UnitRange>& ranges);

// text + "\n\n— " + title.
std::string withReference(const std::u16string& text, const std::string& title);
// Every run of white space (JavaScript's \s) as one space.
std::u16string passageQuote(const std::u16string& text);
// The part of the quote the bar's one ellipsized line can show: its first 300 UTF-16 units
// (never inside a surrogate pair) and "…" when it was longer. The label then lays out a few
// hundred characters, not the whole selection.
std::u16string passageQuoteShown(const std::u16string& quote);
// title + " — “" + quote + "”", the quote cut to 60 UTF-16 units (never inside a surrogate
// pair) and followed by "…" when it was longer.
std::string passageNoteHeading(const std::string& title, const std::u16string& quote);
// The key a note on the selection is stored under: <item>:<first>.<start>-<last>.<end>, the
// first and last unit numbers with the first word's start and the last word's end.
std::string passageNoteKey(const std::string& itemKey, const WordSelection& selection);

struct PassageBarValues {
  std::vector<UnitRange> ranges;
  std::u16string text;
  std::u16string quote;
  std::optional<WordMark> firstMark;
  HighlightStyle style = HighlightStyle::fill;
  std::vector<LegacyHighlight> legacy;
  bool canRemove = false;
};
// Nullopt when the bar shows nothing (no selection or no ranges).
std::optional<PassageBarValues> passageBarValues(const AppState& state, const PassageInfo& info,
                                                 const PassageSelection& selection);
// Every range is covered without a gap by the edition's marks of that colour.
bool passageColorSelected(const AppState& state, const PassageInfo& info,
                          const PassageBarValues& values, const std::string& color);

void passageSetColor(AppState& state, const PassageInfo& info, const PassageBarValues& values,
                     const std::string& color);
// The next style in fill → underline → strike → fill becomes the selection's; a first mark's
// colour is re-applied over the ranges in it.
void passageCycleStyle(AppState& state, const PassageInfo& info, PassageSelection& selection,
                       const PassageBarValues& values);
// Whole-unit highlights under the selection survive outside it as word marks; no word mark of
// the edition is left inside it.
void passageRemove(AppState& state, const PassageInfo& info, const PassageSelection& selection,
                   const PassageBarValues& values);

}  // namespace cv
