// The hymn presentation and its slide pager.
#include "screens/hymns/hymn_presentation_screen.h"

#include <algorithm>
#include <cmath>

#include "app_state.h"
#include "l10n.h"
#include "platform/immersive_mode_gtk.h"
#include "platform/text.h"
#include "screens/hymns/hymn_views.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_paint.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_wrap_label.h"
#include "widgets/frame_ticks.h"

namespace cv {
namespace {

// Shows a hymn's sections as slides on black, turned by key, tap, drag or scroll. The screen keeps
// the current index and handles input; SlidePager keeps the slides, a fractional position and the
// animation, and reports back through signals. A turn goes through go() or _settle() to
// settleTo(), while a running drag sets the position directly. Layout goes from a size to a
// SlideGeometry, then to styles and margins, then to a body size for each slide that suits the
// band left over. gSettleMs is shared by all screens, and 0 makes turns instant.
int gSettleMs = 220;

// A fling at least this fast (pixels per second) turns to the next slide in its direction.
constexpr double kFlingSpeed = 400;
// Horizontal touchpad scroll units to pixels.
constexpr double kScrollPixels = 20;

// Colours and alpha run from 0 to 1; the default is opaque white, for text on the black page.
struct TextLook {
  std::optional<std::string> family;
  double px = 14;
  int weight = 400;
  bool italic = false;
  double red = 1, green = 1, blue = 1, alpha = 1;
  double letterSpacing = 0;  // pixels
  double lineHeight = 0;     // multiple of the size; 0 for the font's own
};

// Sets the label's whole text in `look`, sizes in pixels (Pango absolute).
void setLook(Gtk::Label& label, const TextLook& look) {
  // The list takes over each inserted attribute, the font attribute copies the description, and
  // the label holds its own reference to the list, so both the description and the list are
  // released here.
  PangoAttrList* list = pango_attr_list_new();
  PangoFontDescription* font = pango_font_description_new();
  if (look.family) pango_font_description_set_family(font, look.family->c_str());
  // An absolute size is not multiplied by the font resolution, so the text scale counts only where
  // callers have multiplied it in.
  pango_font_description_set_absolute_size(font, look.px * PANGO_SCALE);
  pango_font_description_set_weight(font, static_cast<PangoWeight>(look.weight));
  if (look.italic) pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
  pango_attr_list_insert(list, pango_attr_font_desc_new(font));
  pango_font_description_free(font);
  const auto channel = [](double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535); };
  pango_attr_list_insert(list, pango_attr_foreground_new(channel(look.red), channel(look.green), channel(look.blue)));
  pango_attr_list_insert(list, pango_attr_foreground_alpha_new(channel(look.alpha)));
  if (look.letterSpacing > 0) {
    pango_attr_list_insert(list, pango_attr_letter_spacing_new(static_cast<int>(look.letterSpacing * PANGO_SCALE)));
  }
  if (look.lineHeight > 0) pango_attr_list_insert(list, pango_attr_line_height_new(look.lineHeight));
  // No attribute has a range set, so each covers the whole text and stays right when the text is
  // replaced, as the counter's is.
  gtk_label_set_attributes(label.gobj(), list);
  pango_attr_list_unref(list);
}

// The height of `text` on one line in `look`, pixels.
double lineHeight(Gtk::Widget& context, const std::string& text, const TextLook& look) {
  // The probe label is never shown: it only turns the look into an attribute list, so the measured
  // layout matches a label styled by setLook.
  Gtk::Label probe(text);
  setLook(probe, look);
  Glib::RefPtr<Pango::Layout> layout = context.create_pango_layout(text);
  Pango::AttrList attrs = probe.get_attributes();
  layout->set_attributes(attrs);
  int w = 0, h = 0;
  layout->get_pixel_size(w, h);
  return h;
}

TextLook headerLook(double labelSize) {
  TextLook look;
  look.px = labelSize;
  look.weight = 700;
  look.alpha = 0.54;
  return look;
}

TextLook counterLook(double scale) {
  TextLook look;
  look.px = 14 * scale;
  look.alpha = 0.38;
  return look;
}

// One slide: its label over its text, centred; the pager places it.
class Slide : public Gtk::Box {
 public:
  explicit Slide(const HymnSection& section) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), chorus(section.kind() == "chorus") {
    set_name(chorus ? "slideChorus" : "slideVerse_" + std::to_string(section.number()));
    label.set_text(text::toU8(text::toUpper(text::toU16(
        chorus ? L::get("chorus") : L::get("verse") + " " + std::to_string(section.number())))));
    label.set_name("slideLabel");
    body.set_text(text::toU8(section.text()));
    body.set_name("slideText");
    body.set_justify(Gtk::JUSTIFY_CENTER);
    body.set_line_wrap(true);
    body.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    pack_start(label, Gtk::PACK_SHRINK);
    pack_start(body, Gtk::PACK_SHRINK);
    show_all();
  }

