// Layout and painting of a text block on Pango.
#include "text/text_block_layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace cv {

// Measures and paints a stack of text parts beside an optional lead, making each Pango layout when
// first needed and keeping it until its shape changes. The setters compare new values with old
// ones, drop the layouts that no longer hold and tell the caller whether to repaint or measure
// again. Heights, part areas and painting all go through _place(), which wraps the texts to the
// column left beside the lead and then positions both. The measuring and painting calls check the
// context's serial first, because a changed context can outdate the kept layouts.
bool TextFace::operator==(const TextFace& other) const {
  return letterSpacing == other.letterSpacing && linePitch == other.linePitch && font == other.font;
}

Pango::AttrList textFaceAttributes(const TextFace& face) {
  Pango::AttrList attrs;
  if (face.letterSpacing != 0) {
    // Pango takes the spacing in its own units, PANGO_SCALE (1024) to the pixel: 1.5 pixels become
    // 1536.
    Pango::Attribute spacing = Pango::Attribute::create_attr_letter_spacing(
        static_cast<int>(face.letterSpacing * PANGO_SCALE));
    attrs.insert(spacing);
  }
  if (face.linePitch > 0) {
    // Absolute, so the pitch is a multiple of the size: the factor form multiplies the font's
    // own line height, which already exceeds the size.
    pango_attr_list_insert(attrs.gobj(), pango_attr_line_height_new_absolute(static_cast<int>(
                                             std::lround(face.linePitch * PANGO_SCALE))));
  }
  return attrs;
}

namespace {

// Ink is left out, so a run that only changes colour keeps its layout.
bool sameShape(const TextBlockRun& a, const TextBlockRun& b) {
  return a.text == b.text && a.face == b.face && a.box == b.box && a.gapBefore == b.gapBefore &&
         a.atEnd == b.atEnd;
}

bool sameShape(const TextBlockPart& a, const TextBlockPart& b) {
  // The gap counts for each kind, since it moves the parts below; past this, only the fields that
  // the kind is laid out from are compared.
  if (a.kind != b.kind || a.gapAbove != b.gapAbove) return false;
  switch (a.kind) {
    case TextBlockPart::Kind::text:
      return a.text == b.text && a.markup == b.markup && a.face == b.face &&
             a.maxLines == b.maxLines;
    case TextBlockPart::Kind::line:
      // With both ends given, lists of different lengths compare unequal instead of being read
      // past the shorter one.
      return std::equal(
          a.runs.begin(), a.runs.end(), b.runs.begin(), b.runs.end(),
          [](const TextBlockRun& x, const TextBlockRun& y) { return sameShape(x, y); });
    case TextBlockPart::Kind::space: return a.spaceHeight == b.spaceHeight;
  }
  return false;
}

// Asked only once the shapes are known to be equal, so a difference here means a repaint and no
// new layout.
bool sameInk(const TextBlockPart& a, const TextBlockPart& b) {
  return a.ink == b.ink &&
         std::equal(a.runs.begin(), a.runs.end(), b.runs.begin(), b.runs.end(),
                    [](const TextBlockRun& x, const TextBlockRun& y) { return x.ink == y.ink; });
}

void setInk(const Cairo::RefPtr<Cairo::Context>& cr, const TextInk& ink) {
  cr->set_source_rgba(ink.r, ink.g, ink.b, ink.a);
}

bool sameMatrix(const PangoMatrix* a, const PangoMatrix* b) {
  // Pango gives null for a context without a matrix; two nulls match, and a null never matches a
  // matrix.
  if (a == nullptr || b == nullptr) return a == b;
  return a->xx == b->xx && a->xy == b->xy && a->yx == b->yx && a->yy == b->yy && a->x0 == b->x0 &&
         a->y0 == b->y0;
}

// Whether texts shape alike on `a` and `b`, whatever their fonts.
bool shapeAlike(PangoContext* a, PangoContext* b) {
  const cairo_font_options_t* oa = pango_cairo_context_get_font_options(a);
  const cairo_font_options_t* ob = pango_cairo_context_get_font_options(b);
  return pango_context_get_font_map(a) == pango_context_get_font_map(b) &&
         pango_context_get_base_dir(a) == pango_context_get_base_dir(b) &&
         pango_context_get_language(a) == pango_context_get_language(b) &&
         pango_cairo_context_get_resolution(a) == pango_cairo_context_get_resolution(b) &&
         sameMatrix(pango_context_get_matrix(a), pango_context_get_matrix(b)) &&
         ((oa == nullptr || ob == nullptr) ? oa == ob : cairo_font_options_equal(oa, ob));
}

}  // namespace

