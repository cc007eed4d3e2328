// A page that stands in for a screen not built yet: its title bar over an empty page.
#pragma once

#include <gtkmm.h>

#include <string>

#include "widgets/cv_app_bar.h"

namespace cv {

class PlaceholderScreen : public Gtk::Box {
 public:
  // `titleKey` is the string-table key of the screen's title; `name` becomes the widget name
  // (the name of the screen it stands in for).
  PlaceholderScreen(std::string titleKey, const std::string& name);

  const std::string& titleKey() const { return _titleKey; }
  CvAppBar& appBar() { return _bar; }

 private:
  std::string _titleKey;
  CvAppBar _bar;
  Gtk::ScrolledWindow _body;
};

}  // namespace cv
