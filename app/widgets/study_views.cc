// The study sheet's shared small views.
#include "widgets/study_views.h"

#include <glib.h>

#include "app_state.h"
#include "widgets/reading_fonts_model.h"

namespace cv {

// Builds the small widgets the study views share, a spinner over a message and a wrapped, centred
// message, sets a label's reading typeface and uppercases text. Both builders return managed
// widgets that are already shown, so the caller only has to add them to a container, which then
// owns them.
Gtk::Widget& makeStudyLoading(const std::string& message) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  box->set_name("studyLoading");
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->set_margin_top(32);
  box->set_margin_bottom(32);
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_size_request(28, 28);
  spinner->start();
  box->pack_start(*spinner, Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(message);
  label->get_style_context()->add_class("cv-muted");
  box->pack_start(*label, Gtk::PACK_SHRINK);
  box->show_all();
  return *box;
}

Gtk::Widget& makeStudyEmpty(const std::string& message) {
  auto* label = Gtk::make_managed<Gtk::Label>(message);
  label->set_name("studyEmpty");
  label->set_halign(Gtk::ALIGN_CENTER);
  label->set_valign(Gtk::ALIGN_CENTER);
  label->set_justify(Gtk::JUSTIFY_CENTER);
  label->set_line_wrap(true);
  label->set_margin_top(32);
  label->set_margin_bottom(32);
  label->set_margin_start(24);
  label->set_margin_end(24);
  label->get_style_context()->add_class("cv-variant");
  label->show();
  return *label;
}

void applyReadingFont(Gtk::Label& label, const AppState& app) {
  const std::string families = joinFamilies(readingFamilyList(app.typeface()));
  if (families.empty()) {
    // An empty list replaces attributes set by an earlier call, so the label falls back to its
    // inherited font.
    Pango::AttrList none;
    label.set_attributes(none);
    return;
  }
  // Only the family is set, so size and weight still come from the label's style.
  Pango::AttrList attrs;
  Pango::Attribute family = Pango::Attribute::create_attr_family(families);
  attrs.insert(family);
  label.set_attributes(attrs);
}

std::string upperCased(const std::string& text) {
  // The result can be longer than the input ("ß" becomes "SS"), and the caller must free it.
  gchar* up = g_utf8_strup(text.c_str(), -1);
  std::string out = up;
  g_free(up);
  return out;
}

}  // namespace cv
