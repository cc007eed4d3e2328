// The Home dashboard's design views.
#include "screens/home/cv_home.h"
#include "widgets/cv_paint.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/text.h"
#include "widgets/cv_drawing_cache.h"
#include "widgets/cv_theme_host.h"
#include "widgets/verse_card_model.h"

namespace cv {
namespace {

// Draws the Home dashboard's pieces: the glowing background, faded rule, icon and text actions,
// week strip, module tiles, and the resume cards with the rail that scrolls them. Texts and glyphs
// are Pango layouts made at first measure or draw, kept, and dropped when a setting they depend on
// changes, with a resize queued after. Shapes that are costly to repeat are painted once into
// surfaces kept in the shared drawing cache; these are used on an X window at whole pixels, and
// elsewhere the same paint code draws straight onto the context. Measuring and drawing share their
// sums, so a change to one needs the other.
void addStop(const Cairo::RefPtr<Cairo::Gradient>& g, double at, const Rgb& c, double alpha) {
  g->add_color_stop_rgba(at, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

std::string upper(const std::string& s) { return text::toU8(text::toUpper(text::toU16(s))); }

// A layout of `s` on `widget`'s Pango context, `width` wide (Pango units are applied here).
Glib::RefPtr<Pango::Layout> layoutFor(Gtk::Widget& widget, const std::string& s, double size, int weight,
                                      int width, int maxLines, double letterSpacing = 0) {
  Glib::RefPtr<Pango::Layout> layout = widget.create_pango_layout(s);
  Pango::FontDescription font = widget.get_pango_context()->get_font_description();
  // An absolute size is in device units times PANGO_SCALE (1024): size 12 at text scale 1.5
  // becomes 18 pixels, or 18432.
  font.set_absolute_size(size * cvTextScaleOf(widget) * PANGO_SCALE);
  font.set_weight(static_cast<Pango::Weight>(weight));
  layout->set_font_description(font);
  layout->set_width(width * PANGO_SCALE);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  layout->set_ellipsize(Pango::ELLIPSIZE_END);
  // A negative height is a line limit to Pango, not a size: -2 allows two lines per paragraph, and
  // the ellipsis set above cuts what is left over. A positive number would be read as a height in
  // Pango units.
  layout->set_height(-maxLines);
  if (letterSpacing != 0) {
    Pango::AttrList attrs;
    Pango::Attribute spacing = Pango::Attribute::create_attr_letter_spacing(
        static_cast<int>(letterSpacing * PANGO_SCALE));
    attrs.insert(spacing);
    layout->set_attributes(attrs);
  }
  return layout;
}

// A layout in the card texts' font: the style's family at `size` times the text scale, in
// `weight`, wrapping at word or character.
Glib::RefPtr<Pango::Layout> cardTextLayout(Gtk::Widget& widget, const Glib::ustring& s, double size, int weight) {
  Glib::RefPtr<Pango::Layout> layout = widget.create_pango_layout(s);
  Pango::FontDescription font = cvFontOf(widget);
  // The floor of 1.0 keeps a very small text scale from giving a font of no size. No width is set
  // in this function, so callers that need wrapping or an ellipsis set their own.
  font.set_absolute_size(std::max(1.0, size * cvVerseTextScale(cvTextScaleOf(widget))) * PANGO_SCALE);
  font.set_weight(static_cast<Pango::Weight>(weight));
  font.set_style(Pango::STYLE_NORMAL);
  layout->set_font_description(font);
  // With automatic direction off, the base direction comes from the widget's context and not from
  // the first strong letter of the text, so left alignment stays the same for each string.
  layout->set_auto_dir(false);
  layout->set_alignment(Pango::ALIGN_LEFT);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  return layout;
}

// The smallest box holding every pixel of `picture` that is not (nearly) transparent; the whole
// picture when it has none.
Gdk::Rectangle visibleBounds(const Gdk::Pixbuf& picture) {
  const int w = picture.get_width(), h = picture.get_height(), n = picture.get_n_channels();
  // Rows are stepped by the stride, which may include padding beyond w * n bytes. The scan reads
  // the fourth byte of each pixel as alpha, so the picture must have an alpha channel; pictureArt
  // calls this just for those.
  const int stride = picture.get_rowstride();
  const guint8* pixels = picture.get_pixels();
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      // Alpha up to 8 of 255 counts as empty, so a faint fringe left by smoothing does not widen
      // the box; 9 already counts as drawn.
      if (row[x * n + 3] <= 8) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return Gdk::Rectangle(0, 0, w, h);
  // Both edges are inclusive, hence the added one: drawn columns 3 to 7 give a width of 5.
  return Gdk::Rectangle(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace

// ---- background ----

CvHomeBackground::CvHomeBackground() { set_visible_window(false); }

namespace {

// The glow: a radial gradient of the primary colour about (102, 102), 170 in radius; its part
// inside the page is the square from the corner to 272.
constexpr double kGlowCentre = 102, kGlowRadius = 170;
constexpr int kGlowExtent = 272;

// Both stops carry the same colour and just the opacity falls, from alpha at the centre to nothing
// at the radius. The square ends where the gradient has reached zero (102 + 170 = 272), so it
// leaves no visible edge.
void paintGlow(const Cairo::RefPtr<Cairo::Context>& cr, const Rgb& primary, double alpha) {
  auto glow = Cairo::RadialGradient::create(kGlowCentre, kGlowCentre, 0, kGlowCentre, kGlowCentre,
                                            kGlowRadius);
  addStop(glow, 0, primary, alpha);
  addStop(glow, 1, primary, 0);
  cr->set_source(glow);
  cr->rectangle(0, 0, kGlowExtent, kGlowExtent);
  cr->fill();
}

// The glow drawn once for each colour into a surface of the window's kind (on X a pixmap in the
// server), kept in the drawing cache, so a frame composites it in place of computing the
// gradient at every pixel again.
Cairo::RefPtr<Cairo::Surface> keptGlow(Gtk::Widget& widget, const Rgb& primary, double alpha) {
  Glib::RefPtr<Gdk::Window> window = widget.get_window();
  if (!window) return {};
  GdkWindow* native = gdk_window_get_toplevel(window->gobj());
  // The key must hold whatever changes the pixels. Alpha goes in as text, so 0.19 and 0.16 make
  // separate entries; the colour, the window and its scale factor have fields of their own.
  // Leaving one out would bring back a glow drawn for another theme or screen.
  const CvDrawingCache::SurfaceKey key{
      "homeGlow|" + std::to_string(alpha), kGlowExtent, kGlowExtent,
      gdk_window_get_scale_factor(native), primary,     native};
  return CvDrawingCache::app().surface(key, [&] {
    auto surface = Cairo::RefPtr<Cairo::Surface>(
        new Cairo::Surface(gdk_window_create_similar_surface(native, CAIRO_CONTENT_COLOR_ALPHA,
                                                             kGlowExtent, kGlowExtent),
                           true));
    paintGlow(Cairo::Context::create(surface), primary, alpha);
    return surface;
  });
}

// The surface kept for `widget`'s window, `key`, `content` and the size, drawn by `paint` when
// first asked for; null when `cr` is not a window's own surface at a whole pixel, unscaled.
// `key` names every colour `paint` uses.
Cairo::RefPtr<Cairo::Surface> keptSurface(
    Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr, const std::string& key,
    cairo_content_t content, int width, int height,
    const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint) {
  const Cairo::Matrix m = cr->get_matrix();
  // Kept pixels can be copied exactly just when the context is unscaled, unrotated and at a whole
  // offset: 12 passes, while 12.5 would blur the copy and is refused.
  const bool whole = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
                     m.y0 == std::floor(m.y0);
  Glib::RefPtr<Gdk::Window> window = widget.get_window();
  if (width <= 0 || height <= 0 || !whole || !window ||
      cairo_surface_get_type(cr->get_target()->cobj()) != CAIRO_SURFACE_TYPE_XLIB) {
    return {};
  }
  GdkWindow* native = gdk_window_get_toplevel(window->gobj());
  // The content type is part of the name so that an alpha-only mask and a coloured picture of the
  // same key and size stay apart. The colour field is left at its default, which is why colours
  // have to be written into the key by the caller.
  const CvDrawingCache::SurfaceKey kept{"home|" + key + '|' + std::to_string(int(content)),
                                        width,
                                        height,
                                        gdk_window_get_scale_factor(native),
                                        Rgb{},
                                        native};
  return CvDrawingCache::app().surface(kept, [&] {
    auto surface = Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(
        gdk_window_create_similar_surface(native, content, width, height), true));
    paint(Cairo::Context::create(surface));
    return surface;
  });
}

}  // namespace

// Paints through the cache where possible and directly otherwise, with the same result in the box
// from 0,0 to the given size. On a hit the paint function does not run, so it must depend on
// nothing beyond the key and the size. In the direct case it works on the caller's context without
// a save, so callers set their own source again before they go on drawing.
void cvHomeKeptPaint(Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr,
                     const std::string& key, int width, int height,
                     const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint) {
  const Cairo::RefPtr<Cairo::Surface> surface =
      keptSurface(widget, cr, key, CAIRO_CONTENT_COLOR_ALPHA, width, height, paint);
  if (!surface) {
    paint(cr);
    return;
  }
  cr->save();
  cr->set_source(surface, 0, 0);
  cr->rectangle(0, 0, width, height);
  cr->fill();
  cr->restore();
}

bool CvHomeBackground::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Theme& theme = cvThemeOf(*this);
  cvSetSource(cr, theme.colors.surface);
  // Fills the clip with the surface colour before the glow and the children, which the base class
  // draws last. The glow is translucent and needs this ground beneath it.
  cr->paint();
  const double alpha = theme.isDark() ? 0.19 : 0.16;
  // On the window's own kind of surface, the kept glow; drawn elsewhere (into an image), the
  // gradient itself.
  const bool onWindow = cairo_surface_get_type(cr->get_target()->cobj()) == CAIRO_SURFACE_TYPE_XLIB;
  Cairo::RefPtr<Cairo::Surface> glow;
  if (onWindow) glow = keptGlow(*this, theme.colors.primary, alpha);
  // A null glow means either another kind of target or no window yet; the gradient is then
  // computed in place, at the same position and size.
  if (glow) {
    cr->set_source(glow, 0, 0);
    cr->rectangle(0, 0, kGlowExtent, kGlowExtent);
    cr->fill();
  } else {
    paintGlow(cr, theme.colors.primary, alpha);
  }
  return Gtk::EventBox::on_draw(cr);
}

// ---- faded rule ----

CvFadedRule::CvFadedRule(double fade, double thickness) : _fade(fade) {
  set_has_window(false);
  // Size requests are whole pixels, so a thickness of 0.5 asks for 1. The drawing fills whatever
  // height is allocated, not the thickness itself.
  set_size_request(-1, static_cast<int>(std::ceil(thickness)));
  set_hexpand(true);
}

bool CvFadedRule::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double f = cvFadedRuleStop(_fade, w);
  const Rgb divider = cvTokensOf(*this).divider;
  // The two middle stops mirror each other: with f = 0.1 the line rises to full colour over the
  // first tenth, stays solid up to 0.9 and fades out again by the right end.
  auto g = Cairo::LinearGradient::create(0, 0, w, 0);
  addStop(g, 0, divider, 0);
  addStop(g, f, divider, 1);
  addStop(g, 1 - f, divider, 1);
  addStop(g, 1, divider, 0);
  cr->set_source(g);
  cr->rectangle(0, 0, w, get_allocated_height());
  cr->fill();
  return true;
}

// ---- named row ----

void CvNamedRow::setAccessible(std::string name, Atk::Role role) {
  _a11yName = std::move(name);
  _a11yRole = role;
  // Before the accessible object has been asked for, the values are just stored and
  // get_accessible_vfunc applies them later; after that they have to be pushed to the existing
  // object here. ROLE_INVALID means the role is left as it is.
  if (_a11yMade) _apply(get_accessible());
}

void CvNamedRow::_apply(const Glib::RefPtr<Atk::Object>& accessible) {
  if (!accessible) return;
  accessible->set_name(_a11yName);
  if (_a11yRole != Atk::ROLE_INVALID) accessible->set_role(_a11yRole);
}

Glib::RefPtr<Atk::Object> CvNamedRow::get_accessible_vfunc() {
  Glib::RefPtr<Atk::Object> accessible = CvActivatableRow::get_accessible_vfunc();
  if (!_a11yMade && accessible) {
    // The flag is raised before _apply, and the object is passed in and not fetched, so that
    // naming it cannot lead back here and apply the values a second time.
    _a11yMade = true;
    if (!_a11yName.empty() || _a11yRole != Atk::ROLE_INVALID) _apply(accessible);
  }
  return accessible;
}

// ---- header ----

CvIconAction::CvIconAction(char32_t glyph, const std::string& label, Look look, Color color,
                           double size)
    : _glyph(glyph), _look(look), _color(std::move(color)), _size(size) {
  // The glyph itself carries no readable words, so the label serves both as the tooltip and as the
  // accessible name.
  set_tooltip_text(label);
  setAccessible(label, Atk::ROLE_PUSH_BUTTON);
  set_valign(Gtk::ALIGN_CENTER);
  add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK);
}

bool CvIconAction::on_enter_notify_event(GdkEventCrossing* event) {
  // An inferior crossing means the pointer moved between this window and a child window inside it.
  // It is still over the action, so hover must not flicker.
  if (event->detail != GDK_NOTIFY_INFERIOR) _setHover(true);
  return CvActivatableRow::on_enter_notify_event(event);
}

bool CvIconAction::on_leave_notify_event(GdkEventCrossing* event) {
  if (event->detail != GDK_NOTIFY_INFERIOR) _setHover(false);
  return CvActivatableRow::on_leave_notify_event(event);
}

void CvIconAction::on_unmap() {
  // Shown again, the pointer may be elsewhere.
  _hover = false;
  CvActivatableRow::on_unmap();
}

void CvIconAction::_setHover(bool hover) {
  if (hover == _hover) return;
  _hover = hover;
  queue_draw();
}

void CvIconAction::setGlyph(char32_t glyph) {
  if (glyph == _glyph) return;
  _glyph = glyph;
  _glyphLayout.reset();
  queue_resize();
}

void CvIconAction::setChecked(bool checked) {
  if (checked == _checked) return;
  _checked = checked;
  if (checked) {
    // The second argument keeps the other state flags, so checking the action does not wipe out
    // its focus or hover state. The layout is dropped below because font() is asked again when the
    // next one is made.
    set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
  } else {
    unset_state_flags(Gtk::STATE_FLAG_CHECKED);
  }
  _glyphLayout.reset();
  queue_resize();
}

const Glib::RefPtr<Pango::Layout>& CvIconAction::_layout() const {
  if (!_glyphLayout) {
    // Made at first use and kept until reset. A glyph of 0 gives an empty layout, not a string
    // with a null character. The size is not multiplied by the text scale, so icons keep their
    // size when texts grow.
    _glyphLayout = const_cast<CvIconAction*>(this)->create_pango_layout(
        _glyph == 0 ? Glib::ustring() : Glib::ustring(1, static_cast<gunichar>(_glyph)));
    Pango::FontDescription desc;
    desc.set_family(cvIconFamily(font()));
    desc.set_absolute_size(_size * PANGO_SCALE);
    _glyphLayout->set_font_description(desc);
  }
  return _glyphLayout;
}

std::pair<int, int> CvIconAction::_glyphBox() const {
  int w = 0, h = 0;
  _layout()->get_pixel_size(w, h);
  // The box is never smaller than the nominal size: a glyph 17 wide at size 20 still takes 20.
  // Swapping one glyph for a narrower one therefore does not shift the neighbours, and an empty
  // glyph keeps its place.
  const int least = static_cast<int>(std::ceil(_size));
  return {std::max(w, least), std::max(h, least)};
}

void CvIconAction::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = _look == Look::outlined ? std::max(kOutlinedSize, _glyphBox().first)
                                              : _glyphBox().first + 2 * kFlatPad;
}

void CvIconAction::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = _look == Look::outlined ? std::max(kOutlinedSize, _glyphBox().second)
                                              : _glyphBox().second + 2 * kFlatPad;
}

