// Shared views of the plan screens.
#include "screens/plans/plan_views.h"
#include "widgets/cv_paint.h"

#include <gdkmm/general.h>

#include <algorithm>
#include <cmath>

#include "l10n.h"
#include "platform/fonts.h"
#include "theme.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_list_page.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"
#include "widgets/cv_wrap_label.h"

namespace cv {
namespace {

constexpr char32_t kCheckCircleGlyph = 0xE184;  // check circle (Phosphor)
constexpr double kRadius = 12;
constexpr int kDividerIndent = 16;

void setRgb(const Cairo::RefPtr<Cairo::Context>& cr, const Rgb& c, double alpha = 1) {
  Gdk::Cairo::set_source_rgba(cr, cvRgba(c, alpha));
}

Glib::RefPtr<Pango::Layout> layoutFor(Gtk::Widget& context, const std::string& text, const char* family,
                                      double size, Pango::Weight weight) {
  Glib::RefPtr<Pango::Layout> layout = context.create_pango_layout(text);
  Pango::FontDescription font;
  font.set_family(family);
  font.set_weight(weight);
  font.set_absolute_size(size * PANGO_SCALE);
  layout->set_font_description(font);
  return layout;
}

}  // namespace

void showPlansFull(ScreenContext& context) {
  context.toasts.hideCurrent();
  context.toasts.show(L::get("plansFull"));
}

PlanTintBox::PlanTintBox() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

void PlanTintBox::setColors(Rgb fill, double fillAlpha, Rgb border, bool shade) {
  _fill = fill;
  _fillAlpha = fillAlpha;
  _border = border;
  _shade = shade;
  queue_draw();
}

void PlanTintBox::setEdges(bool top, bool bottom) {
  _top = top;
  _bottom = bottom;
  queue_draw();
}

void PlanTintBox::packDivided(Gtk::Widget& child) {
  child.set_margin_top(child.get_margin_top() + 1);
  _divided.push_back(&child);
  pack_start(child, Gtk::PACK_SHRINK);
}

void PlanTintBox::_drawDividers(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (_divided.empty()) return;
  // Over the fill, as a divider between the children would be.
  const double w = get_allocated_width();
  cr->save();
  setRgb(cr, cvTokensOf(*this).divider);
  const Gtk::Allocation box = get_allocation();
  for (Gtk::Widget* child : _divided) {
    if (!child->get_visible()) continue;
    const int y = child->get_allocation().get_y() - box.get_y() - 1;
    cr->rectangle(kDividerIndent, y, std::max(0.0, w - 2 * kDividerIndent), 1);
  }
  cr->fill();
  cr->restore();
}

bool PlanTintBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->save();
  if (!_top || !_bottom) {
    // A piece of a card: an open end runs square to the piece's edge, where the next piece goes on.
    const double r = std::min(kRadius, std::max(0.0, (w - 1) / 2));
    const double x0 = 0.5, x1 = w - 0.5;
    const double y0 = _top ? 0.5 : 0, y1 = _bottom ? h - 0.5 : h;
    auto outline = [&](bool closed) {
      cr->begin_new_path();
      if (_bottom) {
        cr->move_to(x0 + r, y1);
        cr->arc(x0 + r, y1 - r, r, M_PI / 2, M_PI);
      } else {
        cr->move_to(x0, y1);
      }
      if (_top) {
        cr->line_to(x0, y0 + r);
        cr->arc(x0 + r, y0 + r, r, M_PI, 1.5 * M_PI);
        cr->line_to(x1 - r, y0);
        cr->arc(x1 - r, y0 + r, r, 1.5 * M_PI, 2 * M_PI);
      } else {
        cr->line_to(x0, y0);
        if (closed) {
          cr->line_to(x1, y0);
        } else {
          cr->move_to(x1, y0);
        }
      }
      if (_bottom) {
        cr->line_to(x1, y1 - r);
        cr->arc(x1 - r, y1 - r, r, 0, M_PI / 2);
        cr->line_to(x0 + r, y1);
      } else {
        cr->line_to(x1, y1);
        if (closed) cr->close_path();
      }
    };
    outline(true);
    setRgb(cr, _fill, _fillAlpha);
    cr->fill();
    outline(false);
    setRgb(cr, _border, 0.55);
    cr->set_line_width(1);
    cr->stroke();
    cr->restore();
    _drawDividers(cr);
    return Gtk::Box::on_draw(cr);
  }
  cvRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, kRadius);
  if (_shade) {
    auto gradient = Cairo::LinearGradient::create(0, 0, w * 0.6, h);
    gradient->add_color_stop_rgba(0, _fill.r / 255.0, _fill.g / 255.0, _fill.b / 255.0, _fillAlpha);
    gradient->add_color_stop_rgba(1, _fill.r / 255.0, _fill.g / 255.0, _fill.b / 255.0, 0);
    cr->set_source(gradient);
  } else {
    setRgb(cr, _fill, _fillAlpha);
  }
  cr->fill_preserve();
  setRgb(cr, _border, 0.55);
  cr->set_line_width(1);
  cr->stroke();
  cr->restore();
  _drawDividers(cr);
  return Gtk::Box::on_draw(cr);
}