  // The geometry's look, the text at `bodyPx` (pixels, the text scale applied).
  void apply(const SlideGeometry& g, const std::optional<std::string>& family, double scale, double bodyPx) {
    set_margin_start(28);
    set_margin_end(28);
    set_spacing(static_cast<int>(std::lround(g.gap)));
    TextLook l;
    l.px = g.labelSize * scale;
    l.weight = 700;
    l.letterSpacing = 2 * scale;
    if (chorus) {
      l.red = 1.0, l.green = 0.76, l.blue = 0.03;  // amber
    } else {
      l.red = 0.30, l.green = 0.71, l.blue = 0.67;  // teal
    }
    setLook(label, l);
    // Stored first because setBodySize reads it.
    _family = family;
    setBodySize(bodyPx);
  }

  void setBodySize(double px) {
    // _bodyPx starts at -1, which no real size equals, so the first call gets through and styles
    // the text.
    if (px == _bodyPx) return;
    _bodyPx = px;
    TextLook b;
    b.family = _family;
    b.px = px;
    b.weight = 600;
    b.italic = chorus;
    b.lineHeight = 1.5;
    setLook(body, b);
  }
  double bodySize() const { return _bodyPx; }

  // The slide's height at `width` with its text at `px`.
  double heightAt(int width, double px) {
    // Measuring changes the slide: the text is left at `px`, so a caller trying several sizes has
    // to set the final one itself.
    setBodySize(px);
    int minimum = 0, natural = 0;
    get_preferred_height_for_width(width, minimum, natural);
    return natural;
  }

  const bool chorus;
  Gtk::Label label;
  CvWrapLabel body;

 private:
  std::optional<std::string> _family;
  double _bodyPx = -1;
};

}  // namespace

// ---- SlidePager

SlidePager::SlidePager() {
  // The pager needs a window of its own to clip slides that are partly outside it; on_realize
  // creates it.
  set_has_window(true);
  set_name("slidePager");
}

SlidePager::~SlidePager() {
  _destroyHook.disconnect();
  _releaseChildren();
}

void SlidePager::_releaseChildren() {
  // The animation goes first, since a step would place slides that are being released.
  _stopTick();
  for (std::unique_ptr<Gtk::Widget>& slide : _slides) {
    // Detached before they are destroyed: a slide that dies while parented would be removed
    // through on_remove, which changes _slides in the middle of the clear.
    if (slide && slide->get_parent() == this) slide->unparent();
  }
  _slides.clear();
}

void SlidePager::_stopTick() { _tick.cancel(); }

void SlidePager::setSlides(std::vector<std::unique_ptr<Gtk::Widget>> slides) {
  _releaseChildren();
  _slides = std::move(slides);
  _scrollY.assign(_slides.size(), 0);
  _overflow.assign(_slides.size(), 0);
  for (std::unique_ptr<Gtk::Widget>& slide : _slides) {
    // Before realization there is no window yet; on_realize then hands it to the slides.
    if (_window) slide->set_parent_window(_window);
    slide->set_parent(*this);
  }
  // Back to the first slide without a page-changed signal, so a listener has to reset its own
  // index.
  _position = 0;
  _page = 0;
  queue_resize();
}

