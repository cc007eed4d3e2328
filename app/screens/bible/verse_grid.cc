// The chapter and verse grid: one widget that lays out, draws and hit-tests its square cells.
#include "screens/bible/verse_grid.h"
#include "widgets/cv_paint.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "data/repository.h"
#include "data/study_data.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_theme_host.h"

namespace cv {

namespace {
constexpr char32_t kBookOpenGlyph = 0xE0E6;     // open book (Phosphor)
constexpr char32_t kHighlighterGlyph = 0xE632;  // highlighter (Phosphor)
constexpr double kNumberSize = 20;              // logical pixels, before shrinking to fit
constexpr double kBadgeSize = 14;
constexpr double kMinTileSide = 24;  // the narrowest tile the minimum width allows

std::string utf8Of(char32_t cp) { return Glib::ustring(1, static_cast<gunichar>(cp)); }

// A cell's tile on whole pixels, as the cells were placed when each was its own widget.
Gdk::Rectangle snapped(const CvRect& r) {
  if (r.width <= 0) return {};
  const int side = std::max(1, static_cast<int>(std::floor(r.width)));
  return {static_cast<int>(std::round(r.x)), static_cast<int>(std::round(r.y)), side, side};
}

std::optional<GridStep> stepOfKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return GridStep::left;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return GridStep::right;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: return GridStep::up;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: return GridStep::down;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return GridStep::first;
    case GDK_KEY_End: case GDK_KEY_KP_End: return GridStep::last;
    default: return std::nullopt;
  }
}

// +1 for Page Down, -1 for Page Up, 0 for any other key.
int pageOfKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return 1;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return -1;
    default: return 0;
  }
}

// The cell `rows` rows below `from` (above when negative) in its column, held to the first and
// last rows; the last cell when the last row is too short for the column.
int rowsStep(int from, int rows, int columns, int count) {
  if (from < 1 || columns < 1 || count < 1) return 0;
  const int row = (from - 1) / columns, column = (from - 1) % columns;
  const int to = std::clamp(row + rows, 0, (count - 1) / columns);
  return std::min(count, to * columns + column + 1);
}

bool isActivateKey(guint keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter ||
         keyval == GDK_KEY_space || keyval == GDK_KEY_KP_Space;
}
}  // namespace

VerseGrid::VerseGrid(int count, OnTap onTap, std::optional<int> selected, CvInsets padding,
                     std::set<int> commented)
    : Glib::ObjectBase("CvVerseGrid"),
      _onTap(std::move(onTap)),
      _selected(selected),
      _commented(std::move(commented)),
      _padding(padding),
      _modelCount(std::max(count, 0)) {
  set_name("verseGrid");
  set_can_focus(true);
  set_has_tooltip(true);
  signal_query_tooltip().connect(sigc::mem_fun(*this, &VerseGrid::_tooltip), false);
  // The wheel and the touchpad: the grid's window takes their events, which it leaves to the
  // scrolled window above it (a window that does not ask for them passes them to an ancestor's
  // window, past the scrolled window).
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK |
             Gdk::KEY_PRESS_MASK | Gdk::FOCUS_CHANGE_MASK | Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  _adjustmentWatch[0] =
      property_vadjustment().signal_changed().connect(sigc::mem_fun(*this, &VerseGrid::_watchAdjustment));
  _adjustmentWatch[1] =
      property_hadjustment().signal_changed().connect(sigc::mem_fun(*this, &VerseGrid::_configureAdjustments));
  _refreshModel();
}

VerseGrid::~VerseGrid() {
  // The scrolled window clears the adjustments when the grid leaves it, which happens after
  // this body, when the widget is destroyed: nothing of this class may answer that.
  for (ScopedConnection& c : _adjustmentWatch) c.disconnect();
  _vadjustmentChanged.disconnect();
  _follow.reset();
}

void VerseGrid::_watchAdjustment() {
  _vadjustmentChanged.disconnect();
  _vadjustment = get_vadjustment();
  if (_vadjustment) {
    _vadjustmentChanged = _vadjustment->signal_value_changed().connect(sigc::mem_fun(*this, &VerseGrid::_onScrolled));
  }
  _configureAdjustments();
  _onScrolled();
}