void paintPlanHeading(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& context, double x, double y,
                      double width, double height, const PlanHeadingPaint& paint) {
  if (width <= 0 || height <= 0) return;
  cr->save();
  // The page colour first, so rows passing under a pinned heading stay hidden at its corners.
  setRgb(cr, paint.page);
  cr->rectangle(x, y, width, height);
  cr->fill();
  const double top = y + 4, boxHeight = height - 8;
  cvRoundedRectPath(cr, x, top, width, boxHeight, kRadius);
  cr->clip();
  // The group colour under the picture, which may be partly transparent.
  setRgb(cr, paint.color);
  cr->paint();
  if (paint.image && paint.image->get_width() > 0 && paint.image->get_height() > 0) {
    const double scale = std::max(width / paint.image->get_width(), boxHeight / paint.image->get_height());
    cr->save();
    cr->translate(x + (width - paint.image->get_width() * scale) / 2, top + (boxHeight - paint.image->get_height() * scale) / 2);
    cr->scale(scale, scale);
    if (paint.picture) {
      cr->set_source(paint.picture, 0, 0);
    } else {
      Gdk::Cairo::set_source_pixbuf(cr, paint.image, 0, 0);
    }
    cr->paint();
    cr->restore();
  }
  auto shade = Cairo::LinearGradient::create(x, 0, x + width, 0);
  shade->add_color_stop_rgba(0, 0, 0, 0, 0.62);
  shade->add_color_stop_rgba(1, 0, 0, 0, 0.12);
  cr->set_source(shade);
  cr->paint();
  setRgb(cr, paint.color);
  cr->rectangle(x, top + boxHeight - 4, width, 4);
  cr->fill();

  // The row: icon, title (one line, ellipsized) and count, white, centred above the bar.
  const double scale = paint.textScale;
  const double mid = top + (boxHeight - 4) / 2;
  cr->set_source_rgb(1, 1, 1);
  double left = x + 16;
  std::string glyph;
  glyph += Glib::ustring(1, static_cast<gunichar>(paint.icon));
  auto icon = layoutFor(context, glyph, fonts::kPhosphorRegular, 20, Pango::WEIGHT_NORMAL);
  int iw = 0, ih = 0;
  icon->get_pixel_size(iw, ih);
  cr->move_to(left, mid - ih / 2.0);
  icon->show_in_cairo_context(cr);
  left += iw + 10;
  auto count = layoutFor(context, paint.count, "Lato", 13 * scale, Pango::WEIGHT_NORMAL);
  int cw = 0, ch = 0;
  count->get_pixel_size(cw, ch);
  auto title = layoutFor(context, paint.title, "Lato", 15.5 * scale, Pango::WEIGHT_BOLD);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_width(static_cast<int>(std::max(0.0, x + width - 16 - cw - 12 - left) * PANGO_SCALE));
  int tw = 0, th = 0;
  title->get_pixel_size(tw, th);
  cr->move_to(left, mid - th / 2.0);
  title->show_in_cairo_context(cr);
  cr->move_to(left + tw + 12, mid - ch / 2.0);
  count->show_in_cairo_context(cr);
  cr->restore();
}

PlanGroupHeading::PlanGroupHeading(PlanHeadingPaint paint, int height) : _paint(std::move(paint)) {
  set_has_window(false);
  set_size_request(-1, height);
}

void PlanGroupHeading::setImage(Glib::RefPtr<Gdk::Pixbuf> image, Cairo::RefPtr<Cairo::Surface> picture) {
  _paint.image = std::move(image);
  _paint.picture = std::move(picture);
  queue_draw();
}

Cairo::RefPtr<Cairo::Surface> planHeadingPicture(const Glib::RefPtr<Gdk::Pixbuf>& image) {
  if (!image) return {};
  // Converted once per picture: the loader keeps its pictures for the app's life, and the
  // surface goes with the pixbuf.
  static const GQuark kSurface = g_quark_from_static_string("cv-plan-heading-surface");
  auto* surface = static_cast<cairo_surface_t*>(g_object_get_qdata(G_OBJECT(image->gobj()), kSurface));
  if (surface == nullptr) {
    surface = gdk_cairo_surface_create_from_pixbuf(image->gobj(), 1, nullptr);
    if (surface == nullptr) return {};
    g_object_set_qdata_full(G_OBJECT(image->gobj()), kSurface, surface,
                            [](gpointer s) { cairo_surface_destroy(static_cast<cairo_surface_t*>(s)); });
  }
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(cairo_surface_reference(surface), true));
}