void TextBlockLayout::setContext(const Glib::RefPtr<Pango::Context>& context) {
  if (context == _context) return;
  // Either context can stand for both: they are copied from the same settings and differ only in
  // glyph rounding, which shapeAlike() does not compare.
  const Glib::RefPtr<Pango::Context>& laid = _rounded ? _rounded : _unrounded;
  // With nothing laid out yet there is nothing to compare, and the drop below costs nothing.
  const bool alike = context && laid && shapeAlike(context->gobj(), laid->gobj());
  _context = context;
  _serial = _context ? pango_context_get_serial(_context->gobj()) : 0;
  if (!alike) _dropAll();
}

// The shaping contexts go together with the layouts, as they hold copies of the old settings;
// _make() builds them again on demand. _laid keeps one entry for each part, since the two lists
// are read by the same index.
void TextBlockLayout::_dropAll() {
  _rounded.reset();
  _unrounded.reset();
  _laid.assign(_parts.size(), LaidPart{});
  _leadText = Laid{};
  _heightWidth = -2;
}

bool TextBlockLayout::stale() const {
  // An unchanged serial settles the usual case without comparing any settings.
  if (!_context || pango_context_get_serial(_context->gobj()) == _serial) return false;
  const Glib::RefPtr<Pango::Context>& laid = _rounded ? _rounded : _unrounded;
  if (laid && !shapeAlike(_context->gobj(), laid->gobj())) return true;
  // The change did not touch shaping, so the new serial is noted here, even from a const method,
  // and the comparison is not repeated on each call. When the answer is true the old serial stays,
  // so the block remains stale until _checkContext() drops the layouts.
  _serial = pango_context_get_serial(_context->gobj());
  return false;
}

void TextBlockLayout::_checkContext() {
  if (stale()) {
    _dropAll();
    _serial = pango_context_get_serial(_context->gobj());
  }
}

// Copies the settings into a new context instead of using the caller's, because glyph rounding is
// set per context and changing it there would affect the caller's other texts.
Glib::RefPtr<Pango::Context> TextBlockLayout::_shapingContext(bool round) const {
  PangoContext* base = _context->gobj();
  PangoContext* c = pango_font_map_create_context(pango_context_get_font_map(base));
  pango_context_set_font_description(c, pango_context_get_font_description(base));
  pango_context_set_base_dir(c, pango_context_get_base_dir(base));
  pango_context_set_language(c, pango_context_get_language(base));
  pango_context_set_matrix(c, pango_context_get_matrix(base));
  pango_cairo_context_set_resolution(c, pango_cairo_context_get_resolution(base));
  // Options that were not set stay unset in the copy, so that shapeAlike() finds null on both
  // sides.
  if (const cairo_font_options_t* options = pango_cairo_context_get_font_options(base)) {
    pango_cairo_context_set_font_options(c, options);
  }
  pango_context_set_round_glyph_positions(c, round ? TRUE : FALSE);
  // The wrapper takes over the reference that the create call returned, so no unref is needed.
  return Glib::wrap(c);
}

// Parts are matched by position. While the count stays the same, only the positions whose shape
// differs lose their layouts; an insertion or removal drops them all.
TextBlockLayout::Change TextBlockLayout::setParts(std::vector<TextBlockPart> parts) {
  Change change = Change::none;
  if (parts.size() != _parts.size()) {
    change = Change::shape;
    _laid.assign(parts.size(), LaidPart{});
  } else {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (!sameShape(parts[i], _parts[i])) {
        change = Change::shape;
        _laid[i] = LaidPart{};
      } else if (change == Change::none && !sameInk(parts[i], _parts[i])) {
        change = Change::ink;
      }
    }
  }
  _parts = std::move(parts);
  // An ink change leaves the cached height valid; a shape change must clear it, or heightAt()
  // would return the old height for the same width.
  if (change == Change::shape) _heightWidth = -2;
  return change;
}

