// How a drawn text looks (font, size, weight, style, colour, spacing), as a value, and what it
// resolves to in a widget's style under the theme in effect.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "text/text_block_layout.h"
#include "theme.h"
#include "widgets/cv_icon.h"

namespace cv {

// A text's colour: the widget's own CSS colour, a role of the theme's scheme or tokens, or a
// fixed colour; each with an alpha.
struct CvTextColor {
  enum class Source { style, scheme, token, fixed };

  static CvTextColor style(double alpha = 1) {
    return {Source::style, nullptr, nullptr, {}, alpha};
  }
  static CvTextColor scheme(Rgb ColorScheme::*role, double alpha = 1) {
    return {Source::scheme, role, nullptr, {}, alpha};
  }
  static CvTextColor token(Rgb CvTokens::*role, double alpha = 1) {
    return {Source::token, nullptr, role, {}, alpha};
  }
  static CvTextColor fixed(Rgb color, double alpha = 1) {
    return {Source::fixed, nullptr, nullptr, color, alpha};
  }

  // The colour in `theme`, for a widget whose CSS colour is `styleColor`.
  TextInk resolve(const Theme& theme, const Gdk::RGBA& styleColor) const;

  Source source = Source::style;
  Rgb ColorScheme::*schemeRole = nullptr;
  Rgb CvTokens::*tokenRole = nullptr;
  Rgb rgb{};
  double alpha = 1;
  friend bool operator==(const CvTextColor&, const CvTextColor&) = default;
};

enum class CvFontStyle { own, normal, italic };

// What a look is resolved in: one widget's style under its theme. Main thread only.
struct CvLookContext {
  const Theme* theme = nullptr;
  unsigned generation = 0;  // the theme host's, which tells its style sheets' loads apart
  double textScale = 1;
  Pango::FontDescription font{};  // the widget's style font
  Gdk::RGBA color{};              // the widget's CSS colour

  // Asking brings `widget`'s style up to date: a widget just added to its parent has not
  // taken its fonts from it yet.
  static CvLookContext of(const Gtk::Widget& widget);
};

// The face and ink a look takes in one context.
struct CvResolvedLook {
  TextFace face{};
  TextInk ink{};
};

// A text's look. Every field left at its default takes the widget's style: its font families,
// size (which follows the text scale through the CSS), weight, style and colour.
struct CvTextLook {
  std::vector<std::string> families{};  // in order of preference
  double size = 0;                      // logical pixels at 100 % text
  int weight = 0;                       // on the CSS scale (400 regular, 700 bold)
  CvFontStyle style = CvFontStyle::own;
  CvTextColor color{};
  double letterSpacing = 0;  // logical pixels at 100 % text
  double lineHeight = 0;     // a multiple of the size (1.5 × 16 px: 24 px from line to line)
  // Sizes and spacing are multiplied by the text scale; icons (and the texts of pictures that
  // keep their size) do not follow it.
  bool followsScale = true;

  // One glyph of an icon font at `size`, kept whatever the text scale.
  static CvTextLook icon(CvIconFont font, double size, CvTextColor color = CvTextColor::style());
  // One of the theme's text styles, in its colour.
  static CvTextLook of(const CvTextStyle& style);
  // A section heading's: small, bold and letter-spaced (its text in upper case is the caller's).
  static CvTextLook sectionLabel(CvTextColor color);

  // What the look resolves to in `context`. Made once per theme generation, text scale, style
  // and look, and kept in a table of the kKeptLooks used last (main thread only): restyling a
  // screenful of texts resolves each look once.
  std::shared_ptr<const CvResolvedLook> resolve(const CvLookContext& context) const;
  static constexpr std::size_t kKeptLooks = 128;

  friend bool operator==(const CvTextLook&, const CvTextLook&) = default;
};

// The number of looks resolved and kept now (for tests).
std::size_t cvKeptLookCount();

}  // namespace cv