bool PlanGroupHeading::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  paintPlanHeading(cr, *this, 0, 0, get_allocated_width(), get_allocated_height(), _paint);
  return true;
}

Gtk::Label& planLabel(const std::string& text, const std::vector<std::string>& classes, int lines) {
  auto* label = Gtk::make_managed<CvWrapLabel>(text);
  label->set_xalign(0);
  for (const std::string& c : classes) label->get_style_context()->add_class(c);
  if (lines > 1) {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    label->set_lines(lines);
    label->measureEllipsizedOnLayout();
  }
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  return *label;
}

std::string planColoredMarkup(const std::string& text, Rgb color) {
  return "<span foreground=\"" + color.hex() + "\">" + Glib::Markup::escape_text(text).raw() + "</span>";
}

namespace {

constexpr int kRowPadX = 16;
constexpr int kRowPadY = 12;
constexpr int kRowMarkGap = 12;
constexpr int kRowLineGap = 2;
constexpr int kBarHeight = 4;  // a text stack's progress bar
constexpr int kFaceGap = 8;    // between an icon text's icon and caption

}  // namespace

void PlanTextLook::note(const Gtk::Widget& widget) {
  // Asking the style brings it up to date: a widget just added to its parent has not taken its
  // fonts from it yet.
  _font = cvFontOf(widget);
  _scale = cvTextScaleOf(widget);
  _noted = true;
}

bool PlanTextLook::same(const Gtk::Widget& widget) const {
  return _noted && cvFontOf(widget) == _font && cvTextScaleOf(widget) == _scale;
}

void PlanTextLook::restyled(Gtk::Widget& widget, const std::function<void()>& drop) {
  if (same(widget)) {
    widget.queue_draw();
    return;
  }
  forget();
  drop();
  widget.queue_resize();
}

Gtk::SizeRequestMode PlanDrawnRow::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void PlanDrawnRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  _ensureLayouts();
  minimum = natural = _minimumWidth();
}

void PlanDrawnRow::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                        int& natural) const {
  minimum = natural = _heightAt(width);
}

void PlanDrawnRow::get_preferred_height_vfunc(int& minimum, int& natural) const {
  _ensureLayouts();
  minimum = natural = _heightAt(_minimumWidth());
}

void PlanDrawnRow::on_size_allocate(Gtk::Allocation& allocation) {
  CvActivatableRow::on_size_allocate(allocation);
  _heightAt(allocation.get_width());
}

void PlanDrawnRow::on_style_updated() {
  CvActivatableRow::on_style_updated();
  _look.restyled(*this, [this] { _dropLayouts(); });
}

PlanListRow::PlanListRow(std::string title, std::string subtitle, std::optional<PlanRowMark> mark)
    : _title(std::move(title)), _subtitle(std::move(subtitle)), _mark(mark) {}

void PlanListRow::_ensureLayouts() const {
  if (_titleText) return;
  auto* self = const_cast<PlanListRow*>(this);
  _look.note(*this);
  const double scale = _look.scale();
  Pango::FontDescription title = _look.font();
  title.set_absolute_size(15 * scale * PANGO_SCALE);
  title.set_weight(Pango::WEIGHT_BOLD);
  _titleText = self->create_pango_layout(_title);
  _titleText->set_font_description(title);
  _titleText->set_wrap(Pango::WRAP_WORD_CHAR);
  _titleText->set_ellipsize(Pango::ELLIPSIZE_END);
  _titleText->set_height(-2);  // two lines at most
  if (!_subtitle.empty()) {
    Pango::FontDescription sub = _look.font();
    sub.set_absolute_size(13 * scale * PANGO_SCALE);
    _subtitleText = self->create_pango_layout(_subtitle);
    _subtitleText->set_font_description(sub);
    _subtitleText->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  if (_mark) {
    Pango::FontDescription icon;
    icon.set_family(cvIconFamily(_mark->font));
    icon.set_absolute_size(_mark->size * PANGO_SCALE);
    _markText = self->create_pango_layout(Glib::ustring(1, static_cast<gunichar>(_mark->glyph)));
    _markText->set_font_description(icon);
    _markText->get_pixel_size(_markW, _markH);
  }
  _textWidth = -1;
}

int PlanListRow::_heightAt(int width) const {
  _ensureLayouts();
  const int text = std::max(1, width - 2 * kRowPadX - (_mark ? kRowMarkGap + _markW : 0));
  if (text != _textWidth) {
    _textWidth = text;
    int w = 0;
    _titleText->set_width(text * PANGO_SCALE);
    _titleText->get_pixel_size(w, _titleH);
    _subtitleH = 0;
    if (_subtitleText) {
      _subtitleText->set_width(text * PANGO_SCALE);
      _subtitleText->get_pixel_size(w, _subtitleH);
    }
  }
  const int texts = _titleH + (_subtitleText ? kRowLineGap + _subtitleH : 0);
  return 2 * kRowPadY + std::max(texts, _markH);
}

int PlanListRow::_minimumWidth() const {
  return 2 * kRowPadX + (_mark ? kRowMarkGap + _markW : 0) + 1;
}

void PlanListRow::_dropLayouts() {
  _titleText.reset();
  _subtitleText.reset();
  _markText.reset();
}

bool PlanListRow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _heightAt(get_allocated_width());
  const Theme& theme = cvThemeOf(*this);
  cr->save();
  setRgb(cr, theme.colors.onSurface);
  cr->move_to(kRowPadX, kRowPadY);
  _titleText->show_in_cairo_context(cr);
  if (_subtitleText) {
    setRgb(cr, tokensOf(theme).muted);
    cr->move_to(kRowPadX, kRowPadY + _titleH + kRowLineGap);
    _subtitleText->show_in_cairo_context(cr);
  }
  if (_markText) {
    setRgb(cr, _mark->color.value_or(theme.colors.onSurface));
    cr->move_to(get_allocated_width() - kRowPadX - _markW, (get_allocated_height() - _markH) / 2);
    _markText->show_in_cairo_context(cr);
  }
  cr->restore();
  return CvActivatableRow::on_draw(cr);
}