void SlidePager::setPosition(double position) {
  const double last = std::max(0, count() - 1);
  _position = std::clamp(position, 0.0, last);
  // The page changes halfway between slides: 1.4 counts as page 1 and 1.5 as page 2. The signal
  // fires only when that number changes, not on each move.
  const int page = static_cast<int>(std::lround(_position));
  if (page != _page) {
    _page = page;
    _pageChanged.emit(page);
  }
  _place();
}

void SlidePager::settleTo(int page, int ms) {
  _stopTick();
  page = std::clamp(page, 0, std::max(0, count() - 1));
  // An unrealized pager gets no frames, so it jumps; settled is emitted all the same, so listeners
  // can treat both cases alike.
  if (ms <= 0 || !get_realized()) {
    setPosition(page);
    _settled.emit(page);
    return;
  }
  _from = _position;
  _to = page;
  // Marks the start as unknown; the first frame's own time fills it in, so a delay before that
  // frame does not shorten the animation.
  _start = -1;
  _duration = ms;
  _tick = frameTicks(*this, [this](double frameMs) { return _step(frameMs); });
}

bool SlidePager::_step(double frameMs) {
  if (_start < 0) _start = frameMs;
  const double t = std::clamp((frameMs - _start) / _duration, 0.0, 1.0);
  // A cubic ease-out: halfway through the time, t = 0.5 gives 1 - 0.125 = 0.875 of the way.
  const double eased = 1 - std::pow(1 - t, 3);
  setPosition(_from + (_to - _from) * eased);
  if (t < 1) return true;
  // Settled: no longer settling() for the listeners, which may start another settle.
  _tick.cancel();
  _settled.emit(static_cast<int>(std::lround(_to)));
  return false;
}

// A slide of 900 pixels in a band of 600 has 300 to scroll: from 280, a step of 60 stops at 300
// and returns true, and the next returns false. The result tells the event handler whether
// anything moved.
bool SlidePager::scrollSlide(double dy) {
  const int page = static_cast<int>(std::lround(_position));
  if (page < 0 || page >= count()) return false;
  const int width = get_allocated_width();
  int minimum = 0, natural = 0;
  _slides[static_cast<std::size_t>(page)]->get_preferred_height_for_width(width, minimum, natural);
  const double room = std::max(0, natural - get_allocated_height());
  if (room <= 0) return false;
  double& y = _scrollY[static_cast<std::size_t>(page)];
  const double before = y;
  y = std::clamp(y + dy, 0.0, room);
  if (y != before) _place();
  return y != before;
}

void SlidePager::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  for (std::unique_ptr<Gtk::Widget>& slide : _slides) {
    if (slide) callback(slide->gobj(), data);
  }
}

void SlidePager::on_add(Gtk::Widget*) { g_debug("SlidePager takes its slides from setSlides"); }

void SlidePager::on_remove(Gtk::Widget* widget) {
  if (widget == nullptr || widget->get_parent() != this) return;
  widget->unparent();
  for (std::unique_ptr<Gtk::Widget>& slide : _slides) {
    if (slide.get() == widget) (void)slide.release();  // its owner is destroying it
  }
  std::erase_if(_slides, [](const std::unique_ptr<Gtk::Widget>& s) { return !s; });
}

// G_TYPE_NONE tells GTK that the container takes no children through add().
GType SlidePager::child_type_vfunc() const { return G_TYPE_NONE; }

void SlidePager::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 1;
  natural = 400;
}

void SlidePager::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = 1;
  natural = 300;
}

void SlidePager::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  // Slides are placed relative to this window, so _place starts from 0, 0 wherever the pager sits.
  if (_window) _window->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(), allocation.get_height());
  _place();
}

