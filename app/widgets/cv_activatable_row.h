// A focusable area that acts like a button around any content, including widgets with their own
// windows (rich text): a primary click, Enter or Space activates it.
#pragma once

#include <gtkmm.h>

namespace cv {

class CvActivatableRow : public Gtk::EventBox {
 public:
  CvActivatableRow();

  // Runs the handlers as a click would.
  void activateRow() { _activated.emit(); }
  sigc::signal<void()>& signal_activated() { return _activated; }

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  bool _pressed = false;
  sigc::signal<void()> _activated;
};

}  // namespace cv
