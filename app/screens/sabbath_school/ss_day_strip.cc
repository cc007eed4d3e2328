// The day reader's strip of the week's days.
#include "screens/sabbath_school/ss_day_strip.h"

#include <gdk/gdkkeysyms.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "screens/sabbath_school/ss_views.h"
#include "theme.h"
#include "widgets/cv_drawing_cache.h"
#include "widgets/cv_paint.h"
#include "widgets/cv_sideways_wheel.h"

namespace cv {
namespace {

constexpr int kCellWidth = 46;     // px, the least
constexpr int kCellHeight = 58;    // px, the least
constexpr int kGap = 8;            // px between cells
constexpr int kLineGap = 2;        // px between the label and the number
constexpr double kWheelStep = 40;  // px a wheel notch scrolls

int pixels(int pango) { return static_cast<int>(std::ceil(pango / double(PANGO_SCALE))); }

// A layout of `text` in the widget's font at a fixed size (px, whatever the text scale), kept in
// the drawing cache for that font: every day page of a week shows the same names and numbers,
// and shaping them costs far more than drawing them. The layouts stand on contexts of their own,
// set as the widget's was, so a later restyle of the widget never changes them. Main thread only.
Glib::RefPtr<Pango::Layout> fixedLayout(const Gtk::Widget& widget, const std::string& text,
                                        double size, int weight, double letterSpacing) {
  PangoContext* given = const_cast<Gtk::Widget&>(widget).get_pango_context()->gobj();
  const cairo_font_options_t* options = pango_cairo_context_get_font_options(given);
  char* font = pango_font_description_to_string(pango_context_get_font_description(given));
  const char* language = pango_language_to_string(pango_context_get_language(given));
  // The font map's address tells one map from another: every entry whose key names it holds it
  // (through its context), so the address is not reused while a key names it.
  const std::string fontKey =
      "ssStrip|" +
      std::to_string(reinterpret_cast<std::uintptr_t>(pango_context_get_font_map(given))) + '|' +
      font + '|' + std::to_string(pango_cairo_context_get_resolution(given)) + '|' +
      std::to_string(options ? cairo_font_options_hash(options) : 0) + '|' +
      (language ? language : "") + '|' + std::to_string(int(pango_context_get_base_dir(given)));
  g_free(font);
  CvDrawingCache& cache = CvDrawingCache::app();
  const std::string key = fontKey + '\n' + text + '\n' + std::to_string(size) + '|' +
                          std::to_string(weight) + '|' + std::to_string(letterSpacing);
  return cache.layout(key, [&] {
    const Glib::RefPtr<Pango::Context> own = cache.context(fontKey, [&] {
      auto made = Glib::wrap(pango_font_map_create_context(pango_context_get_font_map(given)));
      pango_context_set_font_description(made->gobj(), pango_context_get_font_description(given));
      pango_context_set_language(made->gobj(), pango_context_get_language(given));
      pango_context_set_base_dir(made->gobj(), pango_context_get_base_dir(given));
      pango_cairo_context_set_resolution(made->gobj(), pango_cairo_context_get_resolution(given));
      pango_cairo_context_set_font_options(made->gobj(), options);
      return made;
    });
    Glib::RefPtr<Pango::Layout> layout = Pango::Layout::create(own);
    layout->set_text(text);
    Pango::AttrList attrs;
    auto sizeAttr = Pango::Attribute::create_attr_size_absolute(
        static_cast<int>(std::lround(size * PANGO_SCALE)));
    attrs.insert(sizeAttr);
    auto weightAttr = Pango::Attribute::create_attr_weight(Pango::Weight(weight));
    attrs.insert(weightAttr);
    if (letterSpacing > 0) {
      auto spacing = Pango::Attribute::create_attr_letter_spacing(
          static_cast<int>(letterSpacing * PANGO_SCALE));
      attrs.insert(spacing);
    }
    layout->set_attributes(attrs);
    return layout;
  });
}

// A cell's frame: the selected day's lit one, a past or present day's line, a future day's dash.
enum class Frame { selected, solid, dashed };

void drawFrame(const Cairo::RefPtr<Cairo::Context>& cr, Frame frame, double w, double h) {
  if (frame == Frame::selected) {
    cvRoundedRectPath(cr, 0.75, 0.75, w - 1.5, h - 1.5, 12);
    cr->set_source_rgba(1, 1, 1, 0.16);
    cr->fill_preserve();
    cvSetSource(cr, kSsLight);
    cr->set_line_width(1.5);
    cr->stroke();
    return;
  }
  cvRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 12);
  cvSetSource(cr, kSsDimmed, 0.65);
  cr->set_line_width(1);
  // A future day's frame is dashed: 4 of line, 3 of gap.
  if (frame == Frame::dashed) cr->set_dash(std::vector<double>{4, 3}, 0);
  cr->stroke();
}

// A frame drawn once per size and device scale and kept in the drawing cache: every day page of
// a week draws the same seven, and a stroke (a dashed one most) costs far more than copying its
// pixels. Its colours are constants.
Cairo::RefPtr<Cairo::Surface> framed(Frame frame, int w, int h, int scale) {
  const CvDrawingCache::SurfaceKey key{"ssStripFrame|" + std::to_string(int(frame)), w, h, scale};
  return CvDrawingCache::app().surface(key, [&] {
    auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w * scale, h * scale);
    cairo_surface_set_device_scale(image->cobj(), scale, scale);
    drawFrame(Cairo::Context::create(image), frame, w, h);
    return CvDrawingCache::Surface(image);
  });
}

}  // namespace

