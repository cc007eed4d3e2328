// Notes on screen without GTK: the note editor's styled-text model, the note keys of verse and
// word notes, the anchored notes of a passage and the styled runs a note is drawn with.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/word_selection.h"
#include "models/records.h"

namespace cv {

class AppState;

// Style flags of one UTF-16 unit of note text; 0 is plain.
namespace note_mask {
inline constexpr int bold = 1;
inline constexpr int italic = 2;
inline constexpr int underline = 4;
}  // namespace note_mask

// A maximal run of note text with one style mask.
struct NoteRun {
  std::u16string text;
  int mask = 0;
  bool operator==(const NoteRun&) const = default;
};

// One span's text and style mask, and a span made from them.
std::u16string noteSpanText(const NoteSpan& span);
int noteSpanMask(const NoteSpan& span);
NoteSpan makeNoteSpan(std::u16string_view text, int mask);

// Cuts `text` into maximal runs of equal mask (`marks` has one mask per unit; missing masks
// count as 0).
std::vector<NoteRun> runsOfMasks(std::u16string_view text, const std::vector<int>& marks);

namespace detail {

// The editor's text model: the text, its selection and one style mask per UTF-16 unit.
// Offsets are UTF-16 code units; a selection end below 0 means "no selection".
// Main thread only.
class NoteController {
 public:
  struct Selection {
    int base = -1;
    int extent = -1;
    bool valid() const { return base >= 0 && extent >= 0; }
    int start() const { return base < extent ? base : extent; }
    int end() const { return base < extent ? extent : base; }
    bool operator==(const Selection&) const = default;
  };

  NoteController() = default;
  // The text and masks of a stored note (none gives an empty text), cursor at the end.
  explicit NoteController(const RichNote* note);

  const std::u16string& text() const { return _text; }
  Selection selection() const { return _selection; }
  const std::vector<int>& marks() const { return _marks; }
  std::optional<int> pending() const { return _pending; }

  // Takes a new value, as the text field reports it on every edit or cursor move. The same
  // text with another selection forgets the pending mask; another text reconciles the masks.
  void setValue(std::u16string text, Selection selection);
  void setSelection(Selection selection) { setValue(_text, selection); }

  // Whether the style at the cursor (or over the whole selection) has the flag.
  bool hasFlag(int flag) const;
  // Sets or clears the flag over the selection, or for the next text typed at the cursor.
  void toggleFlag(int flag);

  // The runs to draw: maximal runs of equal mask.
  std::vector<NoteRun> runs() const { return runsOfMasks(_text, _marks); }
  // None when the text is blank after trimming; else a note of the untrimmed runs.
  std::optional<RichNote> toRichNote(const std::optional<std::string>& reference) const;

  // Told after a change of text, selection or masks (not after a toggle at a cursor, which
  // only sets the pending mask).
  void setOnChanged(std::function<void()> fn) { _onChanged = std::move(fn); }

 private:
  int _markAt(int i) const;
  void _reconcile(std::u16string_view oldText, std::u16string_view newText);
  void _changed();

  std::u16string _text;
  Selection _selection;
  std::vector<int> _marks;
  std::optional<int> _pending;
  std::function<void()> _onChanged;
};

}  // namespace detail

// A note anchor over whole verses (0-based indexes, raised to at least 0, in order).
NoteAnchor verseAnchor(int firstIndex, int lastIndex);
// The anchor of a word selection in a Bible chapter: 1-based verse numbers become 0-based
// indexes; the start of the first word and the end of the last.
NoteAnchor wordAnchor(const WordSelection& selection);
std::string wordNoteKey(std::string_view itemKey, const WordSelection& selection);
// The anchor of a word selection over the units of a prose page: the unit numbers as they are
// (paragraph n of a book chapter is unit n + 1), the start of the first word and the end of the
// last; each number raised to at least 0.
NoteAnchor unitAnchor(const WordSelection& selection);

// One anchored note of a passage.
struct PassageNote {
  std::string key;
  RichNote note;
  NoteAnchor anchor;
};
// Whether notes on part of the item can exist (Bible and book chapters, Sabbath School days and
// teacher comments).
bool hasAnchoredNotes(std::string_view itemKey);
// The non-blank anchored notes of a passage, ordered by anchor; keys whose anchor does not
// parse are skipped.
std::vector<PassageNote> passageNotes(const AppState& state, std::string_view itemKey);

// The runs a note is displayed with: one per span, in order.
std::vector<NoteRun> richNoteSpan(const RichNote& note);

// What a note card shows of a note: its runs up to the end of its `kNotePreviewLines`th line
// and at most `kNotePreviewUnits` UTF-16 units, never half a surrogate pair. When text other
// than white space follows the cut, the white space before the cut is dropped and "…" ends the
// last run. The work is bounded by the preview, not by the note.
inline constexpr std::size_t kNotePreviewUnits = 480;
inline constexpr int kNotePreviewLines = 6;
std::vector<NoteRun> notePreviewRuns(const RichNote& note);

// The editor's compact layout: the window height less the bottom inset is below 400 × s, where
// s is the text scale clamped to [1, 4].
bool noteEditorCompact(double windowHeight, double bottomInset, double textScale);

}  // namespace cv
