// The column page and its rows.
#include "widgets/column_page.h"

#include <glib.h>

#include "widgets/cv_layout.h"
#include "widgets/cv_wrap_label.h"

namespace cv {

// Builds a page as a bar above a vertically scrolling column, and the rows that go in it.
// Headings, dividers and paragraphs all pass through append, so the order of the calls is their
// order from top to bottom. A row sets its icon beside a title stacked over a subtitle. When the
// page is mapped, focus goes to the scroller unless a widget inside the page already has it.
std::string cvUpperCase(const std::string& text) {
  // The returned string is newly allocated, so it is copied before g_free releases it.
  gchar* up = g_utf8_strup(text.c_str(), -1);
  std::string out = up;
  g_free(up);
  return out;
}

ColumnPage::ColumnPage(const std::string& name, const std::string& title, double maxWidth)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _bar(title) {
  set_name(name);
  get_style_context()->add_class("cv-page");
  pack_start(_bar, Gtk::PACK_SHRINK);
  _scroller.set_name(name + "Scroller");
  _scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Page Down and Page Up scroll the column while nothing inside it has the focus.
  _scroller.set_can_focus(true);
  // Packed from the end, so it stays below everything that append later packs from the start.
  _column.pack_end(_end, Gtk::PACK_SHRINK);
  cvBindPagePadding(_column, CvInsets{16, 8, 16, 16}, maxWidth);
  cvBindBottomInset(_end);
  _scroller.add(_column);
  pack_start(_scroller, Gtk::PACK_EXPAND_WIDGET);
}

void ColumnPage::on_map() {
  Gtk::Box::on_map();
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window == nullptr) return;
  Gtk::Widget* focus = window->get_focus();
  if (focus == nullptr || !focus->is_ancestor(*this)) _scroller.grab_focus();
}

Gtk::Widget& ColumnPage::append(Gtk::Widget& widget) {
  _column.pack_start(widget, Gtk::PACK_SHRINK);
  return widget;
}

Gtk::Label& ColumnPage::addHeading(const std::string& text) {
  auto* label = Gtk::make_managed<CvWrapLabel>(cvUpperCase(text));
  label->get_style_context()->add_class("cv-section-label");
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_margin_top(18);
  label->set_margin_bottom(8);
  append(*label);
  return *label;
}

Gtk::Separator& ColumnPage::addDivider(int thickness) {
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  divider->set_margin_top(8);
  divider->set_margin_bottom(8);
  // -1 leaves the width to the column; a thickness of 1 or less keeps the theme's own height.
  if (thickness > 1) divider->set_size_request(-1, thickness);
  append(*divider);
  return *divider;
}

Gtk::Label& ColumnPage::addParagraph(const std::string& text, const std::string& extraClass) {
  auto* label = Gtk::make_managed<CvWrapLabel>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_max_width_chars(1);  // wraps at the column's width, however long the text
  label->set_hexpand(true);
  if (!extraClass.empty()) label->get_style_context()->add_class(extraClass);
  append(*label);
  return *label;
}

ColumnRow::ColumnRow(const std::string& name, char32_t glyph, const std::string& title, const std::string& subtitle,
                     CvIconFont font)
    : _icon(glyph, font, 22), _title(title), _subtitle(subtitle) {
  set_name(name);
  _box.get_style_context()->add_class("cv-list-row");
  _box.set_margin_top(6);
  _box.set_margin_bottom(6);
  _icon.get_style_context()->add_class("cv-primary");
  _icon.set_valign(Gtk::ALIGN_CENTER);
  _box.pack_start(_icon, Gtk::PACK_SHRINK);
  _title.set_name(name + "Title");
  _title.get_style_context()->add_class("cv-row-title");
  _title.set_xalign(0);
  _title.set_line_wrap(true);
  _subtitle.set_name(name + "Subtitle");
  _subtitle.get_style_context()->add_class("cv-row-subtitle");
  _subtitle.set_xalign(0);
  _subtitle.set_line_wrap(true);
  // show_all passes over an empty subtitle, so no blank line stands under the title.
  _subtitle.set_no_show_all(subtitle.empty());
  _texts.set_valign(Gtk::ALIGN_CENTER);
  _texts.pack_start(_title, Gtk::PACK_SHRINK);
  _texts.pack_start(_subtitle, Gtk::PACK_SHRINK);
  _box.pack_start(_texts, Gtk::PACK_EXPAND_WIDGET);
  _trailing.set_valign(Gtk::ALIGN_CENTER);
  add(_box);
}

Gtk::Box& ColumnRow::trailing() {
  // No parent means not packed yet, so repeated calls pack the box once. It is shown here because
  // show_all may already have run on the row.
  if (_trailing.get_parent() == nullptr) {
    _box.pack_end(_trailing, Gtk::PACK_SHRINK);
    _trailing.show();
  }
  return _trailing;
}

// no_show_all keeps a later show_all from bringing the label back. The label stays in the box, so
// subtitle() still refers to it. A second call adds another widget below the first.
void ColumnRow::setSubtitleWidget(Gtk::Widget& widget) {
  _subtitle.set_no_show_all(true);
  _subtitle.hide();
  _texts.pack_start(widget, Gtk::PACK_SHRINK);
}

}  // namespace cv
