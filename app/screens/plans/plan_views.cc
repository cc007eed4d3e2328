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

// Draws the shared pieces of the plan screens with Cairo and Pango: tinted boxes, picture
// headings, list rows, progress cards and an icon button. Rows and cards describe their content as
// text parts. Their base class prepares those texts before the first measurement and asks the
// subclass for a height at a given width; the subclass then paints at the text width it measured
// with. Style and screen changes restyle prepared texts and ask for a new size only when a text's
// shape changed.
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
  // An absolute size is in device units, not points, so the font resolution does not change it.
  // Pango counts in fractions of a unit, hence PANGO_SCALE.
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

// A false end is left open: square corners and no border line there, so that pieces stacked on
// each other read as one card. Only a redraw is needed, as the size stays the same.
void PlanTintBox::setEdges(bool top, bool bottom) {
  _top = top;
  _bottom = bottom;
  queue_draw();
}

void PlanTintBox::packDivided(Gtk::Widget& child) {
  // The extra pixel of top margin is the room in which _drawDividers paints the line; a margin of
  // 8 becomes 9. Without it the line would fall on whatever lies above the child.
  child.set_margin_top(child.get_margin_top() + 1);
  // The list keeps the child's address, so the child must stay alive for as long as the box is
  // drawn.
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
    // A hidden child takes no room, so its divider is left out as well.
    if (!child->get_visible()) continue;
    // Both allocations are in the same parent coordinates, so the difference is the child's place
    // in the box. With the box at 100 and the child at 141, the line is drawn at 40, just above
    // the child.
    const int y = child->get_allocation().get_y() - box.get_y() - 1;
    cr->rectangle(kDividerIndent, y, std::max(0.0, w - 2 * kDividerIndent), 1);
  }
  cr->fill();
  cr->restore();
}

// Paints the fill and border, then the dividers, and the children last through the base class. A
// box with an open end takes the branch below and is filled flat; the shade gradient applies only
// to a whole card.
bool PlanTintBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->save();
  if (!_top || !_bottom) {
    // A piece of a card: an open end runs square to the piece's edge, where the next piece goes on.
    const double r = std::min(kRadius, std::max(0.0, (w - 1) / 2));
    // Half-pixel insets centre the one-pixel border on a pixel row, which keeps it sharp. An open
    // end uses 0 or the full height instead, so that the fills of neighbouring pieces meet.
    const double x0 = 0.5, x1 = w - 0.5;
    const double y0 = _top ? 0.5 : 0, y1 = _bottom ? h - 0.5 : h;
    // Traces the piece clockwise from its bottom left. It runs twice: closed for the fill, and
    // open for the border, which must not draw a line across an open end.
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
          // Moving instead of drawing starts a second subpath at the right side, so the stroke
          // skips the open top.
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
    // The fade runs from the top left corner to 60% of the width at the bottom: for a 300 by 100
    // box, from (0, 0) to (180, 100). Past that point the fill stays fully transparent.
    auto gradient = Cairo::LinearGradient::create(0, 0, w * 0.6, h);
    gradient->add_color_stop_rgba(0, _fill.r / 255.0, _fill.g / 255.0, _fill.b / 255.0, _fillAlpha);
    gradient->add_color_stop_rgba(1, _fill.r / 255.0, _fill.g / 255.0, _fill.b / 255.0, 0);
    cr->set_source(gradient);
  } else {
    setRgb(cr, _fill, _fillAlpha);
  }
  // Keeps the path so that the border can be stroked along it.
  cr->fill_preserve();
  setRgb(cr, _border, 0.55);
  cr->set_line_width(1);
  cr->stroke();
  cr->restore();
  _drawDividers(cr);
  return Gtk::Box::on_draw(cr);
}

