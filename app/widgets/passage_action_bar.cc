// The passage action bar: values from the selection and AppState, actions through AppState.
#include "widgets/passage_action_bar.h"

#include "l10n.h"
#include "platform/clipboard.h"
#include "platform/text.h"
#include "share_gtk.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/highlight_palette_model.h"
#include "widgets/note_editor.h"
#include "widgets/passage_scope.h"

namespace cv {

namespace {

constexpr char32_t kCloseGlyph = 0xE5CD;      // close
constexpr char32_t kCopyGlyph = 0xE14D;       // content_copy
constexpr char32_t kShareGlyph = 0xE80D;      // share
constexpr char32_t kNoteAddGlyph = 0xE89C;    // note_add
constexpr char32_t kFillGlyph = 0xE23A;       // format_color_fill
constexpr char32_t kUnderlineGlyph = 0xE249;  // format_underlined
constexpr char32_t kStrikeGlyph = 0xE257;     // strikethrough_s
constexpr char32_t kResetGlyph = 0xE23B;      // format_color_reset

char32_t styleGlyph(HighlightStyle style) {
  switch (style) {
    case HighlightStyle::fill: return kFillGlyph;
    case HighlightStyle::underline: return kUnderlineGlyph;
    case HighlightStyle::strike: return kStrikeGlyph;
  }
  return kFillGlyph;
}

std::string styleName(HighlightStyle style) {
  switch (style) {
    case HighlightStyle::fill: return L::get("fillStyle");
    case HighlightStyle::underline: return L::get("underlineStyle");
    case HighlightStyle::strike: return L::get("strikeStyle");
  }
  return {};
}

HighlightStyle after(HighlightStyle style) {
  return style == HighlightStyle::fill        ? HighlightStyle::underline
         : style == HighlightStyle::underline ? HighlightStyle::strike
                                              : HighlightStyle::fill;
}

}  // namespace

// A filled circle of one highlight colour in a 40 × 40 target; larger with a ring when selected.
class PassageActionBar::Swatch : public Gtk::Button {
 public:
  explicit Swatch(std::string color) : _color(std::move(color)) {
    set_name("passage-color-" + _color);
    set_relief(Gtk::RELIEF_NONE);
    set_tooltip_text(_color);
    _area.set_size_request(40, 40);
    _area.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
      const Rgba c = highlightSwatch(_color);
      const double d = _selected ? 34 : 28;
      cr->arc(20, 20, d / 2, 0, 2 * G_PI);
      cr->set_source_rgba(c.rgb.r / 255.0, c.rgb.g / 255.0, c.rgb.b / 255.0, 1);
      cr->fill_preserve();
      if (_selected) {
        cr->set_source_rgba(_ring.r / 255.0, _ring.g / 255.0, _ring.b / 255.0, 1);
        cr->set_line_width(2.5);
      } else {
        cr->set_source_rgba(0, 0, 0, 0.12);
        cr->set_line_width(1.0);
      }
      cr->stroke();
      if (_selected) {
        cr->set_source_rgb(1, 1, 1);
        cr->set_line_width(2.2);
        cr->move_to(14, 20);
        cr->line_to(18.5, 24.5);
        cr->line_to(26.5, 15.5);
        cr->stroke();
      }
      return true;
    });
    add(_area);
    show_all_children();
  }
  void setSelected(bool selected, Rgb ring) {
    if (selected == _selected && ring == _ring) return;
    _selected = selected;
    _ring = ring;
    _area.queue_draw();
  }
  bool selected() const { return _selected; }

 private:
  std::string _color;
  bool _selected = false;
  Rgb _ring;
  Gtk::DrawingArea _area;
};

