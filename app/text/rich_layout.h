// Lays out one paragraph of rich runs with Pango and paints it with Cairo, without widgets:
// hit-testing, word boundaries and range boxes in UTF-16 offsets, decorations painted by hand.
#pragma once

#include <cairomm/cairomm.h>
#include <pangomm.h>

#include <memory>
#include <optional>
#include <vector>

#include "data/verse_spans.h"
#include "text/rich_text_model.h"

namespace cv {

class RichMeasure;

// The font a run of `style` is laid out in at `textScale`, as RichLayout builds it.
Pango::FontDescription richFontOf(const RichStyle& style, double textScale);
// Whether RichLayout raises a superscript run of `style` with the font's "sups" feature (true)
// or by shifting the baseline (false). Main thread only.
bool richSupsByFeature(const Glib::RefPtr<Pango::Context>& context, const RichStyle& style,
                       double textScale);

// A rectangle in the layout's own coordinates (logical pixels, origin at its top left).
struct TextBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  friend bool operator==(const TextBox&, const TextBox&) = default;
};

// Main thread only (Pango contexts are not shared across threads). Every offset is a UTF-16
// offset into text().text(); every coordinate is in logical pixels of the layout.
class RichLayout {
 public:
  // `context` gives the font map and resolution; a widget's or one made for an image surface.
  explicit RichLayout(Glib::RefPtr<Pango::Context> context);

  // Replaces the runs. Font sizes and line heights are multiplied by `textScale`.
  void setText(RichText text, double textScale = 1.0);
  // The wrap width; 0 or less lays the paragraph out on one line per hard break.
  void setWidth(double width);

  // Where the lines after the first start at the current wrap width (UTF-16 offsets, in
  // order), as RichMeasure found them. Pango is then given the text with a line feed before
  // each and no wrap width, so it lays every line out as a paragraph of its own, shaped once,
  // and breaks none itself (left to itself it shapes a paragraph, cuts it at the break and
  // shapes both pieces again, the rest of the paragraph included, for every line). Every
  // answer stays the wrapped layout's: offsets, boxes, hit-tests and word boundaries are
  // mapped past the feeds, and a space before one has no width, as at a wrap. Ignored with a
  // line limit or without a wrap width; dropped by setText(), another wrap width,
  // setMaxLines(), pangoLayout(), and by a line that would not fit the width.
  //
  // With `glyphs` (the measurer that found the starts; for a text on one line, with no starts),
  // paint() draws the lines from the glyphs it shaped the words in, as Pango would draw them,
  // and height(), width() and lineCount() answer from those lines: the Pango layout is made
  // only when something else is asked. A paragraph the measurer has no glyphs for is laid out
  // by Pango as before.
  void setLineStarts(const std::vector<int>& starts,
                     std::shared_ptr<RichMeasure> glyphs = nullptr);
  // Whether line starts are in use.
  bool hasLineStarts() const { return _startsGiven; }
  // Whether paint() draws the measurer's glyphs (line starts and glyphs given, and the
  // measurer has them for this paragraph). Main thread only.
  bool paintsOwnGlyphs() const { return ownLines(); }

  // At most `lines` lines in all, whatever the text's paragraphs, the last cut with an
  // ellipsis; it takes effect once a wrap width is set. 0 or less: no limit (the default).
  void setMaxLines(int lines);
  int maxLines() const { return _maxLines; }
  // Whether the limit cut the text.
  bool isCut() const;

  const RichText& text() const { return _text; }
  int length() const { return static_cast<int>(_u16.size()); }
  double wrapWidth() const { return _width; }
  // The laid-out extent.
  double width() const;
  double height() const;
  int lineCount() const;

  // The character whose box holds the point, as the offset of its first unit; nullopt when
  // the point lies outside every character.
  std::optional<int> charAt(double x, double y) const;
  // The character nearest to the point (points outside snap to the closest line and edge);
  // the text length past the end of the last line.
  int offsetNear(double x, double y) const;
  // The run under the point (see charAt), or -1.
  int runAt(double x, double y) const;

  // Whether a word boundary (Unicode word segmentation) lies before `offset`.
  bool isWordBoundary(int offset) const;
  // The stretch between the word boundaries around `offset`: a word, or the spaces or
  // punctuation between words. Empty at the text's end.
  TextRange wordBoundaryAt(int offset) const;

  // One box per line (and per direction change) covering [start, end): the characters' x
  // extent and the line's full height.
  std::vector<TextBox> rangeBoxes(int start, int end) const;
  // The box of the character at `offset` (its logical extent); at the end, a zero-width box.
  TextBox charBox(int offset) const;
  // The box of the line that holds `offset`.
  TextBox lineBox(int offset) const;

  // Backgrounds, text, icons, then underlines and lines through, with the layout's top left
  // at (x, y) in the context's user space.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double x = 0, double y = 0) const;

