// The verse card: its texts in text blocks, the reference row's own layout, the fading rule,
// and the five-line fit measured the way the card lays the verse out.
#include "widgets/cv_verse_card.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_theme_host.h"
#include "text/reading_fonts_model.h"

namespace cv {
namespace {

// Builds the card as a column: the kicker, the verse and, when there is a reference, a row holding
// it, a rule that fades out and an optional trailing view. The texts are handed to text blocks,
// which take their colours from the theme by role. The row is a container of its own that splits
// its width in _widthsFor(), and both its height request and its allocation use that split, so
// they agree. The fit at the end works without a card: it lays the verse out in a bare Pango
// layout at each size it is asked about and counts the lines.
constexpr int kKickerIconSize = 13;
constexpr int kKickerIconGap = 7;
constexpr int kSectionGap = 14;

// The family list a text asks for: the family then its fallbacks (the given ones, else the
// family's usual ones); without a family, the given fallbacks alone.
std::vector<std::string> familiesFor(const std::optional<std::string>& family,
                                     const std::optional<std::vector<std::string>>& fallback) {
  std::vector<std::string> out;
  if (family) out.push_back(*family);
  // A fallback list that is given but empty still counts as given: nothing is added after the
  // family.
  const std::vector<std::string> rest = fallback ? *fallback : fontFallbackForFamily(family);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Starts from the widget's style font, so with no families the widget's own stay. The size is
// absolute, in Pango units, which keeps the screen's DPI from scaling it a second time: size 20 at
// scale 1.5 gives 30 px, or 30720 units.
Pango::FontDescription fontFor(const Gtk::Widget& widget, const std::vector<std::string>& families, double size,
                               int weight, double scale) {
  Pango::FontDescription desc = cvFontOf(widget);
  if (!families.empty()) desc.set_family(joinFamilies(families));
  desc.set_absolute_size(std::max(1.0, size * scale) * PANGO_SCALE);
  desc.set_weight(static_cast<Pango::Weight>(std::clamp(weight, 100, 1000)));
  desc.set_style(Pango::STYLE_NORMAL);
  return desc;
}

// Everything but the text: font, spacing, line height, wrapping at `width` (pixels; below 0
// unwrapped), and the line limit with its ellipsis.
void configureLayout(Pango::Layout& layout, const Pango::FontDescription& desc, double letterSpacing,
                     double lineHeight, int width, std::optional<int> maxLines) {
  layout.set_font_description(desc);
  PangoAttrList* attrs = pango_attr_list_new();
  if (letterSpacing != 0) {
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(std::lround(letterSpacing * PANGO_SCALE))));
  }
  if (lineHeight > 0) {
    // The description's size is already scaled and in Pango units, so the product needs no further
    // factor: 1.5 on a 20 px font is 30 px from line to line. This relies on fontFor() having set
    // an absolute size. A line height of 0 leaves the font's own.
    pango_attr_list_insert(attrs, pango_attr_line_height_new_absolute(
                                      static_cast<int>(std::lround(lineHeight * desc.get_size()))));
  }
  // The list owns the attributes put into it and the layout takes its own reference to the list,
  // so ours is dropped right after.
  pango_layout_set_attributes(layout.gobj(), attrs);
  pango_attr_list_unref(attrs);
  layout.set_alignment(Pango::ALIGN_LEFT);
  layout.set_auto_dir(false);
  layout.set_wrap(Pango::WRAP_WORD_CHAR);
  layout.set_width(width >= 0 ? width * PANGO_SCALE : -1);
  if (maxLines && *maxLines > 0 && width >= 0) {
    // A negative height is Pango's way to give a number of lines per paragraph: -5 allows five,
    // the last one ending in an ellipsis. It has no effect without a width, hence the test above.
    layout.set_height(-*maxLines);
    layout.set_ellipsize(Pango::ELLIPSIZE_END);
  } else {
    layout.set_height(-1);
    layout.set_ellipsize(Pango::ELLIPSIZE_NONE);
  }
}

CvTextBlock& textBlock(std::string key, std::string text, CvTextLook look, int maxLines = 0,
                       std::optional<CvTextLead> lead = std::nullopt) {
  // Managed: the container it is put into owns it, so each block made here must be given a parent.
  return *Gtk::make_managed<CvTextBlock>(
      std::vector<CvTextPart>{CvTextPart{.key = std::move(key),
                                         .text = std::move(text),
                                         .look = std::move(look),
                                         .maxLines = maxLines}},
      std::move(lead));
}

}  // namespace

