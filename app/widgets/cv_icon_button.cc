// Icon buttons.
#include "widgets/cv_icon_button.h"

namespace cv {

// Puts a CvIcon member inside a button without relief, and sets a tooltip only when its text is
// not empty.
CvIconButton::CvIconButton(char32_t codePoint, const std::string& tooltip, CvIconFont font, double size)
    : _icon(codePoint, font, size) {
  get_style_context()->add_class("cv-icon-button");
  set_relief(Gtk::RELIEF_NONE);
  set_valign(Gtk::ALIGN_CENTER);
  if (!tooltip.empty()) set_tooltip_text(tooltip);
  add(_icon);
  _icon.show();
}

}  // namespace cv
