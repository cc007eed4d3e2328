// The light and dark themes and their GTK CSS.
#include "theme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace cv {

std::string_view themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light: return "light";
    case ThemeMode::dark: return "dark";
    case ThemeMode::system: break;
  }
  return "system";
}

ThemeMode themeModeFromName(std::string_view name) {
  if (name == "light") return ThemeMode::light;
  if (name == "dark") return ThemeMode::dark;
  return ThemeMode::system;
}
namespace {

// Roles the fixed colour table leaves open come from a tonal palette of the seed #1B5F8E
// (hue of the seed; chroma 16 for secondary, 24 at hue + 60 for tertiary, 4 and 8 for the
// neutrals, a red error palette), taken at the usual tones of each role. The surface
// containers between "low" and "highest" are spaced evenly between the two fixed values.
ColorScheme lightScheme() {
  const CvTokens& t = CvTokens::light();
  ColorScheme c;
  c.brightness = Brightness::light;
  c.primary = rgb(0x1B5F8E);
  c.onPrimary = rgb(0xFFFFFF);
  c.primaryContainer = rgb(0xCFE2F1);
  c.onPrimaryContainer = rgb(0x0E3A58);
  c.secondary = t.accent;
  c.onSecondary = rgb(0xFFFFFF);
  c.secondaryContainer = rgb(0xCFE5FF);
  c.onSecondaryContainer = rgb(0x021D31);
  c.tertiary = rgb(0x735476);
  c.onTertiary = rgb(0xFFFFFF);
  c.tertiaryContainer = rgb(0xFCD7FE);
  c.onTertiaryContainer = rgb(0x2C112F);
  c.error = rgb(0xB12938);
  c.onError = rgb(0xFFFFFF);
  c.errorContainer = rgb(0xFFDAD8);
  c.onErrorContainer = rgb(0x410004);
  c.surface = Rgb{239, 246, 252};
  c.onSurface = rgb(0x17242F);
  c.surfaceDim = rgb(0xD5DAE1);
  c.surfaceBright = rgb(0xF6FAFF);
  c.surfaceContainerLowest = rgb(0xFFFFFF);
  c.surfaceContainerLow = rgb(0xDEEAF4);
  c.surfaceContainer = rgb(0xDBE8F3);
  c.surfaceContainerHigh = rgb(0xD7E5F1);
  c.surfaceContainerHighest = t.fill;
  c.onSurfaceVariant = t.muted;
  c.outline = t.border;
  c.outlineVariant = t.divider;
  c.inverseSurface = rgb(0x2D3136);
  c.onInverseSurface = rgb(0xECF1F8);
  c.inversePrimary = rgb(0x9ACBFF);
  c.shadow = rgb(0x000000);
  c.scrim = rgb(0x000000);
  c.surfaceTint = c.primary;
  return c;
}

ColorScheme darkScheme() {
  const CvTokens& t = CvTokens::dark();
  ColorScheme c;
  c.brightness = Brightness::dark;
  c.primary = rgb(0x4FA8E8);
  c.onPrimary = rgb(0x06121D);
  c.primaryContainer = rgb(0x1D3549);
  c.onPrimaryContainer = rgb(0xB8DCF6);
  c.secondary = t.accent;
  c.onSecondary = rgb(0x06121D);
  c.secondaryContainer = rgb(0x33495F);
  c.onSecondaryContainer = rgb(0xCFE5FF);
  c.tertiary = rgb(0xDFBBE1);
  c.onTertiary = rgb(0x422645);
  c.tertiaryContainer = rgb(0x5A3C5D);
  c.onTertiaryContainer = rgb(0xFCD7FE);
  c.error = rgb(0xFFB3B0);
  c.onError = rgb(0x680016);
  c.errorContainer = rgb(0x920023);
  c.onErrorContainer = rgb(0xFFDAD8);
  c.surface = rgb(0x0D1520);
  c.onSurface = rgb(0xDFE9F2);
  c.surfaceDim = rgb(0x0D1520);
  c.surfaceBright = rgb(0x2F3A46);
  c.surfaceContainerLowest = rgb(0x09101A);
  c.surfaceContainerLow = rgb(0x16212E);
  c.surfaceContainer = rgb(0x182431);
  c.surfaceContainerHigh = rgb(0x1B2836);
  c.surfaceContainerHighest = t.fill;
  c.onSurfaceVariant = t.muted;
  c.outline = t.border;
  c.outlineVariant = t.divider;
  c.inverseSurface = rgb(0xDEE3EA);
  c.onInverseSurface = rgb(0x2D3136);
  c.inversePrimary = rgb(0x036398);
  c.shadow = rgb(0x000000);
  c.scrim = rgb(0x000000);
  c.surfaceTint = c.primary;
  return c;
}

std::string px(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2fpx", std::round(v * 100) / 100);
  return buf;
}

std::string alpha(const Rgb& c, double a) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "rgba(%d,%d,%d,%.2f)", c.r, c.g, c.b, a);
  return buf;
}

}  // namespace