// As a viewport does: the vertical range is the content, the page what is allocated; nothing
// scrolls sideways.
void VerseGrid::_configureAdjustments() {
  if (!_allocated) return;
  const double width = get_allocated_width(), height = get_allocated_height();
  if (const Glib::RefPtr<Gtk::Adjustment> h = get_hadjustment()) h->configure(0, 0, width, width * 0.1, width * 0.9, width);
  if (_vadjustment) {
    const double upper = std::max<double>(contentHeight(), height);
    const double value = std::clamp(_vadjustment->get_value(), 0.0, upper - height);
    _vadjustment->configure(value, 0, upper, height * 0.1, height * 0.9, height);
  }
}

void VerseGrid::_onScrolled() {
  const int offset = _vadjustment ? static_cast<int>(std::lround(_vadjustment->get_value())) : 0;
  if (offset == _offset) return;
  _offset = offset;
  _hover = 0;  // the cells moved under the pointer; its next motion finds the one it is over
  queue_draw();
}

void VerseGrid::setCount(int count) {
  _modelCount = std::max(count, 0);
  _refreshModel();
}

void VerseGrid::setSelected(std::optional<int> selected) {
  _selected = selected;
  _refreshModel();
}

void VerseGrid::setCommented(std::set<int> commented) {
  _commented = std::move(commented);
  _refreshModel();
}

void VerseGrid::setPadding(CvInsets padding) {
  if (padding == _padding) return;
  _padding = padding;
  queue_resize();
}

void VerseGrid::_refreshModel() { setCells(verseGridCells(_modelCount, _selected, _commented)); }

void VerseGrid::setCells(const std::vector<GridCell>& cells) {
  if (cells == _cells) return;
  const bool resized = cells.size() != _cells.size();
  if (!resized) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (cells[i] != _cells[i]) _redrawCell(static_cast<int>(i) + 1);
    }
  }
  _cells = cells;
  const int n = count();
  _geometry.count = n;
  if (_focus > n) _focus = n;
  if (_hover > n) _hover = 0;
  if (_pressed > n) _pressed = 0;
  if (resized) queue_resize();
}

void VerseGrid::followVerses(AppState& app, int book, int chapter) {
  auto refresh = [this, &app, book, chapter] {
    _modelCount = bibleVerseCount(app, book, chapter);
    const StudyData& study = app.repo().studyData();
    _commented = study.commentedVerses(book, chapter);
    _refreshModel();
  };
  refresh();
  _follow = app.listen(refresh);
}

void VerseGrid::followChapters(AppState& app, int book, int chapterCount) {
  auto refresh = [this, &app, book, chapterCount] { setCells(chapterGridCells(app, book, chapterCount)); };
  refresh();
  _follow = app.listen(refresh);
}

GridCell VerseGrid::cellModel(int number) const {
  if (number < 1 || number > count()) return {};
  return _cells[static_cast<std::size_t>(number - 1)];
}

int VerseGrid::cellNamed(const std::string& name) const {
  for (const GridCell& cell : _cells) {
    if (cell.name == name) return cell.number;
  }
  return 0;
}

Gdk::Rectangle VerseGrid::_tile(int number) const {
  if (!_allocated) return {};
  return snapped(_geometry.cellRect(number));
}

Gdk::Rectangle VerseGrid::cellRect(int number) const {
  Gdk::Rectangle r = _tile(number);
  if (r.get_width() > 0) r.set_y(r.get_y() - _offset);
  return r;
}

int VerseGrid::contentHeight() const { return static_cast<int>(std::ceil(_geometry.height())); }

bool VerseGrid::activate(int number) {
  if (number < 1 || number > count()) return false;
  // The tap may close the sheet or page that owns this grid; run a copy.
  const OnTap tap = _onTap;
  if (tap) tap(number);
  return true;
}

