// The rich text view: a drawing area around one RichLayout.
#include "widgets/cv_rich_text.h"

#include <algorithm>
#include <cmath>

namespace cv {
namespace {

// Whether two texts lay out alike: the same characters in the same runs and fonts. Colours,
// backgrounds and the hand-painted lines may differ, as may taps and cursors.
bool sameGeometry(const RichText& a, const RichText& b) {
  if (a.runs.size() != b.runs.size()) return false;
  for (std::size_t i = 0; i < a.runs.size(); ++i) {
    const RichStyle& s = a.runs[i].style;
    const RichStyle& t = b.runs[i].style;
    if (a.runs[i].text != b.runs[i].text || s.families != t.families || s.size != t.size ||
        s.weight != t.weight || s.italic != t.italic || s.letterSpacing != t.letterSpacing ||
        s.superscript != t.superscript || s.lineHeight != t.lineHeight || s.icon != t.icon ||
        s.spacingAfter != t.spacingAfter) {
      return false;
    }
  }
  return true;
}

// The Pango context of a new view on `screen`. A view's context is made before it joins a
// window, when every view's style is alike (no parent, name or class yet), so one context made
// the widget's way serves every view made on that screen until the screen's resolution or font
// options, or a setting (the font, the theme), change. Looking the font up in a new view's style
// made up most of the cost of a view. Nothing changes a shared context. Main thread only.
Glib::RefPtr<Pango::Context> newViewContext(Gtk::Widget& view, GdkScreen* screen) {
  struct Shared {
    GdkScreen* screen = nullptr;
    GtkTextDirection direction = GTK_TEXT_DIR_NONE;
    Glib::RefPtr<Pango::Context> context;
    gulong screenNotify = 0;
    GtkSettings* settings = nullptr;
    gulong settingsNotify = 0;
  };
  // Never destroyed: the handlers below may run while the program's statics are torn down.
  static Shared& shared = *new Shared;
  const GtkTextDirection direction = gtk_widget_get_direction(GTK_WIDGET(view.gobj()));
  if (shared.context && shared.screen == screen && shared.direction == direction)
    return shared.context;
  auto forget =
      +[](GObject*, GParamSpec*, gpointer data) { static_cast<Shared*>(data)->context.reset(); };
  if (shared.screen && shared.screenNotify)
    g_signal_handler_disconnect(shared.screen, shared.screenNotify);
  if (shared.settings && shared.settingsNotify)
    g_signal_handler_disconnect(shared.settings, shared.settingsNotify);
  shared = Shared{};
  shared.context = view.create_pango_context();
  if (!screen) return shared.context;
  shared.screen = screen;
  shared.direction = direction;
  // A screen and its settings live as long as the display, which outlives every view.
  shared.screenNotify = g_signal_connect(screen, "notify", G_CALLBACK(forget), &shared);
  shared.settings = gtk_settings_get_for_screen(screen);
  if (shared.settings)
    shared.settingsNotify =
        g_signal_connect(shared.settings, "notify", G_CALLBACK(forget), &shared);
  return shared.context;
}

}  // namespace

CvRichText::CvRichText() {
  _layoutScreen = gtk_widget_get_screen(GTK_WIDGET(gobj()));
  _layout = std::make_unique<RichLayout>(newViewContext(*this, _layoutScreen));
  add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK |
             Gdk::BUTTON_RELEASE_MASK);
  _measure = RichMeasure::forContext(_layout->pangoLayout()->get_context());
}

void CvRichText::setMeasure(std::shared_ptr<RichMeasure> measure) {
  _measure = std::move(measure);
  _measuredHeight = -1;
  queue_resize();
}

const RichLayout& CvRichText::laidOut() const {
  _laidOut = true;
  return *_layout;
}

void CvRichText::setText(RichText text, double textScale) {
  if (text == _layout->text() && textScale == _scale) return;
  // New colours, backgrounds, lines, taps or cursors over the same runs keep every size.
  const bool paintOnly = textScale == _scale && sameGeometry(text, _layout->text());
  _scale = textScale;
  const double width = _layout->wrapWidth();
  _layout->setText(std::move(text), textScale);
  _layout->setWidth(width);
  if (paintOnly) {
    queue_draw();
    return;
  }
  _naturalWidth = -1;
  _laidOut = false;
  _measuredHeight = -1;
  queue_resize();
}

void CvRichText::setMaxLines(int lines) {
  if (std::max(0, lines) == _layout->maxLines()) return;
  _layout->setMaxLines(lines);
  queue_resize();
}

const RichLayout& CvRichText::layout() const { return laidOut(); }

TapHandler CvRichText::tapHandlerAt(double x, double y) const {
  const int run = laidOut().runAt(x, y);
  if (run < 0) return nullptr;
  return _layout->text().runs[static_cast<std::size_t>(run)].onTap;
}

