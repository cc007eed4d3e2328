// A flat round button showing one icon glyph, with a tooltip.
#pragma once

#include <gtkmm.h>

#include <string>

#include "widgets/cv_icon.h"

namespace cv {

class CvIconButton : public Gtk::Button {
 public:
  CvIconButton(char32_t codePoint, const std::string& tooltip, CvIconFont font = CvIconFont::material,
               double size = 24);
  CvIcon& icon() { return _icon; }

 private:
  CvIcon _icon;
};

}  // namespace cv
