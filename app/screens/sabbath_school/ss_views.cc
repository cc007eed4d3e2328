// The Sabbath School screens' shared views.
#include "screens/sabbath_school/ss_views.h"
#include "widgets/cv_paint.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "app_state.h"
#include "data/bible_reference.h"
#include "data/repository.h"
#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/text.h"
#include "screens/sabbath_school/cv_section_card.h"
#include "screens/sabbath_school/ss_backdrop_model.h"
#include "screens/sabbath_school/ss_blocks_model.h"
#include "text/reading_fonts_model.h"
#include "theme.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_modal.h"
#include "widgets/cv_rich_text.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_verse_card.h"
#include "widgets/passage_sheet.h"
#include "widgets/passage_text.h"
#include "widgets/picture_loader.h"
#include "widgets/prose_links.h"
#include "widgets/reference_suggestions.h"
#include "widgets/span_tree.h"

namespace cv {
namespace {

// The three status glyphs are drawn by SsListRow at the end of a row in the phosphorRegular icon
// font, so a change of font there needs new code points here.
constexpr char32_t kFutureGlyph = 57658;
constexpr char32_t kCurrentGlyph = 57452;
constexpr char32_t kPastGlyph = 57730;
// Asking in steps keeps small resizes from starting a new load each time: SsPaintedBox asks again
// only once a side passes into a further multiple of 64.
constexpr int kPictureStep = 64;  // device pixels
constexpr char32_t kSectionGlyph = 0xEA19;  // Material menu_book

// A widget outside a CvThemeHost gets a light theme, built once and kept for the life of the
// process, so the returned reference stays valid in both cases.
const Theme& themeOf(const Gtk::Widget& w) {
  if (const CvThemeHost* host = CvThemeHost::of(w)) return host->theme();
  static const Theme light = buildTheme(Brightness::light);
  return light;
}

// A vertical accent rule to the left of a block, 3 px wide and 12 px before the block; the box
// that holds the block paints it.
Gtk::Widget& ruled(Gtk::Widget& child, CvThemeHost& host) {
  constexpr int kRule = 3, kGap = 12;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  // Connected ahead of the box's own draw handler and returning false, so the rule is painted
  // first and the block is still drawn after it. The theme is read at each draw, so a redraw is
  // enough to recolour the rule.
  row->signal_draw().connect(
      [row, &host](const Cairo::RefPtr<Cairo::Context>& cr) {
        cvSetSource(cr, tokensOf(host.theme()).accent);
        // The start margin given to the child below switches sides in a right-to-left layout, so
        // the rule has to move to the right edge with it.
        const bool rtl = row->get_direction() == Gtk::TEXT_DIR_RTL;
        cr->rectangle(rtl ? row->get_allocated_width() - kRule : 0, 0, kRule,
                      row->get_allocated_height());
        cr->fill();
        return false;
      },
      false);
  // Adds 15 px to whatever start margin the child already has, which leaves its own indent in
  // place beyond the rule and the gap.
  child.set_margin_start(child.get_margin_start() + kRule + kGap);
  row->pack_start(child, true, true);
  return *row;
}

// Rounds up to a multiple of 64 and never gives less than 64: 64 stays 64, 65 becomes 128, and 0
// becomes 64, so a box with no size yet still asks for a valid picture.
int stepUp(int v) { return std::max(kPictureStep, (v + kPictureStep - 1) / kPictureStep * kPictureStep); }

// `reference` with the spaces next to a digit made no-break ones, so a line never breaks between
// a book and its chapter ("Galatians 5:1", "1 Corinthians"), nor inside a list of verses.
std::u16string keptWhole(std::u16string reference) {
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (std::size_t i = 0; i < reference.size(); ++i) {
    if (reference[i] != u' ') continue;
    // In "Galatians 5:1; Romans 3:2" the spaces before 5 and 3 are replaced, while the one after
    // the semicolon has no digit beside it and remains the place to break. One code unit replaces
    // one, so positions in the string do not move.
    if ((i > 0 && digit(reference[i - 1])) || (i + 1 < reference.size() && digit(reference[i + 1]))) {
      reference[i] = u'\u00A0';
    }
  }
  return reference;
}

// A reference's rich text that is never narrower than its widest piece that may not break (a
// book with its chapter and verses), so it wraps only between references.
class SsRefText : public CvRichText {
 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    CvRichText::get_preferred_width_vfunc(minimum, natural);
    // The measuring is done on a copy, because the wrap and width set below would otherwise change
    // the layout the view draws with.
    Glib::RefPtr<Pango::Layout> probe = layout().pangoLayout()->copy();
    probe->set_wrap(Pango::WRAP_WORD);
    // A width of one pixel with word wrapping forces a break at every place that allows one, so
    // the widest resulting line is the widest piece that must stay whole.
    probe->set_width(PANGO_SCALE);  // one piece a line, none cut
    double spacing = 0;
    for (const RichRun& run : layout().text().runs) spacing = std::max(spacing, run.style.letterSpacing);
    int widest = 0;
    for (int i = 0; i < probe->get_line_count(); ++i) {
      Pango::Rectangle ink, logical;
      probe->get_line(i)->get_extents(ink, logical);
      widest = std::max(widest, logical.get_width());
    }
    // Pango units are turned into pixels and rounded up, with one letter-space at the current text
    // scale as allowance, so that the widest piece is not given slightly too little room.
    minimum = std::max(minimum, static_cast<int>(std::ceil(widest / double(PANGO_SCALE) + spacing * cvTextScaleOf(*this))));
    // GTK expects the natural width to be at least the minimum, which has just been raised.
    natural = std::max(natural, minimum);
  }
};

// Sets `view`'s text from `compose` (given the theme) now and again whenever the theme restyles,
// at the text scale then in force, so its size and link colours follow while it shows.
void followTheme(CvRichText& view, CvThemeHost& host, std::function<RichText(const Theme&)> compose) {
  auto apply = [&view, &host, compose = std::move(compose)] { view.setText(compose(host.theme()), host.textScale()); };
  apply();
  // track_obj ties the connection to the view: when the view is destroyed the slot goes with it,
  // and a later theme change does not reach a dead widget.
  host.signal_changed().connect(sigc::track_obj(apply, view));
}

}  // namespace