Glib::RefPtr<Atk::Object> PlanListRow::get_accessible_vfunc() {
  // Named by its texts when an assistive tool first asks: most rows never are.
  Glib::RefPtr<Atk::Object> accessible = CvActivatableRow::get_accessible_vfunc();
  if (accessible) {
    accessible->set_name(_title);
    accessible->set_description(_subtitle);
  }
  return accessible;
}

namespace {

constexpr int kCardPadX = 16;
constexpr int kCardPadY = 14;
constexpr int kCardGap = 4;
constexpr int kCardBarGap = 6;  // above the bar, besides the gap
constexpr int kCardBar = 4;

}  // namespace

PlanProgressCard::PlanProgressCard(std::string kicker, Rgb kickerColor, std::string title,
                                   std::string status, double progress)
    : _kicker(std::move(kicker)),
      _kickerColor(kickerColor),
      _title(std::move(title)),
      _status(std::move(status)),
      _progress(std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0) {}

void PlanProgressCard::_ensureLayouts() const {
  if (_titleText) return;
  auto* self = const_cast<PlanProgressCard*>(this);
  _look.note(*this);
  const double scale = _look.scale();
  auto make = [&](const std::string& text, double size, Pango::Weight weight) {
    Pango::FontDescription font = _look.font();
    font.set_absolute_size(size * scale * PANGO_SCALE);
    font.set_weight(weight);
    Glib::RefPtr<Pango::Layout> layout = self->create_pango_layout(text);
    layout->set_font_description(font);
    layout->set_ellipsize(Pango::ELLIPSIZE_END);
    return layout;
  };
  // The kicker as the theme's kicker style sets it.
  const CvTextStyle k = cvKickerStyle(_kickerColor);
  // On a context of its own that keeps the glyphs' fractional positions: rounded one by one, a
  // spacing of a pixel and a half spreads the letters unevenly.
  Glib::RefPtr<Pango::Context> spaced = self->create_pango_context();
  pango_context_set_round_glyph_positions(spaced->gobj(), FALSE);
  _kickerText = Pango::Layout::create(spaced);
  _kickerText->set_text(_kicker);
  _kickerText->set_ellipsize(Pango::ELLIPSIZE_END);
  Pango::AttrList attrs;
  Pango::Attribute size =
      Pango::Attribute::create_attr_size_absolute(static_cast<int>(k.size * scale * PANGO_SCALE));
  Pango::Attribute weight =
      Pango::Attribute::create_attr_weight(static_cast<Pango::Weight>(k.weight));
  Pango::Attribute spacing = Pango::Attribute::create_attr_letter_spacing(
      static_cast<int>(k.letterSpacing * scale * PANGO_SCALE));
  attrs.insert(size);
  attrs.insert(weight);
  attrs.insert(spacing);
  _kickerText->set_attributes(attrs);
  _titleText = make(_title, 16, Pango::WEIGHT_BOLD);
  _titleText->set_wrap(Pango::WRAP_WORD_CHAR);
  _titleText->set_height(-2);  // two lines at most
  _statusText = make(_status, 14, Pango::WEIGHT_NORMAL);
  _textWidth = -1;
}

int PlanProgressCard::_heightAt(int width) const {
  _ensureLayouts();
  const int text = std::max(1, width - 2 * kCardPadX);
  if (text != _textWidth) {
    _textWidth = text;
    int w = 0;
    for (auto [layout, h] : {std::pair{&_kickerText, &_kickerH}, std::pair{&_titleText, &_titleH},
                             std::pair{&_statusText, &_statusH}}) {
      (*layout)->set_width(text * PANGO_SCALE);
      (*layout)->get_pixel_size(w, *h);
    }
  }
  return 2 * kCardPadY + _kickerH + _titleH + _statusH + 3 * kCardGap + kCardBarGap + kCardBar;
}