namespace detail {

// ---- the reference row ----

ReferenceRow::ReferenceRow(Gtk::Widget& reference, Gtk::Widget* trailing)
    : _reference(&reference), _trailing(trailing) {
  // Without a window of its own the row is allocated in its parent window's coordinates, which
  // on_size_allocate() and on_draw() both have to reckon with.
  set_has_window(false);
  set_name("verseReferenceRow");
  _reference->set_parent(*this);
  if (_trailing) _trailing->set_parent(*this);
}

ReferenceRow::~ReferenceRow() {
  _destroyHook.disconnect();
  _releaseChildren();
}

// A container deleted from C++ is torn down by GTK without this class's forall: children left
// in it would live on with a freed parent.
void ReferenceRow::_releaseChildren() {
  // on_remove() clears each pointer as it unparents, so a later forall finds no child here.
  if (_trailing != nullptr) on_remove(_trailing);
  if (_reference != nullptr) on_remove(_reference);
}

// The trailing view gets its natural width first, the reference its natural width up to its share,
// and the rule what is left. A hidden trailing view counts as 0 and drops its gap too. In 200 px,
// a reference of 80 within its share and a trailing view of 40 leave the rule 80 less two gaps.
ReferenceRow::Widths ReferenceRow::_widthsFor(int width) const {
  Widths w;
  int min = 0, nat = 0;
  if (_trailing && _trailing->get_visible()) {
    _trailing->get_preferred_width(min, nat);
    w.trailing = nat;
  }
  nat = 0;
  min = 0;
  if (_reference) _reference->get_preferred_width(min, nat);
  // A reference view that cannot be narrower (one kept whole) takes what it needs of the row.
  const int share = std::max(static_cast<int>(std::floor(kReferenceShare * width)), std::min(min, width));
  w.reference = std::max(0, std::min(nat, share));
  const int used = w.reference + kGap + (w.trailing > 0 ? kGap + w.trailing : 0);
  w.rule = std::max(0, width - used);
  return w;
}

Gtk::SizeRequestMode ReferenceRow::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void ReferenceRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  int rmin = 0, rnat = 0, tmin = 0, tnat = 0;
  if (_reference) _reference->get_preferred_width(rmin, rnat);
  if (_trailing && _trailing->get_visible()) _trailing->get_preferred_width(tmin, tnat);
  const int trail = tnat > 0 ? kGap + tnat : 0;
  minimum = rmin + kGap + (tmin > 0 ? kGap + tmin : 0);
  // The natural width sets 40 px aside for the rule; the minimum lets it shrink to nothing but
  // keeps its gap.
  natural = rnat + kGap + 40 + trail;
}

void ReferenceRow::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  const Widths w = _widthsFor(width);
  int h = kRuleThickness;
  int min = 0, nat = 0;
  if (_reference) {
    // Measured at the width the child will get in on_size_allocate(), not at its natural one: a
    // reference cut to its share may need more height.
    _reference->get_preferred_height_for_width(std::max(1, w.reference), min, nat);
    h = std::max(h, nat);
  }
  // A width above 0 also proves that _trailing is set and visible, so it needs no null test of its
  // own.
  if (w.trailing > 0) {
    _trailing->get_preferred_height_for_width(w.trailing, min, nat);
    h = std::max(h, nat);
  }
  minimum = natural = h;
}

