// Texts drawn by a widget, resolved in its style.
#include "widgets/cv_drawn_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/cv_paint.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

// Turns a widget's text parts and optional lead into blocks for TextBlockLayout, and draws the
// bars and rules that the layout only leaves room for. Parts hold unresolved looks; _resolve()
// turns them into faces and inks in a style context, and _push() hands the result to the layout.
// Nothing is resolved until prepare(), which measuring and painting call on first use; before
// that, setters mostly just store their value. Afterwards they resolve in the stored context and
// answer how much the widget must redo. `_looks` runs parallel to `_parts`, so it has to be
// brought up to date before a block part is built.
std::string glyphText(char32_t glyph) {
  return Glib::ustring(1, static_cast<gunichar>(glyph)).raw();
}

// NaN and both infinities become 0; std::clamp alone would let NaN through to the painting.
double clampFraction(double f) { return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0; }

// The text of `markup` without its tags; the markup as it stands when it does not parse.
std::string plainOf(const std::string& markup) {
  char* text = nullptr;
  // The 0 means no accelerator marker, so underscores in the text stay as they are. On failure
  // `text` is not set and there is nothing to free.
  if (!pango_parse_markup(markup.c_str(), -1, 0, nullptr, &text, nullptr, nullptr)) return markup;
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

}  // namespace

// The box is the size rounded up, 17.5 giving 18. A box above 0 is also what marks the run as a
// glyph, which accessibleText() leaves out.
CvTextRun CvTextRun::glyph(char32_t glyph, CvIconFont font, double size, CvTextColor color,
                           int gapBefore) {
  return CvTextRun{.text = glyphText(glyph),
                   .look = CvTextLook::icon(font, size, color),
                   .box = static_cast<int>(std::ceil(size)),
                   .gapBefore = gapBefore};
}

CvTextPart CvTextPart::line(std::string key, std::vector<CvTextRun> runs, int gapAbove) {
  return CvTextPart{.key = std::move(key), .gapAbove = gapAbove, .runs = std::move(runs)};
}

CvTextPart CvTextPart::progress(std::string key, double fraction, int height, int gapAbove) {
  return CvTextPart{.key = std::move(key),
                    .gapAbove = gapAbove,
                    .bar = clampFraction(fraction),
                    .barHeight = height};
}

// Has no key, and its thickness goes into barHeight, the field a progress bar uses for its height.
CvTextPart CvTextPart::divider(CvTextColor color, int height, int gapAbove) {
  return CvTextPart{.gapAbove = gapAbove, .barHeight = height, .rule = color};
}

CvTextLead CvTextLead::icon(char32_t glyph, CvIconFont font, double size, CvTextColor color,
                            int gap, Align align) {
  return CvTextLead{.text = glyphText(glyph),
                    .look = CvTextLook::icon(font, size, color),
                    .box = static_cast<int>(std::ceil(size)),
                    .gap = gap,
                    .align = align};
}

// Leaves `box` at 0, so no least size is asked for: the letter's own size decides.
CvTextLead CvTextLead::dropCap(std::string letter, CvTextLook look, int gap) {
  return CvTextLead{
      .text = std::move(letter), .look = std::move(look), .gap = gap, .align = Align::baseline};
}

// Parts can be filled in by hand as well as through progress(), so the fractions are clamped here
// too; setBar() and paint() count on 0..1.
CvDrawnText::CvDrawnText(std::vector<CvTextPart> parts, std::optional<CvTextLead> lead)
    : _parts(std::move(parts)), _lead(std::move(lead)) {
  for (CvTextPart& p : _parts) {
    if (p.bar) p.bar = clampFraction(*p.bar);
  }
}

// The first part with this key, though the setters change all that share it. The pointer is into
// `_parts` and does not survive setParts().
const CvTextPart* CvDrawnText::part(const std::string& key) const {
  auto it =
      std::find_if(_parts.begin(), _parts.end(), [&](const CvTextPart& p) { return p.key == key; });
  return it == _parts.end() ? nullptr : &*it;
}

