// Text looks and their resolution in a widget's style.
#include "widgets/cv_text_look.h"

#include <list>

#include "widgets/cv_theme_host.h"

namespace cv {

// Resolves a text look into the font, spacing, line pitch and ink to draw with in a given widget.
// CvLookContext::of() collects what the widget contributes: theme, generation, text scale, and the
// style's font and colour. CvTextLook::resolve() then combines look and context, first searching a
// short list of recent results shared by all widgets, so equal looks in equal contexts share one
// resolved object.
TextInk CvTextColor::resolve(const Theme& theme, const Gdk::RGBA& styleColor) const {
  auto ink = [this](const Rgb& c) { return TextInk{c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha}; };
  switch (source) {
    case Source::style:
      // The style's own alpha is multiplied in, so 0.5 under a look alpha of 0.5 gives 0.25; the
      // other sources use the look's alpha alone.
      return TextInk{styleColor.get_red(), styleColor.get_green(), styleColor.get_blue(),
                     styleColor.get_alpha() * alpha};
    // Dereferencing a null member pointer is undefined, so an unset role falls back to a default
    // Rgb.
    case Source::scheme: return ink(schemeRole != nullptr ? theme.colors.*schemeRole : Rgb{});
    case Source::token: return ink(tokenRole != nullptr ? tokensOf(theme).*tokenRole : Rgb{});
    case Source::fixed: return ink(rgb);
  }
  return {};
}

CvLookContext CvLookContext::of(const Gtk::Widget& widget) {
  CvLookContext context;
  // One walk up to the host.
  if (const CvThemeHost* host = CvThemeHost::of(widget)) {
    context.theme = &host->theme();
    context.generation = host->generation();
    context.textScale = host->textScale();
  } else {
    // Without a host, the generation and text scale keep the context's defaults.
    context.theme = &cvThemeOf(widget);
  }
  // Font and colour in one look-up, in the widget's own state (see cvFontOf).
  GtkStyleContext* style = gtk_widget_get_style_context(const_cast<GtkWidget*>(widget.gobj()));
  PangoFontDescription* font = nullptr;
  GdkRGBA* color = nullptr;
  gtk_style_context_get(style, gtk_style_context_get_state(style), "font", &font, "color", &color,
                        nullptr);
  // gtk_style_context_get() hands over newly allocated copies; passing false makes the wrappers
  // take ownership and free them, here and for the colour below.
  if (font != nullptr) context.font = Pango::FontDescription(font, false);
  if (color != nullptr) context.color = Glib::wrap(color, false);
  return context;
}

CvTextLook CvTextLook::icon(CvIconFont font, double size, CvTextColor color) {
  // Plain, whatever the style's weight and slant.
  return CvTextLook{.families = {cvIconFamily(font)},
                    .size = size,
                    .weight = 400,
                    .style = CvFontStyle::normal,
                    .color = color,
                    .followsScale = false};
}

// Families and slant are not set, so they stay at the look's defaults.
CvTextLook CvTextLook::of(const CvTextStyle& style) {
  return CvTextLook{.size = style.size,
                    .weight = style.weight,
                    .color = CvTextColor::fixed(style.color),
                    .letterSpacing = style.letterSpacing,
                    .lineHeight = style.lineHeight};
}

CvTextLook CvTextLook::sectionLabel(CvTextColor color) {
  return CvTextLook{
      .size = 12, .weight = 700, .color = color, .letterSpacing = kSectionLabelLetterSpacing};
}

namespace {

// One remembered result: resolved is the value, and the other fields together are its key. The
// theme is compared by address, not by contents.
struct Kept {
  CvTextLook look;
  unsigned generation;
  double textScale;
  Pango::FontDescription font;
  Gdk::RGBA color;
  const Theme* theme;
  std::shared_ptr<const CvResolvedLook> resolved;
};

// Most recent first. Main thread only; let go with the process.
std::list<Kept>& keptLooks() {
  static auto* kept = new std::list<Kept>();
  return *kept;
}

// Pango sizes count in units of PANGO_SCALE, either absolute pixels or points; points are
// converted at 96 dpi, so 12 pt gives 16.
double pixelSize(const Pango::FontDescription& font) {
  const double size = static_cast<double>(font.get_size()) / PANGO_SCALE;
  return font.get_size_is_absolute() ? size : size * 96.0 / 72.0;
}

// Starts from the widget's font and overrides only what the look sets, so a size or weight of 0
// and an empty family list keep the style's own.
CvResolvedLook resolveLook(const CvTextLook& look, const CvLookContext& context) {
  CvResolvedLook out;
  Pango::FontDescription font = context.font;
  if (!look.families.empty()) {
    std::string families;
    for (const std::string& f : look.families) families += (families.empty() ? "" : ",") + f;
    font.set_family(families);
  }
  const double scale = look.followsScale ? context.textScale : 1.0;
  if (look.size > 0) font.set_absolute_size(look.size * scale * PANGO_SCALE);
  if (look.weight > 0) font.set_weight(static_cast<Pango::Weight>(look.weight));
  if (look.style != CvFontStyle::own) {
    font.set_style(look.style == CvFontStyle::italic ? Pango::STYLE_ITALIC : Pango::STYLE_NORMAL);
  }
  out.face.letterSpacing = look.letterSpacing * scale;
  // Must follow the size override and precede the move of the font below. A size of 12 at text
  // scale 1.5 gives an 18 px font, and a line height of 1.4 then gives a pitch of 25.2.
  if (look.lineHeight > 0) out.face.linePitch = look.lineHeight * pixelSize(font);
  out.face.font = std::move(font);
  static const Theme kLight = buildTheme(Brightness::light);
  out.ink = look.color.resolve(context.theme != nullptr ? *context.theme : kLight, context.color);
  return out;
}

}  // namespace

// A hit moves to the front, so the entry at the back is the one unused for longest and is dropped
// once the list exceeds kKeptLooks. Callers share ownership, so a dropped result lives on while
// someone holds it.
std::shared_ptr<const CvResolvedLook> CvTextLook::resolve(const CvLookContext& context) const {
  std::list<Kept>& kept = keptLooks();
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->generation != context.generation || it->textScale != context.textScale ||
        it->theme != context.theme || !(it->look == *this) || !(it->color == context.color) ||
        !(it->font == context.font)) {
      continue;
    }
    // Splicing relinks the node without copying the entry.
    if (it != kept.begin()) kept.splice(kept.begin(), kept, it);
    return kept.front().resolved;
  }
  auto resolved = std::make_shared<const CvResolvedLook>(resolveLook(*this, context));
  kept.push_front(Kept{*this, context.generation, context.textScale, context.font, context.color,
                       context.theme, resolved});
  if (kept.size() > kKeptLooks) kept.pop_back();
  return resolved;
}

std::size_t cvKeptLookCount() { return keptLooks().size(); }

}  // namespace cv