void ssPaintCover(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gdk::Pixbuf>& picture,
                  double w, double h, Cairo::Filter filter) {
  if (!picture || w <= 0 || h <= 0) return;
  const double pw = picture->get_width();
  const double ph = picture->get_height();
  // The larger ratio fills both sides and lets the other one overhang. A 200 × 100 picture in a
  // 100 × 100 area gets max(0.5, 1) = 1 and is moved by (100 - 200) / 2 = -50, so 50 px are cut
  // off at each side by the clip.
  const double scale = std::max(w / pw, h / ph);
  cr->save();
  cr->rectangle(0, 0, w, h);
  cr->clip();
  cr->translate((w - pw * scale) / 2, (h - ph * scale) / 2);
  cr->scale(scale, scale);
  // The picture goes through a pattern of its own so that the filter can be set on it before it
  // becomes the source.
  auto source = Cairo::SurfacePattern::create(pictureSurface(picture));
  source->set_filter(filter);
  cr->set_source(source);
  cr->paint();
  cr->restore();
}

CvTextLook ssKickerLook(Rgb color) {
  const CvTextStyle k = cvKickerStyle(color);
  return CvTextLook{.size = k.size,
                    .weight = k.weight,
                    .color = CvTextColor::fixed(color),
                    .letterSpacing = k.letterSpacing};
}

CvTextBlock& SsReadingTexts::add(CvTextBlock& text, const CvTextLook& look, std::string key) {
  CvTextLook reading = look;
  reading.families = readingFamilyList(_typeface);
  text.setLook(key, reading);
  // The look is stored as it was given, and the reading families are put in only when it is
  // applied, so `follow` can start from it for each new typeface. The block is held by plain
  // pointer and must outlive this object. The key is moved last, after setLook has used it.
  _texts.push_back({&text, look, std::move(key)});
  return text;
}

bool SsReadingTexts::follow(const std::string& typefaceId) {
  // The false answer lets a caller that hears of every settings change skip further work when the
  // typeface is the same.
  if (typefaceId == _typeface) return false;
  _typeface = typefaceId;
  const std::vector<std::string> families = readingFamilyList(_typeface);
  for (const Text& text : _texts) {
    CvTextLook reading = text.look;
    reading.families = families;
    text.block->setLook(text.key, reading);
  }
  return true;
}

CvTextBlock& ssText(const std::string& text, const CvTextLook& look,
                    std::initializer_list<const char*> classes, int maxLines) {
  auto* block = Gtk::make_managed<CvTextBlock>(
      std::vector<CvTextPart>{{.key = "text", .text = text, .look = look, .maxLines = maxLines}});
  for (const char* c : classes) block->get_style_context()->add_class(c);
  return *block;
}

SsPaintedBox::SsPaintedBox(ScreenContext& context, std::string picture, Painter paint)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _context(context), _path(std::move(picture)), _paint(std::move(paint)) {
  set_app_paintable(true);
}