// Paints in layers from back to front: page colour, group colour, picture, dark shade, bottom bar,
// then the text. The order matters, as each layer covers part of the one before. The outer save
// and restore undo the clip for the caller.
void paintPlanHeading(const Cairo::RefPtr<Cairo::Context>& cr, Gtk::Widget& context, double x, double y,
                      double width, double height, const PlanHeadingPaint& paint) {
  if (width <= 0 || height <= 0) return;
  cr->save();
  // The page colour first, so rows passing under a pinned heading stay hidden at its corners.
  setRgb(cr, paint.page);
  cr->rectangle(x, y, width, height);
  cr->fill();
  // The rounded box leaves 4 pixels free above and below: a height of 56 gives a box of 48.
  const double top = y + 4, boxHeight = height - 8;
  cvRoundedRectPath(cr, x, top, width, boxHeight, kRadius);
  cr->clip();
  // The group colour under the picture, which may be partly transparent.
  setRgb(cr, paint.color);
  cr->paint();
  if (paint.image && paint.image->get_width() > 0 && paint.image->get_height() > 0) {
    // The larger ratio makes the picture cover the box, and the clip cuts off the rest. An 800 by
    // 400 picture in a 400 by 48 box has ratios 0.5 and 0.12; 0.5 gives 400 by 200, centred by a
    // shift of -76.
    const double scale = std::max(width / paint.image->get_width(), boxHeight / paint.image->get_height());
    // A nested save keeps the translation and scale away from the shade, bar and text that follow.
    cr->save();
    cr->translate(x + (width - paint.image->get_width() * scale) / 2, top + (boxHeight - paint.image->get_height() * scale) / 2);
    cr->scale(scale, scale);
    // A ready surface spares converting the pixbuf on every paint. The scale comes from the
    // pixbuf's size, so both must have the same pixel dimensions.
    if (paint.picture) {
      cr->set_source(paint.picture, 0, 0);
    } else {
      Gdk::Cairo::set_source_pixbuf(cr, paint.image, 0, 0);
    }
    cr->paint();
    cr->restore();
  }
  // The shade is darker on the left, behind the start of the white text, and lets more of the
  // picture through on the right.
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
  // The 4-pixel bar is left out of the centring: in a box of 48 the middle is 22 below its top.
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
  // The count is measured before the title because its width limits the room the title gets.
  auto count = layoutFor(context, paint.count, "Lato", 13 * scale, Pango::WEIGHT_NORMAL);
  int cw = 0, ch = 0;
  count->get_pixel_size(cw, ch);
  auto title = layoutFor(context, paint.title, "Lato", 15.5 * scale, Pango::WEIGHT_BOLD);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  // With x 0, width 360, a 20-pixel icon and a 30-pixel count, left is 46 and the title gets 360 -
  // 16 - 30 - 12 - 46 = 256. The floor at 0 matters because Pango takes a width of -1 as no limit
  // at all.
  title->set_width(static_cast<int>(std::max(0.0, x + width - 16 - cw - 12 - left) * PANGO_SCALE));
  int tw = 0, th = 0;
  title->get_pixel_size(tw, th);
  cr->move_to(left, mid - th / 2.0);
  title->show_in_cairo_context(cr);
  // The count follows the title's real width, so after a short title it stands close by and not at
  // the right edge.
  cr->move_to(left + tw + 12, mid - ch / 2.0);
  count->show_in_cairo_context(cr);
  cr->restore();
}

// The heading has no window of its own and fixes only its height; -1 leaves the width request
// unset.
PlanGroupHeading::PlanGroupHeading(PlanHeadingPaint paint, int height) : _paint(std::move(paint)) {
  set_has_window(false);
  set_size_request(-1, height);
}

// Image and surface are replaced together, since painting takes the size from one and the pixels
// from the other.
void PlanGroupHeading::setImage(Glib::RefPtr<Gdk::Pixbuf> image, Cairo::RefPtr<Cairo::Surface> picture) {
  _paint.image = std::move(image);
  _paint.picture = std::move(picture);
  queue_draw();
}