// Resolved looks are compared by pointer, so a part counts as unchanged only when resolving hands
// back the very same objects. A newly added slot is empty and always differs, as each part has at
// least its own look. The context is stored for later setters, and paint() compares its generation
// with the theme host's.
bool CvDrawnText::_resolve(const CvLookContext& context) {
  bool changed = _looks.size() != _parts.size();
  _looks.resize(_parts.size());
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    std::vector<std::shared_ptr<const CvResolvedLook>> looks;
    looks.push_back(_parts[i].look.resolve(context));
    for (const CvTextRun& run : _parts[i].runs) looks.push_back(run.look.resolve(context));
    if (looks != _looks[i]) {
      _looks[i] = std::move(looks);
      changed = true;
    }
  }
  std::shared_ptr<const CvResolvedLook> lead = _lead ? _lead->look.resolve(context) : nullptr;
  if (lead != _leadLook) {
    _leadLook = std::move(lead);
    changed = true;
  }
  _context = context;
  return changed;
}

// Needs `_looks[index]` resolved for the part as it is now: slot 0 is the part's own look and run
// r has slot r + 1, so the third run reads slot 3. When several kinds are filled in, a bar or rule
// wins over runs, and runs over text.
TextBlockPart CvDrawnText::_blockPart(std::size_t index) const {
  const CvTextPart& p = _parts[index];
  const std::vector<std::shared_ptr<const CvResolvedLook>>& looks = _looks[index];
  TextBlockPart out;
  out.gapAbove = p.gapAbove;
  // The layout only sees an empty space of this height. paint() asks for its area later and fills
  // it.
  if (p.bar || p.rule) {
    out.kind = TextBlockPart::Kind::space;
    out.spaceHeight = p.barHeight;
    return out;
  }
  out.face = looks[0]->face;
  out.ink = looks[0]->ink;
  if (!p.runs.empty()) {
    out.kind = TextBlockPart::Kind::line;
    for (std::size_t r = 0; r < p.runs.size(); ++r) {
      const CvTextRun& run = p.runs[r];
      out.runs.push_back(TextBlockRun{.text = run.text,
                                      .face = looks[r + 1]->face,
                                      .ink = looks[r + 1]->ink,
                                      .box = run.box,
                                      .gapBefore = run.gapBefore,
                                      .atEnd = run.atEnd});
    }
    return out;
  }
  out.text = p.text;
  out.markup = p.markup;
  out.maxLines = p.maxLines;
  return out;
}

// Empty when there is no lead or its look is not resolved yet; passed to the layout, that means a
// block without a lead.
std::optional<TextBlockLead> CvDrawnText::_blockLead() const {
  if (!_lead || !_leadLook) return std::nullopt;
  return TextBlockLead{.text = _lead->text,
                       .face = _leadLook->face,
                       .ink = _leadLook->ink,
                       .box = _lead->box,
                       .gap = _lead->gap,
                       .align = _lead->align};
}

// Both calls must run, so their answers are taken separately before the stronger is returned.
// std::max counts on Change being ordered none, ink, shape.
CvDrawnText::Change CvDrawnText::_push() {
  std::vector<TextBlockPart> parts;
  parts.reserve(_parts.size());
  for (std::size_t i = 0; i < _parts.size(); ++i) parts.push_back(_blockPart(i));
  const Change a = _layout.setParts(std::move(parts));
  const Change b = _layout.setLead(_blockLead());
  return std::max(a, b);
}

// Works once: later calls return at once, even with another context, and restyle() is what takes a
// new style in.
void CvDrawnText::prepare(const Gtk::Widget& widget, const CvLookContext& context) {
  if (_prepared) return;
  _prepared = true;
  _resolve(context);
  // The widget's own context, which follows the screen's resolution and font options: asked
  // after the style, so it has taken the style's settings.
  _layout.setContext(const_cast<Gtk::Widget&>(widget).get_pango_context());
  _push();
}

CvDrawnText::Change CvDrawnText::restyle(const Gtk::Widget& widget, const CvLookContext& context) {
  if (!_prepared || !widget.has_screen()) return Change::none;
  const bool resolved = _resolve(context);
  _layout.setContext(const_cast<Gtk::Widget&>(widget).get_pango_context());
  // New font options or resolution lay every text out again.
  if (_layout.stale()) {
    _push();
    return Change::shape;
  }
  // With every look the same object as before and the layout not stale, pushing the parts again
  // would change nothing.
  if (!resolved) return Change::none;
  // A rule's colour is resolved as it is painted: a new theme paints it again.
  const bool ruled = std::any_of(_parts.begin(), _parts.end(),
                                 [](const CvTextPart& p) { return p.rule.has_value(); });
  return std::max(_push(), ruled ? Change::ink : Change::none);
}