void SsPaintedBox::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The picture is first asked for here and not in the constructor, because the size it should
  // have is known only after allocation.
  if (_path.empty()) return;
  const int scale = get_scale_factor();
  const int w = stepUp(allocation.get_width() * scale);
  const int h = stepUp(allocation.get_height() * scale);
  // A 48 px box at scale 2 needs 96 device pixels and asks for 128. Growing to 60 px still gives
  // 128 and asks nothing, while 70 px gives 192 and asks again. Shrinking keeps the larger
  // picture.
  if (w <= _askedW && h <= _askedH) return;
  // Each side keeps its largest value, so an ask is never smaller than an earlier one: after 640 ×
  // 192, a box needing 320 × 256 asks for 640 × 256.
  _askedW = std::max(w, _askedW);
  _askedH = std::max(h, _askedH);
  const int ask = ++_asks;
  loadPicture(_context, _path, _askedW, _askedH)
      .onComplete(*this, [this, ask](const Future<Glib::RefPtr<Gdk::Pixbuf>>& f) {
        // Counted before the checks below, so a failed load also ends picturePending(); max keeps
        // a late older answer from lowering the count.
        _answered = std::max(_answered, ask);
        // If ask 2 answers before ask 1, ask 1 is dropped because 1 < 2. If ask 1 comes first it
        // is shown until ask 2 replaces it. A failed ask leaves _shownAsk and the current picture
        // as they were.
        if (ask < _shownAsk || !f.hasValue() || !f.value()) return;
        _shownAsk = ask;
        _picture = f.value();
        queue_draw();
      });
}

bool SsPaintedBox::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (_paint) {
    // The painter may clip, move or scale as it likes; the restore keeps that from reaching the
    // children, which are drawn afterwards on top.
    cr->save();
    _paint(cr, get_allocated_width(), get_allocated_height(), _picture);
    cr->restore();
  }
  return Gtk::Box::on_draw(cr);
}

namespace {

constexpr Rgb kWeekHeroFill = rgb(0x0D1520);
constexpr int kHeroLeast = 148;

// Runs from the top left corner to the bottom right one with the same alpha at both ends. The hero
// uses it opaque as its ground and again at 0.78 as a wash over the picture.
void paintDiagonal(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, const SsHeroPalette& p, double alpha) {
  auto g = Cairo::LinearGradient::create(0, 0, w, h);
  g->add_color_stop_rgba(0, p.primary.r / 255.0, p.primary.g / 255.0, p.primary.b / 255.0, alpha);
  g->add_color_stop_rgba(1, p.primaryDark.r / 255.0, p.primaryDark.g / 255.0, p.primaryDark.b / 255.0, alpha);
  cr->set_source(g);
  cr->rectangle(0, 0, w, h);
  cr->fill();
}

}  // namespace

// Builds the whole hero once: a painted box with the text column at its foot, placed in this
// scrolled window. The height limit is not set here, so the page has to call capTo with its
// height.
SsHero::SsHero(ScreenContext& context, SsHeroFields fields) {
  CvThemeHost& host = context.theme;
  // Copied out so that the painter can hold it by value; `fields` is gone once the constructor
  // returns, while the painter runs at every draw.
  const std::optional<SsHeroPalette> palette = fields.palette;
  _painted = Gtk::make_managed<SsPaintedBox>(
      context, fields.plate,
      [palette, &host](const Cairo::RefPtr<Cairo::Context>& cr, double w, double h,
                       const Glib::RefPtr<Gdk::Pixbuf>& picture) {
        if (palette) {
          paintDiagonal(cr, w, h, *palette, 1);
          // The wash goes on only over a picture. Until one has loaded, or if none can be, the
          // opaque gradient alone is the background.
          if (picture) {
            ssPaintCover(cr, picture, w, h);
            paintDiagonal(cr, w, h, *palette, 0.78);
          }
          return;
        }
        cvSetSource(cr, kWeekHeroFill);
        cr->paint();
        // Draws nothing while the picture is null, which leaves the dark fill under the veil, so
        // the light lines are readable from the first frame.
        ssPaintCover(cr, picture, w, h);
        cr->set_source_rgba(0, 0, 0, 0.35);
        cr->paint();
        // Taken from the host at each draw, so the foot still melts into the page after a theme
        // change.
        const Rgb surface = host.theme().colors.surface;
        auto fade = Cairo::LinearGradient::create(0, h - 24, 0, h);
        // Both stops have the surface colour and differ only in alpha; a fade from transparent
        // black would put a grey band in the middle.
        fade->add_color_stop_rgba(0, surface.r / 255.0, surface.g / 255.0, surface.b / 255.0, 0);
        fade->add_color_stop_rgba(1, surface.r / 255.0, surface.g / 255.0, surface.b / 255.0, 1);
        cr->set_source(fade);
        cr->rectangle(0, h - 24, w, 24);
        cr->fill();
      });
  _painted->set_name(fields.name);
  // At least 148 + 56 = 204 px high, so 148 px remain visible below the app bar that lies over the
  // top; the width is left to the layout.
  _painted->set_size_request(-1, kHeroLeast + kSsBarHeight);
  const Rgb ink = palette ? palette->foreground : kSsLight;
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  content->set_valign(Gtk::ALIGN_END);
  // The hero runs to the page's edges; its lines keep to the rows' column (the week's clear
  // its fade at the foot).
  cvBindPagePadding(*content, CvInsets{20, kSsBarHeight + 12, 20, palette ? 20.0 : 28.0});
  if (!fields.kicker.empty())
    content->pack_start(ssText(fields.kicker, ssKickerLook(ink)), false, false);
  auto& titleText = ssText(
      fields.title,
      {.families = {"PT Serif"}, .size = 26, .weight = 700, .color = CvTextColor::fixed(ink)});
  titleText.set_name(fields.name + "-title");
  content->pack_start(titleText, false, false);
  if (!fields.date.empty()) {
    // The text is converted to UTF-16 for the capitals and back to UTF-8 for the label.
    auto& date = ssText(text::u8(text::toUpper(text::u16(fields.date))),
                        {.size = 12,
                         .weight = 600,
                         .color = CvTextColor::fixed(palette ? ink : kSsDimmed),
                         .letterSpacing = 0.8});
    date.set_name(fields.dateName);
    content->pack_start(date, false, false);
  }
  if (fields.action) content->pack_start(*fields.action, false, false);
  _painted->pack_end(*content, true, true);

  set_name(fields.name + "-box");
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Makes the box as high as its content wants, up to the limit capTo sets; beyond that limit the
  // vertical policy lets it scroll. Without this a scrolled window would not grow to its content.
  set_propagate_natural_height(true);
  add(*_painted);
  show_all();
}

