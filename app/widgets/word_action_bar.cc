// The word action bar, its buttons and swatches.
#include "widgets/word_action_bar.h"

#include <cmath>

#include "l10n.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_toast_host.h"
#include "widgets/highlight_palette_model.h"
#include "widgets/word_action_bar_model.h"

namespace cv {
namespace {

// Builds a bar with a title and quote, a row of highlight swatches and a row of action buttons,
// then keeps it current without recreating its widgets. An update replaces the stored inputs and
// passes the selection state to the swatches. It restyles the whole bar only when colours or text
// scale differ from those last applied, and otherwise just refreshes the texts. Swatches draw from
// a cached picture, and while mapped the bar is registered with the toast host, if there is one.
constexpr double kSwatchTarget = 40;

void source(const Cairo::RefPtr<Cairo::Context>& cr, Rgb c, double alpha = 1.0) {
  cr->set_source_rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

std::string cssColor(Rgb c) { return c.hex(); }

char32_t styleIcon(HighlightStyle style) {
  switch (style) {
    case HighlightStyle::fill: return selection_icons::kFill;
    case HighlightStyle::underline: return selection_icons::kUnderline;
    case HighlightStyle::strike: return selection_icons::kStrike;
  }
  // Reached only by a value outside the listed styles, which then gets the fill icon.
  return selection_icons::kFill;
}

}  // namespace

// Sets the label's whole attribute list, replacing what was there, so callers pass size, weight,
// slant and colour together.
void styleLabel(Gtk::Label& label, double size, int weight, bool italic, Rgb color) {
  Pango::AttrList attrs;
  // Pango counts in units of 1/PANGO_SCALE, so size 12 becomes 12288. An absolute size is not
  // affected by the font resolution setting, as a point size would be.
  auto sizeAttr = Pango::Attribute::create_attr_size_absolute(
      static_cast<int>(std::lround(size * PANGO_SCALE)));
  attrs.insert(sizeAttr);
  auto weightAttr = Pango::Attribute::create_attr_weight(static_cast<Pango::Weight>(weight));
  attrs.insert(weightAttr);
  if (italic) {
    auto styleAttr = Pango::Attribute::create_attr_style(Pango::STYLE_ITALIC);
    attrs.insert(styleAttr);
  }
  // Pango colours have 16 bits per channel. Multiplying by 257 maps 0 to 0 and 255 to exactly
  // 65535.
  auto colorAttr = Pango::Attribute::create_attr_foreground(
      static_cast<guint16>(color.r * 257), static_cast<guint16>(color.g * 257),
      static_cast<guint16>(color.b * 257));
  attrs.insert(colorAttr);
  // The same attributes set again would still throw the label's layout away, and the bars
  // restyle their labels on every update: each would be shaped and measured anew.
  if (Pango::AttrList current = label.get_attributes();
      current.gobj() != nullptr && pango_attr_list_equal(current.gobj(), attrs.gobj())) {
    return;
  }
  // A label that has no attributes yet has a null list and also arrives here.
  label.set_attributes(attrs);
}

// --- ActionBarButton ---

ActionBarButton::ActionBarButton(char32_t icon, const std::string& label, bool active,
                                 std::function<void()> onTap)
    : _icon(icon, CvIconFont::material, 22), _label(label), _active(active),
      _onTap(std::move(onTap)) {
  set_relief(Gtk::RELIEF_NONE);
  set_size_request(72, -1);
  // A long translation wraps to a second line and is then cut with an ellipsis, rather than
  // widening the button.
  _label.set_justify(Gtk::JUSTIFY_CENTER);
  _label.set_line_wrap(true);
  _label.set_lines(2);
  _label.set_max_width_chars(10);
  _label.set_ellipsize(Pango::ELLIPSIZE_END);
  _box.pack_start(_icon, Gtk::PACK_SHRINK);
  _box.pack_start(_label, Gtk::PACK_SHRINK);
  add(_box);
  signal_clicked().connect([this] {
    if (_onTap) _onTap();
  });
  show_all();
}

void ActionBarButton::apply(const Theme& theme, double textScale) {
  // Colours and scale are kept so that setActive can restyle later without being given the theme.
  _primary = theme.colors.primary;
  _variant = theme.colors.onSurfaceVariant;
  _textScale = textScale;
  const Rgb c = _active ? _primary : _variant;
  _icon.setColor(c);
  styleLabel(_label, 12 * selectionTextScale(textScale), 400, false, c);
}

void ActionBarButton::setActive(bool active) {
  if (active == _active) return;
  _active = active;
  // Uses the colours and scale of the last apply, so apply has to run first for the result to
  // match the theme.
  const Rgb c = _active ? _primary : _variant;
  _icon.setColor(c);
  styleLabel(_label, 12 * selectionTextScale(_textScale), 400, false, c);
}

void ActionBarButton::setIcon(char32_t icon) {
  if (icon != _icon.glyph()) _icon.setGlyph(icon);
}

// --- swatches ---

SwatchBase::SwatchBase(std::function<void()> onTap) : _onTap(std::move(onTap)) {
  // Gives paint usable colours until apply brings the real theme.
  _theme = buildTheme(Brightness::light);
  set_relief(Gtk::RELIEF_NONE);
  get_style_context()->add_class("cv-swatch");
  _area.set_size_request(static_cast<int>(kSwatchTarget), static_cast<int>(kSwatchTarget));
  _area.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    const int w = _area.get_allocated_width(), h = _area.get_allocated_height();
    // Returning true ends the handling of the draw signal. With no area there is nothing to paint
    // and no surface to create.
    if (w <= 0 || h <= 0) return true;
    // The picture is painted only when none is held or the size has changed; otherwise the stored
    // one is copied. A change in how a swatch looks must therefore go through repaint().
    if (!_drawn || w != _drawnWidth || h != _drawnHeight) {
      // A surface like the window's, so drawing it again is one copy on the same side.
      _drawn = Cairo::Surface::create(cr->get_target(), Cairo::CONTENT_COLOR_ALPHA, w, h);
      _drawnWidth = w;
      _drawnHeight = h;
      // The centre is passed in the surface's own coordinates: 20, 20 for an area of 40 by 40.
      paint(Cairo::Context::create(_drawn), w / 2.0, h / 2.0);
    }
    cr->set_source(_drawn, 0, 0);
    cr->paint();
    return true;
  });
  add(_area);
  signal_clicked().connect([this] {
    // The state is checked at the moment of the tap, because the button itself is not made
    // insensitive here.
    if (enabled() && _onTap) _onTap();
  });
  show_all();
}