void VerseGrid::focusUnlessWithin(Gtk::Widget& page) {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window == nullptr || !get_mapped()) return;
  const Gtk::Widget* focus = window->get_focus();
  if (focus == nullptr || (focus != &page && !focus->is_ancestor(page))) grab_focus();
}

void VerseGrid::_redrawCell(int number) {
  const Gdk::Rectangle r = cellRect(number);
  if (r.get_width() > 0) queue_draw_area(r.get_x() - 1, r.get_y() - 1, r.get_width() + 2, r.get_height() + 2);
}

void VerseGrid::_setHover(int number) {
  if (number == _hover) return;
  _redrawCell(_hover);
  _hover = number;
  _redrawCell(_hover);
}

void VerseGrid::_setFocus(int number, bool reveal) {
  if (number == _focus) {
    // Scrolled away from it since (by the wheel, say): a key that lands on it brings it back.
    if (reveal && number > 0) _revealCell(number);
    return;
  }
  _redrawCell(_focus);
  _focus = number;
  _redrawCell(_focus);
  if (_focus > 0) {
    get_accessible()->set_name(std::to_string(_focus));
    if (reveal) _revealCell(_focus);
  }
}

// Scrolls the nearest scrolled window just enough to show the whole of cell `number`.
void VerseGrid::_revealCell(int number) {
  const Gdk::Rectangle r = cellRect(number);
  if (r.get_width() <= 0) return;
  Gtk::Widget* w = get_parent();
  while (w != nullptr && dynamic_cast<Gtk::ScrolledWindow*>(w) == nullptr) w = w->get_parent();
  auto* scroll = dynamic_cast<Gtk::ScrolledWindow*>(w);
  if (scroll == nullptr || scroll->get_child() == nullptr) return;
  int top = 0, left = 0;
  if (!translate_coordinates(*scroll->get_child(), r.get_x(), r.get_y(), left, top)) return;
  const Glib::RefPtr<Gtk::Adjustment> adj = scroll->get_vadjustment();
  const double page = adj->get_page_size();
  // The cell keeps the grid's padding clear above and below it, as the first and last rows do:
  // the bottom padding clears what floats over the page's bottom (the tab bar).
  const double above = std::max<double>(kVerseGridSpacing, _padding.top);
  const double below = std::max<double>(kVerseGridSpacing, _padding.bottom);
  double value = adj->get_value();
  if (top < above) {
    value += top - above;
  } else if (top + r.get_height() + below > page) {
    value += top + r.get_height() + below - page;
  }
  adj->set_value(std::clamp(value, adj->get_lower(), std::max(adj->get_lower(), adj->get_upper() - page)));
}

Gtk::SizeRequestMode VerseGrid::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void VerseGrid::get_preferred_width_vfunc(int& minimum, int& natural) const {
  const double pad = _padding.left + _padding.right;
  const double gaps = kVerseGridSpacing * (kVerseGridMinColumns - 1);
  minimum = static_cast<int>(std::ceil(pad + gaps + kVerseGridMinColumns * kMinTileSide));
  natural = static_cast<int>(std::ceil(pad + gaps + kVerseGridMinColumns * kVerseGridMinTile));
}

void VerseGrid::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = static_cast<int>(std::ceil(VerseGridGeometry::of(width, _padding, count()).height()));
}

void VerseGrid::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int minW = 0, natW = 0;
  get_preferred_width_vfunc(minW, natW);
  get_preferred_height_for_width_vfunc(natW, minimum, natural);
}

void VerseGrid::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void VerseGrid::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  _geometry = VerseGridGeometry::of(allocation.get_width(), _padding, count());
  _allocated = true;
  _configureAdjustments();
  _onScrolled();
}

void VerseGrid::on_style_updated() {
  Gtk::DrawingArea::on_style_updated();
  _layoutKey.clear();
  queue_draw();
}

void VerseGrid::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::DrawingArea::on_screen_changed(previous);
  _layoutKey.clear();
}