int PlanProgressCard::_minimumWidth() const { return 2 * kCardPadX + 1; }

void PlanProgressCard::_dropLayouts() {
  _kickerText.reset();
  _titleText.reset();
  _statusText.reset();
}

bool PlanProgressCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _heightAt(get_allocated_width());
  const Theme& theme = cvThemeOf(*this);
  const CvTokens& tokens = tokensOf(theme);
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->save();
  // The card, as the theme's cards are.
  cvRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 10);
  setRgb(cr, theme.colors.surfaceContainerLow);
  cr->fill_preserve();
  setRgb(cr, tokens.border);
  cr->set_line_width(1);
  cr->stroke();
  double y = kCardPadY;
  setRgb(cr, _kickerColor);
  cr->move_to(kCardPadX, y);
  _kickerText->show_in_cairo_context(cr);
  y += _kickerH + kCardGap;
  setRgb(cr, theme.colors.onSurface);
  cr->move_to(kCardPadX, y);
  _titleText->show_in_cairo_context(cr);
  y += _titleH + kCardGap;
  setRgb(cr, tokens.muted);
  cr->move_to(kCardPadX, y);
  _statusText->show_in_cairo_context(cr);
  y += _statusH + kCardGap + kCardBarGap;
  // The bar: its trough, and the part done in the primary colour.
  const double barW = std::max(0.0, w - 2 * kCardPadX);
  cvRoundedRectPath(cr, kCardPadX, y, barW, kCardBar, kCardBar / 2.0);
  setRgb(cr, tokens.border);
  cr->fill();
  if (_progress > 0) {
    cvRoundedRectPath(cr, kCardPadX, y, std::max(static_cast<double>(kCardBar), barW * _progress),
                      kCardBar, kCardBar / 2.0);
    setRgb(cr, theme.colors.primary);
    cr->fill();
  }
  cr->restore();
  return CvActivatableRow::on_draw(cr);
}

Glib::RefPtr<Atk::Object> PlanProgressCard::get_accessible_vfunc() {
  Glib::RefPtr<Atk::Object> accessible = CvActivatableRow::get_accessible_vfunc();
  if (accessible) {
    accessible->set_name(_title);
    accessible->set_description(_status);
  }
  return accessible;
}

PlanDrawnText::PlanDrawnText() { set_has_window(false); }

Gtk::SizeRequestMode PlanDrawnText::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void PlanDrawnText::get_preferred_width_vfunc(int& minimum, int& natural) const {
  _ensureLayouts();
  _widths(minimum, natural);
}

void PlanDrawnText::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                         int& natural) const {
  minimum = natural = _heightAt(width);
}

void PlanDrawnText::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int min = 0, nat = 0;
  get_preferred_width_vfunc(min, nat);
  minimum = natural = _heightAt(nat);
}

void PlanDrawnText::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Widget::on_size_allocate(allocation);
  _heightAt(allocation.get_width());
}

void PlanDrawnText::on_style_updated() {
  Gtk::Widget::on_style_updated();
  // New fonts or a new text size: the layouts are made again at the next measure.
  _look.restyled(*this, [this] { _dropLayouts(); });
}

Glib::RefPtr<Atk::Object> PlanDrawnText::get_accessible_vfunc() {
  // Named when an assistive tool first asks, and renamed from then on; read as the labels it
  // stands for.
  Glib::RefPtr<Atk::Object> accessible = Gtk::Widget::get_accessible_vfunc();
  if (accessible) {
    _named = true;
    accessible->set_role(Atk::ROLE_LABEL);
    const auto [name, description] = _accessibleText();
    accessible->set_name(name);
    accessible->set_description(description);
  }
  return accessible;
}

void PlanDrawnText::_accessibleChanged() {
  if (_named) get_accessible();
}

PlanTextStack::PlanTextStack(std::vector<PlanStackText> texts, std::string barAfter, double bar,
                             int barGap)
    : _texts(std::move(texts)),
      _barAfter(std::move(barAfter)),
      _bar(std::isfinite(bar) ? std::clamp(bar, 0.0, 1.0) : 0.0),
      _barGap(barGap) {}

bool PlanTextStack::has(const std::string& key) const {
  return std::any_of(_texts.begin(), _texts.end(),
                     [&](const PlanStackText& t) { return t.key == key; });
}

std::string PlanTextStack::text(const std::string& key) const {
  for (const PlanStackText& t : _texts) {
    if (t.key == key) return t.text;
  }
  return {};
}

void PlanTextStack::setText(const std::string& key, const std::string& text) {
  for (std::size_t i = 0; i < _texts.size(); ++i) {
    if (_texts[i].key != key || _texts[i].text == text) continue;
    _texts[i].text = text;
    if (i < _layouts.size()) {
      _layouts[i]->set_text(text);
      _width = -1;
    }
    queue_resize();
    _accessibleChanged();
  }
}