void SwatchBase::glyph(const Cairo::RefPtr<Cairo::Context>& cr, char32_t code, double size,
                       Rgb color, double cx, double cy) {
  // The icon is a character of the icon font, so it is laid out as a string of one code point.
  auto layout = _area.create_pango_layout(Glib::ustring(1, static_cast<gunichar>(code)));
  Pango::FontDescription font;
  font.set_family(cvIconFamily(CvIconFont::material));
  font.set_absolute_size(size * PANGO_SCALE);
  layout->set_font_description(font);
  int w = 0, h = 0;
  layout->get_pixel_size(w, h);
  source(cr, color);
  // Centres the layout on the given point: one measuring 16 by 16 around 20, 20 starts at 12, 12.
  cr->move_to(cx - w / 2.0, cy - h / 2.0);
  layout->show_in_cairo_context(cr);
}

HighlightColorSwatch::HighlightColorSwatch(Rgba color, bool selected, std::function<void()> onTap)
    : SwatchBase(std::move(onTap)), _color(color), _selected(selected) {
  get_style_context()->add_class("cv-color-swatch");
}

void HighlightColorSwatch::setSelected(bool selected) {
  // The bar sets this on each swatch at each update, so an unchanged value must not cost a
  // repaint.
  if (selected == _selected) return;
  _selected = selected;
  repaint();
}