SsDayStrip::SsDayStrip(std::vector<SsStripCell> cells, std::function<void(int)> onSelect)
    : _cells(std::move(cells)), _onSelect(std::move(onSelect)) {
  set_name("ss-day-strip");
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::SCROLL_MASK |
             Gdk::SMOOTH_SCROLL_MASK | Gdk::KEY_PRESS_MASK);
  const auto selected =
      std::find_if(_cells.begin(), _cells.end(), [](const SsStripCell& c) { return c.selected; });
  _focus = selected == _cells.end() ? 0 : static_cast<int>(selected - _cells.begin());
}

void SsDayStrip::activateCell(int index) {
  if (index < 0 || index >= cellCount()) return;
  if (_onSelect) _onSelect(index);
}

void SsDayStrip::_layOut() const {
  if (_texts.size() == _cells.size()) return;
  _texts.clear();
  _lefts.clear();
  _rowWidth = 0;
  const CvTextStyle kicker = cvKickerStyle(kSsLight);
  for (const SsStripCell& cell : _cells) {
    Texts t;
    t.label = fixedLayout(*this, cell.label, kicker.size, kicker.weight, kicker.letterSpacing);
    t.number = fixedLayout(*this, cell.number, 17, 700, 0);
    int lw = 0, lh = 0, nw = 0, nh = 0;
    t.label->get_size(lw, lh);
    t.number->get_size(nw, nh);
    t.width = std::max({kCellWidth, pixels(lw), pixels(nw)});
    if (!_lefts.empty()) _rowWidth += kGap;
    _lefts.push_back(_rowWidth);
    _rowWidth += t.width;
    _texts.push_back(std::move(t));
  }
}

Gtk::SizeRequestMode SsDayStrip::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
}

void SsDayStrip::get_preferred_width_vfunc(int& minimum, int& natural) const {
  _layOut();
  natural = _rowWidth;
  minimum = std::min(natural, kCellWidth);
}

void SsDayStrip::get_preferred_height_vfunc(int& minimum, int& natural) const {
  _layOut();
  int tallest = kCellHeight;
  for (const Texts& t : _texts) {
    int lw = 0, lh = 0, nw = 0, nh = 0;
    t.label->get_size(lw, lh);
    t.number->get_size(nw, nh);
    tallest = std::max(tallest, pixels(lh) + kLineGap + pixels(nh));
  }
  minimum = natural = _cells.empty() ? 0 : tallest;
}

void SsDayStrip::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  _scrollTo(_offset);
}

double SsDayStrip::_maxOffset() const {
  _layOut();
  return std::max(0, _rowWidth - get_allocated_width());
}

void SsDayStrip::_scrollTo(double offset) {
  offset = std::clamp(offset, 0.0, _maxOffset());
  if (offset == _offset) return;
  _offset = offset;
  queue_draw();
}

void SsDayStrip::_reveal(int index) {
  const Gdk::Rectangle box = cellBox(index);
  if (box.get_x() < 0) {
    _scrollTo(_offset + box.get_x());
  } else if (box.get_x() + box.get_width() > get_allocated_width()) {
    _scrollTo(_offset + box.get_x() + box.get_width() - get_allocated_width());
  }
}

Gdk::Rectangle SsDayStrip::cellBox(int index) const {
  _layOut();
  if (index < 0 || index >= cellCount()) return {};
  const int x = _lefts[std::size_t(index)] - static_cast<int>(std::lround(_offset));
  return Gdk::Rectangle(x, 0, _texts[std::size_t(index)].width, get_allocated_height());
}