void SlidePager::_place() {
  const int w = std::max(1, get_allocated_width());
  const int h = std::max(1, get_allocated_height());
  for (std::size_t i = 0; i < _slides.size(); ++i) {
    Gtk::Widget& slide = *_slides[i];
    // Distance from the view in slide widths. At position 1.25 and width 400, slide 1 is at -0.25
    // (x = -100), slide 2 at 0.75 (x = 300), and slide 0 at -1.25 is hidden.
    const double from = static_cast<double>(i) - _position;
    const bool near = std::abs(from) < 1;
    slide.set_child_visible(near);
    // A slide out of view is neither measured nor placed until a move brings it near, so
    // opening and styling lay out the slides in view only.
    if (!near) continue;
    int minimum = 0, natural = 0;
    slide.get_preferred_height_for_width(w, minimum, natural);
    const int height = std::max(natural, h);
    _overflow[i] = std::max(0, natural - h);
    _scrollY[i] = std::clamp(_scrollY[i], 0.0, static_cast<double>(_overflow[i]));
    // Content that fits is centred (the slide's box centres nothing itself: its own height is
    // its content's), else it starts at its scroll offset.
    const int top = natural <= h ? (h - natural) / 2 : -static_cast<int>(std::lround(_scrollY[i]));
    Gtk::Allocation a(static_cast<int>(std::lround(from * w)), top, w, natural <= h ? natural : height);
    slide.size_allocate(a);
  }
}

// Uses what _place last measured, so a slide that has not been near the view yet counts as not
// scrolling.
bool SlidePager::scrolls(int index) const {
  return index >= 0 && index < count() && _overflow[static_cast<std::size_t>(index)] > 0;
}

bool SlidePager::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The slides never paint outside the band, whoever draws the pager (an offscreen paint of
  // the window does not clip to its own window).
  cr->save();
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->clip();
  Gtk::Container::on_draw(cr);
  cr->restore();
  // A slide taller than the band shows that it scrolls: a slim bar at the right edge whose thumb
  // is the part in view.
  const int page = static_cast<int>(std::lround(_position));
  if (!scrolls(page)) return true;
  const double h = get_allocated_height();
  const double overflow = _overflow[static_cast<std::size_t>(page)];
  const double x = get_allocated_width() - 8.0, inset = 4, width = 4;
  const double track = h - 2 * inset;
  // For a band of 600 and an overflow of 300 the track is 592 and the thumb 592 * 600 / 900, about
  // 395; at offset 150 it sits halfway down its free travel. The division by overflow is valid
  // because scrolls() has ruled out 0.
  const double thumb = std::max(24.0, track * h / (h + overflow));
  const double top = inset + (track - thumb) * _scrollY[static_cast<std::size_t>(page)] / overflow;
  const auto bar = [&](double y, double length, double alpha) {
    cr->set_source_rgba(1, 1, 1, alpha);
    cvRoundedRectPath(cr, x, y, width, length, width / 2);
    cr->fill();
  };
  bar(inset, track, 0.12);
  bar(top, thumb, 0.45);
  return true;
}

void SlidePager::on_realize() {
  _window = cvRealizeOwnWindow(*this);
  // Slides set before realization were parented without a window; they need it before they are
  // realized themselves.
  for (std::unique_ptr<Gtk::Widget>& slide : _slides) slide->set_parent_window(_window);
}

void SlidePager::on_unrealize() {
  _stopTick();
  // The base class unrealizes the slides and destroys the window, so our reference is dropped
  // after it.
  Gtk::Container::on_unrealize();
  _window.reset();
}

// ---- HymnPresentationScreen

void HymnPresentationScreen::setSettleMs(int ms) { gSettleMs = std::max(0, ms); }
int HymnPresentationScreen::settleMs() { return gSettleMs; }

