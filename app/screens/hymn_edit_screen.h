// The hymn editor: the title, each verse and the chorus of one hymn in one language, saved as
// this device's edit or reverted to the built-in text.
#pragma once

#include <gtkmm.h>

#include <vector>

#include "app_state.h"
#include "routes/screen_context.h"
#include "screens/hymn_edit_model.h"
#include "widgets/cv_app_bar.h"
#include "widgets/cv_icon_button.h"

namespace cv {

// Main thread only. The fields start from the stored edit, else the built-in text; their count
// is fixed. Save and Revert close the editor; Back discards the changes without asking.
class HymnEditScreen : public Gtk::Box {
 public:
  HymnEditScreen(ScreenContext& context, HymnEditTarget target);

  Gtk::Entry& titleField() { return _title; }
  // The verse fields, in order, and the chorus field.
  const std::vector<Gtk::TextView*>& verseFields() const { return _verses; }
  Gtk::TextView& chorusField() { return _chorus; }
  CvAppBar& appBar() { return _bar; }
  Gtk::Button& saveButton() { return _save; }
  // Shown only while the hymn has a stored edit in this language.
  CvIconButton& revertButton() { return *_revert; }

  void save();
  void revert();

 protected:

 private:
  // A labelled multi-line field that shows `minLines` to `maxLines` lines and grows with its text.
  Gtk::TextView& _addArea(const std::string& label, const std::u16string& value, int minLines, int maxLines,
                          Gtk::TextView* view = nullptr);
  void _close();

  ScreenContext _context;
  HymnEditTarget _target;
  CvAppBar _bar;
  CvIconButton* _revert = nullptr;
  Gtk::Button _save;
  Gtk::ScrolledWindow _scroll;
  Gtk::Box _pad{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _column{Gtk::ORIENTATION_VERTICAL, 16};
  Gtk::Entry _title;
  std::vector<Gtk::TextView*> _verses;
  Gtk::TextView _chorus;
};

}  // namespace cv