bool CvIconAction::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Theme& theme = cvThemeOf(*this);
  const double w = get_allocated_width(), h = get_allocated_height();
  const bool hover = _hover;
  if (_look == Look::outlined) {
    if (hover) {
      // The half-pixel inset puts the path on pixel centres, so the 1-pixel border stroked along
      // it later covers exactly one row or column of pixels in place of two half-covered ones.
      cvRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 10);
      cr->set_source_rgba(theme.colors.onSurface.r / 255.0, theme.colors.onSurface.g / 255.0,
                          theme.colors.onSurface.b / 255.0, 0.08);
      cr->fill();
    }
    const Rgb border = tokensOf(theme).border;
    // Just the border is kept, under its colour and size. The hover tint is drawn directly
    // beforehand, so it needs no entry of its own and lies under the border.
    cvHomeKeptPaint(*this, cr, "iconActionBorder|" + border.hex(), static_cast<int>(w),
                    static_cast<int>(h), [w, h, border](const Cairo::RefPtr<Cairo::Context>& c) {
                      cvRoundedRectPath(c, 0.5, 0.5, w - 1, h - 1, 10);
                      cvSetSource(c, border);
                      c->set_line_width(1);
                      c->stroke();
                    });
  } else if (hover) {
    cvRoundedRectPath(cr, 0, 0, w, h, std::min(20.0, std::min(w, h) / 2));
    cr->set_source_rgba(theme.colors.onSurface.r / 255.0, theme.colors.onSurface.g / 255.0,
                        theme.colors.onSurface.b / 255.0, 0.08);
    cr->fill();
  }
  int gw = 0, gh = 0;
  _layout()->get_pixel_size(gw, gh);
  cvSetSource(cr, _color(theme));
  // Rounded down to a whole pixel to keep the glyph sharp: 40 wide with a glyph of 19 gives 10.5,
  // drawn at 10.
  cr->move_to(std::floor((w - gw) / 2), std::floor((h - gh) / 2));
  _layout()->show_in_cairo_context(cr);
  return CvActivatableRow::on_draw(cr);
}