PassageActionBar::PassageActionBar()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      _close(kCloseGlyph, L::get("cancel"), CvIconFont::material, 20),
      _styleIcon(kFillGlyph, CvIconFont::material, 16),
      _removeIcon(kResetGlyph, CvIconFont::material, 16),
      _copy(kCopyGlyph, L::get("copy"), CvIconFont::material, 20),
      _share(kShareGlyph, L::get("share"), CvIconFont::material, 20),
      _note(kNoteAddGlyph, L::get("note"), CvIconFont::material, 20) {
  set_name("passage-action-bar");
  get_style_context()->add_class("passage-action-bar");
  _content.set_name("passage-action-bar-content");
  _content.set_margin_start(12);
  _content.set_margin_end(12);
  _content.set_margin_top(8);
  _content.set_margin_bottom(8);
  _title.set_xalign(0);
  _title.set_ellipsize(Pango::ELLIPSIZE_END);
  _title.get_style_context()->add_class("passage-bar-title");
  _quote.set_xalign(0);
  _quote.set_ellipsize(Pango::ELLIPSIZE_END);
  _quote.set_single_line_mode(true);
  _quote.get_style_context()->add_class("dim-label");
  _headerText.pack_start(_title, false, false);
  _headerText.pack_start(_quote, false, false);
  _header.pack_start(_headerText, true, true);
  _close.set_name("passage-bar-close");
  _header.pack_end(_close, false, false);
  _content.pack_start(_header, false, false);

  for (std::string_view name : kHighlightNames) {
    auto swatch = std::make_unique<Swatch>(std::string(name));
    swatch->signal_clicked().connect([this, color = std::string(name)] { chooseColor(color); });
    _row.pack_start(*swatch, false, false);
    _swatches.emplace(std::string(name), std::move(swatch));
  }
  _style.set_name("passage-bar-style");
  _style.set_relief(Gtk::RELIEF_NONE);
  _style.add(_styleIcon);
  _style.signal_clicked().connect([this] { cycleStyle(); });
  _row.pack_start(_style, false, false);
  _remove.set_name("passage-bar-remove");
  _remove.set_relief(Gtk::RELIEF_NONE);
  _remove.set_tooltip_text(L::get("removeHighlight"));
  _remove.add(_removeIcon);
  _remove.signal_clicked().connect([this] { remove(); });
  _row.pack_start(_remove, false, false);
  _copy.set_name("passage-bar-copy");
  _share.set_name("passage-bar-share");
  _note.set_name("passage-bar-note");
  _note.signal_clicked().connect([this] { note(); });
  _share.signal_clicked().connect([this] { share(); });
  _copy.signal_clicked().connect([this] { copy(); });
  _close.signal_clicked().connect([this] { close(); });
  _row.pack_end(_note, false, false);
  _row.pack_end(_share, false, false);
  _row.pack_end(_copy, false, false);
  _content.pack_start(_row, false, false);
  pack_start(_content, false, false);
  _content.show_all();
  _content.set_no_show_all(true);
  _content.hide();
}

PassageActionBar::~PassageActionBar() {
  if (_key && _key->target == this) _key->target = nullptr;
}

std::optional<PassageRect> PassageActionBar::globalBox() const {
  if (!_values) return std::nullopt;
  return toplevelBoxOf(*this);
}

void PassageActionBar::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  _attachScope();
}

void PassageActionBar::_attachScope() {
  PassageScope* scope = PassageScope::maybeOf(*this);
  if (scope == _scope) return;
  if (_key && _key->target == this) _key->target = nullptr;
  _key.reset();
  _selectionListener.reset();
  _stateListener.reset();
  _scope = scope;
  if (_scope) {
    _key = _scope->selection().barKey();
    _key->target = this;
    _selectionListener = _scope->selection().listen([this] { _rebuild(); });
    _stateListener = _scope->context().state.listen([this] { _rebuild(); });
  }
  _rebuild();
}

void PassageActionBar::_rebuild() {
  _values.reset();
  if (_scope) _values = passageBarValues(_scope->context().state, _scope->info(), _scope->selection());
  if (!_values) {
    _content.hide();
    return;
  }
  const PassageInfo& info = _scope->info();
  _title.set_text(info.title);
  _quote.set_text(text::toU8(_values->quote));
  const Theme& theme = _scope->context().theme.theme();
  for (auto& [name, swatch] : _swatches) {
    swatch->setSelected(passageColorSelected(_scope->context().state, info, *_values, name),
                        theme.colors.onSurface);
  }
  _styleIcon.setGlyph(styleGlyph(_values->style));
  _style.set_tooltip_text(L::get("highlightStyle") + ": " + styleName(after(_values->style)));
  _remove.set_sensitive(_values->canRemove);
  _content.show();
}

bool PassageActionBar::colorSelected(const std::string& color) const {
  auto it = _swatches.find(color);
  return it != _swatches.end() && it->second->selected();
}

void PassageActionBar::chooseColor(const std::string& color) {
  if (!_scope || !_values) return;
  const PassageBarValues values = *_values;
  passageSetColor(_scope->context().state, _scope->info(), values, color);
}

void PassageActionBar::cycleStyle() {
  if (!_scope || !_values) return;
  const PassageBarValues values = *_values;
  passageCycleStyle(_scope->context().state, _scope->info(), _scope->selection(), values);
}

void PassageActionBar::remove() {
  if (!_scope || !_values || !_values->canRemove) return;
  const PassageBarValues values = *_values;
  passageRemove(_scope->context().state, _scope->info(), _scope->selection(), values);
}

void PassageActionBar::copy() {
  if (!_scope || !_values) return;
  ScreenContext& context = _scope->context();
  context.clipboard.setText(withReference(_values->text, _scope->info().title));
  context.toasts.hideCurrent();
  context.toasts.show(L::get("copied"));
}

void PassageActionBar::share() {
  if (!_scope || !_values) return;
  shareFrom(_scope->context(), withReference(_values->text, _scope->info().title));
}

void PassageActionBar::note() {
  if (!_scope || !_values) return;
  const auto selection = _scope->selection().selection();
  if (!selection) return;
  const std::string heading = passageNoteHeading(_scope->info().title, _values->quote);
  showWordNoteEditor(*this, _scope->context().state, _scope->info().itemKey, heading, *selection);
}

void PassageActionBar::close() {
  if (_scope) _scope->selection().clear();
}

}  // namespace cv
