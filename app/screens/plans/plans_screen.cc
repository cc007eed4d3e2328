// The reading-plans screen.
#include "screens/plans/plans_screen.h"

#include <algorithm>

#include "data/plans.h"
#include "l10n.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/library/pelk_library_model.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/picture_loader.h"

namespace cv {
namespace {

// Shows the reading plans as one list whose rows are built by index. _refresh computes a PlansView
// from the state and, when it differs from the last one, _rebuild flattens it into _rows; _build
// then turns a row record into a widget, reading its data from _view. _view and _rows therefore
// have to change together. Which categories are open lives apart in _expanded, so changing it has
// to force a rebuild. While a group's entries pass the top of the list, a copy of its heading is
// painted over them, and presses on that copy are kept from the rows beneath.
constexpr char32_t kChurchGlyph = 0xECEA;     // church (Phosphor)
constexpr char32_t kBibleGlyph = 0xE0E6;      // open book
constexpr char32_t kBooksGlyph = 0xE758;      // books
constexpr char32_t kPlusGlyph = 0xE3D4;       // plus
constexpr char32_t kChevronGlyph = 0xE13A;    // caret right
constexpr char32_t kCaretDownGlyph = 0xE136;  // caret down

std::string tr(std::string_view key) { return L::get(key); }

std::string upper(const std::string& s) { return text::toU8(text::toUpper(text::toU16(s))); }

// The 1-pixel divider between a group's entries, indented 16 on both sides.
Gtk::Widget& divider() {
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  line->set_margin_start(16);
  line->set_margin_end(16);
  line->show();
  return *line;
}

// Packs `entries` into `box`, a divider between each two.
void packEntries(Gtk::Box& box, const std::vector<Gtk::Widget*>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) box.pack_start(divider(), Gtk::PACK_SHRINK);
    box.pack_start(*entries[i], Gtk::PACK_SHRINK);
  }
}

// The same, the card drawing the dividers.
void packEntries(PlanTintBox& box, const std::vector<Gtk::Widget*>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      // The divider takes the child's top pixel, so no separator widget is packed between the
      // entries.
      box.packDivided(*entries[i]);
    } else {
      box.pack_start(*entries[i], Gtk::PACK_SHRINK);
    }
  }
}

// The mark of a row that starts a plan of one's own.
PlanRowMark plusMark() {
  return PlanRowMark{kPlusGlyph, CvIconFont::phosphorRegular, 20, std::nullopt};
}

// A row made for a list, handed to a box instead.
CvActivatableRow& managed(std::unique_ptr<CvActivatableRow> row) { return *Gtk::manage(row.release()); }

// The same word is the text key of the group's title and part of its widgets' names, and
// _loadImages finds a heading by that name. The strings are static so that the returned reference
// stays valid.
const std::string& keyWordOf(PlanGroup group) {
  static const std::string bible = "biblePlans", pelk = "pelkPlans", programme = "churchPrograms";
  return group == PlanGroup::bible ? bible : group == PlanGroup::pelk ? pelk : programme;
}

}  // namespace

// Only the id is handed over, so the detail screen has to resolve the plan's definition itself.
void pushPlanDetail(ScreenContext& context, const PlanDef& plan) {
  openScreen("PlanDetailScreen", context, {{"plan", plan.id}});
}

PlansScreen::PlansScreen(ScreenContext& context) : CvListPage(L::get("readingPlans")), _context(context) {
  set_name("PlansScreen");
  list().set_name("plansList");
  setRows([this](int i) { return _build(i); });
  setListInsets(4, 24);
  // Connected to run after the list's own drawing; otherwise the rows would be painted over the
  // pinned heading.
  list().signal_draw().connect(sigc::mem_fun(*this, &PlansScreen::_drawPinned), true);
  // The pinned heading's place depends on the scroll position, so each scroll step repaints the
  // whole list.
  list().vadjustment()->signal_value_changed().connect(sigc::track_obj([this] { list().queue_draw(); }, *this));
  _loadImages();
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
  _context.theme.signal_changed().connect(sigc::track_obj([this] {
    // A new theme changes colours and sizes but not the view's values, so without clearing this
    // flag _refresh would see an equal view and keep the old rows.
    _built = false;
    _refresh();
  }, *this));
}