void ReferenceRow::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int min = 0, nat = 0;
  get_preferred_width_vfunc(min, nat);
  // With no width given, the height is the one needed at the natural width.
  get_preferred_height_for_width_vfunc(nat, minimum, natural);
}

void ReferenceRow::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const Widths w = _widthsFor(allocation.get_width());
  const int height = allocation.get_height();
  // Centres a child vertically at its natural height, cut to the row's: a child 20 high in a row
  // of 30 starts 5 px down.
  auto place = [&](Gtk::Widget& child, int x, int width) {
    int min = 0, nat = 0;
    child.get_preferred_height_for_width(std::max(1, width), min, nat);
    const int h = std::min(height, nat);
    Gtk::Allocation a(allocation.get_x() + x, allocation.get_y() + (height - h) / 2, std::max(1, width), std::max(1, h));
    child.size_allocate(a);
  };
  int x = 0;
  if (_reference) place(*_reference, x, w.reference);
  x += w.reference + kGap;
  // The rule is no widget, so its place is kept for on_draw(). It stays at least 1 px wide even
  // when the split leaves it nothing.
  _ruleArea =
      Gdk::Rectangle(allocation.get_x() + x, allocation.get_y() + (height - kRuleThickness) / 2,
                     std::max(1, w.rule), kRuleThickness);
  x += w.rule;
  if (w.trailing > 0) place(*_trailing, x + kGap, w.trailing);
}

bool ReferenceRow::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The stored area is in window coordinates, while Cairo's origin here is the row's own corner.
  const double x = _ruleArea.get_x() - get_allocation().get_x();
  const double y = _ruleArea.get_y() - get_allocation().get_y();
  const double w = _ruleArea.get_width();
  const Rgb& p = cvThemeOf(*this).colors.primary;
  auto gradient = Cairo::LinearGradient::create(x, 0, x + w, 0);
  gradient->add_color_stop_rgba(0, p.r / 255.0, p.g / 255.0, p.b / 255.0, 1);
  // The same colour at alpha 0, so that the rule fades without shifting towards another hue.
  gradient->add_color_stop_rgba(1, p.r / 255.0, p.g / 255.0, p.b / 255.0, 0);
  cr->save();
  cr->set_source(gradient);
  cr->rectangle(x, y, w, kRuleThickness);
  cr->fill();
  cr->restore();
  // The base class draws the children, after the rule.
  return Gtk::Container::on_draw(cr);
}

// The callback may remove the child it is given, as GTK does when it destroys a container;
// on_remove() then clears that pointer, and the other is tested only afterwards.
void ReferenceRow::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (_reference) callback(_reference->gobj(), data);
  if (_trailing) callback(_trailing->gobj(), data);
}

// Children come from the constructor alone; child_type_vfunc() tells GTK that no more can be
// added.
void ReferenceRow::on_add(Gtk::Widget*) {}

void ReferenceRow::on_remove(Gtk::Widget* child) {
  if (child == nullptr) return;
  // Read before unparenting, which may drop the last reference and destroy the child.
  const bool visible = child->get_visible();
  if (child == _reference) {
    _reference->unparent();
    _reference = nullptr;
  } else if (child == _trailing) {
    _trailing->unparent();
    _trailing = nullptr;
  } else {
    return;
  }
  if (visible) queue_resize();
}

GType ReferenceRow::child_type_vfunc() const { return G_TYPE_NONE; }

}  // namespace detail

// ---- the card ----

CvTextStyle CvVerseCard::referenceStyle(const Theme& theme) {
  return CvTextStyle{.size = 12, .weight = 600, .letterSpacing = 0.6, .lineHeight = 0, .color = tokensOf(theme).accent};
}