CvTextStyle cvKickerStyle(Rgb color) {
  return CvTextStyle{.size = 9, .weight = 600, .letterSpacing = 1.53, .lineHeight = 1.0, .color = color};
}

Theme buildTheme(Brightness brightness) {
  Theme theme;
  theme.brightness = brightness;
  theme.colors = brightness == Brightness::dark ? darkScheme() : lightScheme();
  theme.tokens = CvTokens::forBrightness(brightness);
  theme.tabIndicator = brightness == Brightness::dark ? rgb(0x1D3549) : rgb(0xCFE2F1);
  return theme;
}

const CvTokens& tokensOf(const Theme& theme) {
  return theme.tokens ? *theme.tokens : CvTokens::forBrightness(theme.brightness);
}

Rgb cvDimmedAccent(Brightness brightness) {
  return brightness == Brightness::dark ? rgb(0x245F8C) : rgb(0x86C6F0);
}

Rgb strongsRuleColor(Brightness brightness) {
  return brightness == Brightness::dark ? rgb(0x5881B1) : rgb(0x547390);
}

double composeTextScaler(double systemScale, double userScale) {
  const double s = (std::isfinite(systemScale) && systemScale > 0) ? systemScale : 1.0;
  const double u = (std::isfinite(userScale) && userScale > 0) ? userScale : 1.0;
  return std::clamp(s * u, 0.8, 1.8);
}