HymnPresentationScreen::HymnPresentationScreen(ScreenContext& context, int number, HymnText text)
    : _context(context),
      _hymnNumber(number),
      _text(std::move(text)),
      _slides(_text.sections()),
      _close(hymn_glyph::kClose, L::get("cancel"), CvIconFont::material, 24) {
  set_name("HymnPresentationScreen");
  set_visible_window(true);
  set_can_focus(true);
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
             Gdk::POINTER_MOTION_MASK);

  // A text without sections leaves _pager null, and the methods that move or style slides check
  // for that.
  if (!_slides.empty()) {
    _pager = Gtk::make_managed<SlidePager>();
    std::vector<std::unique_ptr<Gtk::Widget>> views;
    for (const HymnSection& section : _slides) views.push_back(std::make_unique<Slide>(section));
    _pager->setSlides(std::move(views));
    // A drag moves the index through page-changed as it crosses a halfway point; settled sets it
    // once more when the motion ends.
    _pager->signal_page_changed().connect([this](int page) {
      _index = page;
      _updateCounter();
    });
    _pager->signal_settled().connect([this](int page) {
      _index = page;
      _updateCounter();
    });
    _overlay.add(*_pager);
  } else {
    _empty.set_text("\u2014");
    _empty.set_name("slidesEmpty");
    TextLook dim;
    dim.px = 30;
    dim.alpha = 0.38;
    setLook(_empty, dim);
    _overlay.add(_empty);
  }

  _header.set_name("slidesHeader");
  _header.set_valign(Gtk::ALIGN_START);
  _header.set_margin_start(12);
  _header.set_margin_end(12);
  _number.set_name("slidesNumber");
  _number.set_text("#" + std::to_string(_hymnNumber));
  _header.pack_start(_number, Gtk::PACK_SHRINK);
  _close.set_name("slidesClose");
  _close.set_can_focus(false);
  _close.icon().setColor(Rgb{255, 255, 255});
  _close.set_opacity(0.7);
  _close.signal_clicked().connect([this] { close(); });
  _header.pack_end(_close, Gtk::PACK_SHRINK);
  _overlay.add_overlay(_header);

  _counter.set_name("slidesCounter");
  _counter.set_valign(Gtk::ALIGN_END);
  _counter.set_halign(Gtk::ALIGN_CENTER);
  _overlay.add_overlay(_counter);
  // Clicks on the counter go to what lies beneath it.
  _overlay.set_overlay_pass_through(_counter, true);
  add(_overlay);

  _drag = Gtk::GestureDrag::create(*this);
  _drag->set_button(GDK_BUTTON_PRIMARY);
  _drag->signal_drag_begin().connect([this](double x, double y) { _dragBegin(x, y); });
  _drag->signal_drag_update().connect([this](double dx, double dy) { _dragUpdate(dx, dy); });
  _drag->signal_drag_end().connect([this](double dx, double dy) { _dragEnd(dx, dy); });

  _updateCounter();
  show_all();
  // Has to follow show_all(), which would show the counter again.
  _counter.set_visible(!_slides.empty());
}

HymnPresentationScreen::~HymnPresentationScreen() {
  // These handlers capture `this` and sit on the window or the main loop, which can outlive the
  // screen.
  _scrollEnd.disconnect();
  _keyPress.disconnect();
  _keyRelease.disconnect();
  _focusOut.disconnect();
  _leaveImmersive();
}

void HymnPresentationScreen::_updateCounter() {
  const std::string counter = slideCounter(_index, slideCount());
  if (_counter.get_text() != counter) _counter.set_text(counter);
}

void HymnPresentationScreen::on_map() {
  Gtk::EventBox::on_map();
  _enterImmersive();
  grab_focus();
  auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (top == nullptr) return;
  _keyPress.disconnect();
  _keyRelease.disconnect();
  _focusOut.disconnect();
  // Connected to run before the window's own handler, which would pass the key to the focused
  // widget first.
  _keyPress = top->signal_key_press_event().connect([this](GdkEventKey* ev) { return onKey(ev); }, false);
  _keyRelease = top->signal_key_release_event().connect(
      [this](GdkEventKey* ev) {
        _held.erase(ev->keyval);
        return false;
      },
      false);
  _focusOut = top->signal_focus_out_event().connect(
      [this](GdkEventFocus*) {
        // A key released while another window has the focus sends no release here and would stay
        // marked as held.
        _held.clear();
        return false;
      },
      false);
}