int SsDayStrip::_cellAt(double x, double y) const {
  if (y < 0 || y >= get_allocated_height()) return -1;
  for (int i = 0; i < cellCount(); ++i) {
    const Gdk::Rectangle box = cellBox(i);
    if (x >= box.get_x() && x < box.get_x() + box.get_width()) return i;
  }
  return -1;
}

bool SsDayStrip::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _layOut();
  const double h = get_allocated_height();
  for (int i = 0; i < cellCount(); ++i) {
    const SsStripCell& cell = _cells[std::size_t(i)];
    const Texts& t = _texts[std::size_t(i)];
    const Gdk::Rectangle box = cellBox(i);
    const double w = box.get_width();
    if (box.get_x() + w < 0 || box.get_x() > get_allocated_width()) continue;
    cr->save();
    cr->translate(box.get_x(), 0);
    const Frame frame = cell.selected                 ? Frame::selected
                        : cell.when == SsWhen::future ? Frame::dashed
                                                      : Frame::solid;
    cr->set_source(
        framed(frame, box.get_width(), static_cast<int>(h), std::max(1, get_scale_factor())), 0, 0);
    cr->rectangle(0, 0, w, h);
    cr->fill();
    // The label over the number, the pair centred in the frame.
    int lw = 0, lh = 0, nw = 0, nh = 0;
    t.label->get_size(lw, lh);
    t.number->get_size(nw, nh);
    const double top = std::floor((h - (pixels(lh) + kLineGap + pixels(nh))) / 2);
    const bool strong = cell.selected || cell.when != SsWhen::future;
    cvSetSource(cr, cell.selected ? kSsLight : kSsDimmed);
    cr->move_to(std::floor((w - lw / double(PANGO_SCALE)) / 2), top);
    t.label->show_in_cairo_context(cr);
    cvSetSource(cr, strong ? kSsLight : kSsDimmed);
    cr->move_to(std::floor((w - nw / double(PANGO_SCALE)) / 2), top + pixels(lh) + kLineGap);
    t.number->show_in_cairo_context(cr);
    cr->restore();
    if (i == _focus && has_visible_focus()) {
      get_style_context()->render_focus(cr, box.get_x() + 1, 1, w - 2, h - 2);
    }
  }
  return true;
}

bool SsDayStrip::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  _pressed = _cellAt(event->x, event->y);
  if (_pressed < 0) return false;
  _focus = _pressed;
  grab_focus();
  queue_draw();
  return true;
}

bool SsDayStrip::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || _pressed < 0) return false;
  const int pressed = _pressed;
  _pressed = -1;
  if (_cellAt(event->x, event->y) == pressed) activateCell(pressed);
  return true;
}

bool SsDayStrip::on_scroll_event(GdkEventScroll* event) {
  if (_maxOffset() <= 0) return false;
  const double before = _offset;
  _scrollTo(_offset + cvSidewaysWheelNotches(*event) * kWheelStep);
  return _offset != before;
}

bool SsDayStrip::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: activateCell(_focus); return true;
    default: return Gtk::DrawingArea::on_key_press_event(event);
  }
}

bool SsDayStrip::on_focus(Gtk::DirectionType direction) {
  if (_cells.empty()) return false;
  const bool back = direction == Gtk::DIR_TAB_BACKWARD || direction == Gtk::DIR_LEFT;
  const bool along = back || direction == Gtk::DIR_TAB_FORWARD || direction == Gtk::DIR_RIGHT;
  if (!is_focus()) {
    // Coming in: the first cell forwards, the last backwards, the selected one up or down.
    if (along) _focus = back ? cellCount() - 1 : 0;
    grab_focus();
  } else {
    const int next = _focus + (back ? -1 : 1);
    if (!along || next < 0 || next >= cellCount()) return false;
    _focus = next;
  }
  _reveal(_focus);
  queue_draw();
  return true;
}

// A new style or screen may bring another font: the texts are laid out again.
void SsDayStrip::on_style_updated() {
  Gtk::DrawingArea::on_style_updated();
  _forgetTexts();
}

void SsDayStrip::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::DrawingArea::on_screen_changed(previous);
  _forgetTexts();
}

void SsDayStrip::_forgetTexts() {
  if (_texts.empty()) return;
  _texts.clear();
  queue_resize();
}

}  // namespace cv
