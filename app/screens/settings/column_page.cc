// The column page and its rows.
#include "screens/settings/column_page.h"

#include <glib.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "theme.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_wrap_label.h"

namespace cv {

std::string cvUpperCase(const std::string& text) {
  gchar* up = g_utf8_strup(text.c_str(), -1);
  std::string out = up;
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
  _scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Page Down and Page Up scroll the column while nothing inside it has the focus.
  _scroller.set_can_focus(true);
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

CvSectionHeading& ColumnPage::addHeading(const std::string& text) {
  auto* heading = Gtk::make_managed<CvSectionHeading>(text);
  heading->set_margin_top(kHeadingAbove);
  heading->set_margin_bottom(kHeadingBelow);
  append(*heading);
  return *heading;
}

CvSectionHeading& ColumnPage::addDividedHeading(const std::string& text) {
  auto* heading = Gtk::make_managed<CvSectionHeading>(text, true);
  heading->set_margin_top(kDividerGap);
  heading->set_margin_bottom(kHeadingBelow);
  append(*heading);
  return *heading;
}

Gtk::Separator& ColumnPage::addDivider(int thickness) {
  auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  divider->set_margin_top(kDividerGap);
  divider->set_margin_bottom(kDividerGap);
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

namespace {

// The look of `context` with `cssClass` added, as a child node of that class would have it.
void lookOf(const Glib::RefPtr<Gtk::StyleContext>& context, const char* cssClass, Gdk::RGBA& color,
            Pango::FontDescription* font) {
  context->context_save();
  context->add_class(cssClass);
  const Gtk::StateFlags state = context->get_state();
  color = context->get_color(state);
  if (font != nullptr) *font = context->get_font(state);
  context->context_restore();
}

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Gdk::RGBA& color) {
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
}

// The longest word of `text`, in characters, capped as a wrapping label's narrowest width is.
int longestWord(const std::string& text) {
  long narrowest = 2, run = 0;
  for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    run = g_unichar_isspace(g_utf8_get_char(p)) ? 0 : run + 1;
    narrowest = std::max(narrowest, run);
  }
  return static_cast<int>(std::min(narrowest, 24L));
}

constexpr int kIconSize = 22;
constexpr int kIconGap = 16;
constexpr int kLineGap = 2;

}  // namespace

CvRowText::CvRowText(char32_t glyph, CvIconFont font, const std::string& title,
                     const std::string& subtitle)
    : Glib::ObjectBase("CvRowText"),
      Gtk::Widget(),
      _glyph(glyph),
      _font(font),
      _title(title),
      _subtitle(subtitle) {
  set_has_window(false);
  set_redraw_on_allocate(true);
}

void CvRowText::titleOnly() {
  _glyph = 0;
  _subtitle.clear();
  _icon.reset();
  _subtitleLayout.reset();
  _stale = true;
  queue_resize();
}

void CvRowText::on_style_updated() {
  Gtk::Widget::on_style_updated();
  _stale = true;
  queue_resize();
}

void CvRowText::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::Widget::on_screen_changed(previous);
  _icon.reset();
  _titleLayout.reset();
  _subtitleLayout.reset();
  _stale = true;
}

void CvRowText::_lookUp(const Glib::RefPtr<Gtk::StyleContext>& context,
                        Pango::FontDescription& titleFont,
                        Pango::FontDescription& subtitleFont) const {
  auto compute = [&](Look& look, Pango::FontDescription& title, Pango::FontDescription& subtitle) {
    lookOf(context, "cv-row-title", look.title, &title);
    lookOf(context, "cv-row-subtitle", look.subtitle, &subtitle);
    lookOf(context, "cv-primary", look.icon, nullptr);
  };
  // Each look asks the style sheets about a node of its own, as dear as restyling one. Rows
  // alike (same sheets, same inherited font and colour, same state and classes) share them.
  const CvThemeHost* host = CvThemeHost::of(*this);
  if (host == nullptr) return compute(_look, titleFont, subtitleFont);
  struct Shared {
    Look look;
    Pango::FontDescription title, subtitle;
  };
  static unsigned sharedGeneration = 0;
  static std::unordered_map<std::string, Shared> shared;
  if (host->generation() != sharedGeneration) {
    shared.clear();
    sharedGeneration = host->generation();
  }
  const Gtk::StateFlags state = context->get_state();
  std::string key = context->get_font(state).to_string() + '\n' +
                    context->get_color(state).to_string() + '\n' +
                    std::to_string(static_cast<int>(state));
  for (const Glib::ustring& cssClass : context->list_classes()) key += '\n' + cssClass;
  auto it = shared.find(key);
  if (it == shared.end()) {
    if (shared.size() >= 64) shared.clear();
    Shared fresh;
    compute(fresh.look, fresh.title, fresh.subtitle);
    it = shared.emplace(std::move(key), std::move(fresh)).first;
  }
  _look = it->second.look;
  titleFont = it->second.title;
  subtitleFont = it->second.subtitle;
}