// Returns the picture's Cairo surface, which is stored on the pixbuf itself under a key. A null
// image or a failed conversion gives an empty reference, and paintPlanHeading then draws from the
// pixbuf.
Cairo::RefPtr<Cairo::Surface> planHeadingPicture(const Glib::RefPtr<Gdk::Pixbuf>& image) {
  if (!image) return {};
  // Converted once per picture: the loader keeps its pictures for the app's life, and the
  // surface goes with the pixbuf.
  static const GQuark kSurface = g_quark_from_static_string("cv-plan-heading-surface");
  auto* surface = static_cast<cairo_surface_t*>(g_object_get_qdata(G_OBJECT(image->gobj()), kSurface));
  if (surface == nullptr) {
    // Scale 1 maps one image pixel to one surface unit, which the painter's scaling relies on.
    surface = gdk_cairo_surface_create_from_pixbuf(image->gobj(), 1, nullptr);
    if (surface == nullptr) return {};
    // The pixbuf now owns this reference, and the callback releases it when the pixbuf is
    // destroyed.
    g_object_set_qdata_full(G_OBJECT(image->gobj()), kSurface, surface,
                            [](gpointer s) { cairo_surface_destroy(static_cast<cairo_surface_t*>(s)); });
  }
  // The wrapper adopts the reference it is given, so one is added first. Otherwise the wrapper's
  // end would release the reference that the pixbuf holds.
  return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(cairo_surface_reference(surface), true));
}

bool PlanGroupHeading::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  paintPlanHeading(cr, *this, 0, 0, get_allocated_width(), get_allocated_height(), _paint);
  return true;
}

// Text of one line stays unwrapped; a higher limit wraps at words, or inside a word too long for
// the line. Text beyond the limit ends in an ellipsis. The label is managed, so the container it
// is added to owns it.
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

// The text is escaped, so an ampersand or angle bracket in it shows as itself and cannot break the
// markup.
std::string planColoredMarkup(const std::string& text, Rgb color) {
  return "<span foreground=\"" + color.hex() + "\">" + Glib::Markup::escape_text(text).raw() + "</span>";
}

namespace {

constexpr int kRowPadX = 16;
constexpr int kRowPadY = 12;
constexpr int kRowMarkGap = 12;
constexpr int kRowLineGap = 2;
constexpr int kFaceGap = 8;  // between a button's icon and caption

}  // namespace

// Prepares the texts once, on the first size request. Each measuring override calls this before it
// asks for a width or height.
void PlanDrawnRow::_prepare() const {
  if (_prepared) return;
  _prepared = true;
  const CvLookContext context = CvLookContext::of(*this);
  for (CvDrawnText* text : _texts()) text->prepare(*this, context);
}

// Before the first preparation there is nothing to update, as _prepare will read the look that
// holds by then.
void PlanDrawnRow::_restyle() {
  if (!_prepared) return;
  const CvLookContext context = CvLookContext::of(*this);
  CvDrawnText::Change change = CvDrawnText::Change::none;
  // Each text is restyled and the strongest change is kept. This relies on the enum's order: shape
  // must rank above the other values, or a needed resize would be lost.
  for (CvDrawnText* text : _texts()) change = std::max(change, text->restyle(*this, context));
  if (change == CvDrawnText::Change::shape) {
    queue_resize();
  } else {
    queue_draw();
  }
}

Gtk::SizeRequestMode PlanDrawnRow::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// Minimum and natural width are the same small value, so a long title does not make the row ask
// for more width; it wraps or is cut at the width the row is given.
void PlanDrawnRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  _prepare();
  minimum = natural = _minimumWidth();
}

void PlanDrawnRow::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                        int& natural) const {
  _prepare();
  minimum = natural = _heightAt(width);
}

// Without a known width, the height is given for the minimum width, which matches the width
// request.
void PlanDrawnRow::get_preferred_height_vfunc(int& minimum, int& natural) const {
  _prepare();
  minimum = natural = _heightAt(_minimumWidth());
}

// The returned height is dropped; the call measures the texts at the width the row was really
// given, the one on_draw uses.
void PlanDrawnRow::on_size_allocate(Gtk::Allocation& allocation) {
  CvActivatableRow::on_size_allocate(allocation);
  _heightAt(allocation.get_width());
}

void PlanDrawnRow::on_style_updated() {
  CvActivatableRow::on_style_updated();
  _restyle();
}

void PlanDrawnRow::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  CvActivatableRow::on_screen_changed(previous);
  _restyle();
}