void CvIconAction::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  CvActivatableRow::on_screen_changed(previous);
  _glyphLayout.reset();
  queue_resize();
}

// ---- week strip ----

CvWeekStrip::CvWeekStrip() {
  set_name("weekStrip");
  set_has_window(false);
  set_hexpand(true);
}

void CvWeekStrip::set(Fields fields) {
  if (fields == _fields) return;
  _fields = std::move(fields);
  // letter() makes its layouts again just when their count differs, so seven new letters, or
  // another today, would keep the old layouts without this.
  _letters.clear();
  queue_resize();
}

CvWeekStrip::Day CvWeekStrip::day(int i) const {
  Day d;
  const int n = static_cast<int>(_fields.letters.size());
  if (i < 0 || i >= n) return d;
  const int w = get_allocated_width();
  // Both edges are rounded from the full width and not added up from a rounded step. At width 100
  // with 7 days, day 0 covers 0 to 14 and day 1 covers 14 to 29: neighbours share an edge and the
  // last one ends at exactly 100.
  const int x0 = static_cast<int>(std::lround(w * static_cast<double>(i) / n));
  const int x1 = static_cast<int>(std::lround(w * static_cast<double>(i + 1) / n));
  const int y = std::max(0, get_allocated_height() - _letterBand() - kSlotHeight);
  d.slot = Gdk::Rectangle(x0 + kSlotInset, y, std::max(1, x1 - x0 - 2 * kSlotInset), kSlotHeight);
  // Each bar takes its share of the 29 parts of the slot (read 0-17, programme 19-29; read
  // 0-29 while no programme runs), placed by exact proportion rather than in whole-pixel columns.
  const auto share = [&](int from, int to, int height) {
    const int sw = d.slot.get_width();
    // Edges are rounded, then subtracted. In a slot 12 wide while a programme runs, the read bar
    // goes from 0 to 7 and the programme bar from 8 to 12, leaving a gap of one. Bars stand on the
    // slot's floor, and the minimum of 1 keeps them visible in a very narrow slot.
    const int b0 = static_cast<int>(std::lround(sw * from / 29.0));
    const int b1 = static_cast<int>(std::lround(sw * to / 29.0));
    return Gdk::Rectangle(d.slot.get_x() + b0, d.slot.get_y() + kSlotHeight - height,
                          std::max(1, b1 - b0), height);
  };
  const bool running = _fields.programme.has_value();
  // A read list shorter than the letters is allowed; the days beyond its end just get no bar. For
  // the programme the index is held at 6, so a strip with more than seven letters reuses that
  // entry.
  if (i < static_cast<int>(_fields.read.size()) && _fields.read[static_cast<std::size_t>(i)]) {
    d.read = share(0, running ? 17 : 29, kSlotHeight);
  }
  if (running && (*_fields.programme)[static_cast<std::size_t>(std::min(i, 6))]) {
    d.programme = share(19, 29, kProgrammeHeight);
  }
  return d;
}

