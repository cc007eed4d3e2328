// The hymn editor: the title, each verse and the chorus of one hymn in one language, saved as
// this device's edit or reverted to the built-in text.
#pragma once

#include <gtkmm.h>

#include <vector>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/hymns/hymn_edit_model.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_icon_button.h"

namespace cv {

// Main thread only. The fields start from the stored edit, else the built-in text; verse fields
// can be added (one emptied and saved is gone, so it can be brought back). Save closes the
// editor, or says why the text cannot be stored and stays; Revert asks first, then closes;
// Back discards the changes without asking.
class HymnEditScreen : public Gtk::Box {
 public:
  HymnEditScreen(ScreenContext& context, HymnEditTarget target);

  Gtk::Entry& titleField() { return _title; }
  // The verse fields, in order, and the chorus field.
  const std::vector<Gtk::TextView*>& verseFields() const { return _verses; }
  Gtk::TextView& chorusField() { return _chorus; }
  Gtk::Button& addVerseButton() { return _addVerse; }
  // Why the last save was refused; hidden while there is nothing to say.
  Gtk::Label& problemLabel() { return _problem; }
  CvAppBar& appBar() { return _bar; }
  Gtk::Button& saveButton() { return _save; }
  // Shown only while the hymn has a stored edit in this language.
  CvIconButton& revertButton() { return *_revert; }

  // Stores the edit and closes, or shows the problem and returns false.
  bool save();
  // Asks, then reverts and closes when the user confirms.
  void revert();
  void addVerse();

 protected:

 private:
  // A labelled multi-line field that shows `minLines` to `maxLines` lines and grows with its text.
  Gtk::TextView& _addArea(Gtk::Box& into, const std::string& label, const std::u16string& value, int minLines,
                          int maxLines, Gtk::TextView* view = nullptr);
  Gtk::TextView& _addVerseField(const std::u16string& value);
  void _revertNow();
  void _close();

  ScreenContext _context;
  HymnEditTarget _target;
  CvAppBar _bar;
  CvIconButton* _revert = nullptr;
  Gtk::Button _save;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _pad{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL, 16};
  Gtk::Label _problem;
  Gtk::Entry _title;
  Gtk::Box _verseBox{Gtk::ORIENTATION_VERTICAL, 16};
  std::vector<Gtk::TextView*> _verses;
  std::size_t _startVerses = 0;
  Gtk::Button _addVerse;
  Gtk::TextView _chorus;
};

}  // namespace cv
