// Rich text as plain values: a UTF-16 text cut into styled runs, each with its own font,
// colours, decorations and optional tap target. Widget- and Pango-free, so screen models
// build it and unit tests compare it; app/text/ lays it out and paints it.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cv_tokens.h"

namespace cv {

// A colour with opacity: an sRGB colour and an alpha in [0, 1].
struct Rgba {
  Rgb rgb;
  double alpha = 1.0;

  // From 0xAARRGGBB.
  static constexpr Rgba argb(std::uint32_t v) {
    return Rgba{cv::rgb(v & 0xFFFFFF), static_cast<double>((v >> 24) & 0xFF) / 255.0};
  }
  constexpr Rgba withAlpha(double a) const { return Rgba{rgb, a}; }
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

enum class LineStyle { solid, dotted };

// One hand-painted decoration line (an underline or a line through the text).
struct DecorationLine {
  Rgba color;
  double thickness = 1.0;  // logical pixels
  LineStyle style = LineStyle::solid;
  friend bool operator==(const DecorationLine&, const DecorationLine&) = default;
};

// A list of font families in order of preference. Each distinct list is kept once for the
// program's life and a value only points at it, so styles copy and compare their families as a
// pointer: a chapter's thousands of runs allocate nothing for them. Meant for the app's few
// font lists (the reading typefaces, the interface and icon fonts). Any thread.
class FontFamilies {
 public:
  FontFamilies() = default;
  FontFamilies(const std::vector<std::string>& names);  // NOLINT: a list converts implicitly
  FontFamilies(std::initializer_list<std::string> names);

  const std::vector<std::string>& names() const;
  operator const std::vector<std::string>&() const { return names(); }  // NOLINT
  bool empty() const { return _names == nullptr; }
  std::size_t size() const { return names().size(); }
  std::vector<std::string>::const_iterator begin() const { return names().begin(); }
  std::vector<std::string>::const_iterator end() const { return names().end(); }
  const std::string& front() const { return names().front(); }
  const std::string& operator[](std::size_t i) const { return names()[i]; }
  // Equal lists have the same identity.
  const void* identity() const { return _names; }

  friend bool operator==(const FontFamilies& a, const FontFamilies& b) { return a._names == b._names; }
  friend bool operator==(const FontFamilies& a, const std::vector<std::string>& b) {
    return a.names() == b;
  }
  // An order for keyed lookups (by identity, not by name).
  friend std::strong_ordering operator<=>(const FontFamilies& a, const FontFamilies& b) {
    return std::compare_three_way()(a._names, b._names);
  }

 private:
  const std::vector<std::string>* _names = nullptr;  // null: the empty list
};

// The look of one run. Sizes are logical pixels before the text scale is applied.
struct RichStyle {
  // Font families in order of preference (the first one, then its fallbacks); empty asks for
  // the platform's font.
  FontFamilies families;
  double size = 14;
  int weight = 400;  // CSS scale: 400 regular, 700 bold
  bool italic = false;
  Rgba color;
  std::optional<Rgba> background;
  double letterSpacing = 0;  // logical pixels between characters
  // The OpenType "sups" feature; where the font lacks a superscript form for some digit, the
  // run is raised to the font's superscript position instead, so no number mixes the two.
  bool superscript = false;
  double lineHeight = 0;     // a multiple of the size; 0 is the font's own
  std::optional<DecorationLine> underline;
  std::optional<DecorationLine> lineThrough;
  // Each character of the run is an icon glyph, centred on its line; spacingAfter logical
  // pixels follow each icon as spacing (not as a character).
  bool icon = false;
  double spacingAfter = 0;

  bool decorated() const { return underline.has_value() || lineThrough.has_value(); }
  friend bool operator==(const RichStyle&, const RichStyle&) = default;
};

// A tap handler; compared by identity, so a model can tell a kept handler from a new one.
using TapHandler = std::shared_ptr<const std::function<void()>>;

enum class RichCursor { inherit, hand };

struct RichRun {
  std::u16string text;
  RichStyle style;
  TapHandler onTap;  // none: a tap goes to whatever holds the text
  RichCursor cursor = RichCursor::inherit;
  friend bool operator==(const RichRun&, const RichRun&) = default;
};

// A paragraph: the runs in order; offsets into it count UTF-16 units of the runs' joined text.
struct RichText {
  std::vector<RichRun> runs;

  std::u16string text() const;
  int length() const;
  // The index of the run that holds the unit at `offset`, or -1 outside the text.
  int runAt(int offset) const;
  // The UTF-16 offset where run `index` starts.
  int runStart(int index) const;
  friend bool operator==(const RichText&, const RichText&) = default;
};

std::ostream& operator<<(std::ostream& os, const FontFamilies& v);
std::ostream& operator<<(std::ostream& os, const Rgba& v);
std::ostream& operator<<(std::ostream& os, const DecorationLine& v);
std::ostream& operator<<(std::ostream& os, const RichStyle& v);
std::ostream& operator<<(std::ostream& os, const RichRun& v);

}  // namespace cv