TextBlockLayout::Change TextBlockLayout::setPart(std::size_t index, TextBlockPart part) {
  // An index past the end is ignored and reported as no change.
  if (index >= _parts.size()) return Change::none;
  Change change = Change::none;
  if (!sameShape(part, _parts[index])) {
    change = Change::shape;
    _laid[index] = LaidPart{};
    _heightWidth = -2;
  } else if (!sameInk(part, _parts[index])) {
    change = Change::ink;
  }
  _parts[index] = std::move(part);
  return change;
}

TextBlockLayout::Change TextBlockLayout::setLead(std::optional<TextBlockLead> lead) {
  if (lead == _lead) return Change::none;
  // The fields are read only when both leads exist: the first test has already settled the case
  // where just one does.
  const bool shape =
      lead.has_value() != _lead.has_value() ||
      (lead && (lead->text != _lead->text || !(lead->face == _lead->face) ||
                lead->box != _lead->box || lead->gap != _lead->gap || lead->align != _lead->align));
  _lead = std::move(lead);
  // The layout can stay, because paint() takes the ink from _lead each time.
  if (!shape) return Change::ink;
  _leadText = Laid{};
  _heightWidth = -2;
  return Change::shape;
}

Glib::RefPtr<Pango::Layout> TextBlockLayout::_make(const std::string& text, bool markup,
                                                   const TextFace& face) {
  // A reference to the member, so the context made on the next line is kept and shared by later
  // layouts of the same sort.
  Glib::RefPtr<Pango::Context>& context = face.letterSpacing != 0 ? _unrounded : _rounded;
  if (!context) context = _shapingContext(face.letterSpacing == 0);
  Glib::RefPtr<Pango::Layout> layout = Pango::Layout::create(context);
  layout->set_font_description(face.font);
  if (markup) {
    layout->set_markup(text);
  } else {
    layout->set_text(text);
  }
  // Nothing to add; for markup, the attributes parsed from it stay as they are.
  if (face.letterSpacing == 0 && face.linePitch <= 0) return layout;
  Pango::AttrList attrs = textFaceAttributes(face);
  if (markup) {
    // Under the markup's own spans, which then win.
    PangoAttrList* spans = pango_layout_get_attributes(layout->gobj());
    // A copy, because the list still belongs to the layout.
    PangoAttrList* merged = spans != nullptr ? pango_attr_list_copy(spans) : pango_attr_list_new();
    GSList* own = pango_attr_list_get_attributes(attrs.gobj());
    for (GSList* a = own; a != nullptr; a = a->next) {
      pango_attr_list_insert_before(merged, static_cast<PangoAttribute*>(a->data));
    }
    // Only the list's nodes are freed: the attributes in it were copies, and the merged list took
    // each of them over.
    g_slist_free(own);
    pango_layout_set_attributes(layout->gobj(), merged);
    pango_attr_list_unref(merged);
    return layout;
  }
  layout->set_attributes(attrs);
  return layout;
}

TextBlockLayout::Laid& TextBlockLayout::_text(std::size_t index) {
  Laid& laid = _laid[index].text;
  if (laid.layout) return laid;
  const TextBlockPart& part = _parts[index];
  laid.layout = _make(part.text, part.markup, part.face);
  // With maxLines 0 the text wraps and is never cut; with 1 it is cut without a wrap mode being
  // set; with 3 it does both, and the height of -3 is how Pango is told a number of lines, counted
  // per paragraph, instead of a height.
  if (part.maxLines > 0) laid.layout->set_ellipsize(Pango::ELLIPSIZE_END);
  if (part.maxLines != 1) laid.layout->set_wrap(Pango::WRAP_WORD_CHAR);
  if (part.maxLines > 1) laid.layout->set_height(-part.maxLines);
  return laid;
}

void TextBlockLayout::_natural(Laid& laid) {
  if (laid.naturalWidth >= 0) return;
  // A layout still wrapped to some width would report its wrapped size, so the width is taken off
  // first.
  if (laid.laidWidth != -1) {
    laid.layout->set_width(-1);
    laid.laidWidth = -1;
  }
  laid.layout->get_pixel_size(laid.naturalWidth, laid.naturalHeight);
  // Has to follow laidWidth: _textHeightAt() returns this height without measuring when it also
  // wants the text unwrapped.
  laid.height = laid.naturalHeight;
}