const Glib::RefPtr<Pango::Layout>& VerseGrid::_numberLayout(int number, double room) {
  Glib::RefPtr<Pango::Layout>& layout = _numbers[static_cast<std::size_t>(number - 1)];
  if (layout) return layout;
  layout = create_pango_layout(std::to_string(number));
  layout->set_font_description(_numberFont);
  int tw = 0, th = 0;
  layout->get_pixel_size(tw, th);
  if (tw > room) {
    Pango::FontDescription font = _numberFont;
    const double size = static_cast<double>(font.get_size()) / PANGO_SCALE;
    font.set_absolute_size(std::max(4.0, size * room / tw) * PANGO_SCALE);
    layout->set_font_description(font);
  }
  return layout;
}

bool VerseGrid::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!_allocated || count() == 0) return true;
  const double scale = cvTextScaleOf(*this);
  const int side = _tile(1).get_width();
  // The style's font is asked once per frame, not once a cell.
  const Pango::FontDescription font = cvFontOf(*this);
  const std::string key = font.to_string() + "|" + std::to_string(scale) + "|" + std::to_string(side);
  if (key != _layoutKey || _numbers.size() != _cells.size()) {
    _layoutKey = key;
    _numberFont = font;
    _numberFont.set_weight(Pango::WEIGHT_BOLD);
    _numberFont.set_absolute_size(kNumberSize * scale * PANGO_SCALE);
    _numbers.assign(_cells.size(), {});
    _highlightBadge.reset();
    _commentBadge.reset();
  }
  const ColorScheme& colors = cvThemeOf(*this).colors;
  cr->translate(0, -_offset);
  // Only the rows the clip reaches: inside a scrolled window that is what shows.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cr->get_clip_extents(x1, y1, x2, y2);
  const double pitch = _geometry.tile + kVerseGridSpacing;
  if (pitch <= 0) return true;
  const int firstRow = std::max(0, static_cast<int>(std::floor((y1 - _padding.top - 1) / pitch)));
  const int lastRow = static_cast<int>(std::floor((y2 - _padding.top + 1) / pitch));
  const int first = firstRow * _geometry.columns + 1;
  const int last = std::min(count(), (lastRow + 1) * _geometry.columns);
  for (int n = first; n <= last; ++n) _drawCell(cr, colors, n);
  return true;
}

void VerseGrid::_drawCell(const Cairo::RefPtr<Cairo::Context>& cr, const ColorScheme& c, int number) {
  const GridCell& model = _cells[static_cast<std::size_t>(number - 1)];
  const Gdk::Rectangle r = _tile(number);
  const double x = r.get_x(), y = r.get_y(), w = r.get_width(), h = r.get_height();
  cvRoundedRectPath(cr, x + 1, y + 1, w - 2, h - 2, 12);
  if (model.selected) {
    cvSetSource(cr, c.primary);
  } else {
    cvSetSource(cr, c.primaryContainer, 0.5);
  }
  cr->fill_preserve();
  const bool pressed = _pressed == number && _hover == number;
  if (pressed || _hover == number) {
    cvSetSource(cr, c.onSurface, pressed ? 0.10 : 0.05);
    cr->fill_preserve();
  }
  if (_focus == number && has_visible_focus()) {
    cvSetSource(cr, c.primary);
    cr->set_line_width(2);
    cr->stroke_preserve();
  }
  cr->begin_new_path();

  // The number, bold on one line, shrunk until it fits the tile.
  const Glib::RefPtr<Pango::Layout>& layout = _numberLayout(number, std::max(1.0, w - 16));
  int tw = 0, th = 0;
  layout->get_pixel_size(tw, th);
  cvSetSource(cr, model.selected ? c.onPrimary : c.onPrimaryContainer);
  cr->move_to(x + (w - tw) / 2.0, y + (h - th) / 2.0);
  layout->show_in_cairo_context(cr);

  // Badges: the highlighter top right; the open book top left beside it, else top right.
  auto badge = [&](Glib::RefPtr<Pango::Layout>& l, char32_t glyph, bool right, const Rgb& color) {
    if (!l) {
      l = create_pango_layout(utf8Of(glyph));
      Pango::FontDescription f(cvIconFamily(CvIconFont::phosphorRegular));
      f.set_absolute_size(kBadgeSize * PANGO_SCALE);
      l->set_font_description(f);
    }
    int bw = 0, bh = 0;
    l->get_pixel_size(bw, bh);
    cvSetSource(cr, color);
    cr->move_to(right ? x + w - 8 - bw : x + 8, y + 6);
    l->show_in_cairo_context(cr);
  };
  if (model.highlight) badge(_highlightBadge, kHighlighterGlyph, true, model.selected ? c.onPrimary : c.secondary);
  if (model.commentary)
    badge(_commentBadge, kBookOpenGlyph, !model.highlight, model.selected ? c.onPrimary : c.onSurfaceVariant);
}

