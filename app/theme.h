// The app's two themes: colour scheme per brightness, component settings, text styles, the
// composed text scale, and the GTK CSS text the themes are applied with.
#pragma once

#include <string>
#include <string_view>

#include "cv_tokens.h"

namespace cv {

// The user's choice of brightness: follow the desktop, or always light or dark.
enum class ThemeMode { system, light, dark };
// "system", "light", "dark": the stored names.
std::string_view themeModeName(ThemeMode mode);
// The mode of a stored name; any other text gives system.
ThemeMode themeModeFromName(std::string_view name);

// Colour roles of the scheme.
struct ColorScheme {
  Brightness brightness = Brightness::light;
  Rgb primary, onPrimary, primaryContainer, onPrimaryContainer;
  Rgb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  Rgb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  Rgb error, onError, errorContainer, onErrorContainer;
  Rgb surface, onSurface, surfaceDim, surfaceBright;
  Rgb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  Rgb onSurfaceVariant, outline, outlineVariant;
  Rgb inverseSurface, onInverseSurface, inversePrimary;
  Rgb shadow, scrim, surfaceTint;

  friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

// A text style in logical pixels; weight on the CSS scale (400 regular, 500 medium, 600 semibold).
struct CvTextStyle {
  double size = 14;
  int weight = 400;
  double letterSpacing = 0;
  double lineHeight = 0;  // multiple of the size; 0 is the font's own
  Rgb color;
};

// The section headings' letter spacing in logical pixels: the sheet's rule, and the headings that
// draw themselves (GTK keeps the spacing from the looks a style context answers).
inline constexpr double kSectionLabelLetterSpacing = 1.1;

// Kicker (small upper label): size 9, weight 600, letter spacing 1.53, line height 1.0.
CvTextStyle cvKickerStyle(Rgb color);

// A font size in logical pixels (before the text scale) and a CSS weight.
struct CvFontSize {
  double size;
  int weight;
};
// The bars' text as the theme CSS sets it: an app bar's title, a text button's label and a
// chip's label.
inline constexpr CvFontSize kAppBarTitleText{15, 500};
inline constexpr CvFontSize kTextButtonText{12.5, 500};
inline constexpr CvFontSize kChipText{11.5, 400};

struct Theme {
  Brightness brightness = Brightness::light;
  ColorScheme colors;
  // The token extension; absent only in themes not made by buildTheme.
  std::optional<CvTokens> tokens;
  // The tab bar's selection indicator behind the selected icon.
  Rgb tabIndicator;

  bool isDark() const { return brightness == Brightness::dark; }
};

// The complete theme of a brightness, with its CvTokens set installed.
Theme buildTheme(Brightness brightness);

// The tokens of `theme`, or the constant set of its brightness when it carries none.
const CvTokens& tokensOf(const Theme& theme);
// The accent of the opposite brightness, for subdued accent marks.
Rgb cvDimmedAccent(Brightness brightness);
// The dotted underline under words that carry a Strong's number.
Rgb strongsRuleColor(Brightness brightness);

// The combined text scale: clamp(s × u, 0.8, 1.8), where a system or user factor that is not
// finite or not positive counts as 1.
double composeTextScaler(double systemScale, double userScale);

// GTK CSS for the whole app in `theme`, with font sizes multiplied by `textScale`.
// The style classes it defines are listed in theme.cc beside the rules.
std::string buildThemeCss(const Theme& theme, double textScale = 1.0);

// The same CSS as two sheets that style alike loaded side by side: `sizes` holds every
// font-size and letter-spacing declaration (the only ones the text scale changes), `base` the
// rest. A text-scale step then reloads only the small sheet.
struct ThemeCssSheets {
  std::string base;
  std::string sizes;
};
ThemeCssSheets splitThemeCss(const std::string& css);

}  // namespace cv