  // The Pango layout, holding the runs' own text: line starts given to it are dropped.
  Glib::RefPtr<Pango::Layout> pangoLayout() const;

 private:
  struct Line {
    int startByte = 0;
    int endByte = 0;  // past the line's last character, before its break
    double y = 0;
    double height = 0;
    double baseline = 0;
    double left = 0, right = 0;  // the logical extent, less a space before a feed
    double trailing = 0;         // the width of that space, left out
    PangoLayoutLine* pango = nullptr;  // while collectLines() checks them
    double shift = 0;                  // from the line's own x to the layout's
    // The x of the leading edge of the character at `byte` on this line.
    double xAt(int byte) const {
      int x = 0;
      pango_layout_line_index_to_x(pango, byte, 0, &x);
      return shift + x / static_cast<double>(PANGO_SCALE);
    }
  };
  struct Metrics {
    double underlinePos = 0;  // above the baseline, pixels (negative: below)
    double strikePos = 0;
    double strikeThickness = 0;
  };

  // A run of glyphs as Pango would draw it: one item and one colour, on one line.
  struct OwnRun {
    std::shared_ptr<cairo_scaled_font_t> font;  // null for an icon's room
    std::vector<cairo_glyph_t> glyphs;  // placed as Pango's renderer places them
    std::vector<int> widths;            // per glyph, its advance in Pango units
    int start = 0, end = 0;  // UTF-16 offsets
    int run = 0;             // the rich run whose colour it takes
    int x = 0;               // Pango units from the line's left
    std::vector<int> units;  // per glyph, its character's UTF-16 offset
  };
  struct OwnLine {
    int start = 0, end = 0;  // UTF-16 offsets; end before a space that ends it at a break
    double y = 0, height = 0, baseline = 0;
    int right = 0;  // Pango units: the x of `end`
    std::vector<OwnRun> runs;
  };
  // Makes the lines from the measurer's glyphs when it can; whether they are in use.
  bool ownLines() const;
  void dropOwnLines() const;
  // The x (Pango units) of the leading edge of the character at `offset`, a glyph's start or
  // the run's end; -1 inside a glyph.
  static int ownX(const OwnRun& run, int offset);
  std::vector<TextBox> ownRangeBoxes(int start, int end) const;

  void collectLines() const;
  // Sets Pango's height for the line limit, at the text and width in force.
  void capLines();
  void dropLineStarts() const;
  // Gives Pango the text (with the feeds in use), the attributes and the wrap width.
  void apply() const;
  // Whether `offset` is a space that ends a line at a feed.
  bool isFedSpace(int offset) const;
  // Whether the first piece of a line the feeds start would have fit on the line before.
  bool underfilled() const;
  // The index into Pango's character attributes of character `c` of the runs' text.
  int attrIndexOf(int c) const;
  int byteOf(int offset) const;
  int offsetOfByte(int byte) const;
  int charIndexOf(int offset) const;
  std::vector<TextBox> byteRangeBoxes(int startByte, int endByte) const;
  Metrics metricsFor(const RichStyle& style) const;
  Pango::FontDescription fontFor(const RichStyle& style) const;

  Glib::RefPtr<Pango::Context> _context;
  Glib::RefPtr<Pango::Layout> _layout;
  RichText _text;
  double _scale = 1.0;
  double _width = 0;
  int _maxLines = 0;
  bool _dropsParagraphs = false;  // the line limit leaves whole paragraphs out
  bool _endsShownText = false;    // Pango holds the text up to the cut and an ellipsis
  std::u16string _u16;
  std::vector<int> _charStarts;  // code point index -> UTF-16 offset (plus the length)
  // What Pango holds: the maps are into its text, which has a feed before each of _feeds.
  mutable std::vector<int> _bytes;     // UTF-16 offset -> UTF-8 byte offset
  mutable std::vector<int> _runBytes;  // run index -> first byte (plus the byte length)
  struct Icon {
    int run = 0;
    int offset = 0;
    Glib::RefPtr<Pango::Layout> glyph;
  };
  std::vector<Icon> _icons;
  // The runs' own text, byte maps and attributes.
  std::string _utf8;
  std::vector<int> _plainBytes, _plainRunBytes;
  std::shared_ptr<PangoAttrList> _attrs;
  mutable bool _startsGiven = false;
  mutable std::vector<int> _feeds;      // the line starts in use, UTF-16 offsets
  mutable std::vector<int> _feedBytes;  // the byte of the feed before each
  mutable std::vector<Line> _lines;
  mutable bool _linesValid = false;
  mutable std::shared_ptr<RichMeasure> _glyphSource;
  enum class Own { untried, inUse, none };  // the measurer's glyphs for the current lines
  mutable Own _ownState = Own::untried;
  mutable std::vector<OwnLine> _own;
};

}  // namespace cv
