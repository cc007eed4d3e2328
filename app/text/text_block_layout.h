// Widget-free layout of a block of text: parts stacked top to bottom (wrapped texts, lines of
// runs side by side, fixed spaces) beside an optional lead (an icon or a drop cap), measured and
// painted on a Pango context, so that heights are tested headless on image surfaces.
#pragma once

#include <cairomm/context.h>
#include <pangomm.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cv {

// What shapes a text: two texts of equal faces lay out alike, whatever their colours.
struct TextFace {
  Pango::FontDescription font{};  // its size set
  double letterSpacing = 0;       // logical pixels
  // Logical pixels from one line's top to the next; 0: the font's own line height.
  double linePitch = 0;

  bool operator==(const TextFace& other) const;
};

// A colour with its alpha, each 0..1.
struct TextInk {
  double r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const TextInk&, const TextInk&) = default;
};

// One run of a line part: a text, or a glyph in a box at least `box` pixels on each side
// (centred in it), never cut.
struct TextBlockRun {
  std::string text{};
  TextFace face{};
  TextInk ink{};
  int box = 0;  // > 0: a glyph
  int gapBefore = 0;
  bool atEnd = false;  // set against the end, after the runs at the start
};

struct TextBlockPart {
  enum class Kind { text, line, space };
  Kind kind = Kind::text;
  // A text part: its text (Pango markup with `markup`), wrapped to the width at word, then
  // character boundaries; with `maxLines` 1 it keeps one line, with more it wraps to them; past
  // them it is cut with an ellipsis. 0: as many lines as it takes.
  std::string text{};
  bool markup = false;
  TextFace face{};
  TextInk ink{};
  int maxLines = 0;
  // From the part above; the first part's is not used.
  int gapAbove = 0;
  // A line part: runs side by side, each centred in the line's height. A text run that does
  // not fit is cut with an ellipsis: the runs at the start get what the later runs leave them.
  std::vector<TextBlockRun> runs{};
  // A space part: this many pixels, painted by the caller (partArea).
  int spaceHeight = 0;
};

// A text before the parts: an icon or a drop cap, in a box at least `box` pixels on each side,
// `gap` pixels before the parts' column.
struct TextBlockLead {
  enum class Align {
    centre,     // centred in the block's height
    firstLine,  // centred on the first line of the first part
    baseline,   // its baseline on the first line's (a drop cap)
    // Its line box (the face's line pitch, else the font's own line) level with the block's
    // top, the letter standing in it as the font's ascent and descent share it: a drop cap
    // that reaches down beside the first lines.
    top,
  };
  std::string text{};
  TextFace face{};
  TextInk ink{};
  int box = 0;
  int gap = 0;
  Align align = Align::centre;
  friend bool operator==(const TextBlockLead&, const TextBlockLead&) = default;
};

// Lays out and paints one block. Sizes are in pixels. The layouts are made on first use and
// kept; a part whose text or face changes is laid out again, one whose ink changes is only
// painted again. The content is centred in a height taller than it needs. Main thread only.
class TextBlockLayout {
 public:
  enum class Change { none, ink, shape };

  TextBlockLayout() = default;
  TextBlockLayout(const TextBlockLayout&) = delete;
  TextBlockLayout& operator=(const TextBlockLayout&) = delete;

  // The context whose settings the texts are shaped with (a widget's own): its font map,
  // resolution, font options, language, direction and matrix, copied into a context of the
  // block's own. A change of them is seen at the next measure, and the texts are laid out again;
  // a new context set as the last one was (a widget's, after it left its window and came back)
  // lays nothing out again, nor does a change of its font, which every text sets for itself.
  void setContext(const Glib::RefPtr<Pango::Context>& context);
  const Glib::RefPtr<Pango::Context>& context() const { return _context; }
  // Whether the context's settings changed since the texts were laid out with them.
  bool stale() const;

