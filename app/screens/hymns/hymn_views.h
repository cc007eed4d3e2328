// Small views the hymn screens share: fonts set in pixels on labels, the round number badge,
// the icon glyphs they use.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "cv_tokens.h"
#include "widgets/cv_paint.h"

namespace cv {

// Material icon code points of the hymn screens.
namespace hymn_glyph {
inline constexpr char32_t kBook = 0xEA19;          // menu_book
inline constexpr char32_t kTranslate = 0xE8E2;     // translate
inline constexpr char32_t kGlobe = 0xE894;         // language
inline constexpr char32_t kChevron = 0xE5CC;       // chevron_right
inline constexpr char32_t kBookmark = 0xE866;      // bookmark
inline constexpr char32_t kBookmarkOff = 0xE867;   // bookmark_border
inline constexpr char32_t kCheck = 0xE5CA;         // check
inline constexpr char32_t kDialpad = 0xE0BC;       // dialpad
inline constexpr char32_t kSlides = 0xE41B;        // slideshow
inline constexpr char32_t kTextSize = 0xE245;      // format_size
inline constexpr char32_t kMore = 0xE5D4;          // more_vert
inline constexpr char32_t kTouch = 0xE913;         // touch_app
inline constexpr char32_t kEdit = 0xE3C9;          // edit
inline constexpr char32_t kRestore = 0xE8B3;       // restore
inline constexpr char32_t kClose = 0xE5CD;         // close
}  // namespace hymn_glyph

// The label's whole text in `family` (a comma-separated list, or none for the theme's font)
// at `px` logical pixels times `scale` (Pango absolute size), with a CSS weight.
void setLabelFont(Gtk::Label& label, const std::optional<std::string>& family, double px, int weight,
                  bool italic = false, double scale = 1);

// The reading font of a typeface setting with its fallbacks, as one family list; none for the
// theme's font.
std::optional<std::string> hymnReadingFamilies(const std::string& typeface);

// A hymn number in a filled circle of the primary container colour; the number's size and the
// circle's diameter (logical pixels) both follow `scale`, the text scale in effect.
class HymnNumberBadge : public Gtk::Label {
 public:
  HymnNumberBadge(int number, double scale, int diameter = 36);
  // The diameter at `scale`, logical pixels.
  static int diameterAt(double scale, int diameter = 36);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace cv