void PlanTextStack::setBar(double fraction) {
  const double bar = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  if (bar == _bar) return;
  _bar = bar;
  queue_draw();
}

void PlanTextStack::_ensureLayouts() const {
  if (_layouts.size() == _texts.size()) return;
  auto* self = const_cast<PlanTextStack*>(this);
  _look.note(*this);
  _layouts.clear();
  for (const PlanStackText& t : _texts) {
    Pango::FontDescription font = _look.font();
    if (t.size > 0) font.set_absolute_size(t.size * _look.scale() * PANGO_SCALE);
    font.set_weight(t.weight);
    Glib::RefPtr<Pango::Layout> layout = self->create_pango_layout(t.text);
    layout->set_font_description(font);
    layout->set_ellipsize(Pango::ELLIPSIZE_END);
    if (t.lines > 1) {
      layout->set_wrap(Pango::WRAP_WORD_CHAR);
      layout->set_height(-t.lines);
    }
    _layouts.push_back(layout);
  }
  _heights.assign(_texts.size(), 0);
  _width = -1;
}

int PlanTextStack::_heightAt(int width) const {
  _ensureLayouts();
  const int w = std::max(1, width);
  if (w != _width) {
    _width = w;
    int unused = 0;
    for (std::size_t i = 0; i < _layouts.size(); ++i) {
      _layouts[i]->set_width(w * PANGO_SCALE);
      _layouts[i]->get_pixel_size(unused, _heights[i]);
    }
  }
  int h = 0;
  for (std::size_t i = 0; i < _texts.size(); ++i) {
    h += (i > 0 ? _texts[i].gapAbove : 0) + _heights[i];
    if (_texts[i].key == _barAfter) h += 2 * _barGap + kBarHeight;
  }
  return h;
}

void PlanTextStack::_widths(int& minimum, int& natural) const {
  // It fills the width it is given: no text is laid out on one line for a natural width.
  minimum = natural = 1;
}

void PlanTextStack::_dropLayouts() { _layouts.clear(); }

std::pair<std::string, std::string> PlanTextStack::_accessibleText() const {
  // Named by its first text, described by the others.
  std::string name = _texts.empty() ? std::string() : _texts.front().text, rest;
  for (std::size_t i = 1; i < _texts.size(); ++i)
    rest += (rest.empty() ? "" : "\n") + _texts[i].text;
  return {name, rest};
}

bool PlanTextStack::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _heightAt(get_allocated_width());
  const Theme& theme = cvThemeOf(*this);
  const CvTokens& tokens = tokensOf(theme);
  cr->save();
  double y = 0;
  for (std::size_t i = 0; i < _texts.size(); ++i) {
    if (i > 0) y += _texts[i].gapAbove;
    setRgb(cr, _texts[i].muted ? tokens.muted : theme.colors.onSurface);
    cr->move_to(0, y);
    _layouts[i]->show_in_cairo_context(cr);
    y += _heights[i];
    if (_texts[i].key != _barAfter) continue;
    // The bar: its trough, and the part done in the primary colour.
    y += _barGap;
    const double w = get_allocated_width();
    cvRoundedRectPath(cr, 0, y, w, kBarHeight, kBarHeight / 2.0);
    setRgb(cr, tokens.border);
    cr->fill();
    if (_bar > 0) {
      cvRoundedRectPath(cr, 0, y, std::max(static_cast<double>(kBarHeight), w * _bar), kBarHeight,
                        kBarHeight / 2.0);
      setRgb(cr, theme.colors.primary);
      cr->fill();
    }
    y += kBarHeight + _barGap;
  }
  cr->restore();
  return false;
}

PlanTextLine::PlanTextLine(std::vector<PlanTextRun> runs) : _runs(std::move(runs)) {}

