// The height and line count RichLayout would give a paragraph, worked out from cached word
// widths and a greedy line breaker instead of a full Pango layout; paragraphs it cannot match
// exactly are laid out with Pango.
#pragma once

#include <pangomm.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "text/rich_text_model.h"

namespace cv {

// Main thread only. Widths are cached while the measurer lives, so keep one per screen (or use
// forContext()): words repeat across paragraphs and chapters. The caches are kept for the
// kKeptFontSets font sets (a family list at a text scale) used last; the words of a set used
// longer ago are forgotten, so trying typefaces and text sizes does not grow it without end.
class RichMeasure {
 public:
  struct Size {
    double height = 0;        // as RichLayout::height()
    int lines = 0;            // as RichLayout::lineCount()
    double naturalWidth = 0;  // the unwrapped width, as RichLayout::width() without a wrap width
    friend bool operator==(const Size&, const Size&) = default;
  };
  struct Counts {
    int measured = 0;  // paragraphs answered without a layout
    int laidOut = 0;   // paragraphs handed to Pango
    int shaped = 0;    // distinct words shaped
  };
  // Font sets whose caches are kept: the reader's current typeface at the current scale takes
  // three or four (text, icons, the chrome's family), so this keeps one or two combinations
  // tried before as well.
  static constexpr std::size_t kKeptFontSets = 8;

  // `context` gives the font map, resolution and font options, as RichLayout's does.
  explicit RichMeasure(Glib::RefPtr<Pango::Context> context);
  ~RichMeasure();
  RichMeasure(const RichMeasure&) = delete;
  RichMeasure& operator=(const RichMeasure&) = delete;

  // One measurer for every context on the same font map, resolution, font options and
  // language; it lives while someone holds it, and the one given last is held here too.
  static std::shared_ptr<RichMeasure> forContext(const Glib::RefPtr<Pango::Context>& context);
  // Whether `context` lays text out as this measurer's does.
  bool serves(const Glib::RefPtr<Pango::Context>& context) const;

  // The size RichLayout gives `text` wrapped at `width` (0 or less: no wrap), or nullopt when
  // the paragraph holds something this cannot match (another script, marks, emoji, a word wider
  // than the line, a hard break, letter spacing, a cut by `maxLines`).
  // With `lineStarts`, it is filled with the UTF-16 offset where each line the wrap starts
  // begins (a line after a line feed is not one), in order; left empty without an answer.
  std::optional<Size> measure(const RichText& text, double width, double textScale = 1.0,
                              int maxLines = 0, std::vector<int>* lineStarts = nullptr);
  // One item of a line as Pango would shape it: characters of one font and one shaping style,
  // with the glyphs shaping them together gives (geometry in Pango units, from the item's start).
  struct GlyphItem {
    // The measurer's; valid while it keeps the font set. Null for an icon, which RichLayout
    // paints itself: one empty glyph keeps its room.
    PangoFont* font = nullptr;
    int start = 0, end = 0;     // UTF-16 offsets
    std::vector<PangoGlyphInfo> glyphs;
    std::vector<int> units;  // per glyph, the UTF-16 offset of its character
    int width = 0;           // Pango units
    int rise = 0;            // Pango units above the baseline: a superscript Pango shifts up
  };
  struct GlyphLine {
    int start = 0, end = 0;  // UTF-16 offsets; end is the text's, before the line's break
    int y = 0, height = 0, baseline = 0;  // Pango units, from the paragraph's top
    std::vector<GlyphItem> items;
  };
  // The lines RichLayout lays `text` out in at `width` when handed `lineStarts` (which must be
  // measure()'s for it), with their glyphs from the words shaped while measuring, so painting
  // them shapes nothing again. Nullopt where they would not be Pango's own glyphs: a paragraph
  // measure() cannot answer, line feeds, a superscript whose shift moves it sideways, a
  // change of style inside a word of one font, glyphs that do not map one to a character at a
  // break.
  std::optional<std::vector<GlyphLine>> shapeLines(const RichText& text, double width,
                                                   double textScale,
                                                   const std::vector<int>& lineStarts);

  // measure(), or a RichLayout where it has no answer.
  Size size(const RichText& text, double width, double textScale = 1.0, int maxLines = 0);

