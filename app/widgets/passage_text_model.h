// What one unit of a prose passage shows over its text: the whole-unit highlight, the ranges
// and icons of notes on selected words, word marks, tinted matches and the selection, as span
// overlays; and which note a tap on the text opens. Pure functions of the state.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/verse_spans.h"
#include "data/word_selection.h"
#include "models/records.h"
#include "theme.h"
#include "widgets/note_editor_model.h"
#include "widgets/span_tree.h"

namespace cv {

class AppState;

// What the scope of a passage says about it.
struct PassageInfo {
  std::string itemKey;
  std::string edition;  // "ss" or "pelk"
  std::string title;
  // Unit -> whole-unit highlight index; absent where the screen keeps no whole-unit highlights.
  std::function<std::optional<int>(int)> unitToIndex;
};

// Fill: the colour's fill as background. Underline or strike: a solid 2.5 decoration in the
// colour's swatch.
SpanStyle passageMarkStyle(const Theme& theme, const Highlight& highlight);
// The theme's primary colour at alpha 0.28 as background.
SpanStyle passageSelectionStyle(const Theme& theme);
// A dotted 2.0 underline in the tertiary colour.
SpanStyle passageNoteStyle(const Theme& theme);
// The tertiary colour at alpha 0.35 as background.
SpanStyle passageMatchStyle(const Theme& theme);

// The non-blank notes of the item that hang on selected words (both offsets set), ordered by
// anchor.
std::vector<PassageNote> passageNotesIn(const AppState& state, const std::string& itemKey);
// The part of unit `unit` (text length n) that a note anchor covers, or nullopt.
std::optional<TextRange> noteRangeIn(const NoteAnchor& anchor, int unit, int length);

using PassageNotes = std::shared_ptr<const std::vector<PassageNote>>;

struct PassageUnitLayers {
  std::vector<SpanOverlay> overlays;  // in layering order: later ones win
  PassageNotes notes;                 // every note of the passage, for the tap rule; never null
  std::vector<PassageNote> icons;     // the notes whose last unit is this one
};
// `notes`: the passage's notes as passageNotesIn gives them, taken once for all its units;
// null scans the state for them.
PassageUnitLayers passageUnitLayers(const AppState& state, const Theme& theme,
                                    const PassageInfo& info, int unit, int length,
                                    const std::vector<TextRange>& matches,
                                    const std::optional<WordSelection>& selection,
                                    PassageNotes notes = nullptr);
// Whether two builds of a unit look the same: the same overlays in the same order and the same
// note icons with the same titles.
bool sameLook(const PassageUnitLayers& a, const PassageUnitLayers& b);

// The first note (in the given order) whose range in the unit holds `offset`.
const PassageNote* passageNoteAt(const std::vector<PassageNote>& notes, int unit, int length,
                                 int offset);
// The title a note opens with: its stored reference label, else the passage title.
std::string passageNoteTitle(const PassageNote& note, const std::string& passageTitle);

}  // namespace cv