void PlanTextLine::_ensureLayouts() const {
  if (_layouts.size() == _runs.size()) return;
  auto* self = const_cast<PlanTextLine*>(this);
  _look.note(*this);
  _layouts.clear();
  _sizes.clear();
  for (const PlanTextRun& run : _runs) {
    Pango::FontDescription font = _look.font();
    if (run.icon) {
      font = Pango::FontDescription();
      font.set_family(cvIconFamily(*run.icon));
      font.set_absolute_size(run.size * PANGO_SCALE);
    } else {
      if (run.size > 0) font.set_absolute_size(run.size * _look.scale() * PANGO_SCALE);
      font.set_weight(run.weight);
    }
    Glib::RefPtr<Pango::Layout> layout;
    if (run.letterSpacing != 0) {
      // On a context of its own that keeps the glyphs' fractional positions: rounded one by one,
      // a spacing of a pixel and a half spreads the letters unevenly.
      Glib::RefPtr<Pango::Context> spaced = self->create_pango_context();
      pango_context_set_round_glyph_positions(spaced->gobj(), FALSE);
      layout = Pango::Layout::create(spaced);
      layout->set_text(run.text);
    } else {
      layout = self->create_pango_layout(run.text);
    }
    layout->set_font_description(font);
    if (run.letterSpacing != 0) {
      Pango::AttrList attrs;
      Pango::Attribute spacing = Pango::Attribute::create_attr_letter_spacing(
          static_cast<int>(run.letterSpacing * PANGO_SCALE));
      attrs.insert(spacing);
      layout->set_attributes(attrs);
    }
    layout->set_ellipsize(Pango::ELLIPSIZE_END);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    if (run.icon) {
      // An icon sits in a box at least its size.
      const int box = static_cast<int>(std::ceil(run.size));
      w = std::max(w, box);
      h = std::max(h, box);
    }
    _layouts.push_back(layout);
    _sizes.emplace_back(w, h);
  }
}

void PlanTextLine::_widths(int& minimum, int& natural) const {
  minimum = natural = 0;
  for (std::size_t i = 0; i < _runs.size(); ++i) {
    const int gap = i > 0 ? _runs[i].gapBefore : 0;
    minimum += gap + (_runs[i].icon ? _sizes[i].first : 0);
    natural += gap + _sizes[i].first;
  }
}

int PlanTextLine::_heightAt(int) const {
  _ensureLayouts();
  int height = 0;
  for (const auto& [w, h] : _sizes) height = std::max(height, h);
  return height;
}

void PlanTextLine::_dropLayouts() { _layouts.clear(); }

bool PlanTextLine::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _ensureLayouts();
  const int width = get_allocated_width(), height = get_allocated_height();
  // The runs at the start go left to right; those at the end take their width from the right.
  int endWidth = 0;
  for (std::size_t i = 0; i < _runs.size(); ++i) {
    if (_runs[i].atEnd) endWidth += _runs[i].gapBefore + _sizes[i].first;
  }
  cr->save();
  int x = 0;
  for (std::size_t i = 0; i < _runs.size(); ++i) {
    const PlanTextRun& run = _runs[i];
    if (run.atEnd) continue;
    if (i > 0) x += run.gapBefore;
    // What the later start runs need at their own width.
    int later = endWidth;
    for (std::size_t j = i + 1; j < _runs.size(); ++j) {
      if (!_runs[j].atEnd) later += _runs[j].gapBefore + _sizes[j].first;
    }
    const int room = std::max(0, width - x - later);
    const int w = run.icon ? _sizes[i].first : std::min(_sizes[i].first, room);
    const int cut = w < _sizes[i].first ? w * PANGO_SCALE : -1;
    if (_layouts[i]->get_width() != cut) _layouts[i]->set_width(cut);
    int lw = 0, lh = 0;
    _layouts[i]->get_pixel_size(lw, lh);
    setRgb(cr, run.color);
    // An icon's box is centred, and its glyph in it; a text is centred in the line.
    const int boxY = (height - _sizes[i].second) / 2;
    cr->move_to(x + (run.icon ? (_sizes[i].first - lw) / 2 : 0),
                boxY + (_sizes[i].second - lh) / 2);
    _layouts[i]->show_in_cairo_context(cr);
    x += w;
  }
  int end = width;
  for (std::size_t k = _runs.size(); k-- > 0;) {
    const PlanTextRun& run = _runs[k];
    if (!run.atEnd) continue;
    const int w = std::min(_sizes[k].first, std::max(0, end - x));
    const int cut = w < _sizes[k].first ? w * PANGO_SCALE : -1;
    if (_layouts[k]->get_width() != cut) _layouts[k]->set_width(cut);
    setRgb(cr, run.color);
    cr->move_to(end - w, (height - _sizes[k].second) / 2);
    _layouts[k]->show_in_cairo_context(cr);
    end -= w + run.gapBefore;
  }
  cr->restore();
  return false;
}

std::pair<std::string, std::string> PlanTextLine::_accessibleText() const {
  // Named by its texts, not its icons.
  std::string name;
  for (const PlanTextRun& run : _runs) {
    if (!run.icon) name += (name.empty() ? "" : " ") + run.text;
  }
  return {name, {}};
}

PlanIconText::PlanIconText(char32_t glyph, CvIconFont font, int iconSize,
                           std::optional<Rgb> iconColor, std::string caption, int lines)
    : _glyph(glyph),
      _font(font),
      _iconSize(iconSize),
      _iconColor(iconColor),
      _caption(std::move(caption)),
      _lines(std::max(1, lines)) {}

void PlanIconText::setCaption(const std::string& caption) {
  if (caption == _caption) return;
  _caption = caption;
  _accessibleChanged();
  if (_text) {
    _text->set_width(-1);
    _text->set_text(caption);
    _text->get_pixel_size(_textW, _textH);
    _room = -1;
  }
  queue_resize();
}

