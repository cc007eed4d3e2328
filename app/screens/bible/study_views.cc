// The study sheet's shared small views.
#include "screens/bible/study_views.h"
#include "widgets/cv_wrap_label.h"

#include <glib.h>

#include "app_state.h"
#include "widgets/cv_state_view.h"
#include "text/reading_fonts_model.h"

namespace cv {

// Builds the loading and empty placeholders and offers two text helpers, one for a label's font
// and one for capitals. Both placeholders are managed widgets, so the container they are added to
// owns them.
Gtk::Widget& makeStudyLoading(const std::string& message) {
  auto* view = Gtk::make_managed<CvStateView>();
  view->set_name("studyLoading");
  view->showLoading(message);
  view->show();
  return *view;
}

Gtk::Widget& makeStudyEmpty(const std::string& message) {
  auto* label = Gtk::make_managed<CvWrapLabel>(message);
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
  // No family list means the platform font. Setting an empty list, rather than returning early,
  // clears a family set by an earlier call.
  if (families.empty()) {
    Pango::AttrList none;
    label.set_attributes(none);
    return;
  }
  Pango::AttrList attrs;
  Pango::Attribute family = Pango::Attribute::create_attr_family(families);
  attrs.insert(family);
  label.set_attributes(attrs);
}

std::string upperCased(const std::string& text) {
  // GLib allocates the result, so it is copied into `out` before being freed. The -1 means the
  // input is read up to its terminating null.
  gchar* up = g_utf8_strup(text.c_str(), -1);
  std::string out = up;
  g_free(up);
  return out;
}

}  // namespace cv
