// The app-bar note button of a passage: opens the editor on the passage's own note.
#pragma once

#include <gtkmm.h>

#include <string>

#include "app_state.h"
#include "widgets/cv_icon_button.h"

namespace cv {

// A filled edit-note icon in the secondary colour while the passage has a note, an add-note
// icon otherwise; follows AppState. Main thread only; `state` outlives the button.
class NoteAction : public CvIconButton {
 public:
  static constexpr char32_t kHasNoteGlyph = 0xE745;  // edit_note
  static constexpr char32_t kAddNoteGlyph = 0xE89C;  // note_add

  NoteAction(AppState& state, std::string itemKey, std::string title);

  bool showsNote() const { return _hasNote; }
  // The heading the editor opens with; follows the passage's title when that changes.
  const std::string& title() const { return _title; }
  void setTitle(std::string title) { _title = std::move(title); }

 protected:
  void on_clicked() override;

 private:
  void _update();

  AppState& _state;
  std::string _itemKey;
  std::string _title;
  bool _hasNote = false;
  AppState::Subscription _watch;
};

}  // namespace cv