void HymnPresentationScreen::on_unmap() {
  _keyPress.disconnect();
  _keyRelease.disconnect();
  _focusOut.disconnect();
  _held.clear();
  _leaveImmersive();
  Gtk::EventBox::on_unmap();
}

void HymnPresentationScreen::_enterImmersive() {
  // A second entry would record the full screen this page set itself as the state to restore.
  if (_immersed) return;
  if (_immersive == nullptr) {
    auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
    if (top == nullptr) return;
    _ownImmersive = std::make_unique<ImmersiveModeGtk>(*top);
    _immersive = _ownImmersive.get();
  }
  _immersed = true;
  _wasFullscreen = _immersive->isFullscreen();
  _immersive->setFullscreen(true);
}

void HymnPresentationScreen::_leaveImmersive() {
  // close(), on_unmap and the destructor can all get here; the flag lets only the first act, and
  // that one makes no call if F11 has already brought the old state back.
  if (!_immersed || _immersive == nullptr) return;
  _immersed = false;
  if (_immersive->isFullscreen() != _wasFullscreen) _immersive->setFullscreen(_wasFullscreen);
}

void HymnPresentationScreen::close() {
  _leaveImmersive();
  CvNavigator* nav = CvNavigator::of(*this);
  // Pops only while this page is on top, so a close with another page above does not remove that
  // page.
  if (nav != nullptr && nav->pageIndexOf(*this) == nav->pageCount() - 1) nav->requestPop();
}

void HymnPresentationScreen::go(int delta) {
  const int target = slideTarget(_index, delta, slideCount());
  if (target < 0 || _pager == nullptr) return;
  _index = target;
  _updateCounter();
  _pager->settleTo(target, gSettleMs);
}

bool HymnPresentationScreen::onKey(GdkEventKey* event) {
  if (!get_is_drawable()) return false;
  const guint key = event->keyval;
  // insert() reports false for a key already down, which makes one press one turn however long it
  // is held.
  const bool repeat = !_held.insert(key).second;
  if (repeat) return false;
  // The default mask leaves out Caps Lock and Num Lock, so these do not block the slide keys,
  // while Ctrl, Shift or Alt does.
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0) return false;
  if (key == GDK_KEY_F11) {
    if (_immersive != nullptr) _immersive->setFullscreen(!_immersive->isFullscreen());
    return true;
  }
  switch (slideKeyOf(key)) {
    case SlideKey::next:
      go(1);
      return true;
    case SlideKey::previous:
      go(-1);
      return true;
    case SlideKey::first:
      go(-_index);
      return true;
    case SlideKey::last:
      // From index 1 of 6 the step is 4, which lands on 5.
      go(slideCount() - 1 - _index);
      return true;
    case SlideKey::close:
      close();
      return true;
    case SlideKey::none:
      return false;
  }
  return false;
}

void HymnPresentationScreen::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::EventBox::on_hierarchy_changed(previous);
  // Landed in the window: the slides are styled for the height they will get (the navigator's)
  // before their first measure, so their text is not laid out once unstyled and again styled.
  if (get_toplevel() == nullptr || !get_toplevel()->get_is_toplevel()) return;
  // The screen has no size of its own yet; _layoutFor ignores the 1 by 1 of an unallocated
  // navigator.
  _layoutFor(_context.navigator.get_allocated_width(), _context.navigator.get_allocated_height());
}