Glib::RefPtr<Pango::Layout> CvWeekStrip::letter(int i) const {
  if (i < 0 || i >= static_cast<int>(_fields.letters.size())) return {};
  // The letters are made together in one go, with today's in weight 700 and the others in 500. An
  // empty or mismatched list is the sign to do so, which is why the style and screen handlers
  // merely clear it.
  if (_letters.size() != _fields.letters.size()) {
    auto& self = const_cast<CvWeekStrip&>(*this);
    _letters.clear();
    for (std::size_t d = 0; d < _fields.letters.size(); ++d) {
      auto layout = cardTextLayout(self, _fields.letters[d], 11, static_cast<int>(d) == _fields.today ? 700 : 500);
      layout->set_width(-1);
      _letters.push_back(layout);
    }
  }
  return _letters[static_cast<std::size_t>(i)];
}

int CvWeekStrip::_letterBand() const {
  // The tallest letter sets the band for all days, so the slots share one baseline. day()
  // subtracts the same band that the preferred height adds.
  int tallest = 0;
  for (int i = 0; i < static_cast<int>(_fields.letters.size()); ++i) {
    int w = 0, h = 0;
    letter(i)->get_pixel_size(w, h);
    tallest = std::max(tallest, h);
  }
  return kLetterGap + tallest;
}

void CvWeekStrip::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // Just the insets are asked for, so the strip can shrink with the page; its real width comes
  // from the horizontal expand set in the constructor.
  minimum = natural = static_cast<int>(_fields.letters.size()) * 2 * kSlotInset;
}

void CvWeekStrip::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = kSlotHeight + _letterBand();
}

void CvWeekStrip::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

bool CvWeekStrip::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int n = static_cast<int>(_fields.letters.size());
  // Returning here also protects the divisions by n below.
  if (n == 0) return true;
  const double w = get_allocated_width(), h = get_allocated_height();
  const Theme& theme = cvThemeOf(*this);
  const auto fill = [&](const Gdk::Rectangle& r, const Rgb& color, double radius) {
    cvSetSource(cr, color);
    cvRoundedRectPath(cr, r.get_x(), r.get_y(), r.get_width(), r.get_height(), radius);
    cr->fill();
  };
  for (int i = 0; i < n; ++i) {
    const Day d = day(i);
    if (d.read) fill(*d.read, i == _fields.today ? theme.colors.primary : cvReadDayColor(theme), 5);
    if (d.programme) fill(*d.programme, cvProgrammeBarColor(theme), 3);
    Glib::RefPtr<Pango::Layout> layout = letter(i);
    int lw = 0, lh = 0;
    layout->get_pixel_size(lw, lh);
    // The same rounded edges as in day(), so each letter is centred under its own slot: at width
    // 100, day 1 spans 14 to 29, and a letter 8 wide starts at 17.5, drawn at 17.
    const double x0 = std::lround(w * i / n), x1 = std::lround(w * (i + 1) / n);
    cvSetSource(cr, i == _fields.today ? theme.colors.onSurface : tokensOf(theme).muted);
    cr->move_to(std::floor(x0 + (x1 - x0 - lw) / 2), h - lh);
    layout->show_in_cairo_context(cr);
  }
  return true;
}

void CvWeekStrip::on_style_updated() {
  Gtk::DrawingArea::on_style_updated();
  // A restyle may bring a new text scale or font.
  _letters.clear();
  queue_resize();
}

void CvWeekStrip::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::DrawingArea::on_screen_changed(previous);
  _letters.clear();
  queue_resize();
}

// ---- resume card ----

CvResumeCard::CvResumeCard(std::string category, std::string kicker, std::string title, std::optional<double> progress)
    : _category(std::move(category)), _kicker(std::move(kicker)), _title(std::move(title)), _progress(progress) {
  // Reads the member, since the parameter of the same text has already been moved from.
  set_tooltip_text(_title);
  setAccessible(_title);
}

namespace {

// What a card draws from a picture: the picture as a Cairo surface and its drawn part. Made
// once per picture and kept on it, so the rail's cards (and a new dashboard's) share it.
struct PictureArt {
  Cairo::RefPtr<Cairo::Surface> surface;
  Gdk::Rectangle art;
};

const PictureArt& pictureArt(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  static const GQuark key = g_quark_from_static_string("cv-resume-art");
  // The art is stored on the pixbuf object itself and freed with it through the destroy function
  // below, so the returned reference is valid while the picture lives. The surface is not
  // refreshed if the pixels are changed afterwards.
  if (auto* kept = static_cast<PictureArt*>(g_object_get_qdata(G_OBJECT(picture->gobj()), key))) return *kept;
  auto* made = new PictureArt;
  made->surface = Cairo::RefPtr<Cairo::Surface>(
      new Cairo::Surface(gdk_cairo_surface_create_from_pixbuf(picture->gobj(), 1, nullptr), true));
  // An opaque picture has no empty margin to find and may have no alpha byte to read, so its full
  // size is used without a scan.
  made->art = picture->get_has_alpha() ? visibleBounds(*picture.operator->())
                                       : Gdk::Rectangle(0, 0, picture->get_width(), picture->get_height());
  g_object_set_qdata_full(G_OBJECT(picture->gobj()), key, made, [](gpointer p) { delete static_cast<PictureArt*>(p); });
  return *made;
}

}  // namespace

