// The column page and its rows.
#include "screens/settings/column_page.h"

#include <glib.h>

#include <optional>
#include <utility>
#include <vector>

#include "theme.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_wrap_label.h"

namespace cv {

// Builds a settings page as a title bar above one scrolling column, which the add and append
// helpers fill from top to bottom in call order. Headings are upper-cased and drawn as text
// blocks, as are the texts of a row. A row starts as a single text block and is rebuilt around a
// real box only when a trailing area or a subtitle widget is asked for.
std::string cvUpperCase(const std::string& text) {
  gchar* up = g_utf8_strup(text.c_str(), -1);
  std::string out = up;
  // GLib allocated the upper-cased text, so it is freed here, after the copy into the string.
  g_free(up);
  return out;
}

namespace {

// The gaps around a divider, above and below a heading.
constexpr int kDividerGap = 8;
constexpr int kHeadingAbove = 18;
constexpr int kHeadingBelow = 8;

}  // namespace

ColumnPage::ColumnPage(const std::string& name, const std::string& title, double maxWidth)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _bar(title) {
  set_name(name);
  get_style_context()->add_class("cv-page");
  pack_start(_bar, Gtk::PACK_SHRINK);
  _scroller.set_name(name + "Scroller");
  // With no horizontal scrolling the column has to fit the page's width, so long texts must wrap.
  _scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Page Down and Page Up scroll the column while nothing inside it has the focus.
  _scroller.set_can_focus(true);
  // Packed from the end, so the bottom inset stays below everything append later packs from the
  // start.
  _column.pack_end(_end, Gtk::PACK_SHRINK);
  cvBindPagePadding(_column, CvInsets{16, 8, 16, 16}, maxWidth);
  cvBindBottomInset(_end);
  _scroller.add(_column);
  pack_start(_scroller, Gtk::PACK_EXPAND_WIDGET);
}

// Takes the focus for the scroller only if it is not already inside this page, so a focused child
// keeps it when the page is mapped again. Without a toplevel window there is no focus to check.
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

// The gap of 8 + 18 = 26 below the drawn divider matches a separate divider followed by a heading:
// 8 under the line, then 18 above the text. The block is managed, and the caller sets its margins
// and places it.
CvTextBlock& columnHeading(const std::string& text, bool dividerAbove) {
  std::vector<CvTextPart> parts;
  if (dividerAbove) {
    parts.push_back(CvTextPart::divider(CvTextColor::token(&CvTokens::divider), 1));
  }
  parts.push_back({.key = "heading",
                   .text = cvUpperCase(text),
                   .look = CvTextLook::sectionLabel(CvTextColor::scheme(&ColorScheme::primary)),
                   .gapAbove = kDividerGap + kHeadingAbove});
  return *Gtk::make_managed<CvTextBlock>(std::move(parts));
}

CvTextBlock& ColumnPage::addHeading(const std::string& text) {
  CvTextBlock& heading = columnHeading(text);
  heading.set_margin_top(kHeadingAbove);
  heading.set_margin_bottom(kHeadingBelow);
  append(heading);
  return heading;
}

CvTextBlock& ColumnPage::addDividedHeading(const std::string& text) {
  CvTextBlock& heading = columnHeading(text, true);
  heading.set_margin_top(kDividerGap);
  heading.set_margin_bottom(kHeadingBelow);
  append(heading);
  return heading;
}

Gtk::Separator& ColumnPage::addDivider(int thickness) {
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  divider->set_margin_top(kDividerGap);
  divider->set_margin_bottom(kDividerGap);
  // A thickness of 1 keeps the separator's natural height; 3 requests a height of 3 and leaves the
  // width, as -1, to the column.
  if (thickness > 1) divider->set_size_request(-1, thickness);
  append(*divider);
  return *divider;
}

Gtk::Label& ColumnPage::addParagraph(const std::string& text, const std::string& extraClass) {
  auto* label = Gtk::make_managed<CvWrapLabel>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word when it is wider than the line, so a long unbroken string cannot widen
  // the column.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_max_width_chars(1);  // wraps at the column's width, however long the text
  label->set_hexpand(true);
  if (!extraClass.empty()) label->get_style_context()->add_class(extraClass);
  append(*label);
  return *label;
}

namespace {

constexpr int kIconSize = 22;
constexpr int kIconGap = 16;
constexpr int kLineGap = 2;
// A row's padding, as .cv-list-row pads it.
constexpr int kRowPadX = 16;
constexpr int kRowPadY = 4;
constexpr int kRowMargin = 6;
constexpr const char* kTitle = "title";
constexpr const char* kSubtitle = "subtitle";

std::vector<CvTextPart> rowTexts(const std::string& title, const std::string& subtitle) {
  std::vector<CvTextPart> parts{
      {.key = kTitle,
       .text = title,
       .look = {.size = 15, .color = CvTextColor::scheme(&ColorScheme::onSurface)}}};
  // An empty subtitle adds no part at all, so its gap does not leave the title off centre.
  if (!subtitle.empty()) {
    parts.push_back({.key = kSubtitle,
                     .text = subtitle,
                     .look = {.size = 13, .color = CvTextColor::token(&CvTokens::muted)},
                     .gapAbove = kLineGap});
  }
  return parts;
}

}  // namespace

// A glyph of 0 means no leading icon. Glyph and font are kept because setSubtitleWidget later has
// to make the icon again as a widget.
ColumnRow::ColumnRow(const std::string& name, char32_t glyph, const std::string& title,
                     const std::string& subtitle, CvIconFont font)
    : _glyph(glyph),
      _font(font),
      _text(rowTexts(title, subtitle),
            glyph != 0
                ? std::optional(CvTextLead::icon(
                      glyph, font, kIconSize, CvTextColor::scheme(&ColorScheme::primary), kIconGap))
                : std::nullopt) {
  set_name(name);
  get_accessible()->set_name(title);
  if (!subtitle.empty()) get_accessible()->set_description(subtitle);
  _text.set_margin_start(kRowPadX);
  _text.set_margin_end(kRowPadX);
  // Vertically 6 + 4 = 10, the same as the boxed form's margin of 6 plus the list row's padding of
  // 4, so a row keeps its place when it is boxed.
  _text.set_margin_top(kRowMargin + kRowPadY);
  _text.set_margin_bottom(kRowMargin + kRowPadY);
  _trailing.set_valign(Gtk::ALIGN_CENTER);
  add(_text);
}

std::string ColumnRow::title() const { return _text.text(kTitle); }

std::string ColumnRow::subtitle() const { return _text.text(kSubtitle); }

// Moves the text block from the row into a box, once; later calls find the box already placed and
// return. The block has to leave the row first, since a widget can have only one parent.
void ColumnRow::_boxed() {
  if (_box.get_parent() != nullptr) return;
  remove();
  // The box's list-row class and margins now supply this spacing, so keeping it on the text would
  // count it twice.
  _text.set_margin_start(0);
  _text.set_margin_end(0);
  _text.set_margin_top(0);
  _text.set_margin_bottom(0);
  _box.get_style_context()->add_class("cv-list-row");
  _box.set_margin_top(kRowMargin);
  _box.set_margin_bottom(kRowMargin);
  _box.pack_start(_text, Gtk::PACK_EXPAND_WIDGET);
  add(_box);
  // Shown explicitly because the row may be boxed after the page's show_all has run.
  _box.show();
}

// The trailing box is packed on the first call, and later calls return the same one, so what
// callers add collects in it.
Gtk::Box& ColumnRow::trailing() {
  _boxed();
  if (_trailing.get_parent() == nullptr) {
    _box.pack_end(_trailing, Gtk::PACK_SHRINK);
    _trailing.show();
  }
  return _trailing;
}

// Splits the drawn block into an icon widget beside a column holding the title and the given
// widget. It expects the text block directly inside the box, so it is for one call per row.
void ColumnRow::setSubtitleWidget(Gtk::Widget& widget) {
  _boxed();
  // The icon beside the title and the widget together, as it stands beside the drawn texts.
  auto* icon = Gtk::make_managed<CvIcon>(_glyph, _font, kIconSize);
  icon->get_style_context()->add_class("cv-primary");
  icon->set_valign(Gtk::ALIGN_CENTER);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kLineGap);
  texts->set_valign(Gtk::ALIGN_CENTER);
  _box.remove(_text);
  _text.setLead(std::nullopt);
  // The title is read out of the block before its parts are replaced; the drawn subtitle goes, as
  // the widget stands in its place.
  _text.setParts(rowTexts(_text.text(kTitle), {}));
  texts->pack_start(_text, Gtk::PACK_SHRINK);
  texts->pack_start(widget, Gtk::PACK_SHRINK);
  _box.pack_start(*icon, Gtk::PACK_SHRINK);
  _box.pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  // The trailing box may have been packed earlier, so the icon and texts are moved to the front of
  // the child list whichever call came first.
  _box.reorder_child(*icon, 0);
  _box.reorder_child(*texts, 1);
  icon->show();
  texts->show();
  _text.show();
}

}  // namespace cv