void HighlightColorSwatch::paint(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy) {
  // The radius is 17 when selected and 14 otherwise. With half of the 2.5 outline added, the
  // larger circle reaches 18.25 and still fits the 20 available in a target of 40.
  const double r = (_selected ? 34 : 28) / 2.0;
  cr->arc(cx, cy, r, 0, 2 * M_PI);
  cr->set_source_rgba(_color.rgb.r / 255.0, _color.rgb.g / 255.0, _color.rgb.b / 255.0,
                      _color.alpha);
  // Keeps the circle as the current path, so the stroke below outlines the same shape.
  cr->fill_preserve();
  if (_selected) {
    source(cr, _theme.colors.onSurface);
    cr->set_line_width(2.5);
  } else {
    cr->set_source_rgba(0, 0, 0, 0.12);
    cr->set_line_width(1.0);
  }
  cr->stroke();
  if (_selected) {
    // A white check mark, 16 across.
    cr->set_source_rgb(1, 1, 1);
    cr->set_line_width(2.2);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    cr->set_line_join(Cairo::LINE_JOIN_ROUND);
    // Around a centre of 20, 20 the mark runs from 14, 20.5 down to 18, 24.5 and up to 26.5, 16.
    cr->move_to(cx - 6, cy + 0.5);
    cr->line_to(cx - 2, cy + 4.5);
    cr->line_to(cx + 6.5, cy - 4);
    cr->stroke();
  }
}

HighlightStyleSwatch::HighlightStyleSwatch(HighlightStyle style, std::function<void()> onTap)
    : SwatchBase(std::move(onTap)), _style(style) {
  set_tooltip_text(highlightStyleTooltip(_style));
}

void HighlightStyleSwatch::setStyle(HighlightStyle style) {
  if (style == _style) return;
  _style = style;
  // The tooltip names the style, so it has to change together with the icon.
  set_tooltip_text(highlightStyleTooltip(_style));
  repaint();
}

void HighlightStyleSwatch::paint(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy) {
  cr->arc(cx, cy, 14, 0, 2 * M_PI);
  source(cr, _theme.colors.secondaryContainer);
  cr->fill_preserve();
  source(cr, _theme.colors.outline);
  cr->set_line_width(1.0);
  cr->stroke();
  glyph(cr, styleIcon(_style), 16, _theme.colors.onSecondaryContainer, cx, cy);
}

HighlightRemoveSwatch::HighlightRemoveSwatch(bool enabled, std::function<void()> onTap)
    : SwatchBase(std::move(onTap)), _enabled(enabled) {
  set_tooltip_text(L::get("removeHighlight"));
}

void HighlightRemoveSwatch::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  repaint();
}

void HighlightRemoveSwatch::paint(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy) {
  cr->arc(cx, cy, 14, 0, 2 * M_PI);
  source(cr, _theme.colors.outline);
  cr->set_line_width(1.0);
  cr->stroke();
  // Only the icon's colour shows whether removal is possible; the circle looks the same in both
  // states.
  glyph(cr, selection_icons::kColorReset, 16,
        _enabled ? _theme.colors.onSurfaceVariant : _theme.colors.outlineVariant, cx, cy);
}

// --- WordActionBar ---

