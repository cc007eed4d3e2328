// The note cards at the end of a passage: its own note, then its notes on verses and words.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "app_state.h"
#include "models/records.h"
#include "widgets/cv_row_box.h"
#include "widgets/note_editor_model.h"

namespace cv {

// Shows nothing (zero size) when the passage has no note. Rebuilds only when the passage's
// notes change. Tapping a card opens the note editor on that card's note. Main thread only;
// `state` outlives the card.
class NoteCard : public CvRowBox {
 public:
  NoteCard(AppState& state, std::string itemKey, std::string title);

  // The note keys of the cards shown, in order.
  std::vector<std::string> noteKeys() const;
  // Opens the editor as a tap on card `index` does.
  void openCard(std::size_t index);

  // Pango attributes for runs over the UTF-8 form of their joined text.
  static Pango::AttrList attributesOf(const std::vector<NoteRun>& runs);

 private:
  // A card holds its note's bounded preview (notePreviewRuns), never the whole note: a long
  // note is read in the editor.
  struct Shown {
    std::string key;
    std::string title;
    std::optional<std::string> ref;
    std::vector<NoteRun> preview;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> _collect() const;
  void _refresh();
  Gtk::Widget& _buildCard(const Shown& shown);

  AppState& _state;
  std::string _itemKey;
  std::string _title;
  std::vector<Shown> _shown;
  AppState::Subscription _watch;
};

}  // namespace cv
