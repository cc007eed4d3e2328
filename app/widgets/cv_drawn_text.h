// The texts of one block as a widget draws them: parts and a lead in CvTextLooks, resolved in
// the widget's style and laid out, measured and painted by the widget-free TextBlockLayout.
#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/text_block_layout.h"
#include "widgets/cv_text_look.h"

namespace cv {

// One run of a line part: a text, or one glyph of an icon font (`box` > 0) centred in a box at
// least `box` pixels on each side and never cut.
struct CvTextRun {
  std::string text{};
  CvTextLook look{};
  int box = 0;
  int gapBefore = 0;   // from the run before it
  bool atEnd = false;  // set against the end, after the runs at the start

  // `glyph` of `font` at `size` (kept whatever the text scale), in a box of its size.
  static CvTextRun glyph(char32_t glyph, CvIconFont font, double size,
                         CvTextColor color = CvTextColor::style(), int gapBefore = 0);
  friend bool operator==(const CvTextRun&, const CvTextRun&) = default;
};

// One part of a block, stacked below the one before it, `gapAbove` pixels under it (the first
// part's gap is not used). Exactly one of four kinds:
// - a text (plain, or Pango markup with `markup`): wrapped to the width at word, then character
//   boundaries; `maxLines` 1 keeps one line, n wraps to n lines, and a text past them is cut
//   with an ellipsis; 0 wraps to as many lines as it takes;
// - a line of `runs` side by side, each centred in the line's height; a text run that does not
//   fit is cut with an ellipsis, the runs at the start getting what the later ones leave;
// - a progress bar (`bar`, the fraction done, 0..1) `barHeight` pixels high, across the width:
//   its trough in the border token, the part done in the primary colour;
// - a rule (`rule`, its colour) `barHeight` pixels high across the parts' width: a divider.
struct CvTextPart {
  std::string key{};  // to read and set the part by; empty: none
  std::string text{};
  bool markup = false;
  CvTextLook look{};
  int maxLines = 0;
  int gapAbove = 0;
  std::vector<CvTextRun> runs{};
  std::optional<double> bar{};
  int barHeight = 4;
  std::optional<CvTextColor> rule{};

  static CvTextPart line(std::string key, std::vector<CvTextRun> runs, int gapAbove = 0);
  static CvTextPart progress(std::string key, double fraction, int height, int gapAbove);
  static CvTextPart divider(CvTextColor color, int height, int gapAbove = 0);
  friend bool operator==(const CvTextPart&, const CvTextPart&) = default;
};

// A text before the parts, `gap` pixels before them, in a box at least `box` pixels on each
// side: an icon (centred in the block's height, or on its first line) or a drop cap (its
// baseline on the first line's).
struct CvTextLead {
  using Align = TextBlockLead::Align;
  std::string text{};
  CvTextLook look{};
  int box = 0;
  int gap = 0;
  Align align = Align::centre;

  static CvTextLead icon(char32_t glyph, CvIconFont font, double size, CvTextColor color, int gap,
                         Align align = Align::centre);
  static CvTextLead dropCap(std::string letter, CvTextLook look, int gap);
  friend bool operator==(const CvTextLead&, const CvTextLead&) = default;
};

// For a widget that draws texts among drawing of its own (a row with a card, chips or marks
// around them); CvTextBlock is the widget that only draws texts. Sizes are in pixels.
//
// The looks are resolved in the widget's style on first use, not before: a widget not yet in
// its parent has the toolkit's default font. After a style change, restyle() resolves them
// again, and the texts are laid out again only when a face (font, size, spacing) really
// changed. A setter answers what its change asks of the widget (TextBlockLayout::Change: none,
// a redraw or a resize). Main thread only; one per widget.
class CvDrawnText {
 public:
  using Change = TextBlockLayout::Change;

  CvDrawnText() = default;
  explicit CvDrawnText(std::vector<CvTextPart> parts,
                       std::optional<CvTextLead> lead = std::nullopt);
  CvDrawnText(const CvDrawnText&) = delete;
  CvDrawnText& operator=(const CvDrawnText&) = delete;

  const std::vector<CvTextPart>& parts() const { return _parts; }
  // The part under `key`, or null.
  const CvTextPart* part(const std::string& key) const;
  const std::optional<CvTextLead>& lead() const { return _lead; }

  Change setParts(std::vector<CvTextPart> parts);
  // Every part under `key`.
  Change setText(const std::string& key, const std::string& text);
  Change setLook(const std::string& key, const CvTextLook& look);
  Change setBar(const std::string& key, double fraction);
  Change setLead(std::optional<CvTextLead> lead);
  // See TextBlockLayout::setLineInk; a repaint.
  void setLineInk(TextBlockLayout::LineInk ink) { _layout.setLineInk(std::move(ink)); }

  // Resolves the looks in `context` (`widget`'s, see CvLookContext::of) unless done already;
  // measuring and painting do it on their own. A widget that holds several texts asks for its
  // context once and prepares each with it.
  void prepare(const Gtk::Widget& widget, const CvLookContext& context);
  // After `widget`'s style was updated (on_style_updated, on_screen_changed): resolves the
  // looks again, when they were resolved. Not while the widget is out of every window (taken
  // from its parent to be put back): its style is then the toolkit's default.
  Change restyle(const Gtk::Widget& widget, const CvLookContext& context);
  Change restyle(const Gtk::Widget& widget);

  int minimumWidth(const Gtk::Widget& widget);
  int naturalWidth(const Gtk::Widget& widget);
  int heightAt(const Gtk::Widget& widget, int width);
  // Paints the block `width` × `height` with its top left at the current origin of `cr`, in
  // the colours of the theme in effect (resolved again when the theme changed).
  void paint(const Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr, int width,
             int height);

  // The texts as read aloud: the first text (or line) part names the block, the others
  // describe it; glyphs and markup are left out.
  std::pair<std::string, std::string> accessibleText() const;

  // The layout, as last measured (for tests).
  TextBlockLayout& layout() { return _layout; }

 private:
  // Resolves every look in `context`; whether any resolved look changed.
  bool _resolve(const CvLookContext& context);
  TextBlockPart _blockPart(std::size_t index) const;
  std::optional<TextBlockLead> _blockLead() const;
  Change _push();
  Change _changed(std::size_t index);
  // Sets `field` of every part under `key` to `value`; what the widget must do then.
  template <class T>
  Change _setField(const std::string& key, T CvTextPart::*field, const T& value);

  std::vector<CvTextPart> _parts;
  std::optional<CvTextLead> _lead;
  bool _prepared = false;
  // Per part, its look's and then its runs' looks, resolved; then the lead's.
  std::vector<std::vector<std::shared_ptr<const CvResolvedLook>>> _looks;
  std::shared_ptr<const CvResolvedLook> _leadLook;
  CvLookContext _context;
  TextBlockLayout _layout;
};

}  // namespace cv
