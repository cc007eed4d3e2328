// The chapter and verse grid: square cells drawn by hand, laid out by the allocated width.
#include "widgets/verse_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/repository.h"
#include "data/study_data.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_theme_host.h"

namespace cv {

namespace {
// Keeps a set of square numbered buttons in step with a count, a selection and a set of commented
// verses, and paints them with cairo and Pango. The setters and followVerses store their values on
// the grid and go through _refreshModel to setCells, which reuses buttons and hands each its
// GridCell; followChapters goes to setCells directly. GTK then asks for a height for the width,
// and on_size_allocate places the cells with the same column and tile functions, so the two agree.
// Both follow methods keep their subscription in _follow, so the later call replaces the earlier
// one.
constexpr char32_t kBookOpenGlyph = 0xE0E6;     // open book (Phosphor)
constexpr char32_t kHighlighterGlyph = 0xE632;  // highlighter (Phosphor)
constexpr double kNumberSize = 20;              // logical pixels, before shrinking to fit
constexpr double kBadgeSize = 14;

std::string utf8Of(char32_t cp) { return Glib::ustring(1, static_cast<gunichar>(cp)); }

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Rgb& c, double alpha = 1.0) {
  const Gdk::RGBA rgba = cvRgba(c, alpha);
  cr->set_source_rgba(rgba.get_red(), rgba.get_green(), rgba.get_blue(), rgba.get_alpha());
}

void roundedRect(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h, double r) {
  // The radius is held to half the shorter side so that neighbouring corners can't overlap: a 20
  // by 40 box asked for 12 gets 10.
  r = std::min({r, w / 2, h / 2});
  // Without a new sub-path, cairo would draw a line from any current point to the start of the
  // first arc. The straight edges come from the lines cairo adds between arcs.
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}
}  // namespace

// One cell: a button that paints its tile, number and badges itself.
class VerseGrid::Cell : public Gtk::Button {
 public:
  Cell() {
    set_relief(Gtk::RELIEF_NONE);
    set_can_focus(true);
    get_style_context()->add_class("cv-grid-cell");
  }

  void setModel(const GridCell& model) {
    // An equal model stops here, so a refresh of the whole grid redraws only the cells that
    // changed. The cell builders number from 1, so a new button's first model differs from the
    // default one, whose number is 0.
    if (model == _model) return;
    _model = model;
    set_name(model.name);
    set_tooltip_text(std::to_string(model.number));
    queue_draw();
  }
  const GridCell& model() const { return _model; }

 protected:
  // The base handler is not called, so the theme's button background is not drawn. Order matters,
  // as each layer covers the one before: tile, hover or press tint, focus ring, number, badges.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const ColorScheme& c = cvThemeOf(*this).colors;
    const double w = get_allocated_width(), h = get_allocated_height();
    const auto flags = get_state_flags();
    // The 1 pixel inset leaves room for the outer half of the 2 pixel focus stroke.
    roundedRect(cr, 1, 1, w - 2, h - 2, 12);
    if (_model.selected) {
      setSource(cr, c.primary);
    } else {
      setSource(cr, c.primaryContainer, 0.5);
    }
    // The path is kept because the tint and the focus ring reuse it; it is dropped before the text
    // is drawn.
    cr->fill_preserve();
    if ((flags & (Gtk::STATE_FLAG_PRELIGHT | Gtk::STATE_FLAG_ACTIVE)) != 0) {
      setSource(cr, c.onSurface, (flags & Gtk::STATE_FLAG_ACTIVE) != 0 ? 0.10 : 0.05);
      cr->fill_preserve();
    }
    if (has_visible_focus()) {
      setSource(cr, c.primary);
      cr->set_line_width(2);
      cr->stroke_preserve();
    }
    cr->begin_new_path();

