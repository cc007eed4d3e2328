// System back and Escape for a window: Alt+Left and the mouse back button (button 8) send a
// back request to the root navigator; Escape closes the top sheet or dialog.
#pragma once

#include <gtkmm.h>

#include "platform/scoped_connection.h"

namespace cv {

class CvNavigator;

class CvBackKeys : public sigc::trackable {
 public:
  // Both must outlive this object.
  CvBackKeys(Gtk::Window& window, CvNavigator& root);
  ~CvBackKeys();
  CvBackKeys(const CvBackKeys&) = delete;
  CvBackKeys& operator=(const CvBackKeys&) = delete;

  // What the keys do, callable directly: back gives the root navigator's handleBack, Escape
  // dismisses the top modal. Each says whether something handled it.
  bool back();
  bool escape();

 private:
  bool onKey(GdkEventKey* event);
  bool onButton(GdkEventButton* event);

  Gtk::Window& _window;
  CvNavigator& _root;
  ScopedConnection _key;
  ScopedConnection _button;
};

// The modal on top among all navigators inside `toplevel`, or nullptr.
class CvModal;
CvModal* cvTopModalIn(Gtk::Widget& toplevel);

}  // namespace cv