void SsHero::capTo(int pageHeight) {
  // A 700 px page gives 420. A 300 px page would give 180, which is raised to 204, the least
  // height the hero asks for. An unchanged limit is not set again, so this may be called at every
  // layout.
  const int cap = std::max(kHeroLeast + kSsBarHeight, int(pageHeight * 0.6));
  if (get_max_content_height() != cap) set_max_content_height(cap);
}

Glib::RefPtr<Gtk::CssProvider> ssClearBarBackground(Gtk::Widget& bar) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data("* { background-color: transparent; background-image: none; box-shadow: none; }");
  // The priority is above that of application style sheets, so these rules win over the theme's. A
  // provider added to one style context affects that widget alone, so the buttons in the bar keep
  // their own backgrounds.
  bar.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
  return provider;
}

void ssDrawLabelInk(Gtk::Label& label, SsLineInk inkOf) {
  label.signal_draw().connect(
      [&label, inkOf = std::move(inkOf)](const Cairo::RefPtr<Cairo::Context>& cr) {
        // Asks once for the label's full height: no colour there means the label draws itself.
        // Once a colour is given, the default drawing is skipped for all lines, so `inkOf` must
        // then also answer for each line it wants to be seen.
        if (!inkOf(0, label.get_allocated_height())) return false;
        // Where the label lays its text out, in its own coordinates.
        int lx = 0, ly = 0;
        label.get_layout_offsets(lx, ly);
        // The offsets include the label's position in its window, while the draw context starts at
        // the label's own corner, so the allocation's origin is taken off.
        const Gtk::Allocation a = label.get_allocation();
        lx -= a.get_x();
        ly -= a.get_y();
        PangoLayoutIter* iter = pango_layout_get_iter(label.get_layout()->gobj());
        // A Pango layout has at least one line even for empty text, so the body can run before the
        // first test.
        do {
          int y0 = 0, y1 = 0;
          pango_layout_iter_get_line_yrange(iter, &y0, &y1);
          PangoRectangle logical;
          pango_layout_iter_get_line_extents(iter, nullptr, &logical);
          // Pango counts in 1/1024 of a pixel: with ly at 4, a line starting at 20480 units begins
          // at 4 + 20 = 24 px in the label.
          const std::optional<Rgb> ink = inkOf(ly + double(y0) / PANGO_SCALE, ly + double(y1) / PANGO_SCALE);
          if (ink) {
            cvSetSource(cr, *ink);
            // pango_cairo_show_layout_line draws from the left end of the baseline, not from the
            // top of the line.
            cr->move_to(lx + double(logical.x) / PANGO_SCALE,
                        ly + double(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE);
            pango_cairo_show_layout_line(cr->cobj(), pango_layout_iter_get_line_readonly(iter));
          }
        } while (pango_layout_iter_next_line(iter));
        // The iterator belongs to this handler and has to be freed by it, so no return may be
        // added between getting it and this line.
        pango_layout_iter_free(iter);
        // True stops the signal, so the label does not draw its text a second time in its own
        // colour.
        return true;
      },
      false);
}

void ssEachIconButton(Gtk::Widget& root, const std::function<void(CvIconButton&)>& visit) {
  // Walks the tree with a stack instead of recursion, starting with `root` itself; siblings are
  // visited last to first. The stack holds plain pointers, so `visit` must not destroy widgets of
  // this tree.
  std::vector<Gtk::Widget*> pending{&root};
  while (!pending.empty()) {
    Gtk::Widget* top = pending.back();
    pending.pop_back();
    if (auto* button = dynamic_cast<CvIconButton*>(top)) visit(*button);
    if (auto* container = dynamic_cast<Gtk::Container*>(top)) {
      for (Gtk::Widget* child : container->get_children()) pending.push_back(child);
    }
  }
}

void ssTintBarIcons(Gtk::Widget& bar, std::optional<Rgb> color) {
  ssEachIconButton(bar, [color](CvIconButton& button) { button.icon().setColor(color); });
}

SsBarOver::SsBarOver(Gtk::Box& page, CvAppBar& bar) : _page(page), _bar(bar) {
  // The body (everything but the bar) moves into an overlay that the bar can lie on.
  _overlay = Gtk::make_managed<Gtk::Overlay>();
  _overlay->set_name("ss-bar-overlay");
  // get_children returns a list of its own, so removing a child inside the loop is possible. The
  // overlay takes a single main child and the loop ends after the first one moved, so the page
  // must hold its bar and one body by the time this is built.
  for (Gtk::Widget* child : page.get_children()) {
    if (child == &bar) continue;
    page.remove(*child);
    _overlay->add(*child);
    break;
  }
  page.pack_start(*_overlay, Gtk::PACK_EXPAND_WIDGET);
  _overlay->show();
}

void SsBarOver::set(std::optional<Rgb> foreground) {
  // The bar changes parents only when it goes over the body or comes back. A change from one
  // colour to another skips this and only renews the title and icon colours below.
  if (foreground.has_value() != _over) {
    _over = foreground.has_value();
    if (_over) {
      // A GTK widget has one parent at a time, so the bar leaves the page before it enters the
      // overlay, and the other way round below.
      _page.remove(_bar);
      // An overlay child fills the whole overlay by default; this keeps the bar at its own height
      // along the top.
      _bar.set_valign(Gtk::ALIGN_START);
      _overlay->add_overlay(_bar);
      _clear = ssClearBarBackground(_bar);
    } else {
      // Gtk::Bin has a remove() without arguments that hides the container's version, so the cast
      // is needed to name the child to remove.
      static_cast<Gtk::Container*>(_overlay)->remove(_bar);
      _bar.get_style_context()->remove_provider(_clear);
      _clear.reset();
      _page.pack_start(_bar, Gtk::PACK_SHRINK);
      // pack_start put the bar after the overlay, which would show it under the body, so it is
      // moved to the first place.
      _page.reorder_child(_bar, 0);
    }
    _bar.show();
  }
  Pango::AttrList attrs;
  if (foreground) {
    // Pango colours have 16 bits a channel: multiplying by 257 takes 255 to 65535 and 0 to 0, so
    // the full range is used.
    auto a = Pango::Attribute::create_attr_foreground(guint16(foreground->r * 257), guint16(foreground->g * 257),
                                                      guint16(foreground->b * 257));
    attrs.insert(a);
  }
  // Also runs without a foreground: the empty list then takes away the colour set earlier, and the
  // title is back to its style's colour.
  _bar.titleLabel().set_attributes(attrs);
  ssTintBarIcons(_bar, foreground);
}

SsListRow::SsListRow(Gtk::Widget& leading, const std::string& title, const std::string& subtitle, SsWhen when,
                     bool divider, int bleed)
    : _when(when), _bleed(bleed) {
  set_name("ss-list-row");
  const bool current = when == SsWhen::current;
  const bool past = when == SsWhen::past;
  auto* outer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  row->set_margin_top(10);
  row->set_margin_bottom(10);
  row->pack_start(leading, false, false);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->pack_start(ssText(title, {.weight = current ? 700 : 500},
                           {"cv-row-title", past ? "cv-muted" : "cv-row-title"}),
                    false, false);
  if (!subtitle.empty()) {
    auto& sub = ssText(subtitle, {.weight = current ? 600 : 0},
                       {"cv-row-subtitle", current ? "cv-accent" : "cv-muted"});
    sub.set_margin_top(3);
    sub.set_name("ss-row-subtitle");
    texts->pack_start(sub, false, false);
  }
  row->pack_start(*texts, true, true);
  // A row is current, past or future, tested in that order. Past and current rows share the accent
  // for the icon, and only the future one is muted.
  auto* status = Gtk::make_managed<CvIcon>(current ? kCurrentGlyph : past ? kPastGlyph : kFutureGlyph,
                                           CvIconFont::phosphorRegular, 20);
  status->get_style_context()->add_class(current || past ? "cv-accent" : "cv-muted");
  row->pack_end(*status, false, false);
  outer->pack_start(*row, false, false);
  if (divider) {
    auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    outer->pack_start(*line, false, false);
  }
  add(*outer);
  show_all();
}

void SsListRow::on_size_allocate(Gtk::Allocation& allocation) {
  // The base class goes first, because its allocation sets the clip to the row's own bounds and
  // would undo the wider one set below.
  CvActivatableRow::on_size_allocate(allocation);
  if (_when != SsWhen::current) return;
  // The band reaches past the row's sides, into the list's padding, so it is drawn unclipped.
  Gtk::Allocation clip = allocation;
  // A row at x = 16, 300 wide, with a bleed of 16 gets a clip from 0 to 332. It has to cover the
  // same band on_draw paints.
  clip.set_x(allocation.get_x() - _bleed);
  clip.set_width(allocation.get_width() + 2 * _bleed);
  set_clip(clip);
}

bool SsListRow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (_when == SsWhen::current) {
    const Rgb accent = tokensOf(themeOf(*this)).accent;
    const double w = get_allocated_width() + 2.0 * _bleed;
    // Draw coordinates start at the row's left edge, so the band begins at a negative x: for 300
    // px and a bleed of 16 it runs from -16 to 316, fading from 12 % accent to none. The children
    // are drawn over it by the base class.
    auto gradient = Cairo::LinearGradient::create(-_bleed, 0, -_bleed + w, 0);
    gradient->add_color_stop_rgba(0, accent.r / 255.0, accent.g / 255.0, accent.b / 255.0, 0.12);
    gradient->add_color_stop_rgba(1, accent.r / 255.0, accent.g / 255.0, accent.b / 255.0, 0);
    cr->save();
    cr->rectangle(-_bleed, 0, w, get_allocated_height());
    cr->set_source(gradient);
    cr->fill();
    cr->restore();
  }
  return CvActivatableRow::on_draw(cr);
}

