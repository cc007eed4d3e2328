// Icon-font glyph labels.
#include "widgets/cv_icon.h"

#include <cmath>

#include "platform/fonts.h"

namespace cv {

// Shows one icon-font glyph as label text, with family, size and optional colour set as Pango
// attributes. The constructor and setters store their value and then call apply(), which rebuilds
// text, attributes and size request from the whole state; a setter given the current value returns
// without that work.
const char* cvIconFamily(CvIconFont font) {
  switch (font) {
    case CvIconFont::phosphorRegular: return fonts::kPhosphorRegular;
    case CvIconFont::phosphorFill: return fonts::kPhosphorFill;
    case CvIconFont::material: break;
  }
  return fonts::kMaterialIcons;
}

CvIcon::CvIcon(char32_t codePoint, CvIconFont font, double size) : _glyph(codePoint), _font(font), _size(size) {
  get_style_context()->add_class("cv-icon");
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  apply();
}

void CvIcon::setGlyph(char32_t codePoint) {
  if (codePoint == _glyph) return;
  _glyph = codePoint;
  apply();
}

void CvIcon::setFont(CvIconFont font) {
  if (font == _font) return;
  _font = font;
  apply();
}

void CvIcon::setIconSize(double size) {
  if (size == _size) return;
  _size = size;
  apply();
}

void CvIcon::setColor(std::optional<Rgb> color) {
  if (color == _color) return;
  _color = color;
  apply();
}

void CvIcon::apply() {
  // Code point 0 means no glyph: the text is empty, but the square below is still requested.
  set_text(_glyph == 0 ? Glib::ustring() : Glib::ustring(1, static_cast<gunichar>(_glyph)));
  Pango::AttrList attrs;
  Pango::FontDescription desc;
  desc.set_family(cvIconFamily(_font));
  // An absolute size is not in points, so font resolution does not scale it.
  desc.set_absolute_size(_size * PANGO_SCALE);
  auto font = Pango::Attribute::create_attr_font_desc(desc);
  attrs.insert(font);
  if (_color) {
    // Multiplying by 257 stretches 255 to 65535, the full 16-bit channel.
    auto fg = Pango::Attribute::create_attr_foreground(static_cast<guint16>(_color->r * 257),
                                                       static_cast<guint16>(_color->g * 257),
                                                       static_cast<guint16>(_color->b * 257));
    attrs.insert(fg);
  }
  set_attributes(attrs);
  // Rounded up so that a fractional size fits: 20.5 requests 21.
  const int box = static_cast<int>(std::ceil(_size));
  set_size_request(box, box);
}

}  // namespace cv
