// An icon drawn as one glyph of an icon font, addressed by code point.
#pragma once

#include <gtkmm.h>

#include <optional>

#include "cv_tokens.h"

namespace cv {

enum class CvIconFont { material, phosphorRegular, phosphorFill };

// The family name of an icon font.
const char* cvIconFamily(CvIconFont font);

// A label showing one glyph. Without a set colour it takes the CSS colour of its style
// (so "color" rules on the icon or its parents apply). Size in logical pixels; icons keep
// their size whatever the text scale.
class CvIcon : public Gtk::Label {
 public:
  explicit CvIcon(char32_t codePoint = 0, CvIconFont font = CvIconFont::material, double size = 24);

  void setGlyph(char32_t codePoint);
  void setFont(CvIconFont font);
  void setIconSize(double size);
  void setColor(std::optional<Rgb> color);

  char32_t glyph() const { return _glyph; }
  CvIconFont font() const { return _font; }
  double iconSize() const { return _size; }

 private:
  void apply();

  char32_t _glyph;
  CvIconFont _font;
  double _size;
  std::optional<Rgb> _color;
};

}  // namespace cv