Gtk::Widget& ssWeekThumb(ScreenContext& context, int number, int size, bool past, bool current) {
  CvThemeHost& host = context.theme;
  auto* box = Gtk::make_managed<SsPaintedBox>(
      context, ssWeekPlate(number),
      [past, current, &host](const Cairo::RefPtr<Cairo::Context>& cr, double w, double h,
                             const Glib::RefPtr<Gdk::Pixbuf>& picture) {
        const Theme& theme = host.theme();
        // The ring's 1.5 px stroke, centred at 0.75, covers the outer 1.5 px. Starting the picture
        // at 2.5 leaves a 1 px gap between them.
        const double inset = current ? 2.5 : 0;
        if (current) {
          cvRoundedRectPath(cr, 0.75, 0.75, w - 1.5, h - 1.5, 12);
          cvSetSource(cr, theme.colors.primary);
          cr->set_line_width(1.5);
          cr->stroke();
        }
        cr->save();
        cvRoundedRectPath(cr, inset, inset, w - 2 * inset, h - 2 * inset, 10);
        cr->clip();
        // Fills the rounded shape so that the thumbnail has a body before the picture arrives or
        // if it cannot be loaded.
        cvSetSource(cr, theme.colors.surfaceContainerHigh);
        cr->paint();
        cr->save();
        // ssPaintCover paints from the origin, so the origin is moved to the inset. The inner
        // restore brings back the box's coordinates for the shade, and the outer clip stays in
        // force.
        cr->translate(inset, inset);
        ssPaintCover(cr, picture, w - 2 * inset, h - 2 * inset);
        cr->restore();
        auto shade = Cairo::LinearGradient::create(0, 0, 0, h);
        shade->add_color_stop_rgba(0, 0, 0, 0, 0.05);
        shade->add_color_stop_rgba(1, 0, 0, 0, 0.55);
        cr->set_source(shade);
        cr->paint();
        // The veil in the page's surface colour lies over picture and shade and fades both. The
        // number is a child widget drawn later, so it stays at full strength.
        if (past) {
          cvSetSource(cr, theme.colors.surface, theme.isDark() ? 0.55 : 0.45);
          cr->paint();
        }
        cr->restore();
      });
  box->set_name("ss-week-thumb");
  box->set_size_request(size, size);
  box->set_valign(Gtk::ALIGN_CENTER);
  // The digits ignore the text scale, since the thumbnail has a fixed size that they could
  // outgrow, and they are light in both themes because they stand on the shaded picture.
  auto& digits = ssText(std::to_string(number),
                        {.families = {"PT Serif"},
                         .size = 18,
                         .weight = 700,
                         .color = CvTextColor::fixed(kSsLight),
                         .followsScale = false},
                        {}, 1);
  digits.set_halign(Gtk::ALIGN_CENTER);
  digits.set_valign(Gtk::ALIGN_CENTER);
  box->pack_start(digits, true, true);
  return *box;
}