WordActionBar::WordActionBar(WordActionBarInputs inputs, const Theme& theme, double textScale)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _in(std::move(inputs)),
      _quoteIcon(selection_icons::kQuote, CvIconFont::material, 22),
      _closeIcon(selection_icons::kClose, CvIconFont::material, 22) {
  set_name("wordActionBar");
  get_style_context()->add_class("cv-word-action-bar");
  // The provider is attached to this widget's own style context, so its rule does not reach other
  // widgets. Its contents come from apply.
  _css = Gtk::CssProvider::create();
  get_style_context()->add_provider(_css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  set_margin_top(0);

  _title.set_name("wordActionBarTitle");
  _quote.set_name("wordActionBarQuote");
  for (Gtk::Label* l : {&_title, &_quote}) {
    l->set_ellipsize(Pango::ELLIPSIZE_END);
    l->set_lines(1);
    l->set_xalign(0);
    l->set_single_line_mode(true);
  }
  _texts.pack_start(_title, Gtk::PACK_SHRINK);
  _texts.pack_start(_quote, Gtk::PACK_SHRINK);
  _close.set_name("wordActionBarClose");
  _close.set_relief(Gtk::RELIEF_NONE);
  _close.add(_closeIcon);
  _close.set_tooltip_text(L::get("cancel"));
  // The callback is looked up in _in at the click, not captured here, so an update also changes
  // what the existing buttons do. An empty callback makes the click do nothing.
  _close.signal_clicked().connect([this] {
    if (auto fn = _in.onClose) fn();
  });
  _header.pack_start(_quoteIcon, Gtk::PACK_SHRINK);
  _header.pack_start(_texts, Gtk::PACK_EXPAND_WIDGET);
  _header.pack_end(_close, Gtk::PACK_SHRINK);
  _header.set_margin_start(16);
  _header.set_margin_end(8);
  _header.set_margin_top(10);
  _column.pack_start(_header, Gtk::PACK_SHRINK);

  // Swatches are created in the order of kHighlightNames, and update relies on this to match them
  // by index.
  for (std::string_view name : kHighlightNames) {
    const std::string color(name);
    auto* swatch = Gtk::make_managed<HighlightColorSwatch>(
        highlightSwatch(color), _in.colorSelected && _in.colorSelected(color), [this, color] {
          if (auto fn = _in.onColor) fn(color);  // a copy: the rebuild replaces _in
        });
    swatch->set_name("colorSwatch-" + color);
    _colors.push_back(swatch);
    _swatches.pack_start(*swatch, Gtk::PACK_EXPAND_PADDING);
  }
  _style = Gtk::make_managed<HighlightStyleSwatch>(_in.style, [this] {
    if (auto fn = _in.onStyle) fn();
  });
  _style->set_name("styleSwatch");
  _remove = Gtk::make_managed<HighlightRemoveSwatch>(_in.canRemove, [this] {
    if (auto fn = _in.onRemove) fn();
  });
  _remove->set_name("removeSwatch");
  _swatches.pack_start(*_style, Gtk::PACK_EXPAND_PADDING);
  _swatches.pack_start(*_remove, Gtk::PACK_EXPAND_PADDING);
  _swatches.set_margin_start(8);
  _swatches.set_margin_end(8);
  _column.pack_start(_swatches, Gtk::PACK_SHRINK);

  _copy = Gtk::make_managed<ActionBarButton>(selection_icons::kCopy, L::get("copy"), false, [this] {
    if (auto fn = _in.onCopy) fn();
  });
  _share = Gtk::make_managed<ActionBarButton>(selection_icons::kShare, L::get("share"), false, [this] {
    if (auto fn = _in.onShare) fn();
  });
  _note = Gtk::make_managed<ActionBarButton>(selection_icons::kNoteAdd, L::get("note"), false, [this] {
    if (auto fn = _in.onNote) fn();
  });
  _copy->set_name("wordCopyButton");
  _share->set_name("wordShareButton");
  _note->set_name("wordNoteButton");
  for (ActionBarButton* b : {_copy, _share, _note}) _buttons.pack_start(*b, Gtk::PACK_SHRINK);
  // When the buttons do not fit the width they scroll sideways, while the row takes its natural
  // height.
  _buttonScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  _buttonScroll.set_propagate_natural_height(true);
  _buttonScroll.add(_buttons);
  _buttonScroll.set_margin_start(8);
  _buttonScroll.set_margin_end(8);
  _buttonScroll.set_margin_bottom(10);
  _column.pack_start(_buttonScroll, Gtk::PACK_SHRINK);
  auto* width = Gtk::make_managed<CvContentWidth>(640, true);
  width->add(_column);
  pack_start(*width, Gtk::PACK_SHRINK);
  // apply uses the swatches and buttons through their pointers, so it must come after all of them
  // have been created.
  apply(theme, textScale);
  show_all();
}

// Once this destructor has finished, an unmap by the base class no longer reaches the on_unmap
// override, so the registration has to be given up here.
WordActionBar::~WordActionBar() { _leaveToasts(); }

void WordActionBar::on_map() {
  Gtk::Box::on_map();
  // Drops an earlier registration first, so mapping again does not leave two. The host is looked
  // up at each map, and without one the bar simply stays unregistered.
  _leaveToasts();
  if (CvToastHost* toasts = CvToastHost::of(*this)) _toastsClear = toasts->keepClearOf(*this);
}

void WordActionBar::on_unmap() {
  _leaveToasts();
  Gtk::Box::on_unmap();
}

void WordActionBar::_leaveToasts() {
  // The member is emptied before the call, so a second call, such as the destructor's after an
  // unmap, does nothing. The explicit reset is needed because a moved-from std::function has an
  // unspecified state.
  auto leave = std::move(_toastsClear);
  _toastsClear = {};
  if (leave) leave();
}

void WordActionBar::update(WordActionBarInputs inputs, const Theme& theme, double textScale) {
  // The inputs are replaced first, since everything below reads from _in.
  _in = std::move(inputs);
  for (std::size_t i = 0; i < _colors.size(); ++i) {
    const std::string color(kHighlightNames[i]);
    _colors[i]->setSelected(_in.colorSelected && _in.colorSelected(color));
  }
  _style->setStyle(_in.style);
  _remove->setEnabled(_in.canRemove);
  // The setters above already repaint swatches whose state changed. With the same colours and
  // scale only the texts can still differ, and reloading the CSS and restyling each child is
  // avoided.
  if (_appliedColors && *_appliedColors == theme.colors && _appliedScale == textScale) {
    showTexts();
    return;
  }
  apply(theme, textScale);
}

void WordActionBar::showTexts() {
  // Setting a text again would make the label lay itself out anew, so equal text is skipped.
  if (_title.get_text() != _in.title) _title.set_text(_in.title);
  if (_quote.get_text() != _in.quote) _quote.set_text(_in.quote);
}

void WordActionBar::apply(const Theme& theme, double textScale) {
  // Records what is being applied, for update to compare with next time.
  _appliedColors = theme.colors;
  _appliedScale = textScale;
  const double scale = selectionTextScale(textScale);
  showTexts();
  styleLabel(_title, 14 * scale, 700, false, theme.colors.onSurface);
  styleLabel(_quote, 11 * scale, 400, true, theme.colors.onSurfaceVariant);
  _quoteIcon.setColor(theme.colors.primary);
  _closeIcon.setColor(theme.colors.onSurfaceVariant);
  for (auto* s : _colors) s->apply(theme);
  _style->apply(theme);
  _remove->apply(theme);
  // The buttons take the raw textScale because they call selectionTextScale themselves. Passing
  // scale would apply that function twice.
  for (ActionBarButton* b : {_copy, _share, _note}) b->apply(theme, textScale);
  // Loading replaces the provider's previous rule, so repeated calls do not pile up. The colour is
  // written into the CSS text, which is why a theme change has to load it again.
  _css->load_from_data(".cv-word-action-bar { background-color: " +
                       cssColor(theme.colors.surfaceContainerHigh) +
                       "; border-radius: 20px 20px 0 0;"
                       " box-shadow: 0 -2px 10px rgba(0,0,0,0.25); }");
}

}  // namespace cv