// A key not seen before counts as closed.
bool PlansScreen::expanded(const std::string& key) const {
  const auto at = _expanded.find(key);
  return at != _expanded.end() && at->second;
}

void PlansScreen::setExpanded(const std::string& key, bool expanded) {
  if (this->expanded(key) == expanded) return;
  _expanded[key] = expanded;
  // The view doesn't record which sections are open, so it would compare equal and the change
  // would never reach the rows.
  _built = false;
  _refresh();
}

void PlansScreen::_refresh() {
  PlansInputs in = plansInputsOf(_context.state);
  // Set before plansView runs, which reads it to title the category sections.
  in.categoryTitle = [](const std::u16string& category) { return pelkCategoryLabel(text::toU8(category), tr); };
  PlansView view = plansView(in, tr);
  // A state change that alters nothing shown here ends at this test and leaves the built rows
  // alone.
  if (_built && view == _view) return;
  _view = std::move(view);
  // try_emplace leaves an existing entry as it is, so startsExpanded matters just the first time a
  // key appears. A section the user has closed stays closed on later refreshes, even with an
  // enrolled plan in it.
  for (const PelkCategoryView& section : _view.pelkCategories) _expanded.try_emplace(section.key, section.startsExpanded);
  _rebuild();
}

void PlansScreen::_rebuild() {
  _built = true;
  _rows.clear();
  _rows.push_back({RowKind::header, 0, PlanGroup::bible, tr("myPlans")});
  for (std::size_t i = 0; i < _view.myPlans.size(); ++i) {
    _rows.push_back({RowKind::myPlan, static_cast<int>(i), PlanGroup::bible, {}});
  }
  if (_view.myPlans.empty()) _rows.push_back({RowKind::noneYet, 0, PlanGroup::bible, {}});
  _rows.push_back({RowKind::header, 0, PlanGroup::bible, tr("browsePlans")});
  if (_view.programmeGroup) {
    _rows.push_back({RowKind::programmeHeading, 0, PlanGroup::programme, {}});
    if (_view.programme) _rows.push_back({RowKind::programmeCard, 0, PlanGroup::programme, {}});
    if (_view.bhp) _rows.push_back({RowKind::bhpCard, 0, PlanGroup::programme, {}});
  }
  auto group = [&](PlanGroup g) {
    _rows.push_back({RowKind::groupHeading, 0, g, {}});
    const int n = _entryCount(g);
    // The first and last flags tell _groupEntry which pieces close the card. A single entry gets
    // both, and a group without entries leaves its heading alone.
    for (int i = 0; i < n; ++i) _rows.push_back({RowKind::groupEntry, i, g, {}, i == 0, i == n - 1});
  };
  group(PlanGroup::bible);
  if (_view.pelkGroup) group(PlanGroup::pelk);
  // Called once _rows is complete, because the list builds its widgets by indexing into it.
  resetRows(static_cast<int>(_rows.size()));
  list().queue_draw();
}

