// A full-width banner above the page: a leading icon, a message and one action.
#pragma once

#include <gtkmm.h>

#include <string>

#include "widgets/cv_icon.h"

namespace cv {

class CvBanner : public Gtk::Box {
 public:
  CvBanner(char32_t icon, CvIconFont iconFont, const std::string& message, const std::string& actionLabel);

  void setMessage(const std::string& message);
  std::string message() const { return _message.get_text(); }
  Gtk::Button& actionButton() { return _action; }
  sigc::signal<void()>& signal_action() { return _actionSignal; }

 private:
  Gtk::Box _row{Gtk::ORIENTATION_HORIZONTAL};
  CvIcon _icon;
  Gtk::Label _message;
  Gtk::Button _action;
  sigc::signal<void()> _actionSignal;
};

}  // namespace cv
