// Banners.
#include "widgets/cv_banner.h"

namespace cv {

// Stacks a row with an icon and a wrapping message above an end-aligned action button, and passes
// the button's click on as the banner's own signal, so an owner connects to the banner and need
// not touch the button.
CvBanner::CvBanner(char32_t icon, CvIconFont iconFont, const std::string& message, const std::string& actionLabel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _icon(icon, iconFont, 22) {
  get_style_context()->add_class("cv-banner");
  set_name("banner");
  _icon.get_style_context()->add_class("cv-banner-icon");
  // Held at the top, the icon stays beside the first line when a long message wraps.
  _icon.set_valign(Gtk::ALIGN_START);
  _icon.set_margin_top(2);
  _icon.set_margin_end(16);
  _message.set_text(message);
  _message.set_line_wrap(true);
  _message.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  _message.set_xalign(0);
  _message.set_hexpand(true);
  _message.set_margin_end(8);
  _row.pack_start(_icon, Gtk::PACK_SHRINK);
  _row.pack_start(_message, Gtk::PACK_EXPAND_WIDGET);
  pack_start(_row, Gtk::PACK_SHRINK);
  _action.set_label(actionLabel);
  _action.get_style_context()->add_class("cv-text-button");
  _action.set_halign(Gtk::ALIGN_END);
  _action.set_margin_top(4);
  _action.signal_clicked().connect([this] { _actionSignal.emit(); });
  pack_start(_action, Gtk::PACK_SHRINK);
  show_all();
}

void CvBanner::setMessage(const std::string& message) { _message.set_text(message); }

}  // namespace cv