namespace {

// An empty subtitle adds no part, so neither its line nor the gap above it takes up height.
std::vector<CvTextPart> listRowTexts(const std::string& title, const std::string& subtitle) {
  std::vector<CvTextPart> parts{
      {.text = title,
       .look = {.size = 15, .weight = 700, .color = CvTextColor::scheme(&ColorScheme::onSurface)},
       .maxLines = 2}};
  if (!subtitle.empty()) {
    parts.push_back({.text = subtitle,
                     .look = {.size = 13, .color = CvTextColor::token(&CvTokens::muted)},
                     .maxLines = 1,
                     .gapAbove = kRowLineGap});
  }
  return parts;
}

std::vector<CvTextPart> markTexts(const std::optional<PlanRowMark>& mark) {
  if (!mark) return {};
  const CvTextColor color =
      mark->color ? CvTextColor::fixed(*mark->color) : CvTextColor::scheme(&ColorScheme::onSurface);
  return {{.text = Glib::ustring(1, static_cast<gunichar>(mark->glyph)).raw(),
           .look = CvTextLook::icon(mark->font, mark->size, color),
           .maxLines = 1}};
}

}  // namespace

// The text parts are built from the members because the parameters have been moved from. The
// title, subtitle and mark must therefore be declared before _text and _markGlyph.
PlanListRow::PlanListRow(std::string title, std::string subtitle, std::optional<PlanRowMark> mark)
    : _title(std::move(title)),
      _subtitle(std::move(subtitle)),
      _mark(mark),
      _text(listRowTexts(_title, _subtitle)),
      _markGlyph(markTexts(_mark)) {}

std::vector<CvDrawnText*> PlanListRow::_texts() const { return {&_text, &_markGlyph}; }

int PlanListRow::_markWidth() const { return _mark ? _markGlyph.naturalWidth(*this) : 0; }

// A 360-wide row with a 20-wide mark leaves 360 - 32 - 12 - 20 = 296 for the text. The taller of
// text and mark counts, plus 12 above and below: 40 and 20 give 64.
int PlanListRow::_heightAt(int width) const {
  const int markW = _markWidth();
  const int text = std::max(1, width - 2 * kRowPadX - (_mark ? kRowMarkGap + markW : 0));
  const int markH = _mark ? _markGlyph.heightAt(*this, markW) : 0;
  return 2 * kRowPadY + std::max(_text.heightAt(*this, text), markH);
}

// The last pixel is the least text width, matching the floor of 1 in _heightAt.
int PlanListRow::_minimumWidth() const {
  return 2 * kRowPadX + (_mark ? kRowMarkGap + _markWidth() : 0) + 1;
}

bool PlanListRow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int w = get_allocated_width(), h = get_allocated_height();
  const int markW = _markWidth();
  // This must stay the same formula as in _heightAt; with another width the text could wrap into
  // more lines than the row has room for.
  const int text = std::max(1, w - 2 * kRowPadX - (_mark ? kRowMarkGap + markW : 0));
  cr->save();
  cr->translate(kRowPadX, kRowPadY);
  _text.paint(*this, cr, text, _text.heightAt(*this, text));
  cr->restore();
  if (_mark) {
    const int markH = _markGlyph.heightAt(*this, markW);
    cr->save();
    // The mark is centred over the whole row height, while the text starts at the top padding.
    // Whole-number division keeps the glyph on a full pixel.
    cr->translate(w - kRowPadX - markW, (h - markH) / 2);
    _markGlyph.paint(*this, cr, markW, markH);
    cr->restore();
  }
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

std::vector<CvTextPart> cardTexts(const std::string& kicker, Rgb kickerColor,
                                  const std::string& title, const std::string& status,
                                  double progress) {
  // The kicker as the theme's kicker style sets it, on the font's own line height.
  const CvTextStyle k = cvKickerStyle(kickerColor);
  // The progress bar is a part like the texts, so one measurement covers the whole card. The bar
  // is 4 high with 4 + 6 = 10 above it.
  return {
      {.text = kicker,
       .look = {.size = k.size,
                .weight = k.weight,
                .color = CvTextColor::fixed(k.color),
                .letterSpacing = k.letterSpacing},
       .maxLines = 1},
      {.text = title,
       .look = {.size = 16, .weight = 700, .color = CvTextColor::scheme(&ColorScheme::onSurface)},
       .maxLines = 2,
       .gapAbove = kCardGap},
      {.text = status,
       .look = {.size = 14, .weight = 400, .color = CvTextColor::token(&CvTokens::muted)},
       .maxLines = 1,
       .gapAbove = kCardGap},
      CvTextPart::progress("bar", progress, kCardBar, kCardGap + kCardBarGap)};
}

}  // namespace

