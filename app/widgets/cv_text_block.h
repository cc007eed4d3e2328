// The one widget that draws text: a block of parts stacked top to bottom, beside an optional
// icon or drop cap.
//
// How to draw text. A text that is not an editable or selectable field, nor the reader's rich
// text, is a CvTextBlock: never a new widget class with its own size requests, style handlers,
// measuring or accessible name. Say how it looks with a CvTextLook value (cv_text_look.h:
// families, size at 100 % text, weight, italic, a colour role of the theme or a fixed colour
// with its alpha, letter spacing, line height as a multiple of the size, whether it follows the
// text scale); leave a field at its default to take the widget's CSS (so a style class still
// sets the font). Stack what a view shows as CvTextParts (cv_drawn_text.h): wrapped texts with a
// line limit, lines of runs (an icon, a title, a count at the end), a progress bar, a divider
// rule; give a part a key to set it later with setText(key, ...), which lays out again only what
// changed. An icon beside the texts is a lead (CvTextLead::icon), and so is a drop cap
// (CvTextLead::dropCap).
// A widget that draws texts among drawing of its own (a row with a card, chips, a check box,
// shown a screenful at a time on a first frame) holds a CvDrawnText, calls its restyle() from
// on_style_updated and on_screen_changed, and measures and paints through it: the same looks,
// layout and measuring as here. A test measures heights headless with TextBlockLayout
// (text/text_block_layout.h) on an image surface. The one other route is CvWrapLabel, a
// Gtk::Label for a paragraph styled by its CSS class alone (the help, about and comment prose):
// new text that needs a look of its own is a text block, not a label given attributes.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>
#include <vector>

#include "widgets/cv_drawn_text.h"

namespace cv {

// Without a window of its own. It asks height for width; its natural width is that of its
// widest part on one line, or with setFillsWidth just its least, so no part is laid out on one
// line for a width nobody uses. Taller than it needs, it centres its content. Read by assistive
// tools as a label named by its first part and described by the others. Main thread only.
class CvTextBlock : public Gtk::Widget {
 public:
  explicit CvTextBlock(std::vector<CvTextPart> parts,
                       std::optional<CvTextLead> lead = std::nullopt);

  const std::vector<CvTextPart>& parts() const { return _text.parts(); }
  bool has(const std::string& key) const { return _text.part(key) != nullptr; }
  // The text of the part under `key`; empty when there is none.
  std::string text(const std::string& key) const;
  // The bar under `key`'s fraction; 0 when there is none.
  double bar(const std::string& key) const;

  // Each queues a resize only when the texts' shapes changed, a redraw when only colours did.
  void setParts(std::vector<CvTextPart> parts);
  void setText(const std::string& key, const std::string& text);
  void setLook(const std::string& key, const CvTextLook& look);
  void setBar(const std::string& key, double fraction);
  void setLead(std::optional<CvTextLead> lead);
  void setFillsWidth(bool fills);
  // The ink of each line of the text parts, from its top and bottom in the block (pixels);
  // none keeps the part's. Asked at every paint.
  void setLineInk(TextBlockLayout::LineInk ink);

  // The layout as last measured or drawn (for tests).
  TextBlockLayout& layout() { return _text.layout(); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_style_updated() override;
  void on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) override;
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  // `texts`: whether the texts may have changed (a restyle changes none).
  void _apply(CvDrawnText::Change change, bool texts = true);

  mutable CvDrawnText _text;
  bool _fills = false;
  bool _named = false;  // the accessible exists and carries the texts
};

}  // namespace cv
