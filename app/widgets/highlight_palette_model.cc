// Highlight colours by name and brightness.
#include "widgets/highlight_palette_model.h"

namespace cv {
namespace {

// Resolves a colour name and the theme to the colour to draw: the name picks an opaque swatch and
// the theme's brightness picks the alpha put on it, while the reader tints take the theme's
// primary colour at a fixed alpha.
Rgba onPrimary(const Theme& theme, double alpha) { return Rgba{theme.colors.primary, alpha}; }

}  // namespace

Rgba highlightSwatch(std::string_view name) {
  if (name == "blue") return Rgba::argb(0xFF42A5F5);
  if (name == "green") return Rgba::argb(0xFF66BB6A);
  if (name == "orange") return Rgba::argb(0xFFFB8C00);
  if (name == "red") return Rgba::argb(0xFFE53935);
  return Rgba::argb(0xFFFDD835);  // "yellow" and every other name
}

Rgba highlightColor(const Theme& theme) {
  return Rgba{theme.colors.secondary, theme.isDark() ? 0.28 : 0.22};
}

Rgba namedHighlightColor(const Theme& theme, std::string_view name) {
  // The suffix has to go before either test below: "blue|x" becomes "blue" and is drawn at alpha
  // 0.34 in a dark theme, where the uncut name would match no swatch and turn yellow.
  if (const auto bar = name.find('|'); bar != std::string_view::npos) name = name.substr(0, bar);
  if (name == "default") return highlightColor(theme);
  return highlightSwatch(name).withAlpha(theme.isDark() ? 0.34 : 0.40);
}

std::optional<Rgba> highlightFill(const Theme& theme, const Highlight* highlight) {
  if (highlight == nullptr || highlight->style != HighlightStyle::fill) return std::nullopt;
  return namedHighlightColor(theme, highlight->color);
}

Rgba wordsOfChristColor(const Theme& theme) {
  return Rgba::argb(theme.isDark() ? 0xFFFF8A80 : 0xFFB3261E);
}

Rgba readerFlashTint(const Theme& theme) { return onPrimary(theme, 0.2); }
Rgba readerSelectedVerseTint(const Theme& theme) { return onPrimary(theme, 0.1); }
Rgba readerSelectedWordsTint(const Theme& theme) { return onPrimary(theme, 0.28); }

}  // namespace cv
