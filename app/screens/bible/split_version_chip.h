// The chip of split view's second version: it names the version, a press changes it and its
// close control drops it.
#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>

#include "widgets/cv_icon.h"

namespace cv {

// Main thread only. The chip shows what it is told; the reader decides what a press and the
// close control do.
class SplitVersionChip : public Gtk::Box {
 public:
  SplitVersionChip(std::function<void()> onPress, std::function<void()> onClose);

  // "<abbreviation> · <name>".
  void setLabel(const std::string& text);
  std::string labelText() const { return _label.get_text(); }
  Gtk::Button& pressTarget() { return _press; }
  Gtk::Button& closeButton() { return _close; }

 private:
  Gtk::Button _press;
  Gtk::Box _content{Gtk::ORIENTATION_HORIZONTAL, 6};
  CvIcon _icon;
  Gtk::Label _label;
  Gtk::Button _close;
  CvIcon _closeIcon;
};

}  // namespace cv
