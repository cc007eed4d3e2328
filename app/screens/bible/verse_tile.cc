// The verse tile widget.
#include "screens/bible/verse_tile.h"

#include <algorithm>
#include <cmath>

#include "widgets/frame_ticks.h"
#include "widgets/highlight_palette_model.h"

namespace cv {
namespace {

// Shows one verse as a rounded fill and outline painted under its text, and turns presses into
// taps or hold reports. The constructor and update() both bring the tags and the VerseBox up to
// date before apply(), which puts in either the paragraph or a parallel body holding that same
// paragraph. A changed fill goes through startFade(), whose ticks move _fadeT while on_draw()
// reads paintedFill(). The three gestures share _held and _holdEnded: a press clears them, a long
// press sets _held, and the release and drag handlers decide by them.
constexpr int kTextInset = 8;  // outline (1.5) plus the fill box's padding (6), rounded

// A missing side borrows the other side's colour at alpha 0, so a fade in or out changes only the
// alpha and never passes through black. From none to an opaque colour at t 0.5, the result is that
// colour at alpha 0.5.
Rgba lerp(const std::optional<Rgba>& a, const std::optional<Rgba>& b, double t) {
  const Rgba from = a ? *a : Rgba{b ? b->rgb : Rgb{}, 0.0};
  const Rgba to = b ? *b : Rgba{from.rgb, 0.0};
  return Rgba{from.rgb.lerp(to.rgb, t), from.alpha + (to.alpha - from.alpha) * t};
}

void roundedPath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h,
                 double top, double bottom) {
  // A new sub-path keeps cairo from drawing a line from an earlier current point to the first arc;
  // the straight sides come from cairo joining one arc to the next.
  cr->begin_new_sub_path();
  cr->arc(x + w - top, y + top, top, -M_PI / 2, 0);
  cr->arc(x + w - bottom, y + h - bottom, bottom, 0, M_PI / 2);
  cr->arc(x + bottom, y + h - bottom, bottom, M_PI / 2, M_PI);
  cr->arc(x + top, y + top, top, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

void source(const Cairo::RefPtr<Cairo::Context>& cr, const Rgba& c) {
  cr->set_source_rgba(c.rgb.r / 255.0, c.rgb.g / 255.0, c.rgb.b / 255.0, c.alpha);
}

ParallelVerseInputs parallelInputs(const VerseTileInputs& t, const Theme&) {
  ParallelVerseInputs p;
  p.secondText = t.secondText.value_or(std::u16string());
  p.label = t.secondLabel.value_or(std::string());
  p.stacked = t.stacked;
  p.fontFamily = t.fontFamily;
  if (t.highlight && t.highlight->style != HighlightStyle::fill) {
    p.decoration = t.highlight->style;
    p.decorationColor = highlightSwatch(t.highlight->color);
  }
  p.redRanges = t.secondRedRanges;
  p.italicRanges = t.secondItalicRanges;
  return p;
}

}  // namespace

VerseTile::VerseTile(VerseTileInputs inputs, const Theme& theme, double textScale)
    : _inputs(std::move(inputs)) {
  set_name("verseTile");
  // Its own window, so presses anywhere on the box (inset included) reach its gestures.
  set_visible_window(true);
  set_above_child(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK);
  _paragraph.set_name("verseParagraph");
  _tags.retag(_inputs);
  _box = verseBox(_inputs, theme);
  // _fadeT starts at 1, so paintedFill() returns this value at once and a new tile shows its fill
  // without a fade.
  _fadeTo = _box.fill;
  apply(theme, textScale);

  _press = Gtk::GestureMultiPress::create(*this);
  _press->set_propagation_phase(Gtk::PHASE_BUBBLE);
  _press->signal_pressed().connect([this](int, double, double) {
    _held = false;
    _holdEnded = false;
  });
  _press->signal_released().connect([this](int, double x, double y) {
    // A release after the long press fired ends a hold, so it must not also run the tap.
    if (!_held) tapAt(x, y);
  });
  _longPress = Gtk::GestureLongPress::create(*this);
  _longPress->set_propagation_phase(Gtk::PHASE_BUBBLE);
  _longPress->signal_pressed().connect([this](double x, double y) { onLongPress(x, y); });
  // The long press stops reporting once it fired; the drag reports the motion after it.
  _drag = Gtk::GestureDrag::create(*this);
  _drag->set_propagation_phase(Gtk::PHASE_BUBBLE);
  _drag->signal_drag_update().connect([this](double dx, double dy) { onDragUpdate(dx, dy); });
  _drag->signal_drag_end().connect([this](double, double) { onDragEnd(); });
  // A cancelled sequence has to end the hold too; _holdEnded keeps the end from being reported
  // twice.
  _drag->signal_cancel().connect([this](GdkEventSequence*) { onDragEnd(); });
}

VerseTile::~VerseTile() {
  // The tick callback captures this, so the fade is stopped before the tile goes away.
  _fade.cancel();
  _tags.release();
}

void VerseTile::update(VerseTileInputs inputs, const Theme& theme, double textScale) {
  // The tags must be settled before the inputs are moved from below, and before apply() builds the
  // paragraph from both.
  if (_tags.needsRetag(inputs)) {
    _tags.retag(inputs);
  } else {
    _tags.update(inputs);
  }
  _inputs = std::move(inputs);
  const VerseBox box = verseBox(_inputs, theme);
  // The comparison is with the last target, not the colour painted now, so an update that keeps
  // the fill leaves a running fade alone.
  if (box.fill != _box.fill) startFade(box.fill);
  _box = box;
  apply(theme, textScale);
  queue_draw();
}

std::optional<RichText> VerseTile::paragraphFor(const VerseTileInputs& inputs, const Theme& theme) {
  if (inputs.secondText) return std::nullopt;
  VerseTags tags;
  tags.retag(inputs);
  return verseParagraph(inputs, tags, theme);
}

double VerseTile::heightFor(const RichText& paragraph, double textScale, int width, RichMeasure& measure) {
  // The text gets the width left inside the margins that apply() sets, and at least 1. At width
  // 300 it is measured at 284; a text height of 40.2 then gives 41 + 16 = 57.
  const RichMeasure::Size size = measure.size(paragraph, std::max(1, width - 2 * kTextInset), textScale);
  return std::ceil(size.height) + 2 * kTextInset;
}

void VerseTile::apply(const Theme& theme, double textScale) {
  _paragraph.setText(verseParagraph(_inputs, _tags, theme), textScale);
  Gtk::Widget* body = &_paragraph;
  if (_inputs.secondText) {
    if (!_parallel) {
      // A GTK widget has one parent at a time, so the paragraph leaves the tile before the
      // parallel body takes it in.
      if (_paragraph.get_parent()) _paragraph.get_parent()->remove(_paragraph);
      _parallel = std::make_unique<ParallelVerse>(_paragraph, parallelInputs(_inputs, theme),
                                                  theme, textScale);
    } else {
      _parallel->update(parallelInputs(_inputs, theme), theme, textScale);
    }
    body = _parallel.get();
  } else if (_parallel) {
    // Going back to a single text, the parallel body leaves the tile first and then gives up the
    // paragraph, so that the paragraph is free to become the child again before the body is
    // destroyed.
    remove();
    _parallel->remove(_paragraph);
    _parallel.reset();
  }
  if (get_child() != body) {
    if (get_child()) remove();
    if (body->get_parent()) body->get_parent()->remove(*body);
    add(*body);
  }
  body->set_margin_start(kTextInset);
  body->set_margin_end(kTextInset);
  body->set_margin_top(kTextInset);
  body->set_margin_bottom(kTextInset);
  body->show_all();
}

void VerseTile::startFade(std::optional<Rgba> to) {
  // Read before the fields below change: a fade that interrupts another starts from the colour on
  // screen and does not jump.
  _fadeFrom = paintedFill();
  _fadeTo = to;
  _fadeT = 0;
  // The negative start makes the next tick set the clock, so a callback that is already running
  // can be reused for the new fade. With kFadeMs at 250, a frame 125 ms after that tick gives
  // _fadeT 0.5.
  _fadeStart = -1;
  if (_fade.active()) return;
  _fade = frameTicks(*this, [this](double frameMs) {
    if (_fadeStart < 0) _fadeStart = frameMs;
    _fadeT = std::clamp((frameMs - _fadeStart) / kFadeMs, 0.0, 1.0);
    queue_draw();
    return _fadeT < 1.0;
  });
}

std::optional<Rgba> VerseTile::paintedFill() const {
  if (_fadeT >= 1.0) return _fadeTo;
  if (!_fadeFrom && !_fadeTo) return std::nullopt;
  return lerp(_fadeFrom, _fadeTo, _fadeT);
}

bool VerseTile::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double o = VerseBox::kOutline;
  if (const auto fill = paintedFill(); fill && fill->alpha > 0) {
    // The fill is inset by the whole outline width, so the outline drawn below does not cover it.
    roundedPath(cr, o, o, w - 2 * o, h - 2 * o, _box.radiusTop, _box.radiusBottom);
    source(cr, *fill);
    cr->fill();
  }
  if (_box.outlineSides) {
    // A stroke is centred on its path, so half a line width of inset keeps the whole line inside
    // the tile.
    const double x0 = o / 2, y0 = o / 2, x1 = w - o / 2, y1 = h - o / 2;
    const double rt = _box.radiusTop, rb = _box.radiusBottom;
    source(cr, _box.outlineColor);
    cr->set_line_width(o);
    cr->begin_new_path();
    if (_box.outlineTop) {
      cr->move_to(x0, y0 + rt);
      cr->arc(x0 + rt, y0 + rt, rt, M_PI, 3 * M_PI / 2);
      cr->arc(x1 - rt, y0 + rt, rt, 3 * M_PI / 2, 2 * M_PI);
    } else {
      // An open top or bottom runs to the tile's very edge with no corner, so the sides of tiles
      // stacked without a gap meet as one outline. With both open, only the two vertical sides are
      // drawn.
      cr->move_to(x1, 0);
    }
    if (_box.outlineBottom) {
      cr->arc(x1 - rb, y1 - rb, rb, 0, M_PI / 2);
      cr->arc(x0 + rb, y1 - rb, rb, M_PI / 2, M_PI);
    } else {
      cr->line_to(x1, h);
      // The move leaves the bottom edge undrawn and carries on with the left side.
      cr->move_to(x0, h);
    }
    if (_box.outlineTop) {
      cr->line_to(x0, y0 + rt);
    } else {
      cr->line_to(x0, 0);
    }
    cr->stroke();
  }
  // The base class draws the child, so it comes last to put the text over the fill and outline.
  return Gtk::EventBox::on_draw(cr);
}

void VerseTile::tapAt(double x, double y) {
  int px = 0, py = 0;
  // The paragraph is inside the tile in both layouts, so the same translation serves the single
  // and the split view. A tagged run under the point takes the tap, and onTap is then not called.
  if (translate_coordinates(_paragraph, static_cast<int>(x), static_cast<int>(y), px, py)) {
    if (TapHandler handler = _paragraph.tapHandlerAt(px, py)) {
      (*handler)();
      return;
    }
  }
  if (_inputs.onTap) _inputs.onTap();
}

ReaderPoint VerseTile::toplevel(double x, double y) const {
  int tx = 0, ty = 0;
  auto* self = const_cast<VerseTile*>(this);
  if (Gtk::Widget* top = self->get_toplevel(); top && self->translate_coordinates(*top, 0, 0, tx, ty)) {
    // Adds the tile's origin in the toplevel: a point at 5, 10 in a tile at 20, 300 becomes 25,
    // 310. If the translation fails, the tile's own coordinates are returned.
    return ReaderPoint{x + tx, y + ty};
  }
  return ReaderPoint{x, y};
}

void VerseTile::onLongPress(double x, double y) {
  _held = true;
  _holdEnded = false;
  _holdX = x;
  _holdY = y;
  if (_inputs.onLongPressStart) _inputs.onLongPressStart(toplevel(x, y));
}

void VerseTile::onDragUpdate(double dx, double dy) {
  // Movement before the long press fires is not part of a hold and is not reported.
  if (!_held || _holdEnded) return;
  double sx = 0, sy = 0;
  _drag->get_start_point(sx, sy);
  // The gesture gives offsets from where the drag began, so the start point is added to get the
  // pointer's present place.
  if (_inputs.onDragUpdate) _inputs.onDragUpdate(toplevel(sx + dx, sy + dy));
}

void VerseTile::onDragEnd() {
  if (!_held || _holdEnded) return;
  _holdEnded = true;
  if (_inputs.onDragEnd) _inputs.onDragEnd();
}

}  // namespace cv