int TextBlockLayout::_textHeightAt(std::size_t index, int width) {
  Laid& laid = _text(index);
  // A letter-spaced text is measured unwrapped first: Pango's line breaking counts the spacing
  // after the last letter, which the measured width leaves out, so at exactly its natural
  // width it would lose its last letter to an ellipsis.
  if (_parts[index].face.letterSpacing != 0) _natural(laid);
  // A text that fits is laid out as measured: a width set on its layout lays it out again.
  const int want = laid.naturalWidth >= 0 && laid.naturalWidth <= width ? -1 : std::max(1, width);
  // For a known natural width of 150, a width of 200 asks for no wrapping (-1), while 120 asks for
  // 120. A width of zero or less becomes 1, since a negative one would mean unwrapped. An
  // unchanged wish keeps the layout and its height.
  if (want != laid.laidWidth) {
    laid.layout->set_width(want < 0 ? -1 : want * PANGO_SCALE);
    laid.laidWidth = want;
    int unused = 0;
    laid.layout->get_pixel_size(unused, laid.height);
  }
  return laid.height;
}

std::pair<int, int> TextBlockLayout::_runBox(const TextBlockRun& run, const Laid& laid) const {
  // A text run is as large as it measures. A glyph measuring 30 by 20 with a box of 24 takes 30 by
  // 24, so a large glyph widens its box instead of being cut.
  if (run.box <= 0) return {laid.naturalWidth, laid.naturalHeight};
  return {std::max(laid.naturalWidth, run.box), std::max(laid.naturalHeight, run.box)};
}

TextBlockLayout::LaidPart& TextBlockLayout::_line(std::size_t index) {
  LaidPart& laid = _laid[index];
  // A line without runs gets height 0, which counts as measured, so it is not built again.
  if (laid.lineHeight >= 0) return laid;
  const TextBlockPart& part = _parts[index];
  laid.runs.clear();
  laid.lineHeight = 0;
  for (const TextBlockRun& run : part.runs) {
    Laid r;
    r.layout = _make(run.text, false, run.face);
    // Has no effect until _paintLine() sets a width, so the sizes read next are the full ones.
    r.layout->set_ellipsize(Pango::ELLIPSIZE_END);
    r.layout->get_pixel_size(r.naturalWidth, r.naturalHeight);
    r.laidWidth = -1;
    laid.lineHeight = std::max(laid.lineHeight, _runBox(run, r).second);
    laid.runs.push_back(std::move(r));
  }
  return laid;
}

// Needs a lead to be set; the callers test for that first.
TextBlockLayout::Laid& TextBlockLayout::_leadLaid() {
  if (!_leadText.layout) {
    TextFace face = _lead->face;
    // A lead on top stands in its line box by the font's own extents.
    if (_lead->align == TextBlockLead::Align::top) face.linePitch = 0;
    _leadText.layout = _make(_lead->text, false, face);
    _natural(_leadText);
  }
  return _leadText;
}

std::pair<int, int> TextBlockLayout::_leadBox() {
  if (!_lead) return {0, 0};
  const Laid& laid = _leadLaid();
  // The layout of a lead on top was made without the pitch, so its own height does not show it.
  // Rounded up, a pitch of 60.4 takes 61 pixels.
  const int height = _lead->align == TextBlockLead::Align::top && _lead->face.linePitch > 0
                         ? static_cast<int>(std::ceil(_lead->face.linePitch))
                         : laid.naturalHeight;
  return {std::max(laid.naturalWidth, _lead->box), std::max(height, _lead->box)};
}

int TextBlockLayout::_leadWidth() { return _lead ? _leadBox().first + _lead->gap : 0; }

int TextBlockLayout::_partHeight(std::size_t index, int column) {
  switch (_parts[index].kind) {
    case TextBlockPart::Kind::text: return _textHeightAt(index, column);
    case TextBlockPart::Kind::line: return _line(index).lineHeight;
    case TextBlockPart::Kind::space: return _parts[index].spaceHeight;
  }
  return 0;
}

int TextBlockLayout::_columnHeight(int column) {
  int height = 0;
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    // Parts of 20 and 30 pixels, the second with a gap of 8, make 58; the first part's gap is
    // skipped.
    height += (i > 0 ? _parts[i].gapAbove : 0) + _partHeight(i, column);
  }
  return height;
}

