// Views shared by the hymn screens.
#include "screens/hymns/hymn_views.h"
#include "widgets/cv_paint.h"

#include <algorithm>
#include <cmath>

#include "theme.h"
#include "widgets/cv_theme_host.h"
#include "text/reading_fonts_model.h"

namespace cv {

// Text is styled through one Pango attribute list: setLabelFont builds it, the badge constructor
// uses it for its digits, and hymnReadingFamilies joins names into the family string it accepts.
// The badge requests its size once, at construction; on_draw then fits the circle to the area
// actually allocated.
void setLabelFont(Gtk::Label& label, const std::optional<std::string>& family, double px, int weight,
                  bool italic, double scale) {
  Pango::FontDescription font;
  if (family) font.set_family(*family);
  // Pango units, unaffected by font DPI: 13 px at scale 1.5 gives 19.5 * PANGO_SCALE = 19968.
  font.set_absolute_size(px * scale * PANGO_SCALE);
  font.set_weight(static_cast<Pango::Weight>(weight));
  if (italic) font.set_style(Pango::STYLE_ITALIC);
  Pango::AttrList attrs;
  Pango::AttrFontDesc attr = Pango::Attribute::create_attr_font_desc(font);
  attrs.insert(attr);
  label.set_attributes(attrs);
}

std::optional<std::string> hymnReadingFamilies(const std::string& typeface) {
  const std::optional<std::string> family = readingFontFamily(typeface);
  if (!family) return std::nullopt;
  std::string families = *family;
  // Order is priority: Pango tries the typeface's own family before the fallbacks.
  for (const std::string& fallback : readingFontFallback(typeface)) families += "," + fallback;
  return families;
}

int HymnNumberBadge::diameterAt(double scale, int diameter) {
  // The 0.1 floor keeps a zero or negative scale from collapsing the circle: 36 at 0 gives 4.
  return static_cast<int>(std::lround(diameter * std::max(scale, 0.1)));
}

HymnNumberBadge::HymnNumberBadge(int number, double scale, int diameter) {
  set_name("hymnNumberBadge");
  set_text(std::to_string(number));
  const int d = diameterAt(scale, diameter);
  set_size_request(d, d);
  set_valign(Gtk::ALIGN_CENTER);
  setLabelFont(*this, std::nullopt, number >= 1000 ? 11 : 13, 700, false, scale);
  get_style_context()->add_class("cv-primary");
}

bool HymnNumberBadge::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ColorScheme& colors = cvThemeOf(*this).colors;
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  cr->save();
  cvSetSource(cr, colors.primaryContainer);
  // The shorter side sets the radius, so a non-square allocation still gets a whole circle.
  cr->arc(w / 2, h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
  cr->fill();
  cr->restore();
  // The digits are drawn last, over the fill.
  return Gtk::Label::on_draw(cr);
}

}  // namespace cv