bool VerseGrid::on_button_press_event(GdkEventButton* event) {
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return false;
  const int number = _geometry.cellAt(event->x, event->y + _offset);
  if (number == 0) return false;
  _pressed = number;
  _setHover(number);
  _redrawCell(number);
  // The pressed cell takes the focus where it is: scrolling it (or the selected cell) into view
  // now would move another cell under the pointer before it is let go.
  _setFocus(number, /*reveal=*/false);
  if (!has_focus()) grab_focus();
  return true;
}

bool VerseGrid::on_button_release_event(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY || _pressed == 0) return false;
  const int pressed = _pressed;
  _pressed = 0;
  _redrawCell(pressed);
  // Like a button: the tap counts only when the pointer is let go over the cell it pressed.
  if (_geometry.cellAt(event->x, event->y + _offset) == pressed) activate(pressed);
  return true;
}

bool VerseGrid::on_motion_notify_event(GdkEventMotion* event) {
  _setHover(_geometry.cellAt(event->x, event->y + _offset));
  return false;
}

bool VerseGrid::on_leave_notify_event(GdkEventCrossing*) {
  _setHover(0);
  return false;
}

bool VerseGrid::on_key_press_event(GdkEventKey* event) {
  const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
  if (mods != 0) return false;
  if (isActivateKey(event->keyval)) return _focus > 0 && activate(_focus);
  if (const int page = pageOfKey(event->keyval); page != 0) {
    // A page of rows, as many as the scrolled window shows whole.
    const double pitch = _geometry.tile + kVerseGridSpacing;
    const double shown = _vadjustment ? _vadjustment->get_page_size() : get_allocated_height();
    const int rows = pitch > 0 ? std::max(1, static_cast<int>(std::floor((shown - kVerseGridSpacing) / pitch))) : 1;
    const int to = rowsStep(_focus, page * rows, _geometry.columns, count());
    if (to == 0) return false;
    _setFocus(to);
    return true;
  }
  const std::optional<GridStep> step = stepOfKey(event->keyval);
  if (!step) return false;
  const int to = verseGridStep(_focus, *step, _geometry.columns, count());
  if (to == 0) return false;  // off the grid: the focus may move on to the next widget
  _setFocus(to);
  return true;
}

// The focus lands on the selected cell, else the first, unless a cell had it before.
void VerseGrid::on_grab_focus() {
  Gtk::DrawingArea::on_grab_focus();
  if (_focus == 0 && count() > 0) _setFocus(_selected && *_selected <= count() ? *_selected : 1);
}

bool VerseGrid::on_focus_in_event(GdkEventFocus* event) {
  if (_focus == 0 && count() > 0) _setFocus(_selected && *_selected <= count() ? *_selected : 1);
  _redrawCell(_focus);
  return Gtk::DrawingArea::on_focus_in_event(event);
}

bool VerseGrid::on_focus_out_event(GdkEventFocus* event) {
  _redrawCell(_focus);
  return Gtk::DrawingArea::on_focus_out_event(event);
}

bool VerseGrid::_tooltip(int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
  const int number = keyboard ? _focus : _geometry.cellAt(x, y + _offset);
  if (number == 0) return false;
  tooltip->set_text(std::to_string(number));
  tooltip->set_tip_area(cellRect(number));
  return true;
}

}  // namespace cv