int TextBlockLayout::minimumWidth() {
  _checkContext();
  int widest = 0;
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    if (_parts[i].kind != TextBlockPart::Kind::line) continue;
    const LaidPart& laid = _line(i);
    int w = 0;
    for (std::size_t r = 0; r < laid.runs.size(); ++r) {
      const TextBlockRun& run = _parts[i].runs[r];
      // A text run adds only its gap, because it can be cut down to nothing: a glyph of 24
      // followed by a text with a gap of 6 needs 30. Text parts do not count at all, as they wrap
      // or are cut.
      w += (r > 0 ? run.gapBefore : 0) + (run.box > 0 ? _runBox(run, laid.runs[r]).first : 0);
    }
    widest = std::max(widest, w);
  }
  return std::max(1, _leadWidth() + widest);
}

int TextBlockLayout::naturalWidth() {
  _checkContext();
  int widest = 0;
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    int w = 0;
    if (_parts[i].kind == TextBlockPart::Kind::text) {
      Laid& laid = _text(i);
      // On its first call this may unwrap a text that heightAt() had wrapped. The cached height
      // still holds, and _place() wraps the text again before it is painted.
      _natural(laid);
      w = laid.naturalWidth;
    } else if (_parts[i].kind == TextBlockPart::Kind::line) {
      const LaidPart& laid = _line(i);
      for (std::size_t r = 0; r < laid.runs.size(); ++r) {
        w += (r > 0 ? _parts[i].runs[r].gapBefore : 0) +
             _runBox(_parts[i].runs[r], laid.runs[r]).first;
      }
    }
    widest = std::max(widest, w);
  }
  return std::max(1, _leadWidth() + widest);
}

TextBlockLayout::Place TextBlockLayout::_place(int width, int height) {
  Place p;
  const int leadW = _leadWidth();
  // At least one pixel, even where the lead takes the whole width.
  p.column = std::max(1, width - leadW);
  // Besides adding up the height, this leaves each text part's layout wrapped to the column, which
  // the code below and _paintText() read.
  const int columnH = _columnHeight(p.column);
  const auto [boxW, boxH] = _leadBox();
  if (!_lead) {
    p.content = columnH;
    // A height of 0, as heightAt() passes, gives no offset, so the content starts at the top.
    p.columnY = std::max(0, height - columnH) / 2;
    return p;
  }
  if (_lead->align == TextBlockLead::Align::top) {
    p.content = std::max(columnH, boxH);
    const int offset = std::max(0, height - p.content) / 2;
    p.leadY = offset;
    p.columnY = offset;
    return p;
  }
  if (_lead->align == TextBlockLead::Align::centre || _parts.empty()) {
    // Each centred in the height on its own, rounded as it is.
    p.content = std::max(columnH, boxH);
    // In a height of 100, a lead box of 24 starts at 38 and a column of 61 at 19.
    const int h = std::max(height, p.content);
    p.leadY = (h - boxH) / 2;
    p.columnY = (h - columnH) / 2;
    return p;
  }
  // On the first line: its centre, or its baseline.
  int anchor = 0, own = boxH / 2;
  // anchor is measured down from the column's top and own down from the lead box's top; the lead
  // is then shifted so that the two meet.
  if (_parts.front().kind == TextBlockPart::Kind::text) {
    _textHeightAt(0, p.column);
    const Glib::RefPtr<Pango::Layout>& layout = _laid[0].text.layout;
    if (_lead->align == TextBlockLead::Align::baseline) {
      const Laid& lead = _leadLaid();
      anchor = layout->get_baseline() / PANGO_SCALE;
      // The lead's text is centred in its box, so the space above it comes before its baseline.
      own = (boxH - lead.naturalHeight) / 2 + lead.layout->get_baseline() / PANGO_SCALE;
    } else {
      Pango::LayoutIter iter = layout->get_iter();
      int top = 0, bottom = 0;
      iter.get_line_yrange(top, bottom);
      anchor = (top + bottom) / 2 / PANGO_SCALE;
    }
  } else {
    anchor = _partHeight(0, p.column) / 2;
  }
  p.leadY = anchor - own;
  // A lead that would rise above the block pushes the column down instead: with anchor 10 and own
  // 20, the lead stays at 0 and the column starts at 10.
  if (p.leadY < 0) {
    p.columnY = -p.leadY;
    p.leadY = 0;
  }
  p.content = std::max(p.columnY + columnH, p.leadY + boxH);
  const int offset = std::max(0, height - p.content) / 2;
  p.leadY += offset;
  p.columnY += offset;
  return p;
}