CvVerseCard::CvVerseCard(Fields f) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("verseCard");
  set_halign(Gtk::ALIGN_FILL);
  set_valign(Gtk::ALIGN_START);
  const CvTextColor accent = CvTextColor::token(&CvTokens::accent);

  // Only the size, weight and spacing are read from this style, so its colour can be empty; the
  // accent token gives the real one.
  const CvTextStyle k = cvKickerStyle(Rgb{});
  std::optional<CvTextLead> glyph;
  if (f.icon) {
    glyph = CvTextLead::icon(*f.icon, CvIconFont::phosphorRegular, kKickerIconSize, accent,
                             kKickerIconGap);
  }
  // The kicker style's line height of 1 is the font's own.
  _kicker = &textBlock("kicker", text::toU8(text::toUpper(text::toU16(f.kicker))),
                       {.size = k.size,
                        .weight = k.weight,
                        .color = accent,
                        .letterSpacing = k.letterSpacing},
                       0, std::move(glyph));
  _kicker->set_name("verseCardKicker");
  pack_start(*_kicker, Gtk::PACK_SHRINK);

  std::vector<std::string> families = familiesFor(f.fontFamily, f.fontFallback);
  // The family list, weight 400 and normal style are those cvFitVerseSize() measures with. Change
  // them in both places, or a fitted size no longer gives the line count it was chosen for.
  _verse = &textBlock("verse", text::toU8(quoted(f.text)),
                      {.families = std::move(families),
                       .size = f.fontSize,
                       .weight = 400,
                       .style = CvFontStyle::normal,
                       .color = CvTextColor::scheme(&ColorScheme::onSurface),
                       .lineHeight = f.lineHeight},
                      f.maxLines.value_or(0));
  _verse->set_name("verseCardText");
  _verse->set_margin_top(kSectionGap);
  pack_start(*_verse, Gtk::PACK_SHRINK);

  if (!f.reference.empty()) {
    const CvTextStyle r = referenceStyle(cvThemeOf(*this));
    Gtk::Widget* view = f.referenceBuilder ? f.referenceBuilder(*this, r) : nullptr;
    // No builder, or one that returns null, falls back to a one-line text block.
    if (view == nullptr) {
      view = &textBlock("reference", f.reference,
                        {.size = r.size,
                         .weight = r.weight,
                         .color = accent,
                         .letterSpacing = r.letterSpacing},
                        1);
    }
    view->set_name("verseCardReference");
    // The row parents both views, so from here on it is the row that lets go of them.
    _row = Gtk::make_managed<detail::ReferenceRow>(*view, f.trailing);
    _row->set_margin_top(kSectionGap);
    pack_start(*_row, Gtk::PACK_SHRINK);
  } else if (f.trailing != nullptr) {
    // Without a reference row the trailing view has no place: it goes with the card's fields.
    delete f.trailing;
  }
  show_all_children();
}

// ---- the fit ----

int cvFitVerseSize(Gtk::Widget& label, const std::optional<std::string>& family,
                   const std::optional<std::vector<std::string>>& fallback, std::u16string_view text,
                   double textScale, double width) {
  const std::u16string q = cvQuotedVerse(text);
  const double scale = cvVerseTextScale(textScale);
  const std::vector<std::string> families = familiesFor(family, fallback);
  // The sizes tried are unscaled, and so is the result; fontFor() applies the scale while
  // measuring, so size 20 at scale 1.2 is laid out at 24 px.
  return cvFitVerseSizeFor(width, q, [&](int size) {
    auto layout = Pango::Layout::create(label.get_pango_context());
    // No line limit here: with one, the count would stop at the limit and a verse that is too long
    // would seem to fit. The width is rounded down, 300.7 to 300, so that the measure is not wider
    // than the room given.
    configureLayout(*layout.operator->(), fontFor(label, families, size, 400, scale), 0, kVerseCardLineHeight,
                    static_cast<int>(std::floor(width)), std::nullopt);
    layout->set_text(text::toU8(q));
    return layout->get_line_count();
  });
}

}  // namespace cv