void CvResumeCard::setPicture(Glib::RefPtr<Gdk::Pixbuf> picture) {
  _picture = std::move(picture);
  // Old art is dropped first, so a null picture leaves the card on its plain accent fill. A redraw
  // is enough, because the card's size does not depend on the picture.
  _surface.clear();
  _art = Gdk::Rectangle();
  if (_picture) {
    // Converted once per picture: the card draws from this surface, not from the pixbuf.
    const PictureArt& art = pictureArt(_picture);
    _surface = art.surface;
    _art = art.art;
  }
  queue_draw();
}

void CvResumeCard::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = kWidth; }

void CvResumeCard::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = static_cast<int>(std::lround(cvResumeRailHeight(cvTextScaleOf(*this))));
}

const CvResumeCard::Texts& CvResumeCard::_texts() const {
  const int width = get_allocated_width(), height = get_allocated_height();
  // Measuring texts is costly and both drawing and textTop need them, so the result is kept for
  // one width and height. An empty title layout marks it as stale, whatever the size.
  if (_laid.title && width == _laidWidth && height == _laidHeight) return _laid;
  auto& self = const_cast<CvResumeCard&>(*this);
  const int inner = std::max(1, width - 16);
  Texts t;
  t.title = layoutFor(self, _title, 12, 600, inner, 2);
  t.kicker = layoutFor(self, upper(_kicker), 9, 600, inner, 1, 1.53);
  int tw = 0, th = 0, kw = 0, kh = 0;
  t.title->get_pixel_size(tw, th);
  t.kicker->get_pixel_size(kw, kh);
  // Positions are worked out from the bottom up: the bar of 3.5, a gap of 8, the title, a gap of
  // 2, the kicker. At height 150 with a title of 30 and a kicker of 12, the title starts at 108.5
  // and the kicker at 94.5. A second title line therefore pushes the kicker up and not the title
  // down.
  t.titleY = height - 3.5 - 8 - th;
  t.kickerY = t.titleY - 2 - kh;
  _laid = std::move(t);
  _laidWidth = width;
  _laidHeight = height;
  return _laid;
}

void CvResumeCard::on_style_updated() {
  CvActivatableRow::on_style_updated();
  // A new text scale or font: laid out again at the next use.
  _laid = Texts();
  queue_resize();
}

void CvResumeCard::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  CvActivatableRow::on_screen_changed(previous);
  _laid = Texts();
  queue_resize();
}

double CvResumeCard::textTop() const { return _texts().kickerY; }

bool CvResumeCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int iw = get_allocated_width(), ih = get_allocated_height();
  const double w = iw, h = ih;
  const Texts& texts = _texts();
  // The rounded shape: on the window a kept mask that each layer reaching the edge is painted
  // through, in place of a clip the server fills again for every layer; elsewhere a clip. The
  // picture of clip art and the texts stand inside the shape and need neither.
  const Cairo::RefPtr<Cairo::Surface> shape =
      keptSurface(*this, cr, "resumeCard", CAIRO_CONTENT_ALPHA, iw, ih,
                  [w, h](const Cairo::RefPtr<Cairo::Context>& c) {
                    cvRoundedRectPath(c, 0, 0, w, h, 14);
                    c->fill();
                  });
  cr->save();
  if (!shape) {
    cvRoundedRectPath(cr, 0, 0, w, h, 14);
    cr->clip();
  }
  // The source over the whole card, in its shape.
  const auto cover = [&] {
    if (shape) {
      cr->mask(shape, 0, 0);
    } else {
      cr->paint();
    }
  };
  if (_surface && !_picture->get_has_alpha()) {
    // An opaque picture covers the card.
    const double s = std::max(w / _picture->get_width(), h / _picture->get_height());
    const Cairo::Matrix base = cr->get_matrix();
    cr->translate((w - _picture->get_width() * s) / 2, (h - _picture->get_height() * s) / 2);
    cr->scale(s, s);
    cr->set_source(_surface, 0, 0);
    // The source keeps the space it was set in.
    cr->set_matrix(base);
    cover();
  } else if (_surface) {
    // Clip art: its transparent parts would show the page through the card, and covering the
    // card would run its strokes into the texts. A plate, and the drawn part of the picture
    // fitted into the space above them.
    cvSetSource(cr, cvResumePlateColor(cvThemeOf(*this)));
    cover();
    const double top = 8, bottom = texts.kickerY - 6;
    const double bw = w - 16, bh = bottom - top;
    if (bw > 0 && bh > 0 && _art.get_width() > 0 && _art.get_height() > 0) {
      // The smaller ratio keeps the whole drawing in view: 300 by 200 in a space of 144 by 80.5 is
      // scaled by 0.4025 to about 121 by 80.5. A card too low to leave room above the texts skips
      // the drawing and shows just the plate.
      const double s = std::min(bw / _art.get_width(), bh / _art.get_height());
      const double aw = _art.get_width() * s, ah = _art.get_height() * s;
      const double x = (w - aw) / 2, y = top + (bh - ah) / 2;
      cr->save();
      cr->rectangle(x, y, aw, ah);
      cr->clip();
      cr->translate(x, y);
      cr->scale(s, s);
      // The negative offset puts the corner of the drawn part, not of the whole picture, at the
      // origin; the clip above hides the margin around it.
      cr->set_source(_surface, -_art.get_x(), -_art.get_y());
      cairo_pattern_set_filter(cairo_get_source(cr->cobj()), CAIRO_FILTER_GOOD);
      cr->paint();
      cr->restore();
    }
  } else {
    cvSetSource(cr, cvTokensOf(*this).accent);
    cover();
  }
  // The gradient runs upwards from the bottom edge: about 90 percent black there and clear from 55
  // percent of the height, which is y = 90 on a card 200 high. It goes over the picture and under
  // the white texts to keep them readable.
  auto shade = Cairo::LinearGradient::create(0, h, 0, 0);
  shade->add_color_stop_rgba(0, 0, 0, 0, 230 / 255.0);
  shade->add_color_stop_rgba(0.55, 0, 0, 0, 0);
  cr->set_source(shade);
  cover();
  // Texts at the bottom start, above the bar.
  cr->set_source_rgba(1, 1, 1, 0.72);
  cr->move_to(8, texts.kickerY);
  texts.kicker->show_in_cairo_context(cr);
  cr->set_source_rgb(1, 1, 1);
  cr->move_to(8, texts.titleY);
  texts.title->show_in_cairo_context(cr);
  // The progress bar, its ends in the card's corners.
  const auto bar = [&](double width) {
    cr->save();
    // With the kept mask the bar is limited to its strip and then painted through the mask, which
    // rounds its corners. Without it the card's own clip is still active and does the rounding, so
    // a plain fill is enough.
    cr->rectangle(0, h - 3.5, width, 3.5);
    if (shape) {
      cr->clip();
      cover();
    } else {
      cr->fill();
    }
    cr->restore();
  };
  cr->set_source_rgba(1, 1, 1, 0.22);
  bar(w);
  // The faint full-width track is drawn in any case. Progress that is absent or zero adds nothing
  // to it, and a value such as 1.2 is held to the full width.
  if (_progress && *_progress > 0) {
    cr->set_source_rgb(0x6A / 255.0, 0xA6 / 255.0, 0xE3 / 255.0);
    bar(w * std::clamp(*_progress, 0.0, 1.0));
  }
  cr->restore();
  // Drawn after the restore, so the focus ring is not cut by the card's rounded clip.
  if (has_visible_focus()) get_style_context()->render_focus(cr, 1, 1, w - 2, h - 2);
  return true;
}