Gtk::Widget& ssDayChip(CvThemeHost& host, int number, SsWhen when) {
  const bool current = when == SsWhen::current;
  auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  frame->set_name("ss-day-chip");
  frame->get_style_context()->add_class(current ? "ss-chip-current" : "ss-chip");
  frame->set_size_request(48, 48);
  frame->set_valign(Gtk::ALIGN_CENTER);
  frame->set_app_paintable(true);
  frame->signal_draw().connect(
      [frame, current, &host](const Cairo::RefPtr<Cairo::Context>& cr) {
        const Theme& theme = host.theme();
        const double w = frame->get_allocated_width(), h = frame->get_allocated_height();
        const double lw = current ? 2 : 1;
        // A stroke lies half on each side of its path, so the path is moved in by half the line
        // width: with a 2 px line it is 46 × 46 at (1, 1), and the border stays inside the 48 px
        // chip.
        cvRoundedRectPath(cr, lw / 2, lw / 2, w - lw, h - lw, 12);
        cvSetSource(cr, theme.colors.surfaceContainerLow);
        // Keeps the path after filling, as the border is stroked along the same outline.
        cr->fill_preserve();
        cvSetSource(cr, current ? theme.colors.primary : tokensOf(theme).border);
        cr->set_line_width(lw);
        cr->stroke();
        return false;
      },
      false);
  auto& digits =
      ssText(std::to_string(number),
             {.families = {"PT Serif"}, .size = 18, .weight = 700, .followsScale = false},
             {current ? "cv-primary" : "cv-muted"}, 1);
  digits.set_halign(Gtk::ALIGN_CENTER);
  frame->pack_start(digits, true, true);
  return *frame;
}

