// The note editor dialog: a short note with bold, italic and underline, stored under a note key.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "data/word_selection.h"
#include "platform/future.h"

namespace cv {

class AppState;

// Opens the editor for `noteKey` over the screen of `context` and completes when it closes.
// The heading is `reference`, else the stored note's reference, else `title`. Save stores the
// note (a blank text removes it); Delete, shown when a non-blank note existed, removes it;
// Cancel, Escape and the scrim discard the edits. Main thread only; `state` outlives the dialog.
Future<void> showNoteEditor(Gtk::Widget& context, AppState& state, const std::string& noteKey, const std::string& title,
                            const std::optional<std::string>& reference = std::nullopt);

// The editor for verses firstIndex..lastIndex (0-based) of the item, with `reference` as title
// and reference.
Future<void> showVerseNoteEditor(Gtk::Widget& context, AppState& state, const std::string& itemKey,
                                 const std::string& reference, int firstIndex, int lastIndex);

// The editor for a word selection of the item (verse numbers 1-based, UTF-16 offsets).
Future<void> showWordNoteEditor(Gtk::Widget& context, AppState& state, const std::string& itemKey,
                                const std::string& reference, const WordSelection& selection);

}  // namespace cv