void CvRowText::_prepare() const {
  if (!_stale) return;
  _stale = false;
  auto* self = const_cast<CvRowText*>(this);
  const Glib::RefPtr<Gtk::StyleContext> context = self->get_style_context();
  Pango::FontDescription titleFont, subtitleFont;
  _lookUp(context, titleFont, subtitleFont);
  auto text = [self](Glib::RefPtr<Pango::Layout>& layout, const std::string& content,
                     const Pango::FontDescription& font) {
    if (!layout) {
      layout = self->create_pango_layout(content);
      layout->set_wrap(Pango::WRAP_WORD);
    } else {
      layout->context_changed();
    }
    layout->set_font_description(font);
  };
  text(_titleLayout, _title, titleFont);
  if (!_subtitle.empty()) text(_subtitleLayout, _subtitle, subtitleFont);
  _geometry = {};
  if (_glyph != 0) {
    if (!_icon) {
      _icon = self->create_pango_layout(Glib::ustring(1, static_cast<gunichar>(_glyph)));
      Pango::FontDescription icon;
      icon.set_family(cvIconFamily(_font));
      icon.set_absolute_size(kIconSize * PANGO_SCALE);
      _icon->set_font_description(icon);
    } else {
      _icon->context_changed();
    }
    _icon->get_pixel_size(_geometry.iconWidth, _geometry.iconHeight);
    _geometry.iconWidth = std::max(_geometry.iconWidth, kIconSize);
    _geometry.iconHeight = std::max(_geometry.iconHeight, kIconSize);
  }
  // The drawn layouts laid out on one line first: that is their natural width, and they stay so
  // while the width given holds them.
  auto widths = [this](const Glib::RefPtr<Pango::Layout>& layout, const std::string& content,
                       int& natural) {
    if (!layout) return;
    layout->set_width(-1);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    natural = w;
    const int charWidth =
        std::max(1, PANGO_PIXELS_CEIL(layout->get_font_description().get_size()) / 2);
    _geometry.naturalText = std::max(_geometry.naturalText, w);
    _geometry.minimumText =
        std::max(_geometry.minimumText, std::min(w, longestWord(content) * charWidth));
    _geometry.lineHeight += h + (_geometry.lineHeight > 0 ? kLineGap : 0);
  };
  widths(_titleLayout, _title, _geometry.titleWidth);
  widths(_subtitleLayout, _subtitle, _geometry.subtitleWidth);
}

Gtk::Border CvRowText::_padding() const {
  const auto context = get_style_context();
  Gtk::Border padding = context->get_padding(context->get_state());
  const Gtk::Border border = context->get_border(context->get_state());
  padding.set_left(padding.get_left() + border.get_left());
  padding.set_right(padding.get_right() + border.get_right());
  padding.set_top(padding.get_top() + border.get_top());
  padding.set_bottom(padding.get_bottom() + border.get_bottom());
  return padding;
}

int CvRowText::_textWidth(int width) const {
  const Gtk::Border p = _padding();
  const int icon = _glyph != 0 ? _geometry.iconWidth + kIconGap : 0;
  return std::max(1, width - p.get_left() - p.get_right() - icon);
}

int CvRowText::_textHeight(int width) const {
  int height = 0;
  for (const auto& [layout, natural] : {std::pair{&_titleLayout, _geometry.titleWidth},
                                        std::pair{&_subtitleLayout, _geometry.subtitleWidth}}) {
    if (!*layout) continue;
    // A left-to-right text that fits keeps its one line: laid out unwrapped, it looks the same.
    const bool fits =
        natural <= width && pango_layout_get_direction((*layout)->gobj(), 0) == PANGO_DIRECTION_LTR;
    const int wanted = fits ? -1 : width * PANGO_SCALE;
    if ((*layout)->get_width() != wanted) (*layout)->set_width(wanted);
    int w = 0, h = 0;
    (*layout)->get_pixel_size(w, h);
    height += h + (height > 0 ? kLineGap : 0);
  }
  return height;
}