CvDrawnText::Change CvDrawnText::restyle(const Gtk::Widget& widget) {
  // Tested here as well as in the other restyle(), so that no context is looked up for a widget
  // that would not use it.
  if (!_prepared || !widget.has_screen()) return Change::none;
  return restyle(widget, CvLookContext::of(widget));
}

// Resolves and pushes one part, leaving the others' layouts alone. Before prepare() there is no
// context to resolve in, so the answer is the strongest one, and the new value is picked up when
// prepare() reads `_parts`.
CvDrawnText::Change CvDrawnText::_changed(std::size_t index) {
  if (!_prepared) return Change::shape;
  std::vector<std::shared_ptr<const CvResolvedLook>> looks;
  looks.push_back(_parts[index].look.resolve(_context));
  for (const CvTextRun& run : _parts[index].runs) looks.push_back(run.look.resolve(_context));
  _looks[index] = std::move(looks);
  return _layout.setPart(index, _blockPart(index));
}

// Clamping comes before the comparison, so a fraction of 1.7 set over a stored 1.0 counts as no
// change.
CvDrawnText::Change CvDrawnText::setParts(std::vector<CvTextPart> parts) {
  for (CvTextPart& p : parts) {
    if (p.bar) p.bar = clampFraction(*p.bar);
  }
  if (parts == _parts) return Change::none;
  // A bar's fraction and a rule's colour are only painted.
  bool barsOnly = parts.size() == _parts.size();
  // Each pair is compared on copies whose fraction and colour have been made equal. A bar going
  // from 0.3 to 0.5 passes; a new barHeight, or a bar where there was none, does not.
  for (std::size_t i = 0; barsOnly && i < parts.size(); ++i) {
    CvTextPart a = parts[i], b = _parts[i];
    if (a.bar && b.bar) a.bar = b.bar;
    if (a.rule && b.rule) a.rule = b.rule;
    barsOnly = a == b;
  }
  _parts = std::move(parts);
  // The layout is not told: it holds only spaces for these parts, and paint() reads the fraction
  // and colour from `_parts`.
  if (barsOnly) return Change::ink;
  if (!_prepared) return Change::shape;
  // Has to come before _push(): the number of parts or runs may have changed, and _blockPart()
  // indexes the looks by both.
  _resolve(_context);
  return _push();
}

// Parts that already hold the value are skipped, so an unknown key or an equal value answers none
// and costs no layout. When several parts share the key, the strongest of their answers is
// returned.
template <class T>
CvDrawnText::Change CvDrawnText::_setField(const std::string& key, T CvTextPart::*field,
                                           const T& value) {
  Change change = Change::none;
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    if (_parts[i].key != key || _parts[i].*field == value) continue;
    _parts[i].*field = value;
    change = std::max(change, _changed(i));
  }
  return change;
}

CvDrawnText::Change CvDrawnText::setText(const std::string& key, const std::string& text) {
  return _setField(key, &CvTextPart::text, text);
}

// Sets the part's own look only; the runs of a line keep theirs.
CvDrawnText::Change CvDrawnText::setLook(const std::string& key, const CvTextLook& look) {
  return _setField(key, &CvTextPart::look, look);
}

// The height of a bar does not depend on its fraction, so the answer is never more than a redraw.
// Parts under the key that are not bars are passed over.
CvDrawnText::Change CvDrawnText::setBar(const std::string& key, double fraction) {
  const double f = clampFraction(fraction);
  Change change = Change::none;
  for (CvTextPart& p : _parts) {
    if (p.key != key || !p.bar || *p.bar == f) continue;
    p.bar = f;
    change = Change::ink;
  }
  return change;
}