  // What the change asks of the caller: nothing, a repaint, or measuring again.
  Change setParts(std::vector<TextBlockPart> parts);
  Change setPart(std::size_t index, TextBlockPart part);
  Change setLead(std::optional<TextBlockLead> lead);
  const std::vector<TextBlockPart>& parts() const { return _parts; }
  const std::optional<TextBlockLead>& lead() const { return _lead; }
  // The ink a text part's line takes, given its top and bottom in the block (pixels); none
  // keeps the part's. For a text over a backdrop that changes down its height. Only painted.
  using LineInk = std::function<std::optional<TextInk>(double top, double bottom)>;
  void setLineInk(LineInk ink) { _lineInk = std::move(ink); }

  // The least width: the lead, and the gaps and glyphs of lines, which are never cut.
  int minimumWidth();
  // The width of the widest part on one line, with the lead.
  int naturalWidth();
  int heightAt(int width);
  // Where part `index` goes in a block `width` × `height`; empty for no such part.
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Area partArea(std::size_t index, int width, int height);
  // Paints the texts with their inks in a block `width` × `height` at the current point's
  // origin (0, 0); spaces are left to the caller.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);

  // A text part's layout as laid out at the last measure or paint (for tests); null otherwise.
  Glib::RefPtr<Pango::Layout> layoutOf(std::size_t index);
  int lineCount(std::size_t index);
  bool ellipsized(std::size_t index);

 private:
  struct Laid {
    Glib::RefPtr<Pango::Layout> layout;
    int naturalWidth = -1, naturalHeight = 0;  // unwrapped; -1 until measured
    int laidWidth = -2;                        // -1: unwrapped
    int height = 0;                            // at laidWidth
  };
  struct LaidPart {
    Laid text;
    std::vector<Laid> runs;  // natural sizes are always measured
    int lineHeight = -1;
  };

  Glib::RefPtr<Pango::Layout> _make(const std::string& text, bool markup, const TextFace& face);
  // A context set as _context is, rounding glyph positions or not.
  Glib::RefPtr<Pango::Context> _shapingContext(bool round) const;
  void _checkContext();
  void _dropAll();
  Laid& _text(std::size_t index);
  void _natural(Laid& laid);
  int _textHeightAt(std::size_t index, int width);
  LaidPart& _line(std::size_t index);
  std::pair<int, int> _runBox(const TextBlockRun& run, const Laid& laid) const;
  Laid& _leadLaid();
  std::pair<int, int> _leadBox();
  int _leadWidth();
  int _columnHeight(int column);
  // Where the lead and the column go in a block `width` × `height` (0: as tall as it needs).
  struct Place {
    int column = 1;
    int leadY = 0, columnY = 0;
    int content = 0;  // the height the block needs
  };
  Place _place(int width, int height);
  int _partHeight(std::size_t index, int column);
  void _paintLine(const Cairo::RefPtr<Cairo::Context>& cr, std::size_t index, int left, int top,
                  int width);
  void _paintText(const Cairo::RefPtr<Cairo::Context>& cr, std::size_t index, int left, int top);

  Glib::RefPtr<Pango::Context> _context;
  // The contexts the texts are laid out on, set as _context was: one that rounds glyph
  // positions, and one that keeps them fractional, for letter-spaced texts (rounded one by one,
  // a spacing of a pixel and a half spreads the letters unevenly).
  Glib::RefPtr<Pango::Context> _rounded, _unrounded;
  mutable unsigned _serial = 0;  // _context's, when its settings were last compared
  std::vector<TextBlockPart> _parts;
  std::vector<LaidPart> _laid;
  std::optional<TextBlockLead> _lead;
  LineInk _lineInk;
  Laid _leadText;
  int _heightWidth = -2, _height = 0;  // the last height asked, and its width
};

// The attributes a face lays a text out with: its letter spacing and line pitch.
Pango::AttrList textFaceAttributes(const TextFace& face);

}  // namespace cv