    // The number, bold on one line, shrunk until it fits the tile.
    auto layout = create_pango_layout(std::to_string(_model.number));
    Pango::FontDescription font = get_style_context()->get_font(flags);
    font.set_weight(Pango::WEIGHT_BOLD);
    // Leaves 8 pixels on either side, and at least 1 in all, so the scaling below stays positive
    // in a tiny cell.
    const double room = std::max(1.0, w - 16);
    double size = kNumberSize * cvTextScaleOf(*this);
    font.set_absolute_size(size * PANGO_SCALE);
    layout->set_font_description(font);
    int tw = 0, th = 0;
    layout->get_pixel_size(tw, th);
    if (tw > room) {
      // Scales by the measured width: at size 20, a number 50 pixels wide in a 56 pixel cell has
      // room for 40 and drops to 16. Size 4 is the floor, even if the number is still too wide. It
      // is measured again because the centring needs the new width and height.
      size = std::max(4.0, size * room / tw);
      font.set_absolute_size(size * PANGO_SCALE);
      layout->set_font_description(font);
      layout->get_pixel_size(tw, th);
    }
    setSource(cr, _model.selected ? c.onPrimary : c.onPrimaryContainer);
    cr->move_to((w - tw) / 2.0, (h - th) / 2.0);
    layout->show_in_cairo_context(cr);

    // Badges: the highlighter top right; the open book top left beside it, else top right.
    auto badge = [&](char32_t glyph, bool right, const Rgb& color) {
      auto l = create_pango_layout(utf8Of(glyph));
      Pango::FontDescription f(cvIconFamily(CvIconFont::phosphorRegular));
      f.set_absolute_size(kBadgeSize * PANGO_SCALE);
      l->set_font_description(f);
      int bw = 0, bh = 0;
      l->get_pixel_size(bw, bh);
      setSource(cr, color);
      cr->move_to(right ? w - 8 - bw : 8, 6);
      l->show_in_cairo_context(cr);
    };
    const Rgb& mark = _model.selected ? c.onPrimary : c.onSurfaceVariant;
    if (_model.highlight) badge(kHighlighterGlyph, true, _model.selected ? c.onPrimary : c.secondary);
    if (_model.commentary) badge(kBookOpenGlyph, !_model.highlight, mark);
    return true;
  }

 private:
  GridCell _model;
};

VerseGrid::VerseGrid(int count, OnTap onTap, std::optional<int> selected, CvInsets padding,
                     std::set<int> commented)
    : _onTap(std::move(onTap)),
      _selected(selected),
      _commented(std::move(commented)),
      _padding(padding),
      _modelCount(std::max(count, 0)) {
  // With no window of its own, the grid shares its parent's coordinates, which is why
  // on_size_allocate adds the allocation's x and y to each cell.
  set_has_window(false);
  set_redraw_on_allocate(false);
  set_name("verseGrid");
  _refreshModel();
}