CvDrawnText::Change CvDrawnText::setLead(std::optional<CvTextLead> lead) {
  if (lead == _lead) return Change::none;
  _lead = std::move(lead);
  if (!_prepared) return Change::shape;
  // Set before _blockLead(), which reads it. With no lead it becomes null, and the layout is then
  // given no lead.
  _leadLook = _lead ? _lead->look.resolve(_context) : nullptr;
  return _layout.setLead(_blockLead());
}

int CvDrawnText::minimumWidth(const Gtk::Widget& widget) {
  // prepare() makes the same test, but asking here first spares looking up the context on every
  // measurement.
  if (!_prepared) prepare(widget, CvLookContext::of(widget));
  return _layout.minimumWidth();
}

int CvDrawnText::naturalWidth(const Gtk::Widget& widget) {
  if (!_prepared) prepare(widget, CvLookContext::of(widget));
  return _layout.naturalWidth();
}

int CvDrawnText::heightAt(const Gtk::Widget& widget, int width) {
  if (!_prepared) prepare(widget, CvLookContext::of(widget));
  return _layout.heightAt(width);
}

void CvDrawnText::paint(const Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr,
                        int width, int height) {
  // After the first use, the generation stored with the context is compared with the host's.
  // Without a host there is nothing to compare, and the looks stay as resolved.
  if (!_prepared) {
    prepare(widget, CvLookContext::of(widget));
  } else if (const CvThemeHost* host = CvThemeHost::of(widget);
             host != nullptr && host->generation() != _context.generation) {
    // A new theme whose CSS left this widget's style as it was: no style update told.
    if (restyle(widget) == Change::shape) const_cast<Gtk::Widget&>(widget).queue_resize();
  }
  _layout.paint(cr, width, height);
  const Theme* theme = nullptr;
  for (std::size_t i = 0; i < _parts.size(); ++i) {
    if (!_parts[i].bar && !_parts[i].rule) continue;
    // Looked up at most once a paint, and only for a block that has a bar or a rule.
    if (theme == nullptr) theme = &cvThemeOf(widget);
    const TextBlockLayout::Area a = _layout.partArea(i, width, height);
    if (_parts[i].rule) {
      // Resolved at each paint rather than kept, with the style's text colour from the stored
      // context.
      const TextInk ink = _parts[i].rule->resolve(*theme, _context.color);
      cr->save();
      cr->set_source_rgba(ink.r, ink.g, ink.b, ink.a);
      cr->rectangle(a.x, a.y, a.width, a.height);
      cr->fill();
      cr->restore();
      continue;
    }
    // A part that gets here has a bar: the test above let through only bars and rules, and rules
    // have moved on.
    const double h = a.height, fraction = *_parts[i].bar;
    cr->save();
    cvRoundedRectPath(cr, a.x, a.y, a.width, h, h / 2);
    cvSetSource(cr, tokensOf(*theme).border);
    cr->fill();
    if (fraction > 0) {
      // The done part is never narrower than the bar is high, so its rounded ends keep their
      // shape: at 200 × 4, a fraction of 0.01 would be 2 pixels and is drawn as 4, while 0.5 gives
      // 100. At 0 only the trough shows.
      cvRoundedRectPath(cr, a.x, a.y, std::max(h, a.width * fraction), h, h / 2);
      cvSetSource(cr, theme->colors.primary);
      cr->fill();
    }
    cr->restore();
  }
}

// A title "Title" above a line of an icon, "4.5" and "Read" gives "Title" and "4.5 Read". Runs are
// joined by spaces, the parts after the first by line breaks, and bars and rules take no place in
// the order.
std::pair<std::string, std::string> CvDrawnText::accessibleText() const {
  std::vector<std::string> texts;
  for (const CvTextPart& p : _parts) {
    if (p.bar || p.rule) continue;
    if (p.runs.empty()) {
      texts.push_back(p.markup ? plainOf(p.text) : p.text);
      continue;
    }
    std::string line;
    for (const CvTextRun& run : p.runs) {
      if (run.box <= 0) line += (line.empty() ? "" : " ") + run.text;
    }
    texts.push_back(std::move(line));
  }
  if (texts.empty()) return {};
  std::string rest;
  for (std::size_t i = 1; i < texts.size(); ++i) rest += (rest.empty() ? "" : "\n") + texts[i];
  return {texts.front(), rest};
}

}  // namespace cv
