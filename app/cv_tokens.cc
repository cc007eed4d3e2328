// Design colour constants and colour arithmetic.
#include "cv_tokens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cv {

// Removes one leading '#' at most and then needs exactly six hex digits of either case, so "#abc",
// "##AABBCC" and an empty text give nullopt.
std::optional<Rgb> Rgb::parse(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : hex) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    // Six digits fill 24 bits at most, so v cannot overflow.
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return rgb(v);
}

std::string Rgb::hex() const {
  // Exact fit: '#', six digits and the terminating zero.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r, g, b);
  return buf;
}

Rgb Rgb::lerp(const Rgb& other, double t) const {
  if (!(t > 0)) t = 0;  // NaN counts as 0
  t = std::min(t, 1.0);
  auto mix = [t](std::uint8_t a, std::uint8_t c) {
    // With t in [0, 1] the result lies between a and c, so the narrowing cast loses nothing. From
    // 10 to 20 at 0.25 gives 12.5, which rounds to 13.
    return static_cast<std::uint8_t>(std::lround(a + (static_cast<double>(c) - a) * t));
  };
  return Rgb{mix(r, other.r), mix(g, other.g), mix(b, other.b)};
}

const CvTokens& CvTokens::light() {
  // Built on the first call and kept until the program exits, so callers may hold the reference.
  static const CvTokens kLight{rgb(0xBFD4E4), rgb(0x47596A), rgb(0xCFE0EC), rgb(0x245F8C), rgb(0xD3E3F0)};
  return kLight;
}

const CvTokens& CvTokens::dark() {
  static const CvTokens kDark{rgb(0x2A3A4B), rgb(0x8CA0B2), rgb(0x27323E), rgb(0x86C6F0), rgb(0x1D2B3A)};
  return kDark;
}

const CvTokens& CvTokens::forBrightness(Brightness brightness) {
  return brightness == Brightness::dark ? dark() : light();
}

CvTokens CvTokens::lerp(const CvTokens* other, double t) const {
  if (other == nullptr) return *this;
  return CvTokens{border.lerp(other->border, t), muted.lerp(other->muted, t), divider.lerp(other->divider, t),
                  accent.lerp(other->accent, t), fill.lerp(other->fill, t)};
}

}  // namespace cv