// ---- swatch action ----

CvSwatchAction::CvSwatchAction(std::string label, Color swatch)
    : _label(std::move(label)), _swatch(std::move(swatch)) {}

const Glib::RefPtr<Pango::Layout>& CvSwatchAction::_layout() const {
  if (!_text) {
    _text = cardTextLayout(const_cast<CvSwatchAction&>(*this), _label, 11, 600);
    _text->set_ellipsize(Pango::ELLIPSIZE_END);
  }
  return _text;
}

void CvSwatchAction::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int w = 0, h = 0;
  // on_draw may have left the layout cut to a short width; lifting the limit first makes the
  // natural width that of the whole label. The minimum leaves a single pixel for the label, which
  // then shrinks to an ellipsis.
  _layout()->set_width(-1);
  _layout()->get_pixel_size(w, h);
  minimum = kSwatch + kGap + 1;
  natural = kSwatch + kGap + std::max(1, w);
}

void CvSwatchAction::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int w = 0, h = 0;
  _layout()->get_pixel_size(w, h);
  minimum = natural = std::max(kSwatch, h);
}

bool CvSwatchAction::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Theme& theme = cvThemeOf(*this);
  const int width = get_allocated_width(), height = get_allocated_height();
  cvSetSource(cr, _swatch(theme));
  cvRoundedRectPath(cr, 0, (height - kSwatch) / 2, kSwatch, kSwatch, 2);
  cr->fill();
  // Cut to the room left beside the swatch when that is short of the label's width.
  int natural = 0, h = 0;
  // Measured without a limit first, since the width may have grown since the last draw. With room
  // for 60 and a label of 75 the limit is set to 60; with room for 80 none is needed.
  _layout()->set_width(-1);
  _layout()->get_pixel_size(natural, h);
  const int room = std::max(1, width - kSwatch - kGap);
  if (room < natural) _layout()->set_width(room * PANGO_SCALE);
  cvSetSource(cr, tokensOf(theme).accent);
  cr->move_to(kSwatch + kGap, 0);
  _layout()->show_in_cairo_context(cr);
  return CvActivatableRow::on_draw(cr);
}

void CvSwatchAction::on_style_updated() {
  CvActivatableRow::on_style_updated();
  _text.reset();
  queue_resize();
}

void CvSwatchAction::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  CvActivatableRow::on_screen_changed(previous);
  _text.reset();
  queue_resize();
}

// ---- outlined action ----

CvOutlinedAction::CvOutlinedAction(const std::string& label, std::optional<char32_t> glyph)
    : _label(label), _glyph(glyph) {
  setAccessible(label, Atk::ROLE_PUSH_BUTTON);
}

void CvOutlinedAction::_ensureLayouts() const {
  // _text stands for the whole set: resetting it alone makes the ellipsis and the icon layouts
  // anew as well.
  if (_text) return;
  auto& self = const_cast<CvOutlinedAction&>(*this);
  _text = self.create_pango_layout(_label);
  _text->set_ellipsize(Pango::ELLIPSIZE_END);
  _ellipsis = self.create_pango_layout("\u2026");
  if (_glyph) {
    _icon = self.create_pango_layout(Glib::ustring(1, static_cast<gunichar>(*_glyph)));
    Pango::FontDescription icon;
    icon.set_family(cvIconFamily(CvIconFont::phosphorRegular));
    icon.set_absolute_size(kIcon * PANGO_SCALE);
    _icon->set_font_description(icon);
  }
}

Glib::RefPtr<Pango::Layout> CvOutlinedAction::labelLayout() const {
  _ensureLayouts();
  return _text;
}

void CvOutlinedAction::get_preferred_width_vfunc(int& minimum, int& natural) const {
  _ensureLayouts();
  _text->set_width(-1);
  int tw = 0, th = 0, ew = 0, eh = 0;
  _text->get_pixel_size(tw, th);
  _ellipsis->get_pixel_size(ew, eh);
  const int frame = 2 * (kPadX + kBorder) + _iconPart();
  natural = frame + tw;
  // The label may shrink to its ellipsis but never asks for more than its own width: a label of 80
  // with an ellipsis of 9 needs 9, and one of 7 needs just 7.
  minimum = frame + std::min(tw, ew);
}

void CvOutlinedAction::get_preferred_height_vfunc(int& minimum, int& natural) const {
  _ensureLayouts();
  int tw = 0, th = 0;
  _text->get_pixel_size(tw, th);
  minimum = natural = 2 * (kPadY + kBorder) + std::max({kMinContent, th, _glyph ? kIcon : 0});
}

bool CvOutlinedAction::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _ensureLayouts();
  const Theme& theme = cvThemeOf(*this);
  const double w = get_allocated_width(), h = get_allocated_height();
  const Rgb outline = theme.colors.outline;
  cvHomeKeptPaint(*this, cr, "outlinedAction|" + outline.hex(), static_cast<int>(w),
                  static_cast<int>(h), [w, h, outline](const Cairo::RefPtr<Cairo::Context>& c) {
                    // The radius is capped at half the height, so a low action becomes a pill: a
                    // height of 33 gives 16, and one of 48 gives the full 20.
                    cvRoundedRectPath(c, 0.5, 0.5, w - 1, h - 1, std::min(20.0, (h - 1) / 2));
                    cvSetSource(c, outline);
                    c->set_line_width(kBorder);
                    c->stroke();
                  });
  // The icon and label centred as one group, the label cut to the room inside the padding.
  const int room = std::max(1, static_cast<int>(w) - 2 * (kPadX + kBorder) - _iconPart());
  _text->set_width(room * PANGO_SCALE);
  int tw = 0, th = 0;
  _text->get_pixel_size(tw, th);
  // tw is measured after the limit was set, so a cut label is centred by what is really shown. At
  // width 200 with an icon part of 24 and a text of 76, the group starts at 50.
  double x = std::floor((w - _iconPart() - tw) / 2);
  cvSetSource(cr, theme.colors.primary);
  if (_icon) {
    int iw = 0, ih = 0;
    _icon->get_pixel_size(iw, ih);
    cr->move_to(x + (kIcon - iw) / 2.0, std::floor((h - ih) / 2));
    _icon->show_in_cairo_context(cr);
    x += _iconPart();
  }
  cr->move_to(x, std::floor((h - th) / 2));
  _text->show_in_cairo_context(cr);
  return CvActivatableRow::on_draw(cr);
}