std::pair<double, double> CvRichText::toToplevel(double x, double y) const {
  int tx = 0, ty = 0;
  auto* self = const_cast<CvRichText*>(this);
  const Gtk::Widget* top = get_toplevel();
  if (top && self->translate_coordinates(*const_cast<Gtk::Widget*>(top), 0, 0, tx, ty)) {
    return {x + tx, y + ty};
  }
  return {x, y};
}

std::pair<double, double> CvRichText::fromToplevel(double x, double y) const {
  const auto [ox, oy] = toToplevel(0, 0);
  return {x - ox, y - oy};
}

Gtk::SizeRequestMode CvRichText::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void CvRichText::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 1;
  if (_naturalWidth < 0 && !_laidOut && _measure) {
    if (auto size = _measure->measure(_layout->text(), 0, _scale, _layout->maxLines())) {
      _naturalWidth = static_cast<int>(std::ceil(size->naturalWidth));
    }
  }
  if (_naturalWidth < 0) {
    // Laid out unwrapped on a copy: re-wrapping the layout itself would lay it out twice more.
    Glib::RefPtr<Pango::Layout> probe = _layout->pangoLayout()->copy();
    probe->set_width(-1);
    int w = 0, h = 0;
    probe->get_size(w, h);
    // Pango leaves the letter spacing after a line's last character out of its extents but
    // counts it when it breaks lines: without it a letter-spaced text wraps at its own width.
    double spacing = 0;
    for (const RichRun& run : _layout->text().runs) spacing = std::max(spacing, run.style.letterSpacing);
    _naturalWidth = static_cast<int>(std::ceil(w / static_cast<double>(PANGO_SCALE) + spacing * _scale));
  }
  natural = std::max(1, _naturalWidth);  // an empty text still asks for its 1 px minimum
}

void CvRichText::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                      int& natural) const {
  _layout->setWidth(width);
  if (!_laidOut && _measure) {
    std::vector<int> starts;
    if (auto size =
            _measure->measure(_layout->text(), width, _scale, _layout->maxLines(), &starts)) {
      minimum = natural = _measuredHeight = static_cast<int>(std::ceil(size->height));
      // The layout drawn at this width is handed the lines the measurer found.
      _layout->setLineStarts(starts, _measure);
      return;
    }
  }
  minimum = natural = static_cast<int>(std::ceil(laidOut().height()));
}

void CvRichText::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int min = 0, nat = 0;
  get_preferred_width_vfunc(min, nat);
  get_preferred_height_for_width_vfunc(nat, minimum, natural);
}

void CvRichText::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  _layout->setWidth(allocation.get_width());
}

bool CvRichText::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _layout->setWidth(get_allocated_width());
  laidOut().paint(cr);
  // Sized by a measured height that the layout does not confirm: ask again, now from the layout.
  if (_measuredHeight >= 0) {
    if (static_cast<int>(std::ceil(_layout->height())) != _measuredHeight) queue_resize();
    _measuredHeight = -1;
  }
  return true;
}

void CvRichText::updateCursor(double x, double y) {
  const int run = laidOut().runAt(x, y);
  const bool hand = run >= 0 &&
                    _layout->text().runs[static_cast<std::size_t>(run)].cursor == RichCursor::hand;
  if (hand == _hand || !get_window()) return;
  _hand = hand;
  get_window()->set_cursor(hand ? Gdk::Cursor::create(get_display(), "pointer")
                                : Glib::RefPtr<Gdk::Cursor>());
}

bool CvRichText::on_motion_notify_event(GdkEventMotion* event) {
  updateCursor(event->x, event->y);
  return false;
}

bool CvRichText::on_leave_notify_event(GdkEventCrossing*) {
  updateCursor(-1, -1);
  return false;
}

void CvRichText::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::DrawingArea::on_screen_changed(previous);
  // A row leaving its window, or joining one on the screen its layout was made for, keeps
  // its layout: only another screen may bring another resolution.
  if (!has_screen()) return;
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(gobj()));
  if (screen == _layoutScreen) return;
  _layoutScreen = screen;
  RichText text = _layout->text();
  const double width = _layout->wrapWidth();
  const int maxLines = _layout->maxLines();
  _layout = std::make_unique<RichLayout>(create_pango_context());
  _layout->setMaxLines(maxLines);
  _layout->setText(std::move(text), _scale);
  _layout->setWidth(width);
  _naturalWidth = -1;
  _laidOut = false;
  _measuredHeight = -1;
  if (_measure && !_measure->serves(_layout->pangoLayout()->get_context())) {
    _measure = RichMeasure::forContext(_layout->pangoLayout()->get_context());
  }
  queue_resize();
}

}  // namespace cv
