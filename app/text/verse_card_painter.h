// Lays out and paints the verse image card without widgets: the same drawing serves the sheet's
// preview (scaled to its width) and the 1080-pixel PNG (at three times), so both break alike.
#pragma once

#include <cairomm/cairomm.h>
#include <pangomm.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/rich_layout.h"
#include "theme.h"
#include "text/verse_card_content.h"

namespace cv {

struct VerseCardContent {
  std::u16string reference;
  std::string versionName;
  std::string abbreviation;  // may be empty: the version line then has no "()"
  std::vector<CardVerse> verses;
  std::map<int, std::vector<TextRange>> italics;  // by verse number, UTF-16 ranges
};

// Main thread only. Coordinates are logical pixels of a card kCardWidth wide.
class VerseCardPainter {
 public:
  // `context` should have metric hinting off (headlessPangoContext) so the preview and the
  // image, drawn at other scales, break their lines alike.
  explicit VerseCardPainter(Glib::RefPtr<Pango::Context> context);

  // Lays the card out; the text scale is capped at 1, so the card does not grow with it.
  void set(const VerseCardContent& content, const Theme& theme, double textScale = 1.0);
  double width() const { return kCardWidth; }
  double height() const { return _height; }
  // Whether verses were left out (the paragraph ends with " …").
  bool cut() const { return _cut; }
  // The verse paragraph's layout (tests read its runs).
  const RichLayout& verseLayout() const { return *_verses; }

  // Paints the card with its top left at the user-space origin.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr) const;
  // The card as an ARGB image `scale` times its size (3: 1080 wide).
  Cairo::RefPtr<Cairo::ImageSurface> render(double scale) const;

  static constexpr double kStripe = 4;
  static constexpr double kPadLeft = 20, kPadTop = 24, kPadRight = 24, kPadBottom = 20;

 private:
  Glib::RefPtr<Pango::Context> _context;
  std::unique_ptr<RichLayout> _verses, _reference, _version, _footer;
  Theme _theme;
  double _height = 0;
  bool _cut = false;
};

// The PNG bytes of an ARGB32 image (premultiplied, as Cairo holds it); throws when encoding
// fails. The temporary surface is released in every case. Any thread.
std::vector<std::uint8_t> encodeCardPng(const unsigned char* argb, int width, int height, int stride);

}  // namespace cv
