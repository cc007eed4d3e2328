// The five design colours of the app, one constant set per brightness, and the colour type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cv {

enum class Brightness { light, dark };

// An opaque sRGB colour.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  // From "#RRGGBB" (or "RRGGBB"); nullopt when the text is not one.
  static std::optional<Rgb> parse(std::string_view hex);
  // Upper-case "#RRGGBB".
  std::string hex() const;
  // Linear interpolation per channel at fraction t (clamped to [0, 1]), rounded.
  Rgb lerp(const Rgb& other, double t) const;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Compile-time colour from 0xRRGGBB.
constexpr Rgb rgb(std::uint32_t v) {
  return Rgb{static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
             static_cast<std::uint8_t>(v & 0xFF)};
}

struct CvTokens {
  Rgb border;   // outlines of cards, chips, boxes and the tab bar
  Rgb muted;    // secondary text and icons, unselected tab icons, input hints
  Rgb divider;  // one-pixel rules between rows
  Rgb accent;   // kickers, links, active marks, text buttons
  Rgb fill;     // fill of inputs and selected chips

  static const CvTokens& light();
  static const CvTokens& dark();
  static const CvTokens& forBrightness(Brightness brightness);

  // The tokens for a transition at fraction t towards `other`; this set unchanged without one.
  CvTokens lerp(const CvTokens* other, double t) const;
  friend bool operator==(const CvTokens&, const CvTokens&) = default;
};

}  // namespace cv