int TextBlockLayout::heightAt(int width) {
  _checkContext();
  // Only the last width is remembered; asking for two widths in turn measures each time.
  if (width != _heightWidth) {
    _height = _place(width, 0).content;
    _heightWidth = width;
  }
  return _height;
}

TextBlockLayout::Area TextBlockLayout::partArea(std::size_t index, int width, int height) {
  _checkContext();
  if (index >= _parts.size()) return {};
  const Place p = _place(width, height);
  int y = p.columnY;
  // Each step adds a part and the gap below it, which is stored in the next part; i + 1 is at most
  // index, so it stays in range.
  for (std::size_t i = 0; i < index; ++i) y += _partHeight(i, p.column) + _parts[i + 1].gapAbove;
  return Area{width - p.column, y, p.column, _partHeight(index, p.column)};
}

void TextBlockLayout::paint(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
  _checkContext();
  heightAt(width);
  // Paired with the restore() at the end, so that the caller's colour survives the inks set here.
  cr->save();
  if (_lead) {
    const auto [boxW, boxH] = _leadBox();
    const int y = _place(width, height).leadY;
    Laid& laid = _leadLaid();
    setInk(cr, _lead->ink);
    double letterY = y + (boxH - laid.naturalHeight) / 2;
    if (_lead->align == TextBlockLead::Align::top) {
      Pango::Rectangle ink, logical;
      laid.layout->get_extents(ink, logical);
      const double ascent = static_cast<double>(laid.layout->get_baseline()) / PANGO_SCALE;
      const double font = static_cast<double>(logical.get_height()) / PANGO_SCALE;
      const double pitch = _lead->face.linePitch > 0 ? _lead->face.linePitch : font;
      // Shares the pitch out as the font shares its own height: with ascent 40, font height 50 and
      // pitch 60, the baseline falls 48 below the box's top, so the letter starts at 8. A pitch
      // smaller than the font's height moves it up above the box's top. A font height of zero
      // keeps the centred position.
      if (font > 0) letterY = y + pitch * ascent / font - ascent;
    }
    cr->move_to((boxW - laid.naturalWidth) / 2, letterY);
    pango_cairo_show_layout(cr->cobj(), laid.layout->gobj());
  }
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    const TextBlockPart& part = _parts[i];
    if (part.kind == TextBlockPart::Kind::space) continue;
    // Also brings the part's layout to the column's width through _place(); _paintText() uses that
    // layout without making or measuring it.
    const Area area = partArea(i, width, height);
    if (part.kind == TextBlockPart::Kind::line) {
      _paintLine(cr, i, area.x, area.y, area.width);
      continue;
    }
    _paintText(cr, i, area.x, area.y);
  }
  cr->restore();
}

void TextBlockLayout::_paintText(const Cairo::RefPtr<Cairo::Context>& cr, std::size_t index,
                                 int left, int top) {
  const TextBlockPart& part = _parts[index];
  PangoLayout* layout = _laid[index].text.layout->gobj();
  // Without a colour function the whole layout is drawn in one call; the loop below is needed only
  // where lines can differ in ink.
  if (!_lineInk) {
    setInk(cr, part.ink);
    cr->move_to(left, top);
    pango_cairo_show_layout(cr->cobj(), layout);
    return;
  }
  PangoLayoutIter* line = pango_layout_get_iter(layout);
  // The body runs before the test because a layout has at least one line, even for an empty text.
  do {
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(line, &y0, &y1);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(line, nullptr, &logical);
    const double lineTop = top + static_cast<double>(y0) / PANGO_SCALE;
    const double lineBottom = top + static_cast<double>(y1) / PANGO_SCALE;
    setInk(cr, _lineInk(lineTop, lineBottom).value_or(part.ink));
    // A single line is drawn from its baseline, not from its top, and its own x offset has to be
    // added by hand.
    cr->move_to(left + static_cast<double>(logical.x) / PANGO_SCALE,
                top + static_cast<double>(pango_layout_iter_get_baseline(line)) / PANGO_SCALE);
    pango_cairo_show_layout_line(cr->cobj(), pango_layout_iter_get_line_readonly(line));
  } while (pango_layout_iter_next_line(line));
  pango_layout_iter_free(line);
}