VerseGrid::~VerseGrid() {
  // The subscription goes first so that no app change can refresh the grid while its cells are
  // being taken down. The list is emptied before unparenting, so anything GTK calls meanwhile
  // finds no cells.
  _follow.reset();
  const std::vector<Cell*> cells = _cells;
  _cells.clear();
  for (Cell* cell : cells) cell->unparent();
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

// Builds verse cells from the stored fields. Cells given by setCells or followChapters are not
// stored there, so calling a setter other than setPadding afterwards replaces them with verse
// cells.
void VerseGrid::_refreshModel() { setCells(verseGridCells(_modelCount, _selected, _commented)); }

void VerseGrid::setCells(const std::vector<GridCell>& cells) {
  // Taken before the loops below make the two sizes equal.
  const bool resized = cells.size() != _cells.size();
  while (_cells.size() > cells.size()) {
    Cell* last = _cells.back();
    _cells.pop_back();
    last->unparent();
  }
  while (_cells.size() < cells.size()) {
    auto* cell = Gtk::make_managed<Cell>();
    // The number is read at the click, not when the button is made, so a reused button reports
    // what it shows now.
    cell->signal_clicked().connect([this, cell] {
      if (_onTap) _onTap(cell->model().number);
    });
    _cells.push_back(cell);
    cell->set_parent(*this);
    cell->show();
  }
  for (std::size_t i = 0; i < cells.size(); ++i) _cells[i]->setModel(cells[i]);
  // Only a new cell count can change the layout; a changed model queues its own redraw.
  if (resized) queue_resize();
}

// The listener holds `app` by reference, so `app` must outlive the subscription. Each refresh
// overwrites the count and the commented set but keeps the selection.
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

// Looks up by position: cell n sits at index n - 1, which matches the numbering of both cell
// builders.
Gtk::Button* VerseGrid::cell(int number) const {
  if (number < 1 || number > static_cast<int>(_cells.size())) return nullptr;
  return _cells[static_cast<std::size_t>(number - 1)];
}

GridCell VerseGrid::cellModel(int number) const {
  if (number < 1 || number > static_cast<int>(_cells.size())) return {};
  return _cells[static_cast<std::size_t>(number - 1)]->model();
}

Gtk::SizeRequestMode VerseGrid::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

// The minimum allows tiles of 24 pixels, the natural width tiles of kVerseGridMinTile. With no
// padding that is 40 + 5 * 24 = 160 and 40 + 5 * 130 = 690.
void VerseGrid::get_preferred_width_vfunc(int& minimum, int& natural) const {
  const double pad = _padding.left + _padding.right;
  const double gaps = kVerseGridSpacing * (kVerseGridMinColumns - 1);
  minimum = static_cast<int>(std::ceil(pad + gaps + kVerseGridMinColumns * 24));
  natural = static_cast<int>(std::ceil(pad + gaps + kVerseGridMinColumns * kVerseGridMinTile));
}

void VerseGrid::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  const int columns = verseGridColumns(width, _padding);
  const double tile = verseGridTileWidth(width, _padding, columns);
  minimum = natural = static_cast<int>(
      std::ceil(verseGridHeight(tile, _padding, columns, static_cast<int>(_cells.size()))));
}

// With no width to go by, answers for the natural width.
void VerseGrid::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int minW = 0, natW = 0;
  get_preferred_width_vfunc(minW, natW);
  get_preferred_height_for_width_vfunc(natW, minimum, natural);
}

void VerseGrid::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void VerseGrid::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const int width = allocation.get_width();
  _columns = verseGridColumns(width, _padding);
  const double tile = verseGridTileWidth(width, _padding, _columns);
  // The side is rounded down, but positions come from the fractional tile, so rounding doesn't add
  // up along a row. With 337 pixels, five columns and no padding, the tile is 59.4 and the side
  // 59; columns start at 0, 69, 139, 208 and 278, and the last ends at 337.
  const int side = std::max(1, static_cast<int>(std::floor(tile)));
  for (std::size_t i = 0; i < _cells.size(); ++i) {
    const int row = static_cast<int>(i) / _columns;
    const int col = static_cast<int>(i) % _columns;
    Gtk::Allocation a(allocation.get_x() + static_cast<int>(std::round(_padding.left + col * (tile + kVerseGridSpacing))),
                      allocation.get_y() + static_cast<int>(std::round(_padding.top + row * (tile + kVerseGridSpacing))),
                      side, side);
    // GTK expects a widget to be asked for its size before it is allocated one; the answers are
    // not used.
    int m = 0, n = 0;
    _cells[i]->get_preferred_width(m, n);
    _cells[i]->get_preferred_height_for_width(side, m, n);
    _cells[i]->size_allocate(a);
  }
}

void VerseGrid::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // A callback may remove the cell it is handed.
  const std::vector<Cell*> cells = _cells;
  for (Cell* cell : cells) callback(GTK_WIDGET(cell->gobj()), data);
}

// Adding a widget from outside has no effect: cells come from setCells alone.
void VerseGrid::on_add(Gtk::Widget*) {}

// A widget that is not a cell is ignored. After a removal the list is one short, so the next
// setCells makes a new button.
void VerseGrid::on_remove(Gtk::Widget* child) {
  auto it = std::find(_cells.begin(), _cells.end(), child);
  if (it == _cells.end()) return;
  _cells.erase(it);
  child->unparent();
  queue_resize();
}

// Tells GTK that the container accepts no children through add.
GType VerseGrid::child_type_vfunc() const { return G_TYPE_NONE; }

}  // namespace cv
