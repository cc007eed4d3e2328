// The chip that shows the primary Bible version and opens its picker.
#pragma once

#include <gtkmm.h>

#include "app_state.h"
#include "routes/screen_context.h"

namespace cv {

// Main thread only. Label: abbreviation · name of the primary version, empty when it is not
// available; it follows the state. A click opens showBibleVersionPicker.
class BibleVersionChip : public Gtk::Button {
 public:
  explicit BibleVersionChip(ScreenContext& context);

  const Glib::ustring& labelText() const { return _text; }

 protected:
  void on_clicked() override;

 private:
  void _refresh();

  ScreenContext _context;
  Gtk::Box _box{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Label _label;
  Glib::ustring _text;
  AppState::Subscription _sub;
};

}  // namespace cv