  // Shapes the words of all `texts` not cached yet, one batch per font, so a chapter's first
  // measuring shapes little more than one paragraph's worth of calls.
  void prepare(const std::vector<const RichText*>& texts, double textScale = 1.0);

  const Counts& counts() const { return _counts; }
  // What the caches hold now: font sets, fonts, and words with their widths.
  std::size_t fontSets() const;
  std::size_t faces() const { return _faces.size(); }
  std::size_t cachedWords() const;

 private:
  struct Face;
  struct StyleFont;
  struct Probe;
  struct Paragraph;
  struct Scratch;
  struct WordGlyph;
  struct PairGlyphs;

  int styleFontOf(const RichStyle& style, double scale);
  int faceOf(StyleFont& sf, char32_t c);
  int vstyleOf(const RichStyle& style, int styleFont, int face, char32_t sample, double scale);
  int iconWidth(const RichStyle& style, int styleFont, char32_t c, double scale);
  // How far Pango raises character `c` of the shifted superscript `vstyle` (Pango units), or
  // nullopt when the shift also moves it sideways.
  std::optional<int> shiftedRise(int vstyle, char16_t c);
  // A line's height and baseline (from its top) in Pango units, for the styles on it in their
  // order on it.
  std::pair<int, int> lineMetrics(const std::vector<int>& vstyles);
  // A stretch between two breaks, in Pango units.
  struct Piece {
    std::size_t begin = 0, end = 0;  // characters
    long width = 0;                  // shaped on its own
    long kernNext = 0;               // added to its last character by the next one
    long kernNextPrev = 0;           // added to the next one's first character by this one
    long kernPrev = 0;               // added to its first character by the one before
    long dropped = 0;                // the white character a break after it leaves out
  };
  // A word or a pair across a break waiting to be shaped: its cache entry, kPending till then.
  struct Missing {
    int face = 0;
    std::pair<const std::u16string, int>* entry = nullptr;
  };
  struct MissingPair {
    int face = 0;
    std::pair<const std::uint64_t, std::pair<int, int>>* entry = nullptr;
  };
  // measure() of a paragraph without line feeds; its wrapped lines' starts, `base` added,
  // join `lineStarts`.
  std::optional<Size> measureParagraph(const RichText& text, double width, double scale,
                                       int maxLines, std::vector<int>* lineStarts, int base);
  bool analyse(const RichText& text, double scale, Paragraph& out);
  // The pieces of `p` with their widths; false while some of its words or pairs across breaks
  // are not shaped yet (they join `missing` and `pairs`, once each).
  bool collect(const Paragraph& p, std::vector<Piece>& pieces, std::vector<Missing>& missing,
               std::vector<MissingPair>& pairs);
  void shapeMissing(std::vector<Missing>& missing, std::vector<MissingPair>& pairs);
  // What shaping `a` before `cluster` changes in their glyphs, in `face`'s font.
  const PairGlyphs& clusterPair(int face, char16_t a, std::u16string_view cluster);
  // Called before each measuring, with no index held: forgets the font sets used longest ago
  // beyond kKeptFontSets, and the fonts, words and line heights only they used.
  void trim();

  Glib::RefPtr<Pango::Context> _context;
  std::vector<std::unique_ptr<Face>> _faces;
  std::vector<std::unique_ptr<StyleFont>> _styleFonts;
  struct VStyle {
    RichStyle style;
    char32_t sample = 'x';
    int styleFont = 0;
    int face = 0;
    double scale = 1.0;
  };
  std::vector<VStyle> _vstyles;
  std::map<std::vector<int>, std::pair<int, int>> _lineHeights;  // height, baseline: Pango units
  struct IconWidth {
    int styleFont = 0;
    char32_t c = 0;
    double spacingAfter = 0;
    int width = 0;  // Pango units
  };
  std::vector<IconWidth> _iconWidths;
  Counts _counts;
  std::unique_ptr<Scratch> _scratch;
  std::uint64_t _clock = 0;  // one step per measuring call, stamped on the style fonts it uses
  bool _grew = false;        // a style font was added since the last trim
};

}  // namespace cv