void TextBlockLayout::_paintLine(const Cairo::RefPtr<Cairo::Context>& cr, std::size_t index,
                                 int left, int top, int width) {
  LaidPart& laid = _line(index);
  const std::vector<TextBlockRun>& runs = _parts[index].runs;
  const int lineH = laid.lineHeight;
  std::vector<std::pair<int, int>> boxes;
  for (std::size_t i = 0; i < runs.size(); ++i) boxes.push_back(_runBox(runs[i], laid.runs[i]));
  // Cuts run `i` to `w` (a glyph never) and paints it in its box at `x`.
  auto show = [&](std::size_t i, int x, int w) {
    Laid& r = laid.runs[i];
    // -1 means no width set: a glyph, or a text with enough room, keeps its natural size.
    const int cut = runs[i].box <= 0 && w < boxes[i].first ? w : -1;
    if (cut != r.laidWidth) {
      r.layout->set_width(cut < 0 ? -1 : cut * PANGO_SCALE);
      r.laidWidth = cut;
    }
    // Read after the width is set, since a cut text can measure differently from its natural size.
    int lw = 0, lh = 0;
    r.layout->get_pixel_size(lw, lh);
    setInk(cr, runs[i].ink);
    const int boxY = top + (lineH - boxes[i].second) / 2;
    cr->move_to(left + x + (runs[i].box > 0 ? (boxes[i].first - lw) / 2 : 0),
                boxY + (boxes[i].second - lh) / 2);
    pango_cairo_show_layout(cr->cobj(), r.layout->gobj());
  };
  int endWidth = 0;
  // The runs at the end are added up first, because the runs at the start may use only what these
  // leave.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].atEnd) endWidth += runs[i].gapBefore + boxes[i].first;
  }
  int x = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].atEnd) continue;
    if (i > 0) x += runs[i].gapBefore;
    // What the later runs need at their own width.
    int later = endWidth;
    for (std::size_t j = i + 1; j < runs.size(); ++j) {
      if (!runs[j].atEnd) later += runs[j].gapBefore + boxes[j].first;
    }
    // In a width of 100, texts of 80 and 30 with a gap of 5 between them: the later one needs 35,
    // so the first is cut to 65 and the second keeps its 30, starting at 70. Where nothing is left
    // the width is 0, not negative.
    const int w =
        runs[i].box > 0 ? boxes[i].first : std::min(boxes[i].first, std::max(0, width - x - later));
    show(i, x, w);
    x += w;
  }
  int end = width;
  // Walks backwards from the right edge, so the last run stands outermost. With a width of 100,
  // runs of 20 and 30 and a gap of 4 before the last, that one takes 70 to 100 and the other 46 to
  // 66.
  for (std::size_t k = runs.size(); k-- > 0;) {
    if (!runs[k].atEnd) continue;
    // Stops at x, where the runs at the start end. A glyph's width can shrink here too, which
    // shifts its place, but show() still draws it whole.
    const int w = std::min(boxes[k].first, std::max(0, end - x));
    show(k, end - w, w);
    end -= w + runs[k].gapBefore;
  }
}

Glib::RefPtr<Pango::Layout> TextBlockLayout::layoutOf(std::size_t index) {
  if (index >= _parts.size() || _parts[index].kind != TextBlockPart::Kind::text) return {};
  // Nothing is laid out here: the result is null until a measure or paint has made the layout, and
  // again after a shape change has dropped it.
  return _laid[index].text.layout;
}

int TextBlockLayout::lineCount(std::size_t index) {
  const Glib::RefPtr<Pango::Layout> layout = layoutOf(index);
  // A text not yet laid out counts 0 lines, the same as a part that is not text.
  return layout ? layout->get_line_count() : 0;
}

bool TextBlockLayout::ellipsized(std::size_t index) {
  const Glib::RefPtr<Pango::Layout> layout = layoutOf(index);
  return layout && layout->is_ellipsized();
}

}  // namespace cv