std::unique_ptr<Gtk::Widget> PlansScreen::_build(int index) {
  // An index outside the rows yields an empty box rather than a read past the end.
  if (index < 0 || static_cast<std::size_t>(index) >= _rows.size()) return std::make_unique<Gtk::Box>();
  const Row& row = _rows[static_cast<std::size_t>(index)];
  switch (row.kind) {
    case RowKind::header: {
      auto heading = std::make_unique<CvTextBlock>(std::vector<CvTextPart>{
          {.text = upper(row.text),
           .look = CvTextLook::sectionLabel(CvTextColor::scheme(&ColorScheme::secondary))}});
      // The first header sits close to the top; the later one gets more room to part it from the
      // section above.
      heading->set_margin_top(index == 0 ? 8 : 24);
      heading->set_margin_bottom(8);
      heading->show();
      return heading;
    }
    case RowKind::myPlan:
      return _myPlanCard(_view.myPlans[static_cast<std::size_t>(row.index)]);
    case RowKind::noneYet: {
      auto line = std::make_unique<CvTextBlock>(std::vector<CvTextPart>{
          {.text = tr("planNoneYet"), .look = {.color = CvTextColor::token(&CvTokens::muted)}}});
      line->set_name("planNoneYet");
      line->set_margin_bottom(4);
      line->show();
      return line;
    }
    case RowKind::programmeHeading: {
      auto line = std::make_unique<CvTextBlock>(std::vector<CvTextPart>{
          CvTextPart::line("programmeHeading",
                           {CvTextRun::glyph(kChurchGlyph, CvIconFont::phosphorRegular, 20,
                                             CvTextColor::token(&CvTokens::accent)),
                            {.text = tr("churchPrograms"),
                             .look = {.size = 16,
                                      .weight = 700,
                                      .color = CvTextColor::scheme(&ColorScheme::onSurface)},
                             .gapBefore = 10},
                            {.text = std::to_string(_view.programmeCount),
                             .look = {.weight = 400, .color = CvTextColor::token(&CvTokens::muted)},
                             .gapBefore = 10}})});
      line->set_name("programmeHeading");
      line->set_margin_top(4);
      line->set_margin_bottom(10);
      line->show();
      return line;
    }
    case RowKind::programmeCard:
      // _rebuild adds this row just when the optional holds a card, so it is dereferenced without
      // a test; the cycle's row below relies on the same rule.
      return _programmeCard(*_view.programme);
    case RowKind::bhpCard:
      return _bhpCard(*_view.bhp);
    case RowKind::groupHeading: {
      // A widget's height is a whole number, so 65.7 at scale 1 becomes 66, while the pinned copy
      // is painted at the unrounded height.
      auto heading = std::make_unique<PlanGroupHeading>(
          _paintOf(row.group), static_cast<int>(std::lround(pinnedHeadingExtent(_context.theme.textScale()))));
      heading->set_name("pinned-" + keyWordOf(row.group));
      // _pinned adds the same 12 when it works out where the painted heading starts, so the two
      // values must change together.
      heading->set_margin_top(12);
      heading->show();
      return heading;
    }
    case RowKind::groupEntry:
      return _groupEntry(row);
  }
  return std::make_unique<Gtk::Box>();
}

PlanHeadingPaint PlansScreen::_paintOf(PlanGroup group) const {
  const Theme& theme = _context.theme.theme();
  PlanHeadingPaint paint;
  // Only the Bible and book groups get heading rows, so whatever isn't the Bible group is treated
  // as the book group here.
  paint.icon = group == PlanGroup::bible ? kBibleGlyph : kBooksGlyph;
  paint.title = tr(keyWordOf(group));
  paint.count = std::to_string(group == PlanGroup::bible ? _view.bibleCount : _view.pelkCount);
  paint.color = planGroupColor(group, theme);
  paint.page = theme.colors.surface;
  // Until the picture has loaded, both image fields stay null and the group colour fills the
  // heading.
  const auto image = _images.find(group);
  if (image != _images.end()) {
    paint.image = image->second;
    const auto picture = _pictures.find(group);
    if (picture != _pictures.end()) paint.picture = picture->second;
  }
  paint.textScale = _context.theme.textScale();
  return paint;
}

std::unique_ptr<Gtk::Widget> PlansScreen::_myPlanCard(const MyPlanCardView& card) {
  auto row = std::make_unique<PlanProgressCard>(upper(card.kicker),
                                                planGroupColor(card.group, _context.theme.theme()),
                                                card.title, card.status, card.progress);
  row->set_name("myPlan-" + card.plan.id);
  row->set_margin_bottom(10);
  // The plan is captured by value: the card belongs to _view, which the next refresh replaces
  // while the handler may still exist.
  row->signal_activated().connect([this, plan = card.plan] { _open(plan); });
  row->show();
  return row;
}