void CvOutlinedAction::on_style_updated() {
  CvActivatableRow::on_style_updated();
  // A restyle may bring a new text scale or font.
  _text.reset();
  queue_resize();
}

void CvOutlinedAction::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  CvActivatableRow::on_screen_changed(previous);
  _text.reset();
  queue_resize();
}

// ---- module tile ----

CvModuleTile::CvModuleTile(char32_t icon, const std::string& label, const std::string& subtitle,
                           const std::optional<std::string>& badge)
    : _glyph(icon), _label(label), _subtitle(subtitle), _subtitleText(subtitle + badge.value_or("")), _badge(badge) {
  set_tooltip_text(label);
  setAccessible(label);
}

void CvModuleTile::_layOut(int inner) const {
  auto& self = const_cast<CvModuleTile&>(*this);
  // The label layout stands for all three: when it is missing, the glyph and the subtitle are made
  // again too. The theme's colours are written into the subtitle's markup, so a new theme shows
  // just after such a rebuild.
  if (!_labelLayout) {
    _glyphLayout = self.create_pango_layout(Glib::ustring(1, static_cast<gunichar>(_glyph)));
    Pango::FontDescription icon;
    icon.set_family(cvIconFamily(CvIconFont::phosphorRegular));
    icon.set_absolute_size(18 * PANGO_SCALE);
    _glyphLayout->set_font_description(icon);
    _labelLayout = cardTextLayout(self, _label, 14, 600);
    _labelLayout->set_ellipsize(Pango::ELLIPSIZE_END);
    _labelLayout->set_height(-2);
    // The subtitle in the style's small size, muted, then the badge in the accent colour.
    const CvTokens& tokens = cvTokensOf(self);
    // Both texts are escaped before they join the markup, so an ampersand or angle bracket in them
    // cannot break it.
    std::string m = "<span foreground=\"" + tokens.muted.hex() + "\">" + Glib::Markup::escape_text(_subtitle).raw() +
                    "</span>";
    if (_badge) {
      m += "<span foreground=\"" + tokens.accent.hex() + "\" weight=\"600\">" +
           Glib::Markup::escape_text(*_badge).raw() + "</span>";
    }
    _subMarkup = "<small>" + m + "</small>";
    _subLayout = self.create_pango_layout("");
    _subLayout->set_markup(_subMarkup);
    _subLayout->set_wrap(Pango::WRAP_WORD_CHAR);
    // -1 is a real request here, meaning no width limit, so -2 is used for "not laid out yet".
    // With -1 the first unlimited request would be taken as already done.
    _laidWidth = -2;
    _naturalWidth = -1;
  }
  if (inner == _laidWidth) return;
  _laidWidth = inner;
  _labelLayout->set_width(inner >= 0 ? inner * PANGO_SCALE : -1);
  _subLayout->set_width(inner >= 0 ? inner * PANGO_SCALE : -1);
}

Glib::RefPtr<Pango::Layout> CvModuleTile::labelLayout() const {
  _layOut(std::max(1, get_allocated_width() - 2 * kPad));
  return _labelLayout;
}

Glib::RefPtr<Pango::Layout> CvModuleTile::subtitleLayout() const {
  _layOut(std::max(1, get_allocated_width() - 2 * kPad));
  return _subLayout;
}

Gtk::SizeRequestMode CvModuleTile::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

std::array<int, 4> CvModuleTile::_measure(int inner) const {
  // Shared by every tile: a new dashboard asks the same questions of the same texts, and each
  // layout at a new width costs the text's shaping again.
  static std::unordered_map<std::string, std::array<int, 4>> sizes;
  // The key is built from the layouts' fonts, so they must exist before the lookup, even when the
  // answer turns out to be stored.
  if (!_labelLayout) _layOut(inner);
  // The key names what the sizes depend on: both fonts, the inner width and the texts. The
  // subtitle layout has no font of its own, so its context's is used. A change of font or text
  // scale thus leads to a new entry and not to a stale size.
  std::string key = _labelLayout->get_font_description().to_string() + '\n' +
                    _subLayout->get_context()->get_font_description().to_string() + '\n' + std::to_string(inner) +
                    '\n' + _label + '\n' + _subMarkup;
  // A hit returns without laying out, so the layouts may still have another width. Code that draws
  // them or hands them out therefore calls _layOut itself first.
  if (auto found = sizes.find(key); found != sizes.end()) return found->second;
  _layOut(inner);
  std::array<int, 4> size{};
  _labelLayout->get_pixel_size(size[0], size[1]);
  _subLayout->get_pixel_size(size[2], size[3]);
  // The table would otherwise grow with each width tried during a resize. Emptying it completely
  // at 512 entries costs just some measuring again.
  if (sizes.size() >= 512) sizes.clear();
  sizes.emplace(std::move(key), size);
  return size;
}

void CvModuleTile::get_preferred_width_vfunc(int& minimum, int& natural) const {
  if (!_labelLayout || _naturalWidth < 0) {
    const std::array<int, 4> size = _measure(-1);
    // The widest of disc, label and subtitle on a single line, plus padding. It is kept until the
    // layouts are rebuilt, while the minimum is just the disc with its padding.
    _naturalWidth = 2 * kPad + std::max({kDisc, size[0], size[2]});
  }
  minimum = 2 * kPad + kDisc;
  natural = _naturalWidth;
}

void CvModuleTile::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  const std::array<int, 4> size = _measure(std::max(1, width - 2 * kPad));
  // The order of the parts matches on_draw from top to bottom: disc, gap, label, gap, subtitle,
  // inside the padding. A part added to one has to be added to the other.
  minimum = natural = 2 * kPad + kDisc + kGap + size[1] + kGap + size[3];
}

void CvModuleTile::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int min = 0, nat = 0;
  // Without a given width the height is that at the natural width, where the texts have the most
  // room they ask for.
  get_preferred_width_vfunc(min, nat);
  get_preferred_height_for_width_vfunc(nat, minimum, natural);
}

void CvModuleTile::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