void HymnPresentationScreen::_layoutFor(int width, int height) {
  const double scale = _context.theme.textScale();
  if (width <= 1 || height <= 1) return;
  // Height and text scale decide the geometry; a new width alone only needs the body text fitted
  // again.
  const bool heightChanged = height != _geometryHeight || scale != _geometryScale;
  if (!heightChanged && width == _geometryWidth) return;
  _geometryWidth = width;
  if (heightChanged) {
    _geometryHeight = height;
    _geometryScale = scale;
    // The number line is an input to the geometry, so it is measured at the label size the
    // geometry will pick.
    const double labelSize = SlideGeometry::labelSizeFor(height);
    const double numberLine = lineHeight(*this, "#" + std::to_string(_hymnNumber), headerLook(labelSize * scale));
    const double counterLine = lineHeight(*this, "0 / 0", counterLook(scale));
    _applyGeometry(SlideGeometry::of(height, numberLine, counterLine));
  }
  _fitSlides(width, height);
}

void HymnPresentationScreen::on_size_allocate(Gtk::Allocation& allocation) {
  _layoutFor(allocation.get_width(), allocation.get_height());
  Gtk::EventBox::on_size_allocate(allocation);
}

void HymnPresentationScreen::_applyGeometry(const SlideGeometry& g) {
  _geometry = g;
  const double scale = _geometryScale;
  setLook(_number, headerLook(g.labelSize * scale));
  setLook(_counter, counterLook(scale));
  const int pad = static_cast<int>(g.headerPad);
  _header.set_margin_top(pad);
  _header.set_margin_bottom(pad);
  _header.set_size_request(-1, static_cast<int>(std::lround(g.headerRow)));
  _close.icon().setIconSize(g.compact ? 20 : 24);
  // -1 gives the button back its natural size when the layout is no longer compact.
  _close.set_size_request(g.compact ? 36 : -1, g.compact ? 36 : -1);
  if (g.compact) {
    _close.get_style_context()->add_class("cv-tight");
  } else {
    _close.get_style_context()->remove_class("cv-tight");
  }
  _counter.set_margin_bottom(static_cast<int>(g.footerPad));
  if (_pager != nullptr) {
    // The slides stand in the band between the header and the counter: the pager's own window
    // clips them there, so a slide's text never runs under either.
    _pager->set_margin_top(static_cast<int>(std::lround(g.topInset)));
    _pager->set_margin_bottom(static_cast<int>(std::lround(g.bottomInset)));
    const std::optional<std::string> family = hymnReadingFamilies(_context.state.typeface());
    for (int i = 0; i < _pager->count(); ++i) {
      static_cast<Slide&>(_pager->slide(i)).apply(g, family, scale, g.bodySize * scale);
    }
  }
}

void HymnPresentationScreen::_fitSlides(int width, int height) {
  if (_pager == nullptr) return;
  // At height 640 with margins of 60 and 37 the room is 543; at text scale 1 each text then gets a
  // size from 18 to 30.
  const double room = height - _pager->get_margin_top() - _pager->get_margin_bottom();
  const double size = _geometry.bodySize * _geometryScale;
  for (int i = 0; i < _pager->count(); ++i) {
    auto& slide = static_cast<Slide&>(_pager->slide(i));
    slide.setBodySize(fittedSlideBodySize(size, slideBodyFloor(size), room,
                                          [&](double px) { return slide.heightAt(width, px); }));
  }
}

bool HymnPresentationScreen::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->set_source_rgb(0, 0, 0);
  cr->paint();
  return Gtk::EventBox::on_draw(cr);
}

// Taps and drags: a press released within the drag threshold is a tap on a side zone.
void HymnPresentationScreen::_dragBegin(double x, double) {
  _dragging = false;
  _dragStartX = x;
  _dragStartPosition = _pager != nullptr ? _pager->position() : 0;
  _samples.clear();
  _samples.emplace_back(g_get_monotonic_time(), 0);
}