void ssOpenRef(const ScreenContext& context, const RefMatch& ref) {
  ScreenContext own = context;
  if (ref.verse) {
    showPassageSheet(own, ref);
  } else {
    openBibleRef(own, ref);
  }
}

Gtk::Widget& ssMemoryCard(ScreenContext& context, const SsWeek& week, SsReadingTexts* reading) {
  CvVerseCard::Fields fields;
  fields.kicker = L::get("memoryVerse");
  fields.text = week.memoryText();
  fields.reference = text::u8(week.memoryRef());
  fields.fontSize = 16;
  fields.lineHeight = 1.55;
  const std::string typeface = context.state.typeface();
  fields.fontFamily = readingFontFamily(typeface);
  fields.fontFallback = readingFontFallback(typeface);
  const std::u16string reference = keptWhole(week.memoryRef());
  // The builder and the link handler hold this pointer for as long as the card lives, so the
  // context must outlive the card.
  ScreenContext* ctx = &context;
  fields.referenceBuilder = [ctx, reference](Gtk::Widget&, const CvTextStyle& given) -> Gtk::Widget* {
    auto* view = Gtk::make_managed<SsRefText>();
    followTheme(*view, ctx->theme, [view, ctx, reference, given](const Theme& theme) {
      // The card's reference style, in the accent of the theme now in force.
      CvTextStyle style = given;
      // Only the colour is taken anew at a theme change; size, weight and letter spacing stay
      // those the card gave when it built the reference.
      style.color = CvVerseCard::referenceStyle(theme).color;
      SpanStyle base;
      base.size = style.size;
      base.weight = style.weight;
      base.color = Rgba{style.color};
      const Rgba accent{tokensOf(theme).accent};
      Span span = proseLinkSpan(ctx->state.repo().bibleBooks(), reference, base, accent, false,
                                [view, ctx](const RefMatch& ref) {
                                  // A tap that comes in while the view is not on screen is
                                  // ignored, so nothing opens over a page the reader has left.
                                  if (view->get_mapped()) ssOpenRef(*ctx, ref);
                                });
      RichStyle rich;
      rich.families = std::vector<std::string>{"Lato"};  // the card's own reference face
      rich.size = style.size;
      rich.weight = style.weight;
      rich.letterSpacing = style.letterSpacing;
      rich.color = Rgba{style.color};
      return flattenSpan(span, rich);
    });
    view->set_name("ss-memory-ref");
    return view;
  };
  auto* card = Gtk::make_managed<CvVerseCard>(std::move(fields));
  card->set_name("ss-memory-card");
  if (reading) {
    CvTextBlock& verse = card->verseText();
    // Only the part with the key "verse" is handed over, so the card's other texts keep their
    // faces when the typeface changes.
    for (const CvTextPart& part : verse.parts()) {
      if (part.key == "verse") reading->add(verse, part.look, part.key);
    }
  }
  return *card;
}

void ssMemoryCardInTypeface(Gtk::Widget& card, const std::string& typefaceId) {
  // The parameter is a plain widget because ssMemoryCard returns one; anything that is not a verse
  // card is left alone.
  auto* verseCard = dynamic_cast<CvVerseCard*>(&card);
  if (verseCard == nullptr) return;
  CvTextBlock& verse = verseCard->verseText();
  for (const CvTextPart& part : verse.parts()) {
    if (part.key != "verse") continue;
    CvTextLook look = part.look;
    look.families = readingFamilyList(typefaceId);
    verse.setLook(part.key, look);
    // Ends the loop at once, so it does not go on over a list of parts that setLook has just
    // changed.
    return;
  }
}

SpanStyle ssBlockStyle(const LessonBlock& block, const std::vector<std::string>& families,
                       const Theme& theme) {
  SpanStyle style;
  // Fields left unset fall through to the base style the span is laid over, so an empty list must
  // not be assigned here.
  if (!families.empty()) style.families = families;
  switch (ssBlockKind(block)) {
    case SsBlockKind::heading:
      // Headings replace the reading families set above, so they look the same in every typeface
      // the reader chooses.
      style.families = std::vector<std::string>{"Lato"};
      style.color = Rgba{theme.colors.primary};
      style.weight = 700;
      style.size = 18;
      break;
    case SsBlockKind::quote: style.italic = true; break;
    case SsBlockKind::readPrompt:
    case SsBlockKind::prose: break;
  }
  return style;
}

