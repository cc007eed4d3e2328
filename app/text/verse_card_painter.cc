// The verse card's layout and painting.
#include "text/verse_card_painter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "l10n.h"
#include "platform/text.h"

namespace cv {
namespace {

// Lays the card out as four text blocks stacked from top to bottom and draws them over a gradient.
// set builds the runs, hands them to the layouts and sums their heights into _height; paint and
// render read that state, so set has to come first. paint steps through the same gaps that set
// added up, and the two must change together. render draws through paint onto a scaled image
// surface, while encodeCardPng works on plain pixels and needs no painter.
constexpr char32_t kBookOpenGlyph = 0xE0E6;  // Phosphor open book
const FontFamilies& cardFamilies() {
  static const FontFamilies f{"PTSerif", "Lato", "AtkinsonHyperlegible"};
  return f;
}
const FontFamilies& iconFamilies() {
  static const FontFamilies f{"PhosphorRegular", "Phosphor"};
  return f;
}

Rgba opaque(const Rgb& c) { return Rgba{c, 1.0}; }

RichStyle style(const FontFamilies& families, double size, const Rgb& color, int weight = 400) {
  RichStyle s;
  s.families = families;
  s.size = size;
  s.weight = weight;
  s.color = opaque(color);
  return s;
}

RichRun run(std::u16string text, const RichStyle& style) {
  RichRun r;
  r.text = std::move(text);
  r.style = style;
  return r;
}

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Rgb& c) {
  cr->set_source_rgb(c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

}  // namespace

VerseCardPainter::VerseCardPainter(Glib::RefPtr<Pango::Context> context)
    : _context(std::move(context)),
      _verses(std::make_unique<RichLayout>(_context)),
      _reference(std::make_unique<RichLayout>(_context)),
      _version(std::make_unique<RichLayout>(_context)),
      _footer(std::make_unique<RichLayout>(_context)) {}

void VerseCardPainter::set(const VerseCardContent& content, const Theme& theme, double textScale) {
  _theme = theme;
  // A scale of zero, below zero or NaN counts as 1, and a larger one is capped: 1.8 gives 1, while
  // 0.8 stays 0.8.
  const double scale = std::min(1.0, textScale > 0 ? textScale : 1.0);
  const ColorScheme& c = theme.colors;
  const Rgb muted = tokensOf(theme).muted;
  const detail::FittedVerses fit = detail::fitted(content.verses);
  _cut = fit.cut;
  // Counted after fitting, so a long first verse that pushes out the others is shown without its
  // number.
  const bool numbered = fit.verses.size() >= 2;

  RichStyle body = style(cardFamilies(), 20, c.onSurface);
  body.lineHeight = 1.45;
  // Copied once the line height is set, so the small numbers keep the 1.45 of the text around
  // them.
  RichStyle number = body;
  number.size = 12;
  number.weight = 700;
  number.color = opaque(c.primary);
  number.superscript = true;
  RichText verses;
  for (std::size_t i = 0; i < fit.verses.size(); ++i) {
    const CardVerse& v = fit.verses[i];
    if (i > 0) verses.runs.push_back(run(u" ", body));
    if (numbered) {
      verses.runs.push_back(run(text::u16(std::to_string(v.verse)), number));
      verses.runs.push_back(run(u" ", body));
    }
    const auto it = content.italics.find(v.verse);
    // A verse without an entry gets an empty span; otherwise the span points into content, which
    // outlives this loop.
    const std::span<const TextRange> ranges =
        it != content.italics.end() ? std::span<const TextRange>(it->second) : std::span<const TextRange>();
    for (const detail::BodyPart& part : detail::body(v.text, ranges)) {
      RichStyle partStyle = body;
      partStyle.italic = part.italic;
      verses.runs.push_back(run(part.text, partStyle));
    }
  }
  if (_cut) verses.runs.push_back(run(u" …", body));
  // 360 - 20 - 24 leaves 316 logical pixels for the text.
  const double inner = kCardWidth - kPadLeft - kPadRight;
  _verses->setText(std::move(verses), scale);
  _verses->setWidth(inner);

  _reference->setText(RichText{{run(content.reference, style(cardFamilies(), 15, c.primary, 700))}}, scale);
  _reference->setWidth(inner);

  std::string version = content.versionName;
  if (!content.abbreviation.empty()) version += " (" + content.abbreviation + ")";
  _version->setText(RichText{{run(text::u16(version), style(cardFamilies(), 12, muted))}}, scale);
  _version->setWidth(inner);

  RichStyle icon = style(iconFamilies(), 14, muted);
  icon.icon = true;
  icon.spacingAfter = 6;
  RichStyle name = style(cardFamilies(), 11, muted);
  name.letterSpacing = 1.1;
  std::u16string glyph;
  // One UTF-16 unit is enough because the code point lies below 0x10000; a higher one would need a
  // surrogate pair.
  glyph += static_cast<char16_t>(kBookOpenGlyph);
  _footer->setText(RichText{{run(glyph, icon), run(text::u16(L::get("appName")), name)}}, scale);
  _footer->setWidth(0);

  // The gaps 18, 2 and 16 recur in paint. Block heights of 200.4, 20, 15 and 14 add up to 329.4
  // with gaps and padding, which is rounded up to 330.
  _height = std::ceil(kPadTop + _verses->height() + 18 + _reference->height() + 2 + _version->height() + 16 +
            _footer->height() + kPadBottom);
}

void VerseCardPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr) const {
  const ColorScheme& c = _theme.colors;
  cr->save();
  setSource(cr, c.surface);
  cr->rectangle(0, 0, kCardWidth, _height);
  cr->fill();
  auto gradient = Cairo::LinearGradient::create(0, 0, 0, _height);
  gradient->add_color_stop_rgb(0, c.primaryContainer.r / 255.0, c.primaryContainer.g / 255.0,
                               c.primaryContainer.b / 255.0);
  gradient->add_color_stop_rgb(1, c.surfaceContainerLow.r / 255.0, c.surfaceContainerLow.g / 255.0,
                               c.surfaceContainerLow.b / 255.0);
  cr->set_source(gradient);
  cr->rectangle(0, 0, kCardWidth, _height);
  cr->fill();
  setSource(cr, c.primary);
  // Drawn after the gradient so that it covers its left edge; the text starts at 20, 16 pixels to
  // the right of the stripe.
  cr->rectangle(0, 0, kStripe, _height);
  cr->fill();
  double y = kPadTop;
  _verses->paint(cr, kPadLeft, y);
  y += _verses->height() + 18;
  _reference->paint(cr, kPadLeft, y);
  y += _reference->height() + 2;
  _version->paint(cr, kPadLeft, y);
  y += _version->height() + 16;
  // Aligned to the right padding: a footer 100 wide starts at 360 - 24 - 100 = 236.
  _footer->paint(cr, kCardWidth - kPadRight - _footer->width(), y);
  cr->restore();
}

Cairo::RefPtr<Cairo::ImageSurface> VerseCardPainter::render(double scale) const {
  const int w = static_cast<int>(std::lround(kCardWidth * scale));
  // Rounded up so that a partial last row is kept: a height of 329 at scale 1.5 is 493.5, giving
  // 494 rows.
  const int h = static_cast<int>(std::ceil(_height * scale));
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w, h);
  auto cr = Cairo::Context::create(surface);
  cr->scale(scale, scale);
  paint(cr);
  // Finishes pending drawing before a caller reads the pixels directly.
  surface->flush();
  return surface;
}

std::vector<std::uint8_t> encodeCardPng(const unsigned char* argb, int width, int height, int stride) {
  std::vector<std::uint8_t> png;
  // The surface borrows the caller's pixels without copying them, so they must stay valid until it
  // is destroyed. Encoding only reads them, which is why the const can be cast away.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(argb),
                                                                 CAIRO_FORMAT_ARGB32, width, height, stride);
  const cairo_status_t status =
      cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
          ? cairo_surface_status(surface)
          : cairo_surface_write_to_png_stream(
                surface,
                [](void* out, const unsigned char* data, unsigned int length) {
                  auto* bytes = static_cast<std::vector<std::uint8_t>*>(out);
                  // The PNG arrives in several pieces, in order, and each is appended to the
                  // vector passed as the closure.
                  bytes->insert(bytes->end(), data, data + length);
                  return CAIRO_STATUS_SUCCESS;
                },
                &png);
  cairo_surface_destroy(surface);
  // Tested only after the surface is destroyed, so this throw does not leak it.
  if (status != CAIRO_STATUS_SUCCESS || png.empty()) throw std::runtime_error("png encode failed");
  return png;
}

}  // namespace cv