bool CvModuleTile::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  const Theme& theme = cvThemeOf(*this);
  cvRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 14);
  cvSetSource(cr, theme.colors.surfaceContainerLow);
  cr->fill_preserve();
  cvSetSource(cr, tokensOf(theme).border);
  cr->set_line_width(1);
  cr->stroke();
  // Measuring may have been answered from the shared table, or for another width, so the layouts
  // are brought to the allocated width before they are drawn.
  _layOut(std::max(1, get_allocated_width() - 2 * kPad));
  // The disc with the glyph centred in it.
  cvSetSource(cr, kCvModuleCircle(theme));
  cr->arc(kPad + kDisc / 2.0, kPad + kDisc / 2.0, kDisc / 2.0, 0, 2 * M_PI);
  cr->fill();
  int gw = 0, gh = 0;
  _glyphLayout->get_pixel_size(gw, gh);
  cvSetSource(cr, tokensOf(theme).accent);
  cr->move_to(kPad + (kDisc - gw) / 2, kPad + (kDisc - gh) / 2);
  _glyphLayout->show_in_cairo_context(cr);
  // The label, then the subtitle (its colours are in its markup).
  int lw = 0, lh = 0;
  _labelLayout->get_pixel_size(lw, lh);
  const double labelY = kPad + kDisc + kGap;
  cvSetSource(cr, theme.colors.onSurface);
  cr->move_to(kPad, labelY);
  _labelLayout->show_in_cairo_context(cr);
  cr->move_to(kPad, labelY + lh + kGap);
  _subLayout->show_in_cairo_context(cr);
  return CvActivatableRow::on_draw(cr);
}

void CvModuleTile::on_style_updated() {
  CvActivatableRow::on_style_updated();
  // A new theme, text scale or font: the texts and the subtitle's colours are made again.
  _labelLayout.reset();
  queue_resize();
}

void CvModuleTile::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  CvActivatableRow::on_screen_changed(previous);
  _labelLayout.reset();
  queue_resize();
}

// ---- continue-reading rail ----

CvResumeRail::CvResumeRail(int spacing)
    : _spacing(spacing), _adjustment(Gtk::Adjustment::create(0, 0, 1, 1, 1, 1)) {
  set_has_window(true);
  set_redraw_on_allocate(false);
  // Scrolling allocates the cards anew at their shifted positions and asks for no new size. The
  // explicit redraw is needed because redraw on allocation is switched off above.
  _adjustment->signal_value_changed().connect([this] {
    _place();
    queue_draw();
  });
}

// The hook is disconnected first, then the cards are unparented one by one from the back. Each
// on_remove takes its card out of _cards, which is what ends that loop.
CvResumeRail::~CvResumeRail() {
  _destroyHook.disconnect();
  _releaseChildren();
}

// As the header's: no card outlives the rail with the rail as its parent.
void CvResumeRail::_releaseChildren() {
  while (!_cards.empty()) on_remove(_cards.back());
}

void CvResumeRail::append(Gtk::Widget& card) {
  // The parent window must be known before set_parent, as GTK may realize a visible child right
  // there when the rail is already on screen. Cards added earlier get the window in on_realize.
  if (_window) card.set_parent_window(_window);
  card.set_parent(*this);
  _cards.push_back(&card);
  queue_resize();
}

Gtk::SizeRequestMode CvResumeRail::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

// As narrow as the page makes it: the row scrolls within.
void CvResumeRail::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 1;
}

void CvResumeRail::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int tallest = 0;
  for (Gtk::Widget* card : _cards) {
    if (!card->get_visible()) continue;
    int min = 0, nat = 0;
    card->get_preferred_height(min, nat);
    tallest = std::max(tallest, nat);
  }
  minimum = natural = std::max(1, tallest);
}

void CvResumeRail::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

void CvResumeRail::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void CvResumeRail::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (_window) {
    _window->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                         allocation.get_height());
  }
  int row = 0;
  for (Gtk::Widget* card : _cards) {
    if (!card->get_visible()) continue;
    int min = 0, nat = 0;
    card->get_preferred_width(min, nat);
    // Spacing goes between cards, not before the first: three cards of 140 with spacing 12 make
    // 444.
    row += (row > 0 ? _spacing : 0) + nat;
  }
  const double page = std::max(1, allocation.get_width());
  const double upper = std::max<double>(row, page);
  // The value is clamped so that widening the page cannot leave a gap after the last card: a row
  // of 444 on a page of 300 allows at most 144, and an offset of 200 falls back to that. upper is
  // at least page, so the range is valid even for a short row. The cards are placed explicitly
  // afterwards, because the adjustment signals just an actual change of value.
  _adjustment->configure(std::clamp(_adjustment->get_value(), 0.0, upper - page), 0, upper,
                         page * 0.1, page * 0.9, page);
  _place();
}

void CvResumeRail::_place() {
  const int height = get_allocated_height();
  // Positions are relative to the rail's own window, so they start at 0 less the scroll offset:
  // scrolled by 50, cards of 140 with spacing 12 lie at -50, 102 and so on. Hidden cards take
  // neither width nor spacing, which must agree with the sum in on_size_allocate.
  int x = -static_cast<int>(std::lround(_adjustment->get_value()));
  for (Gtk::Widget* card : _cards) {
    if (!card->get_visible()) continue;
    int min = 0, nat = 0;
    card->get_preferred_width(min, nat);
    int hmin = 0, hnat = 0;
    card->get_preferred_height_for_width(nat, hmin, hnat);
    Gtk::Allocation a(x, 0, nat, std::min(height, hnat));
    card->size_allocate(a);
    x += nat + _spacing;
  }
}

void CvResumeRail::on_realize() {
  _window = cvRealizeOwnWindow(*this, Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  // Cards must be realized inside this window, which moves with the rail and cuts them off at its
  // edges while they scroll.
  for (Gtk::Widget* card : _cards) card->set_parent_window(_window);
}

void CvResumeRail::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // A callback may remove the card it is given.
  const std::vector<Gtk::Widget*> cards = _cards;
  for (Gtk::Widget* card : cards) callback(card->gobj(), data);
}

void CvResumeRail::on_add(Gtk::Widget* child) {
  if (child != nullptr) append(*child);
}

void CvResumeRail::on_remove(Gtk::Widget* child) {
  const auto at = std::find(_cards.begin(), _cards.end(), child);
  if (at == _cards.end()) return;
  // Read before unparent, which may release the last reference and destroy the card. A widget that
  // is not in the list is ignored, and removing a hidden card needs no new layout.
  const bool visible = child->get_visible();
  _cards.erase(at);
  child->unparent();
  if (visible) queue_resize();
}

GType CvResumeRail::child_type_vfunc() const { return Gtk::Widget::get_base_type(); }

}  // namespace cv