Gtk::SizeRequestMode CvRowText::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void CvRowText::get_preferred_width_vfunc(int& minimum, int& natural) const {
  _prepare();
  const Gtk::Border p = _padding();
  const int sides =
      p.get_left() + p.get_right() + (_glyph != 0 ? _geometry.iconWidth + kIconGap : 0);
  minimum = _geometry.minimumText + sides;
  natural = _geometry.naturalText + sides;
}

void CvRowText::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void CvRowText::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  _prepare();
  const Gtk::Border p = _padding();
  minimum = natural =
      std::max(_geometry.iconHeight, _textHeight(_textWidth(width))) + p.get_top() + p.get_bottom();
}

void CvRowText::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // At its natural width: every text on its one line.
  _prepare();
  const Gtk::Border p = _padding();
  minimum = natural =
      std::max(_geometry.iconHeight, _geometry.lineHeight) + p.get_top() + p.get_bottom();
}

bool CvRowText::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _prepare();
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  const auto context = get_style_context();
  context->render_background(cr, 0, 0, width, height);
  context->render_frame(cr, 0, 0, width, height);
  const Gtk::Border p = _padding();
  const int inner = height - p.get_top() - p.get_bottom();
  int x = p.get_left();
  if (_icon) {
    int w = 0, h = 0;
    _icon->get_pixel_size(w, h);
    setSource(cr, _look.icon);
    cr->move_to(x + (_geometry.iconWidth - w) / 2, p.get_top() + (inner - h) / 2);
    _icon->show_in_cairo_context(cr);
    x += _geometry.iconWidth + kIconGap;
  }
  const int textWidth = _textWidth(width);
  int y = p.get_top() + (inner - _textHeight(textWidth)) / 2;
  for (const auto& [layout, color] :
       {std::pair{&_titleLayout, &_look.title}, std::pair{&_subtitleLayout, &_look.subtitle}}) {
    if (!*layout) continue;
    int w = 0, h = 0;
    (*layout)->get_pixel_size(w, h);
    setSource(cr, *color);
    cr->move_to(x, y);
    (*layout)->show_in_cairo_context(cr);
    y += h + kLineGap;
  }
  return false;
}

CvSectionHeading::CvSectionHeading(const std::string& text, bool dividerAbove)
    : Glib::ObjectBase("CvSectionHeading"),
      Gtk::Widget(),
      _text(cvUpperCase(text)),
      _divider(dividerAbove) {
  set_has_window(false);
  set_redraw_on_allocate(true);
  get_style_context()->add_class("cv-section-label");
  get_accessible()->set_name(_text);
}

void CvSectionHeading::on_style_updated() {
  Gtk::Widget::on_style_updated();
  _stale = true;
  queue_resize();
}

void CvSectionHeading::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::Widget::on_screen_changed(previous);
  _layout.reset();
  _stale = true;
}

void CvSectionHeading::_prepare() const {
  if (!_stale) return;
  _stale = false;
  auto* self = const_cast<CvSectionHeading*>(this);
  const Glib::RefPtr<Gtk::StyleContext> context = self->get_style_context();
  const Gtk::StateFlags state = context->get_state();
  _color = context->get_color(state);
  if (_divider) {
    if (const CvThemeHost* host = CvThemeHost::of(*this)) {
      _dividerColor = Gdk::RGBA(host->tokens().divider.hex());
    } else {
      context->context_save();
      context->add_class("cv-divider");
      GdkRGBA* background = nullptr;
      gtk_style_context_get(context->gobj(), static_cast<GtkStateFlags>(state), "background-color",
                            &background, nullptr);
      if (background != nullptr) _dividerColor = Gdk::RGBA(background, false);  // takes the copy
      context->context_restore();
    }
  }
  if (!_layout) {
    _layout = self->create_pango_layout(_text);
    _layout->set_wrap(Pango::WRAP_WORD);
    Pango::AttrList attributes;
    Pango::Attribute spacing = Pango::Attribute::create_attr_letter_spacing(
        static_cast<int>(kSectionLabelLetterSpacing * PANGO_SCALE));
    attributes.insert(spacing);
    _layout->set_attributes(attributes);
  } else {
    _layout->context_changed();
  }
  _layout->set_font_description(context->get_font(state));
  _layout->set_width(-1);
  int w = 0, h = 0;
  _layout->get_pixel_size(w, h);
  _natural = w;
  _lineHeight = h;
  const int charWidth =
      std::max(1, PANGO_PIXELS_CEIL(_layout->get_font_description().get_size()) / 2);
  _minimum = std::min(w, longestWord(_text) * charWidth);
}