void PlanIconText::_ensureLayouts() const {
  if (_text) return;
  auto* self = const_cast<PlanIconText*>(this);
  _look.note(*this);
  Pango::FontDescription icon;
  icon.set_family(cvIconFamily(_font));
  icon.set_absolute_size(_iconSize * PANGO_SCALE);
  _icon = self->create_pango_layout(Glib::ustring(1, static_cast<gunichar>(_glyph)));
  _icon->set_font_description(icon);
  _icon->get_pixel_size(_iconW, _iconH);
  // In a box at least the icon's size.
  _iconW = std::max(_iconW, _iconSize);
  _iconH = std::max(_iconH, _iconSize);
  _text = self->create_pango_layout(_caption);
  _text->set_font_description(_look.font());
  _text->set_ellipsize(Pango::ELLIPSIZE_END);
  if (_lines > 1) {
    _text->set_wrap(Pango::WRAP_WORD_CHAR);
    _text->set_height(-_lines);
  }
  _text->get_pixel_size(_textW, _textH);
  _room = -1;
}

int PlanIconText::_heightAt(int width) const {
  _ensureLayouts();
  const int room = std::max(0, width - _iconW - kFaceGap);
  if (room != _room) {
    _room = room;
    // A caption that fits is drawn as measured: a width set on its layout lays it out again.
    const int cut = _textW > room ? room * PANGO_SCALE : -1;
    if (_text->get_width() != cut) _text->set_width(cut);
    int unused = 0;
    if (cut < 0) {
      _roomH = _textH;
    } else {
      _text->get_pixel_size(unused, _roomH);
    }
  }
  return std::max(_iconH, _roomH);
}

void PlanIconText::_widths(int& minimum, int& natural) const {
  minimum = _iconW + kFaceGap;
  natural = _iconW + kFaceGap + _textW;
}

void PlanIconText::_dropLayouts() {
  _icon.reset();
  _text.reset();
}

bool PlanIconText::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int h = std::max(_heightAt(get_allocated_width()), get_allocated_height());
  const Glib::RefPtr<Gtk::StyleContext> style = get_style_context();
  const Gdk::RGBA color = style->get_color(style->get_state());
  cr->save();
  if (_iconColor) {
    setRgb(cr, *_iconColor);
  } else {
    Gdk::Cairo::set_source_rgba(cr, color);
  }
  int iw = 0, ih = 0;
  _icon->get_pixel_size(iw, ih);
  // The icon centred in its box, the box and the caption centred in the height.
  cr->move_to((_iconW - iw) / 2, (h - _iconH) / 2 + (_iconH - ih) / 2);
  _icon->show_in_cairo_context(cr);
  Gdk::Cairo::set_source_rgba(cr, color);
  cr->move_to(_iconW + kFaceGap, (h - _roomH) / 2);
  _text->show_in_cairo_context(cr);
  cr->restore();
  return false;
}

std::pair<std::string, std::string> PlanIconText::_accessibleText() const { return {_caption, {}}; }

PlanIconButton::PlanIconButton(char32_t glyph, std::string caption)
    : _face(Gtk::make_managed<PlanIconText>(glyph, CvIconFont::phosphorRegular, 18, std::nullopt,
                                            std::move(caption))) {
  add(*_face);
  _face->show();
}

void PlanIconButton::setCaption(const std::string& caption) {
  if (caption == _face->caption()) return;
  _face->setCaption(caption);
  if (_named) get_accessible()->set_name(caption);
}

Glib::RefPtr<Atk::Object> PlanIconButton::get_accessible_vfunc() {
  Glib::RefPtr<Atk::Object> accessible = Gtk::Button::get_accessible_vfunc();
  if (accessible && !_named) {
    _named = true;
    accessible->set_name(_face->caption());
  }
  return accessible;
}

std::unique_ptr<CvActivatableRow> planListRow(const std::string& title, const std::string& subtitle,
                                              std::optional<PlanRowMark> mark,
                                              std::function<void()> onOpen) {
  auto row = std::make_unique<PlanListRow>(title, subtitle, mark);
  row->signal_activated().connect(std::move(onOpen));
  row->show();
  return row;
}

PlanRowMark planCheckMark(Rgb color) {
  return PlanRowMark{kCheckCircleGlyph, CvIconFont::phosphorFill, 20, color};
}

std::unique_ptr<CvActivatableRow> planTile(const PlanTileView& tile, Rgb checkColor, std::function<void()> onOpen) {
  auto row = planListRow(
      tile.title, tile.subtitle,
      tile.enrolled ? std::optional<PlanRowMark>(planCheckMark(checkColor)) : std::nullopt,
      std::move(onOpen));
  row->set_name("plan-" + tile.plan.id);
  return row;
}

}  // namespace cv