std::unique_ptr<PlanTintBox> PlansScreen::_programmeBox(const std::string& name, const std::string& kickerText,
                                                       const std::string& span) const {
  const Theme& theme = _context.theme.theme();
  auto box = std::make_unique<PlanTintBox>();
  box->set_name(name);
  // The fading fill needs a card drawn in one piece, which this is; the edges keep their default
  // of both closed.
  box->setColors(theme.colors.primary, 0.10, cvDimmedAccent(theme.brightness), true);
  // The kicker as the theme's kicker style sets it (on the font's own line height), and the
  // span against the end.
  const CvTextStyle k = cvKickerStyle(tokensOf(theme).accent);
  std::vector<CvTextRun> runs{{.text = upper(kickerText),
                               .look = {.size = k.size,
                                        .weight = k.weight,
                                        .color = CvTextColor::token(&CvTokens::accent),
                                        .letterSpacing = k.letterSpacing}}};
  // Without a span the kicker stands alone; with one, atEnd pushes it to the far side of the same
  // line.
  if (!span.empty()) {
    runs.push_back(
        {.text = span,
         .look = {.size = 12, .weight = 400, .color = CvTextColor::token(&CvTokens::muted)},
         .gapBefore = 8,
         .atEnd = true});
  }
  auto* head = Gtk::make_managed<CvTextBlock>(
      std::vector<CvTextPart>{CvTextPart::line("", std::move(runs))});
  head->set_name(name + "Head");
  head->set_margin_start(16);
  head->set_margin_end(16);
  head->set_margin_top(14);
  head->set_margin_bottom(4);
  // The box comes back with just its head line, and the caller packs the entries below it.
  box->pack_start(*head, Gtk::PACK_SHRINK);
  return box;
}

std::unique_ptr<Gtk::Widget> PlansScreen::_programmeCard(const ProgrammeCardView& card) {
  auto box = _programmeBox("programmeGroup", "VadAdoru27", card.span);
  std::vector<Gtk::Widget*> entries;
  const Rgb check = _context.theme.theme().colors.primary;
  for (const PlanTileView& tile : card.tiles) {
    entries.push_back(&managed(planTile(tile, check, [this, plan = tile.plan] { _open(plan); })));
  }
  for (const GuideRowView& guide : card.guides) {
    CvActivatableRow& row =
        managed(planListRow(guide.title, guide.subtitle, std::nullopt, [this, code = guide.code] {
          // Guides don't open through _open, so they have to test for the pinned heading
          // themselves.
          if (!_underPinned()) openScreen("PelkBookScreen", _context, {{"code", code}});
        }));
    row.set_name("guide-" + guide.code);
    entries.push_back(&row);
  }
  // Added last, so this tile closes the card below the guides.
  if (card.gcTile) entries.push_back(&managed(planTile(*card.gcTile, check, [this, plan = card.gcTile->plan] { _open(plan); })));
  // The box's static type is PlanTintBox, which picks the overload that lets the card draw its
  // dividers.
  packEntries(*box, entries);
  box->set_margin_bottom(12);
  box->show_all();
  return box;
}

std::unique_ptr<Gtk::Widget> PlansScreen::_bhpCard(const BhpCardView& card) {
  const Theme& theme = _context.theme.theme();
  auto box = _programmeBox("bhpGroup", "Believe His Prophets", card.span);
  // An enrolled cycle shows the check; otherwise a chevron marks the row as one that opens.
  const PlanRowMark mark =
      card.enrolled ? planCheckMark(theme.colors.primary)
                    : PlanRowMark{kChevronGlyph, CvIconFont::phosphorRegular, 18, std::nullopt};
  CvActivatableRow& row = managed(planListRow(card.title, card.subtitle, mark, [this, plan = card.plan] { _open(plan); }));
  row.set_name("bhpPlan");
  box->pack_start(row, Gtk::PACK_SHRINK);
  box->set_margin_bottom(4);
  box->show_all();
  return box;
}

// Must agree with the indexes _groupEntry handles. With 5 Bible plans and books loaded the count
// is 6, and index 5 is the row that reads a book as a plan. The book group has that extra row even
// without categories.
int PlansScreen::_entryCount(PlanGroup group) const {
  if (group == PlanGroup::bible) return static_cast<int>(_view.biblePlans.size()) + (_view.bibleReadAsPlan ? 1 : 0);
  return static_cast<int>(_view.pelkCategories.size()) + 1;
}

