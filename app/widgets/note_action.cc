// The app-bar note button.
#include "widgets/note_action.h"

#include "l10n.h"
#include "widgets/cv_theme_host.h"
#include "widgets/note_editor.h"

namespace cv {

// Keeps the glyph and the selected class in step with whether the item has a note, working both
// out again on each AppState notification.
NoteAction::NoteAction(AppState& state, std::string itemKey, std::string title)
    : CvIconButton(kAddNoteGlyph, L::get("note")),
      _state(state),
      _itemKey(std::move(itemKey)),
      _title(std::move(title)) {
  set_name("noteAction");
  get_style_context()->add_class("cv-note-action");
  _update();
  _watch = _state.listen([this] { _update(); });
}

void NoteAction::_update() {
  _hasNote = _state.hasNote(_itemKey);
  icon().setGlyph(_hasNote ? kHasNoteGlyph : kAddNoteGlyph);
  if (_hasNote) {
    get_style_context()->add_class("cv-selected");
  } else {
    get_style_context()->remove_class("cv-selected");
  }
}

void NoteAction::on_clicked() {
  CvIconButton::on_clicked();
  // The title is read at the click, so an earlier setTitle reaches the next editor opened.
  showNoteEditor(*this, _state, _itemKey, _title);
}

}  // namespace cv