void HymnPresentationScreen::_dragUpdate(double dx, double) {
  if (_pager == nullptr) return;
  if (!_dragging) {
    int threshold = 8;
    if (auto settings = Gtk::Settings::get_default()) threshold = settings->property_gtk_dnd_drag_threshold();
    if (std::abs(dx) < threshold) return;
    _dragging = true;
    _drag->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
  }
  _samples.emplace_back(g_get_monotonic_time(), dx);
  // The speed comes from recent moves only, so a slow start does not dull a fast finish.
  if (_samples.size() > 6) _samples.erase(_samples.begin());
  const double width = std::max(1, get_allocated_width());
  // Moving left raises the position: from 1, a dx of -200 in a width of 800 gives 1.25.
  _pager->setPosition(_dragStartPosition - dx / width);
}

void HymnPresentationScreen::_dragEnd(double dx, double) {
  // A tap in the middle zone gives 0 and settles on the current slide again.
  if (!_dragging) {
    // A tap (the close button takes its own clicks before they reach here).
    go(slideTapDelta(_dragStartX, get_allocated_width()));
    return;
  }
  _dragging = false;
  _samples.emplace_back(g_get_monotonic_time(), dx);
  double velocity = 0;
  if (_samples.size() >= 2) {
    const auto& [t0, x0] = _samples.front();
    const auto& [t1, x1] = _samples.back();
    // Times are in microseconds: -60 pixels over 100000 give -600 per second, enough for a fling.
    // Equal times leave 0 instead of dividing by zero.
    if (t1 > t0) velocity = (x1 - x0) * 1e6 / static_cast<double>(t1 - t0);
  }
  _settle(velocity);
}

// Settles on the nearest slide, or on the next one in the fling's direction.
void HymnPresentationScreen::_settle(double velocity) {
  if (_pager == nullptr) return;
  const double position = _pager->position();
  int target = static_cast<int>(std::lround(position));
  // Counted from where the drag began, so a short flick turns too: from 2 to the left gives 3.
  // From 1.4, caught between slides, left gives 2 and right gives 1.
  if (velocity <= -kFlingSpeed) target = static_cast<int>(std::floor(_dragStartPosition)) + 1;
  if (velocity >= kFlingSpeed) target = static_cast<int>(std::ceil(_dragStartPosition)) - 1;
  target = std::clamp(target, 0, slideCount() - 1);
  _index = target;
  _updateCounter();
  _pager->settleTo(target, gSettleMs);
}

bool HymnPresentationScreen::on_scroll_event(GdkEventScroll* event) {
  if (_pager == nullptr) return false;
  switch (event->direction) {
    case GDK_SCROLL_LEFT:
      go(-1);
      return true;
    case GDK_SCROLL_RIGHT:
      go(1);
      return true;
    case GDK_SCROLL_UP:
      return _pager->scrollSlide(-60);
    case GDK_SCROLL_DOWN:
      return _pager->scrollSlide(60);
    case GDK_SCROLL_SMOOTH:
      break;
  }
  // A touchpad: horizontal motion drags the pager, settled by position when the fingers lift
  // (or the motion stops); vertical motion scrolls a tall slide.
  const bool stop = gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(event));
  // A stop event carries no motion, so it is taken here only if a horizontal one is waiting to
  // settle.
  if (std::abs(event->delta_x) > std::abs(event->delta_y) || (stop && _scrollDx != 0)) {
    // The first motion of a scroll fixes the base; later ones add up in _scrollDx, so 80 pixels in
    // a width of 800 move it by 0.1.
    if (_scrollDx == 0 && !stop) _dragStartPosition = _pager->position();
    _scrollDx += event->delta_x * kScrollPixels;
    const double width = std::max(1, get_allocated_width());
    _pager->setPosition(_dragStartPosition + _scrollDx / width);
    // Each motion restarts the 150 ms wait, which settles the pager when no stop event comes.
    _scrollEnd.disconnect();
    const auto finish = [this] {
      _scrollDx = 0;
      _settle(0);
    };
    if (stop) {
      finish();
    } else {
      _scrollEnd = Glib::signal_timeout().connect([finish] {
        finish();
        return false;
      }, 150);
    }
    return true;
  }
  return _pager->scrollSlide(event->delta_y * kScrollPixels);
}

}  // namespace cv