PassageHostPage::UnitLook ssUnitLook(const ScreenContext& context, const LessonBlock& block) {
  PassageHostPage::UnitLook look;
  look.style =
      ssBlockStyle(block, readingFamilyList(context.state.typeface()), context.theme.theme());
  // Links in a heading are not tinted, which lets the whole line keep the heading's primary
  // colour.
  look.tint = ssBlockKind(block) != SsBlockKind::heading;
  return look;
}

Gtk::Widget& ssBlockView(PassageHostPage& page, const LessonBlock& block, std::optional<int> unit) {
  const SsBlockKind kind = ssBlockKind(block);
  Gtk::Widget* view = nullptr;
  if (unit) {
    view = &page.makeUnit(*unit);
  } else {
    auto* rich = Gtk::make_managed<CvRichText>();
    // Taps reach the opener only through the view that holds it: the view, and the page whose
    // context `owner` is, stand and are shown when it runs.
    const ScreenContext* owner = &page.context();
    // The text is worked out once and copied into the closure, but the block is captured by
    // reference for its style, so the lesson's blocks must outlive the view.
    const std::u16string shown = ssUnitText(block);
    followTheme(*rich, owner->theme, [owner, &block, shown](const Theme& now) {
      // The look is asked for again at each theme change, so the heading colour and the link
      // accent both come from the theme then in force.
      const PassageHostPage::UnitLook look = ssUnitLook(*owner, block);
      const Span span = proseLinkSpan(owner->state.repo().bibleBooks(), shown, look.style,
                                      Rgba{tokensOf(now).accent}, look.tint,
                                      [owner](const RefMatch& ref) { ssOpenRef(*owner, ref); });
      return flattenSpan(span, passageBaseStyle(now));
    });
    view = rich;
  }
  if (kind == SsBlockKind::quote || kind == SsBlockKind::readPrompt) {
    Gtk::Widget* inner = view;
    // Only a quotation is split for its source; a reading prompt gets the rule but no label, and
    // so does a quotation in which no reference is found.
    const std::optional<std::u16string> reference =
        kind == SsBlockKind::quote ? ssSplitQuote(block.text()).reference : std::nullopt;
    if (reference) {
      auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
      column->pack_start(*view, false, false);
      auto& label = ssText(text::u8(text::toUpper(*reference)), {}, {"cv-kicker", "cv-accent"});
      label.set_name("ss-quote-ref");
      column->pack_start(label, false, false);
      // The rule then goes around the column, so it runs beside the quotation and its source label
      // as one line.
      inner = column;
    }
    return ruled(*inner, page.context().theme);
  }
  return *view;
}

Gtk::Widget& ssTrailingSection(PassageHostPage& page, const std::vector<LessonBlock>& blocks,
                               int start, const std::function<std::optional<int>(int)>& unitOf,
                               std::function<void(bool)> onToggle) {
  auto* section = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  section->set_name("ss-trailing-section");
  auto* card = Gtk::make_managed<CvSectionCard>(kSectionGlyph, L::get("additionalReading"),
                                                L::get("additionalReadingSub"), true, false);
  card->set_name("ss-trailing-header");
  section->pack_start(*card, false, false);
  auto* blocksBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  blocksBox->set_name("ss-trailing-blocks");
  // A show_all on the page would otherwise open the section while its header still says it is
  // closed.
  blocksBox->set_no_show_all(true);
  section->pack_start(*blocksBox, false, false);
  // The closed section's blocks are built when it first opens.
  PassageHostPage* host = &page;
  // The handler copies `unitOf` but refers to `blocks` and the page, so both must live as long as
  // the section.
  card->signal_activated().connect(
      [host, &blocks, start, unitOf, card, blocksBox, onToggle = std::move(onToggle)] {
        const bool open = !card->expanded();
        // Blocks are built only while the box is empty; later openings show the same views again,
        // and closing merely hides them.
        if (open && blocksBox->get_children().empty()) {
          // The block at `start` itself is not shown: with start = 5 and 8 blocks, 6 and 7 are
          // built. `unitOf` gets these positions in the whole list, not positions within the
          // section.
          for (int p = start + 1; p < static_cast<int>(blocks.size()); ++p) {
            Gtk::Widget& view = ssBlockView(*host, blocks[std::size_t(p)], unitOf(p));
            blocksBox->pack_start(view, false, false);
            view.show_all();  // the box itself is left out of show_all
          }
        }
        card->setExpanded(open);
        blocksBox->set_visible(open);
        // Told last, when the header and the box already have their new state, so the callback can
        // rely on what is on screen.
        if (onToggle) onToggle(open);
      });
  return *section;
}

}  // namespace cv