// Progress that is not finite, such as 0 divided by 0, becomes 0; it is tested first because
// clamping would let NaN through. Other values are held to 0 to 1, so 1.2 shows a full bar. The
// parts read the members, which must be declared before _text.
PlanProgressCard::PlanProgressCard(std::string kicker, Rgb kickerColor, std::string title,
                                   std::string status, double progress)
    : _kicker(std::move(kicker)),
      _title(std::move(title)),
      _status(std::move(status)),
      _progress(std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0),
      _text(cardTexts(_kicker, kickerColor, _title, _status, _progress)) {}

std::vector<CvDrawnText*> PlanProgressCard::_texts() const { return {&_text}; }

// At a width of 360 the texts are measured at 328, and 14 is added above and below.
int PlanProgressCard::_heightAt(int width) const {
  return 2 * kCardPadY + _text.heightAt(*this, std::max(1, width - 2 * kCardPadX));
}

int PlanProgressCard::_minimumWidth() const { return 2 * kCardPadX + 1; }

bool PlanProgressCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Theme& theme = cvThemeOf(*this);
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->save();
  // The card, as the theme's cards are.
  cvRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 10);
  setRgb(cr, theme.colors.surfaceContainerLow);
  cr->fill_preserve();
  setRgb(cr, tokensOf(theme).border);
  cr->set_line_width(1);
  cr->stroke();
  // The same width as in _heightAt, so the painted lines match the measured height.
  const int text = std::max(1, get_allocated_width() - 2 * kCardPadX);
  cr->translate(kCardPadX, kCardPadY);
  _text.paint(*this, cr, text, _text.heightAt(*this, text));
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

// The caption part carries a key, by which setCaption later replaces its text while the icon
// stays.
PlanIconButton::PlanIconButton(char32_t glyph, std::string caption)
    : _caption(std::move(caption)),
      _face(Gtk::make_managed<CvTextBlock>(
          std::vector<CvTextPart>{{.key = "caption", .text = _caption, .maxLines = 1}},
          CvTextLead::icon(glyph, CvIconFont::phosphorRegular, 18, CvTextColor::style(),
                           kFaceGap))) {
  add(*_face);
  _face->show();
}

void PlanIconButton::setCaption(const std::string& caption) {
  if (caption == _caption) return;
  _caption = caption;
  _face->setText("caption", caption);
  // Until the accessible object has been named there is nothing to rename; it takes the current
  // _caption when first asked for.
  if (_named) get_accessible()->set_name(caption);
}

Glib::RefPtr<Atk::Object> PlanIconButton::get_accessible_vfunc() {
  Glib::RefPtr<Atk::Object> accessible = Gtk::Button::get_accessible_vfunc();
  // The name is set on the first request only; later changes come through setCaption.
  if (accessible && !_named) {
    _named = true;
    accessible->set_name(_caption);
  }
  return accessible;
}

// The caller owns the returned row, which is already shown. onOpen runs each time the row is
// activated.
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

// A tile is a list row whose check mark appears only for an enrolled plan. Its widget name comes
// from the plan id: an id of "x7" gives "plan-x7".
std::unique_ptr<CvActivatableRow> planTile(const PlanTileView& tile, Rgb checkColor, std::function<void()> onOpen) {
  auto row = planListRow(
      tile.title, tile.subtitle,
      tile.enrolled ? std::optional<PlanRowMark>(planCheckMark(checkColor)) : std::nullopt,
      std::move(onOpen));
  row->set_name("plan-" + tile.plan.id);
  return row;
}

}  // namespace cv