int CvSectionHeading::_above() const { return _divider ? 1 + kDividerGap + kHeadingAbove : 0; }

int CvSectionHeading::_textHeight(int width) const {
  // A left-to-right text that fits keeps its one line: laid out unwrapped, it looks the same.
  const bool fits =
      _natural <= width && pango_layout_get_direction(_layout->gobj(), 0) == PANGO_DIRECTION_LTR;
  const int wanted = fits ? -1 : std::max(1, width) * PANGO_SCALE;
  if (_layout->get_width() != wanted) _layout->set_width(wanted);
  int w = 0, h = 0;
  _layout->get_pixel_size(w, h);
  return h;
}

Gtk::SizeRequestMode CvSectionHeading::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void CvSectionHeading::get_preferred_width_vfunc(int& minimum, int& natural) const {
  _prepare();
  minimum = _minimum;
  natural = _natural;
}

void CvSectionHeading::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void CvSectionHeading::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                            int& natural) const {
  _prepare();
  minimum = natural = _above() + _textHeight(width);
}

void CvSectionHeading::get_preferred_height_vfunc(int& minimum, int& natural) const {
  _prepare();
  minimum = natural = _above() + _lineHeight;
}

bool CvSectionHeading::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _prepare();
  const int width = get_allocated_width();
  if (_divider) {
    setSource(cr, _dividerColor);
    cr->rectangle(0, 0, width, 1);
    cr->fill();
  }
  _textHeight(width);
  int w = 0, h = 0;
  _layout->get_pixel_size(w, h);
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  setSource(cr, _color);
  cr->move_to(rtl && _layout->get_width() < 0 ? width - w : 0, _above());
  _layout->show_in_cairo_context(cr);
  return false;
}

ColumnRow::ColumnRow(const std::string& name, char32_t glyph, const std::string& title,
                     const std::string& subtitle, CvIconFont font)
    : _glyph(glyph), _font(font), _text(glyph, font, title, subtitle) {
  set_name(name);
  get_accessible()->set_name(title);
  if (!subtitle.empty()) get_accessible()->set_description(subtitle);
  _text.get_style_context()->add_class("cv-list-row");
  _text.set_margin_top(6);
  _text.set_margin_bottom(6);
  _trailing.set_valign(Gtk::ALIGN_CENTER);
  add(_text);
}

void ColumnRow::_boxed() {
  if (_box.get_parent() != nullptr) return;
  remove();
  _text.get_style_context()->remove_class("cv-list-row");
  _text.set_margin_top(0);
  _text.set_margin_bottom(0);
  _box.get_style_context()->add_class("cv-list-row");
  _box.set_margin_top(6);
  _box.set_margin_bottom(6);
  _box.pack_start(_text, Gtk::PACK_EXPAND_WIDGET);
  add(_box);
  _box.show();
}

Gtk::Box& ColumnRow::trailing() {
  _boxed();
  if (_trailing.get_parent() == nullptr) {
    _box.pack_end(_trailing, Gtk::PACK_SHRINK);
    _trailing.show();
  }
  return _trailing;
}

void ColumnRow::setSubtitleWidget(Gtk::Widget& widget) {
  _boxed();
  // The icon beside the title and the widget together, as it stands beside the drawn texts.
  auto* icon = Gtk::make_managed<CvIcon>(_glyph, _font, kIconSize);
  icon->get_style_context()->add_class("cv-primary");
  icon->set_valign(Gtk::ALIGN_CENTER);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kLineGap);
  texts->set_valign(Gtk::ALIGN_CENTER);
  _box.remove(_text);
  _text.titleOnly();
  texts->pack_start(_text, Gtk::PACK_SHRINK);
  texts->pack_start(widget, Gtk::PACK_SHRINK);
  _box.pack_start(*icon, Gtk::PACK_SHRINK);
  _box.pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  _box.reorder_child(*icon, 0);
  _box.reorder_child(*texts, 1);
  icon->show();
  texts->show();
  _text.show();
}

}  // namespace cv