std::unique_ptr<Gtk::Widget> PlansScreen::_groupEntry(const Row& row) {
  const Theme& theme = _context.theme.theme();
  const Rgb color = planGroupColor(row.group, theme);
  auto box = std::make_unique<PlanTintBox>();
  box->set_name(keyWordOf(row.group) + "Entry");
  box->setColors(color, 0.06, color);
  // The entries are separate list rows that together look like one card, so only the end pieces
  // get rounded, closed edges. The margins below follow the same flags, because a gap between
  // inner pieces would split the card.
  box->setEdges(row.first, row.last);
  if (row.first) box->set_margin_top(4);
  if (row.last) box->set_margin_bottom(8);
  const auto i = static_cast<std::size_t>(row.index);
  Gtk::Widget* entry = nullptr;
  if (row.group == PlanGroup::bible) {
    // Indexes below the number of plans are tiles; the one after them is the row that starts a
    // plan from a single book.
    if (i < _view.biblePlans.size()) {
      const PlanTileView& tile = _view.biblePlans[i];
      entry = &managed(planTile(tile, theme.colors.primary, [this, plan = tile.plan] { _open(plan); }));
    } else {
      CvActivatableRow& readAsPlan =
          managed(planListRow(tr("readAsPlan"), tr("bible"), plusMark(), [this] {
            if (!_underPinned()) openScreen("BibleBookPlanPicker", _context);
          }));
      readAsPlan.set_name("bibleReadAsPlan");
      entry = &readAsPlan;
    }
  } else if (i < _view.pelkCategories.size()) {
    entry = &_categorySection(_view.pelkCategories[i]);
  } else {
    CvActivatableRow& readAsPlan =
        managed(planListRow(tr("readAsPlan"), tr("pelkLibrary"), plusMark(), [this] {
          if (!_underPinned()) openScreen("PelkBookPlanPicker", _context);
        }));
    readAsPlan.set_name("pelkReadAsPlan");
    entry = &readAsPlan;
  }
  if (row.first) {
    box->pack_start(*entry, Gtk::PACK_SHRINK);
  } else {
    // This piece holds a single child, yet the divider is needed: it separates the entry from the
    // previous list row.
    box->packDivided(*entry);
  }
  box->show_all();
  return box;
}

Gtk::Widget& PlansScreen::_categorySection(const PelkCategoryView& section) {
  const Theme& theme = _context.theme.theme();
  const bool open = expanded(section.key);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  box->set_name(section.key);
  const PlanRowMark caret{open ? kCaretDownGlyph : kChevronGlyph, CvIconFont::phosphorRegular, 18,
                          std::nullopt};
  // The handler captures the key by value and looks up the current state when clicked, rather than
  // relying on the one this row was built with.
  CvActivatableRow& head = managed(planListRow(section.title, section.subtitle, caret, [this, key = section.key] {
    if (!_underPinned()) setExpanded(key, !expanded(key));
  }));
  head.set_name("categoryHead");
  box->pack_start(head, Gtk::PACK_SHRINK);
  // A closed section builds no tiles at all; opening it goes through setExpanded, which rebuilds
  // the rows.
  if (open) {
    auto* children = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    std::vector<Gtk::Widget*> tiles;
    for (const PlanTileView& tile : section.tiles) {
      CvActivatableRow& row = managed(planTile(tile, theme.colors.primary, [this, plan = tile.plan] { _open(plan); }));
      row.set_margin_start(12);
      tiles.push_back(&row);
    }
    // A plain Gtk::Box can't draw dividers, so here separator widgets go between the tiles.
    packEntries(*children, tiles);
    box->pack_start(*children, Gtk::PACK_SHRINK);
  }
  box->show_all();
  return *box;
}

void PlansScreen::_open(const PlanDef& plan) {
  // The pinned heading is only painted, so a click on it still activates the plan row lying
  // beneath; such a click is dropped.
  if (_underPinned()) return;
  pushPlanDetail(_context, plan);
}

std::optional<PlansScreen::Pinned> PlansScreen::_pinned() const {
  const double value = list().vadjustment()->get_value();
  const double height = pinnedHeadingExtent(_context.theme.textScale());
  // Writing the bound as i + 1 avoids subtracting from an unsigned size, which would wrap around
  // with no rows. It also leaves out a heading in the last row, which has no entries to cover.
  for (std::size_t i = 0; i + 1 < _rows.size(); ++i) {
    if (_rows[i].kind != RowKind::groupHeading) continue;
    const int h = static_cast<int>(i);
    const int last = _groupEnd(h);
    // The heading row's own top margin is not part of the painted heading.
    const double top = list().rowTop(h) + 12 - value;
    // The bottom of the group's last entry, measured from the top of the viewport.
    const double end = list().rowTop(last) + list().rowHeight(last) - value;
    // A group is pinned once its own heading has started to leave at the top and while part of its
    // entries remains. With a height of 65.7, an end of 300 keeps the copy at 0, and an end of 40
    // moves it to -25.7, so the group's end pushes it out of view.
    if (top < 0 && end > 0) return Pinned{_rows[i].group, std::min(0.0, end - height)};
  }
  return std::nullopt;
}