std::string buildThemeCss(const Theme& theme, double textScale) {
  const double s = (std::isfinite(textScale) && textScale > 0) ? textScale : 1.0;
  const ColorScheme& c = theme.colors;
  const CvTokens& t = tokensOf(theme);
  auto fs = [s](double size) { return px(size * s); };
  auto h = [](const Rgb& v) { return v.hex(); };
  std::string css;
  auto rule = [&css](const std::string& selector, const std::string& body) {
    css += selector;
    css += " {\n";
    css += body;
    css += "}\n";
  };

  // Window and page background; the base text.
  rule("window.cv-window, .cv-root",
       "  background-color: " + h(c.surface) + ";\n  color: " + h(c.onSurface) +
           ";\n  font-family: Lato;\n  font-size: " + fs(14) + ";\n");
  rule(".cv-page", "  background-color: " + h(c.surface) + ";\n  color: " + h(c.onSurface) + ";\n");
  // Colours glide over 200 ms when the theme changes.
  rule(".cv-root, .cv-page, .cv-appbar, .cv-card, .cv-tabbar, .cv-sheet, .cv-dialog",
       "  transition: background-color 200ms ease-in-out, color 200ms ease-in-out, "
       "border-color 200ms ease-in-out;\n");
  // Text inherits the root's family; a text view sets it again over the desktop theme's
  // monospace class, and one that asks for monospace (a licence text) gets the platform's.
  rule(".cv-root textview", "  font-family: Lato;\n");
  rule(".cv-root textview.monospace", "  font-family: monospace;\n");

  // Top bar: flat, title at the start.
  rule(".cv-appbar", "  background-color: " + h(c.surface) + ";\n  color: " + h(c.onSurface) +
                         ";\n  min-height: 56px;\n  padding: 0 4px;\n");
  rule(".cv-appbar-title", "  font-size: " + fs(kAppBarTitleText.size) + ";\n  font-weight: " +
                               std::to_string(kAppBarTitleText.weight) + ";\n  color: " + h(c.onSurface) +
                               ";\n  margin: 0 12px;\n");
  rule(".cv-appbar .cv-icon-button", "  color: " + h(c.onSurface) + ";\n");

  // Cards, dividers, chips.
  rule(".cv-card", "  background-color: " + h(c.surfaceContainerLow) + ";\n  border: 1px solid " + h(t.border) +
                       ";\n  border-radius: 10px;\n");
  rule("separator, .cv-divider",
       "  background-color: " + h(t.divider) + ";\n  min-width: 1px;\n  min-height: 1px;\n");
  rule("button.cv-chip, .cv-chip",
       "  background-color: transparent;\n  background-image: none;\n  box-shadow: none;\n  text-shadow: none;\n"
       "  border: 1px solid " + h(t.border) + ";\n  border-radius: 8px;\n  padding: 2px 4px;\n  min-height: 0;\n"
       "  min-width: 0;\n  color: " + h(c.onSurface) + ";\n  font-size: " + fs(kChipText.size) + ";\n");
  rule(".cv-chip label", "  padding: 4px 8px;\n");
  // A chip made of parts (a press target and a close control) draws its parts flat.
  rule(".cv-chip button",
       "  background-color: transparent;\n  background-image: none;\n  box-shadow: none;\n  text-shadow: none;\n"
       "  border: none;\n  padding: 0;\n  min-height: 0;\n  min-width: 0;\n  color: " + h(c.onSurface) + ";\n");
  rule("button.cv-chip:checked, .cv-chip.cv-selected", "  background-color: " + h(t.fill) + ";\n");
  rule("button.cv-chip.cv-filter-chip:checked", "  border-color: " + h(c.primary) + ";\n");

  // Floating tab bar.
  rule(".cv-tabbar", "  background-color: " + h(c.surfaceContainerLow) + ";\n  border: 1px solid " + h(t.border) +
                         ";\n  border-radius: 14px;\n");
  rule("button.cv-tab-item",
       "  background-color: transparent;\n  background-image: none;\n  border: none;\n  box-shadow: none;\n"
       "  text-shadow: none;\n  padding: 8px 0 6px 0;\n  border-radius: 12px;\n  color: " + h(t.muted) + ";\n");
  rule("button.cv-tab-item:hover", "  background-color: " + alpha(c.onSurface, 0.04) + ";\n");
  rule(".cv-tab-indicator", "  border-radius: 16px;\n  min-width: 56px;\n  min-height: 28px;\n");
  rule(".cv-tab-item.cv-selected .cv-tab-indicator", "  background-color: " + h(theme.tabIndicator) + ";\n");
  rule(".cv-tab-icon", "  color: " + h(t.muted) + ";\n");
  rule(".cv-tab-item.cv-selected .cv-tab-icon", "  color: " + h(c.primary) + ";\n");
  rule(".cv-tab-label", "  font-size: " + fs(12) + ";\n  font-weight: 500;\n  color: " + h(t.muted) + ";\n");
  rule(".cv-tab-item.cv-selected .cv-tab-label", "  color: " + h(c.onSurface) + ";\n");

  // Text fields: filled, borderless.
  rule("entry, entry.cv-field",
       "  background-color: " + h(t.fill) + ";\n  background-image: none;\n  color: " + h(c.onSurface) +
           ";\n  border: none;\n  border-radius: 10px;\n  box-shadow: none;\n  padding: 11px 14px;\n"
           "  caret-color: " + h(c.primary) + ";\n  font-size: " + fs(14) + ";\n");
  rule("entry:focus", "  box-shadow: inset 0 -2px " + h(c.primary) + ";\n");
  rule("entry selection, textview text selection, label selection",
       "  background-color: " + h(c.primaryContainer) + ";\n  color: " + h(c.onPrimaryContainer) + ";\n");
  rule("entry image", "  color: " + h(t.muted) + ";\n");
  rule(".cv-hint", "  color: " + h(t.muted) + ";\n  font-size: " + fs(13) + ";\n");

  // Buttons. A flat button (no relief) would take the toolkit's own hover and press looks: a
  // light box, under the page's light text in the dark theme. It gets the page's state layer
  // and text colour (the toolkit's is the light theme's); the kinds below set their own.
  rule("button.flat", "  color: inherit;\n");
  rule("button.flat:hover",
       "  background-color: " + alpha(c.onSurface, 0.08) + ";\n  background-image: none;\n"
       "  border-color: transparent;\n  box-shadow: none;\n  text-shadow: none;\n");
  rule("button.flat:active, button.flat:hover:active",
       "  background-color: " + alpha(c.onSurface, 0.12) + ";\n  background-image: none;\n"
       "  border-color: transparent;\n  box-shadow: none;\n  text-shadow: none;\n");
  rule("button.cv-text-button",
       "  background-color: transparent;\n  background-image: none;\n  border: none;\n  box-shadow: none;\n"
       "  text-shadow: none;\n  color: " + h(t.accent) + ";\n  font-size: " + fs(kTextButtonText.size) +
           ";\n  font-weight: " + std::to_string(kTextButtonText.weight) +
           ";\n  padding: 6px 12px;\n  border-radius: 20px;\n");
  rule("button.cv-text-button label", "  font-weight: " + std::to_string(kTextButtonText.weight) + ";\n");
  rule("button.cv-text-button:hover", "  background-color: " + alpha(t.accent, 0.08) + ";\n");
  rule("button.cv-filled-button",
       "  background-color: " + h(c.primary) + ";\n  background-image: none;\n  color: " + h(c.onPrimary) +
           ";\n  border: none;\n  box-shadow: none;\n  text-shadow: none;\n  border-radius: 20px;\n"
           "  padding: 8px 20px;\n  font-weight: 500;\n");
  rule("button.cv-filled-button:hover", "  background-color: " + c.primary.lerp(c.onPrimary, 0.08).hex() + ";\n");
  // A filled button that destroys something (delete, clear), in the error colours.
  rule("button.cv-filled-button.cv-danger",
       "  background-color: " + h(c.error) + ";\n  color: " + h(c.onError) + ";\n");
  rule("button.cv-filled-button.cv-danger label", "  color: " + h(c.onError) + ";\n");
  rule("button.cv-tonal-button",
       "  background-color: " + h(c.secondaryContainer) + ";\n  background-image: none;\n  color: " +
           h(c.onSecondaryContainer) + ";\n  border: none;\n  box-shadow: none;\n  text-shadow: none;\n"
           "  border-radius: 20px;\n  padding: 8px 20px;\n  font-weight: 500;\n");
  rule("button.cv-icon-button",
       "  background-color: transparent;\n  background-image: none;\n  border: none;\n  box-shadow: none;\n"
       "  text-shadow: none;\n  padding: 8px;\n  min-width: 0;\n  min-height: 0;\n  border-radius: 20px;\n"
       "  color: " + h(c.onSurface) + ";\n");
  rule("button.cv-icon-button.cv-dense", "  padding: 0;\n");
  rule("button.cv-icon-button:hover", "  background-color: " + alpha(c.onSurface, 0.08) + ";\n");
  rule("button:disabled.cv-text-button, button:disabled.cv-icon-button, button:disabled.cv-filled-button",
       "  opacity: 0.38;\n");

  // Bottom sheets, dialogs and their scrim.
  rule(".cv-scrim", "  background-color: " + alpha(c.scrim, 0.32) + ";\n");
  rule(".cv-sheet", "  background-color: " + h(c.surfaceContainerLow) + ";\n  color: " + h(c.onSurface) +
                        ";\n  border-radius: 18px 18px 0 0;\n");
  rule(".cv-sheet-handle", "  background-color: " + alpha(c.onSurfaceVariant, 0.4) +
                               ";\n  border-radius: 2px;\n  min-width: 32px;\n  min-height: 4px;\n");
  rule(".cv-dialog", "  background-color: " + h(c.surfaceContainerHigh) + ";\n  color: " + h(c.onSurface) +
                         ";\n  border-radius: 28px;\n  box-shadow: 0 6px 20px " + alpha(c.shadow, 0.3) + ";\n");
  rule(".cv-dialog-title", "  font-size: " + fs(22) + ";\n  color: " + h(c.onSurface) + ";\n");
  rule(".cv-dialog-body", "  font-size: " + fs(14) + ";\n  color: " + h(c.onSurfaceVariant) + ";\n");

  // List rows.
  rule(".cv-list-row", "  padding: 4px 16px;\n");
  // The toolkit's own hover gradient would paint a light button under light text in dark mode.
  rule("row.cv-list-row:hover, button.cv-list-row:hover",
       "  background-color: " + alpha(c.onSurface, 0.05) + ";\n  background-image: none;\n"
       "  border-color: transparent;\n  box-shadow: none;\n");
  rule("list, list row", "  background-color: transparent;\n");
  rule(".cv-row-title", "  font-size: " + fs(15) + ";\n  color: " + h(c.onSurface) + ";\n");
  rule(".cv-row-subtitle", "  font-size: " + fs(13) + ";\n  color: " + h(t.muted) + ";\n");

  // Short messages.
  rule(".cv-toast", "  background-color: " + h(c.inverseSurface) + ";\n  color: " + h(c.onInverseSurface) +
                        ";\n  border-radius: 4px;\n  padding: 4px 8px 4px 16px;\n  min-height: 40px;\n"
                        "  font-size: " + fs(14) + ";\n  box-shadow: 0 3px 8px " + alpha(c.shadow, 0.25) + ";\n");
  rule(".cv-toast label", "  color: " + h(c.onInverseSurface) + ";\n");
  rule(".cv-toast button.cv-toast-action",
       "  color: " + h(c.inversePrimary) + ";\n  background-color: transparent;\n  background-image: none;\n"
       "  border: none;\n  box-shadow: none;\n  text-shadow: none;\n  font-weight: 500;\n");
  rule(".cv-toast button.cv-toast-action label", "  color: " + h(c.inversePrimary) + ";\n");

  // The banner above the tabs.
  rule(".cv-banner", "  background-color: " + h(c.errorContainer) + ";\n  color: " + h(c.onErrorContainer) +
                         ";\n  padding: 12px 8px 8px 16px;\n");
  rule(".cv-banner label", "  color: " + h(c.onErrorContainer) + ";\n");
  rule(".cv-banner .cv-banner-icon", "  color: " + h(c.error) + ";\n");
  rule(".cv-banner button.cv-text-button", "  color: " + h(c.onErrorContainer) + ";\n");

  // Text styles.
  {
    const CvTextStyle k = cvKickerStyle(t.accent);
    rule(".cv-kicker", "  font-size: " + fs(k.size) + ";\n  font-weight: " + std::to_string(k.weight) +
                           ";\n  letter-spacing: " + px(k.letterSpacing * s) + ";\n  color: " + h(k.color) + ";\n");
  }
  rule(".cv-muted", "  color: " + h(t.muted) + ";\n");
  rule(".cv-accent", "  color: " + h(t.accent) + ";\n");
  rule(".cv-primary", "  color: " + h(c.primary) + ";\n");
  rule(".cv-error", "  color: " + h(c.error) + ";\n");
  rule(".cv-title-large", "  font-size: " + fs(22) + ";\n  font-weight: 600;\n");
  rule(".cv-title-medium", "  font-size: " + fs(16) + ";\n  font-weight: 500;\n");
  rule(".cv-body-small", "  font-size: " + fs(12) + ";\n");

  // Notes: the editor's format buttons and field, the note cards under a passage.
  rule("button.cv-format-button", "  min-width: 32px;\n  min-height: 32px;\n  padding: 2px;\n  border-radius: 8px;\n"
                                  "  background: none;\n  border: none;\n  box-shadow: none;\n  color: " +
                                      h(c.onSurfaceVariant) + ";\n");
  rule("button.cv-format-button.cv-selected",
       "  background-color: " + h(c.secondaryContainer) + ";\n  color: " + h(c.onSecondaryContainer) + ";\n");
  rule(".cv-note-field", "  background-color: " + alpha(c.surfaceContainerHighest, 0.4) +
                             ";\n  border-radius: 12px;\n  padding: 8px 12px;\n");
  rule(".cv-note-field textview, .cv-note-field textview text",
       "  font-size: " + fs(15) + ";\n  background-color: transparent;\n");
  rule(".cv-note-heading", "  font-weight: 600;\n  font-size: " + fs(15) + ";\n");
  rule("button.cv-danger-text label", "  color: " + h(c.error) + ";\n");
  rule(".cv-note-card",
       "  background-color: " + alpha(c.tertiaryContainer, 0.5) + ";\n  border-left: 4px solid " + h(c.tertiary) +
           ";\n  border-radius: 14px;\n  padding: 16px;\n  margin-bottom: 16px;\n");
  rule(".cv-note-card .cv-note-card-head", "  color: " + h(c.onTertiaryContainer) + ";\n");
  rule(".cv-note-card-kicker", "  font-size: " + fs(11) + ";\n  font-weight: 700;\n  letter-spacing: 1.1px;\n");
  rule(".cv-note-card-ref", "  color: " + h(c.tertiary) + ";\n  font-size: " + fs(12) +
                                ";\n  font-weight: 700;\n  letter-spacing: 0.4px;\n");
  rule(".cv-note-card-text", "  color: " + h(c.onSurface) + ";\n  font-size: " + fs(15.5) + ";\n");
  rule("button.cv-note-action.cv-selected", "  color: " + h(c.secondary) + ";\n");

  // The display settings sheet.
  rule(".cv-sheet-title", "  font-size: " + fs(20) + ";\n  font-weight: 700;\n");
  rule(".cv-section-label",
       "  color: " + h(c.primary) + ";\n  font-size: " + fs(12) +
           ";\n  font-weight: 700;\n  letter-spacing: " + px(kSectionLabelLetterSpacing) + ";\n");
  rule("button.cv-segment", "  border-radius: 0;\n  padding: 6px 14px;\n  background: none;\n  color: " +
                                h(c.onSurface) + ";\n  border: 1px solid " + h(c.outline) + ";\n  box-shadow: none;\n");
  rule("button.cv-segment:checked",
       "  background-color: " + h(c.secondaryContainer) + ";\n  color: " + h(c.onSecondaryContainer) + ";\n");
  rule("button.cv-segment.cv-first", "  border-radius: 20px 0 0 20px;\n");
  rule("button.cv-segment.cv-last", "  border-radius: 0 20px 20px 0;\n");
  rule(".cv-chip-label", "  font-size: " + fs(15) + ";\n");

  // Search screens: the field, the small capital headers, the go-to-reference card, version
  // badges and the result texts.
  rule(".cv-search-field", "  background-color: " + h(t.fill) + ";\n  border-radius: 10px;\n");
  rule(".cv-search-field entry.cv-search-entry",
       "  background-color: transparent;\n  box-shadow: none;\n  padding: 11px 8px;\n");
  rule(".cv-search-field.cv-dense entry.cv-search-entry", "  padding: 8px 12px;\n  min-height: 0;\n");
  rule(".cv-search-field.cv-dense entry.cv-search-entry.cv-tight", "  padding: 4px 12px;\n");
  rule(".cv-search-kicker", "  color: " + h(c.primary) + ";\n  font-size: " + fs(11) +
                                ";\n  font-weight: 700;\n  letter-spacing: 1.2px;\n");
  rule(".cv-ref-card", "  background-color: " + alpha(c.primaryContainer, 0.45) + ";\n  border-radius: 14px;\n");
  // In the text colour: a button's own label colour is the light theme's on a dark page.
  rule(".cv-ref-label", "  font-size: " + fs(16) + ";\n  font-weight: 700;\n  color: " + h(c.onSurface) + ";\n");
  rule(".cv-ref-clamped", "  font-size: " + fs(11) + ";\n  color: " + h(t.muted) + ";\n");
  rule(".cv-search-status", "  font-size: " + fs(12) + ";\n  color: " + h(t.muted) + ";\n");
  rule(".cv-search-narrow", "  font-size: " + fs(12) + ";\n  color: " + h(c.primary) + ";\n");
  rule(".cv-search-group-head", "  font-size: " + fs(12) + ";\n  font-weight: 700;\n  color: " + h(c.primary) +
                                    ";\n");
  rule(".cv-version-badge", "  background-color: " + h(c.secondaryContainer) + ";\n  color: " +
                                h(c.onSecondaryContainer) + ";\n  border-radius: 5px;\n  padding: 1px 5px;\n"
                                "  font-size: " + fs(10) + ";\n  font-weight: 700;\n");
  rule(".cv-list-heading", "  background-color: " + alpha(c.primaryContainer, 0.35) + ";\n  color: " +
                                  h(c.onPrimaryContainer) + ";\n  font-size: " + fs(12) +
                                  ";\n  font-weight: 700;\n  padding: 6px 16px;\n");
  // An occurrence ends with a divider, drawn as its border.
  rule(".cv-occurrence", "  border-bottom: 1px solid " + h(t.divider) + ";\n");
  // Plain rows take the text colour of what holds them (a menu, a dialog), not the toolkit's
  // button colour, which stays dark in the dark theme.
  rule("button.cv-plain-row",
       "  background-color: transparent;\n  background-image: none;\n  border: none;\n"
       "  box-shadow: none;\n  text-shadow: none;\n  border-radius: 0;\n  padding: 0;\n"
       "  color: inherit;\n");
  rule("button.cv-plain-row:hover", "  background-color: " + alpha(c.onSurface, 0.04) + ";\n");
  rule("button.cv-plain-row:focus", "  background-color: " + alpha(c.primary, 0.08) + ";\n");
  // The Strong's sheet's card and its outlined button.
  rule(".cv-strongs-card", "  background-color: " + alpha(c.primary, 0.06) + ";\n  border-radius: 14px;\n  padding: 14px 16px;\n");
  rule("button.cv-outlined-button",
       "  background-color: transparent;\n  background-image: none;\n  box-shadow: none;\n  text-shadow: none;\n"
       "  border: 1px solid " + h(c.outline) + ";\n  border-radius: 20px;\n  padding: 6px 14px;\n  color: " +
           h(c.primary) + ";\n");
  rule("button.cv-outlined-button:disabled", "  opacity: 0.38;\n");
  // The verse study sheet.
  rule(".cv-secondary", "  color: " + h(c.secondary) + ";\n");
  rule(".cv-variant", "  color: " + h(c.onSurfaceVariant) + ";\n");
  rule("button.cv-source-chip", "  padding: 0 6px;\n  min-height: 0;\n  border-radius: 8px;\n");
  rule("button.cv-segment:disabled", "  opacity: 0.45;\n");

  // Toolkit widgets the screens use directly.
  rule("scrollbar", "  background-color: transparent;\n  border: none;\n");
  rule("scrollbar slider", "  background-color: " + alpha(c.onSurface, 0.35) + ";\n  border: none;\n");
  // A tooltip is a window of its own, outside the app's root: every property a desktop theme
  // may give its box or text (an image over the colour, a shadow, a see-through text or box)
  // is set here, so no theme's tooltip shows as a dark box without its text.
  rule("tooltip, tooltip.background",
       "  background-color: " + h(c.inverseSurface) + ";\n  background-image: none;\n  color: " +
           h(c.onInverseSurface) + ";\n  opacity: 1;\n  text-shadow: none;\n  -gtk-icon-shadow: none;\n"
           "  box-shadow: none;\n  border: 1px solid " + alpha(c.onInverseSurface, 0.12) +
           ";\n  border-radius: 6px;\n  padding: 4px 8px;\n");
  rule("tooltip decoration", "  background-color: transparent;\n  background-image: none;\n  box-shadow: none;\n");
  // The window's box and what it holds, by child steps: a rule that ends in a descendant
  // step and a universal selector would be tried on every node of every window.
  rule("tooltip > *, tooltip > * > *",
       "  background-color: transparent;\n  background-image: none;\n  color: " +
           h(c.onInverseSurface) + ";\n  opacity: 1;\n  text-shadow: none;\n");
  rule("tooltip > * > label", "  color: " + h(c.onInverseSurface) + ";\n  font-family: Lato;\n");
  rule("textview, textview text", "  background-color: transparent;\n  color: " + h(c.onSurface) + ";\n");
  rule("popover, menu, .cv-menu",
       "  background-color: " + h(c.surfaceContainer) + ";\n  color: " + h(c.onSurface) + ";\n");
  rule("spinner", "  color: " + h(c.primary) + ";\n");
  rule("switch:checked", "  background-color: " + h(c.primary) + ";\n  border-color: " + h(c.primary) + ";\n");
  rule("check:checked, radio:checked",
       "  background-color: " + h(c.primary) + ";\n  background-image: none;\n  color: " + h(c.onPrimary) +
           ";\n  border-color: " + h(c.primary) + ";\n");
  rule("scale trough highlight, progressbar progress",
       "  background-color: " + h(c.primary) + ";\n  border-color: " + h(c.primary) + ";\n");

  // The library of books: code and chapter badges, the reader's header and footer.
  rule(".cv-pelk-badge", "  background-color: " + h(c.primaryContainer) + ";\n  color: " + h(c.onPrimaryContainer) +
                             ";\n  border-radius: 999px;\n  font-weight: 700;\n");
  rule(".cv-pelk-badge.cv-pelk-divider", "  background-color: " + h(c.surfaceContainerHighest) + ";\n  color: " +
                                             h(t.muted) + ";\n");
  rule(".cv-pelk-number", "  background-color: " + h(c.surfaceContainerHigh) + ";\n  color: " + h(c.onSurface) +
                              ";\n  border-radius: 999px;\n  font-size: " + fs(12) + ";\n");
  rule(".cv-pelk-kicker", "  font-size: " + fs(12) + ";\n  font-weight: 700;\n  letter-spacing: " + px(1.2 * s) +
                              ";\n  color: " + h(c.secondary) + ";\n");
  rule(".cv-pelk-chapter-title", "  font-size: " + fs(24) + ";\n  font-weight: 800;\n");
  rule(".cv-pelk-book-title", "  font-size: " + fs(24) + ";\n  font-weight: 800;\n");
  rule(".cv-pelk-section-title", "  color: " + h(c.primary) + ";\n  font-weight: 700;\n");
  rule(".cv-pelk-end-of-day", "  color: " + h(c.secondary) + ";\n  font-weight: 700;\n");
  rule(".cv-pelk-credit", "  font-size: " + fs(12.5) + ";\n  color: " + h(t.muted) + ";\n");

  // Dense outlined fields (the lesson editor): a one-line entry, or a text view in a scrolled
  // frame that carries "cv-focused" while its text has the focus. A rounded outline in the
  // outline colour, two pixels of the primary colour with the focus.
  rule("entry.cv-outlined-field, scrolledwindow.cv-outlined-field",
       "  background-color: transparent;\n  background-image: none;\n  border: 1px solid " + h(c.outline) +
           ";\n  border-radius: 8px;\n  box-shadow: none;\n");
  rule("entry.cv-outlined-field", "  padding: 8px 11px;\n  min-height: 0;\n");
  rule("entry.cv-outlined-field:focus, scrolledwindow.cv-outlined-field.cv-focused",
       "  border-color: " + h(c.primary) + ";\n  box-shadow: inset 0 0 0 1px " + h(c.primary) + ";\n");
  rule("scrolledwindow.cv-outlined-field textview text", "  caret-color: " + h(c.primary) + ";\n");
  return css;
}

ThemeCssSheets splitThemeCss(const std::string& css) {
  // The sheet is written rule by rule as "selector {\n", one "  property: value;\n" a line, "}\n".
  ThemeCssSheets out;
  std::size_t at = 0;
  while (at < css.size()) {
    const std::size_t open = css.find(" {\n", at);
    const std::size_t close = open == std::string::npos ? std::string::npos : css.find("}\n", open);
    if (close == std::string::npos) {
      out.base += css.substr(at);  // not in the written form: kept whole
      break;
    }
    const std::string selector = css.substr(at, open - at);
    std::string base, sizes;
    for (std::size_t line = open + 3; line < close;) {
      std::size_t end = css.find('\n', line);
      if (end == std::string::npos || end > close) end = close - 1;
      const std::string text = css.substr(line, end + 1 - line);
      const bool scaled = text.rfind("  font-size:", 0) == 0 || text.rfind("  letter-spacing:", 0) == 0;
      (scaled ? sizes : base) += text;
      line = end + 1;
    }
    if (!base.empty()) out.base += selector + " {\n" + base + "}\n";
    if (!sizes.empty()) out.sizes += selector + " {\n" + sizes + "}\n";
    at = close + 2;
  }
  return out;
}

}  // namespace cv