// Returns the heading's own index when no entry follows it.
int PlansScreen::_groupEnd(int heading) const {
  int last = heading;
  while (static_cast<std::size_t>(last + 1) < _rows.size() && _rows[static_cast<std::size_t>(last + 1)].kind == RowKind::groupEntry &&
         _rows[static_cast<std::size_t>(last + 1)].group == _rows[static_cast<std::size_t>(heading)].group) {
    ++last;
  }
  return last;
}

std::optional<PlanGroup> PlansScreen::pinnedGroup() const {
  const std::optional<Pinned> pinned = _pinned();
  return pinned ? std::optional<PlanGroup>(pinned->group) : std::nullopt;
}

bool PlansScreen::_drawPinned(const Cairo::RefPtr<Cairo::Context>& cr) {
  const std::optional<Pinned> pinned = _pinned();
  // Returning false lets the drawing of the list carry on as usual.
  if (!pinned) return false;
  // Painted across the rows' width (the scroll bar keeps its own strip), taken from a row in
  // view: a row built ahead below the viewport has not been allocated yet.
  double x = 0, width = list().get_allocated_width();
  list().forEachBuilt([&](int, Gtk::Widget& row) {
    // Rows that aren't in view are passed over; if none is in view, the list's full width from the
    // start above is used.
    if (!row.get_child_visible()) return;
    x = row.get_allocation().get_x();
    width = row.get_allocated_width();
  });
  paintPlanHeading(cr, list(), x, pinned->y, width, pinnedHeadingExtent(_context.theme.textScale()),
                   _paintOf(pinned->group));
  return false;
}

bool PlansScreen::_underPinned() const {
  const std::optional<Pinned> pinned = _pinned();
  // GTK returns a copy of the event that the caller must free, so past the null test the code
  // keeps to a single way out, through gdk_event_free.
  GdkEvent* event = gtk_get_current_event();
  // An activation made without an input event can't have hit the heading, so it goes through.
  if (event == nullptr) return false;
  bool under = false;
  double rootX = 0, rootY = 0;
  // Only mouse presses and releases are tested. A row activated with Enter or Space opens even
  // while it lies under the heading.
  if (pinned && list().get_window() &&
      (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE) &&
      gdk_event_get_root_coords(event, &rootX, &rootY)) {
    int ox = 0, oy = 0;
    list().get_window()->get_origin(ox, oy);
    // Screen coordinates are turned into the list window's own: a press at 340 with the window at
    // 300 gives 40. A heading of 65.7 at 0 covers that point, but one pushed up to -30 ends at
    // 35.7 and doesn't.
    const double y = rootY - oy;
    under = y >= pinned->y && y < pinned->y + pinnedHeadingExtent(_context.theme.textScale());
  }
  gdk_event_free(event);
  return under;
}

void PlansScreen::_loadImages() {
  for (const auto& [group, path] : {std::pair{PlanGroup::bible, "assets/tiles/tile-bible.png"},
                                    std::pair{PlanGroup::pelk, "assets/tiles/tile-lesson.png"}}) {
    // At its own size: the heading scales it to cover whatever width the list has.
    loadPicture(_context, path, 0, 0).onComplete(*this, [this, group](const Future<Glib::RefPtr<Gdk::Pixbuf>>& f) {
      // A picture that fails to load changes nothing, and the heading keeps its plain colour.
      if (!f.hasValue() || !f.value()) return;
      // Stored for headings built later and for the pinned copy, which both read these maps
      // through _paintOf.
      _images[group] = f.value();
      _pictures[group] = planHeadingPicture(f.value());
      // Headings already built hold their own copy of the paint values, so they are handed the
      // picture directly. The name test keeps one group's picture off the other's heading.
      list().forEachBuilt([&](int, Gtk::Widget& row) {
        auto* heading = dynamic_cast<PlanGroupHeading*>(&row);
        if (heading != nullptr && row.get_name() == "pinned-" + keyWordOf(group)) {
          heading->setImage(f.value(), _pictures[group]);
        }
      });
      list().queue_draw();
    });
  }
}

}  // namespace cv
