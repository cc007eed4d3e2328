// The Sabbath School quarter screen.
#include "screens/sabbath_school/sabbath_school_screen.h"

#include <algorithm>
#include <cmath>

#include "data/item_keys.h"
#include "data/repository.h"
#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/sabbath_school/ss_day_model.h"
#include "screens/sabbath_school/ss_views.h"
#include "share_gtk.h"
#include "theme.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_layout.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/frame_ticks.h"

namespace cv {
namespace {

// Shows one quarter as a list under an optional coloured hero, with a gradient band painted behind
// the rows. _rebuild takes a fresh model from the repository, the lesson language and today's
// date, and derives the bar, the hero and the row table from it; _buildRow later turns single
// table entries into widgets. State changes come in through _stateChanged, which rebuilds only
// when the quarter, language or current day or week differ and otherwise just refreshes the
// bookmark. Drawing, clicks and the animated jump to the current week all read that same model.
constexpr char32_t kBookmarkGlyph = 57578;
constexpr char32_t kShareGlyph = 58376;
constexpr char32_t kArrowGlyph = 57406;
constexpr char32_t kTodayGlyph = 57574;
constexpr double kJumpMs = 320;

}  // namespace

// The order matters: _rebuild queues a draw on _bandHost and resets the rows, so the host and the
// row builder must be set before it. Listening starts last, when there is a model to compare
// against.
SabbathSchoolScreen::SabbathSchoolScreen(const ScreenContext& context)
    : CvListPage(L::get("sabbathSchool")), _context(context), _barOver(*this, appBar()) {
  set_name("SabbathSchoolScreen");
  // The band spans the page's width behind the list, the list's side insets included.
  _bandHost = list().get_parent();
  // The false argument connects ahead of the default draw handler, so the band is painted first
  // and the list comes out on top of it.
  _bandHost->signal_draw().connect(sigc::mem_fun(*this, &SabbathSchoolScreen::_drawBand), false);
  setRows([this](int index) { return _buildRow(index); });
  setListInsets(8, 24);
  _rebuild();
  _listener = _context.state.listen([this] { _stateChanged(); });
}

// Ends the subscription before the members are destroyed, since its callback captures this.
SabbathSchoolScreen::~SabbathSchoolScreen() { _listener.reset(); }

// The quarter is compared by pointer, not by content. The date is read anew each time, so the
// first state change after midnight also moves the current day and week.
void SabbathSchoolScreen::_stateChanged() {
  SsQuarterModel next = ssQuarterModel(_context.state.repo(), _context.state.ssLang(), _context.clock.today());
  if (next.quarter != _model.quarter || next.language != _model.language || next.currentWeek != _model.currentWeek ||
      next.currentDay != _model.currentDay) {
    _rebuild();
    return;
  }
  _updateBookmark();
}

// The glyph stays the same and only the font changes, filled for a bookmarked quarter and outlined
// otherwise. There is no button until a model with a quarter has been seen.
void SabbathSchoolScreen::_updateBookmark() {
  if (!_bookmark || !_model.quarter) return;
  const bool marked = _context.state.isBookmarked(ssQuarterKey(_model.quarter->lang(), _model.quarter->id()));
  _bookmark->icon().setFont(marked ? CvIconFont::phosphorFill : CvIconFont::phosphorRegular);
}

void SabbathSchoolScreen::_rebuild() {
  _model = ssQuarterModel(_context.state.repo(), _context.state.ssLang(), _context.clock.today());
  // The bar's actions belong to the quarter shown.
  if (!_bookmark && _model.quarter) {
    _bookmark = &appBar().addIconAction(kBookmarkGlyph, L::get("bookmark"), [this] {
      if (_model.quarter) _context.state.toggleBookmark(ssQuarterKey(_model.quarter->lang(), _model.quarter->id()));
    });
    _bookmark->set_name("ss-quarter-bookmark");
    _bookmark->icon().setFont(CvIconFont::phosphorRegular);
    auto& share = appBar().addIconAction(kShareGlyph, L::get("share"), [this] {
      if (_model.quarter) shareFrom(_context, ssShareQuarter(*_model.quarter));
    });
    share.set_name("ss-quarter-share");
    share.icon().setFont(CvIconFont::phosphorRegular);
  }
  _updateBookmark();

  // With a palette the bar lies over the hero in the palette's ink; else it is the theme's.
  const bool hero = _model.quarter && _model.palette;
  _barOver.set(hero ? std::optional<Rgb>(_model.palette->foreground) : std::nullopt);
  // The old hero is hidden even if no new one follows, as when the next quarter has no palette.
  // Clearing the pointer keeps on_size_allocate from capping a hero that has been dropped.
  if (_hero) {
    _hero->hide();
    _hero = nullptr;
  }
  if (hero) setEdgeHeader(_makeHero());
  _bandHost->queue_draw();

  // An empty table is a valid state: with no quarter the method stops here, and rowOfWeek then
  // finds nothing.
  _rows.clear();
  if (!_model.quarter) {
    showEmpty(L::get("noResults"));
    return;
  }
  // Title and dates become a row only when no hero carries them. With a palette, a description and
  // 13 weeks the table is description, kicker, 13 weeks and credit: 16 rows, the first week at row
  // 2. Without the palette the heading makes it 17 and moves that week to row 3.
  if (!_model.palette) _rows.push_back({Row::heading, -1});
  if (!_model.description.empty()) _rows.push_back({Row::description, -1});
  _rows.push_back({Row::kicker, -1});
  for (int i = 0; i < static_cast<int>(_model.rows.size()); ++i) _rows.push_back({Row::week, i});
  _rows.push_back({Row::credit, -1});
  resetRows(static_cast<int>(_rows.size()));
  showList();
}

// Call only with a palette in the model, because _todayPill dereferences it. The pill is made only
// when today falls on a day of the quarter, that is when currentDay is not negative.
SsHero& SabbathSchoolScreen::_makeHero() {
  SsHeroFields fields{"ss-quarter-hero", _model.plate,     _model.palette,     _model.quarterKicker,
                      _model.title,      _model.dateText,  "ss-quarter-date",  nullptr};
  if (_model.currentDay >= 0) fields.action = &_todayPill();
  _hero = Gtk::make_managed<SsHero>(_context, std::move(fields));
  return *_hero;
}

Gtk::Widget& SabbathSchoolScreen::_todayPill() {
  const SsHeroPalette palette = *_model.palette;
  const Rgb fg = palette.foreground;
  auto* pill = Gtk::make_managed<CvActivatableRow>();
  pill->set_name("ss-todays-lesson");
  pill->set_halign(Gtk::ALIGN_START);
  pill->set_margin_top(12);
  pill->set_app_paintable(true);
  // Runs before the default handler and returns false, so the icon and text are still drawn over
  // the fill. A radius of half the height gives round ends: 18 for a pill 36 high.
  pill->signal_draw().connect(
      [pill, fg](const Cairo::RefPtr<Cairo::Context>& cr) {
        const double w = pill->get_allocated_width(), h = pill->get_allocated_height();
        cvRoundedRectPath(cr, 0, 0, w, h, h / 2);
        cvSetSource(cr, fg);
        cr->fill();
        return false;
      },
      false);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  inner->set_margin_start(14);
  inner->set_margin_end(16);
  inner->set_margin_top(8);
  inner->set_margin_bottom(8);
  auto* icon = Gtk::make_managed<CvIcon>(kTodayGlyph, CvIconFont::phosphorRegular, 18);
  icon->setColor(palette.primaryDark);
  inner->pack_start(*icon, false, false);
  inner->pack_start(ssText(L::get("todaysLesson"),
                           {.weight = 700, .color = CvTextColor::fixed(palette.primaryDark)}),
                    false, false);
  pill->add(*inner);
  // Week and day are fixed here while the quarter is read at the click. They stay in step because
  // a change of any of them goes through _rebuild, which hides this pill with its hero.
  const int week = _model.currentWeek;
  const int day = _model.currentDay;
  pill->signal_activated().connect([this, week, day] {
    if (!_model.quarter) return;
    openScreen("SsDayScreen", _context,
               ssDayArgs(*_model.quarter, _model.quarter->weeks()[std::size_t(week)], day));
  });
  return *pill;
}

// Paints from the top of the host down to band.height, scaling colour channels from 0–255 to
// cairo's 0–1, so 51 becomes 0.2. Returning false lets the children draw afterwards.
bool SabbathSchoolScreen::_drawBand(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!_model.quarter || !_model.palette) return false;
  const Theme& theme = _context.theme.theme();
  const SsListBand band = ssListBand(*_model.palette, theme.colors.surface, theme.isDark());
  auto g = Cairo::LinearGradient::create(0, 0, 0, band.height);
  g->add_color_stop_rgb(0, band.from.r / 255.0, band.from.g / 255.0, band.from.b / 255.0);
  g->add_color_stop_rgb(1, band.to.r / 255.0, band.to.g / 255.0, band.to.b / 255.0);
  cr->save();
  cr->rectangle(0, 0, _bandHost->get_allocated_width(), band.height);
  cr->set_source(g);
  cr->fill();
  cr->restore();
  return false;
}

// The cap is set before the base class allocates, so that the hero is laid out with the new limit
// in the same pass.
void SabbathSchoolScreen::on_size_allocate(Gtk::Allocation& allocation) {
  // The hero takes at most 0.6 of the page's height and scrolls inside that box.
  if (_hero) _hero->capTo(allocation.get_height());
  CvListPage::on_size_allocate(allocation);
}

// The kind has to be tested too: rows other than weeks carry -1, so a search for a current week of
// -1 would otherwise match one of them instead of failing.
int SabbathSchoolScreen::rowOfWeek(int i) const {
  for (std::size_t r = 0; r < _rows.size(); ++r) {
    if (_rows[r].first == Row::week && _rows[r].second == i) return static_cast<int>(r);
  }
  return -1;
}

std::unique_ptr<Gtk::Widget> SabbathSchoolScreen::_buildRow(int index) {
  if (index < 0 || index >= static_cast<int>(_rows.size()) || !_model.quarter) return nullptr;
  const auto [kind, weekIndex] = _rows[std::size_t(index)];
  switch (kind) {
    case Row::heading: {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
      box->pack_start(ssText(_model.title, {.families = {"PT Serif"}, .size = 24, .weight = 700}),
                      false, false);
      box->pack_start(ssText(_model.dateText, {}, {"cv-primary"}), false, false);
      box->set_margin_bottom(12);
      box->show_all();
      return box;
    }
    case Row::description: {
      auto& label = ssText(_model.description, {.families = {"PT Serif"}, .size = 16});
      label.set_margin_top(12);
      label.set_margin_bottom(12);
      label.set_name("ss-quarter-description");
      // Over the band each of its lines takes the ink that reads on the band behind it.
      CvTextBlock* shown = &label;
      // Line positions are relative to the label, so they are shifted into the host's coordinates,
      // where the band starts at 0: with the label at y 40, a line from 0 to 22 is judged at 40 to
      // 62. Theme and palette are read on each call, so the ink follows a theme change. The
      // translation fails while the widgets are not realized.
      label.setLineInk([this, shown](double top, double bottom) -> std::optional<TextInk> {
        if (!_model.quarter || !_model.palette) return std::nullopt;
        int x = 0, y = 0;
        if (!shown->translate_coordinates(*_bandHost, 0, 0, x, y)) return std::nullopt;
        const Theme& theme = _context.theme.theme();
        const SsListBand band = ssListBand(*_model.palette, theme.colors.surface, theme.isDark());
        const Rgb ink = ssInkOverBand(band, y + top, y + bottom, theme.colors.onSurface,
                                      _model.palette->foreground);
        return CvTextColor::fixed(ink).resolve(theme, {});
      });
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      box->pack_start(label, false, false);
      box->show_all();
      return box;
    }
    case Row::kicker: {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      box->set_margin_top(8);
      box->set_margin_bottom(4);
      auto& kicker = ssText(_model.weeksKicker, {}, {"cv-kicker"});
      kicker.set_valign(Gtk::ALIGN_CENTER);
      box->pack_start(kicker, true, true);
      if (_model.currentWeek >= 0) {
        auto* link = Gtk::make_managed<CvActivatableRow>();
        link->set_name("ss-this-week");
        auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
        inner->set_margin_top(6);
        inner->set_margin_bottom(6);
        inner->pack_start(ssText(L::get("thisWeek"), {.weight = 600}, {"cv-accent"}), false, false);
        auto* arrow = Gtk::make_managed<CvIcon>(kArrowGlyph, CvIconFont::phosphorRegular, 16);
        arrow->get_style_context()->add_class("cv-accent");
        inner->pack_start(*arrow, false, false);
        link->add(*inner);
        link->signal_activated().connect([this] { jumpToThisWeek(); });
        box->pack_end(*link, false, false);
      }
      box->show_all();
      return box;
    }
    // One index serves both _model.rows and the quarter's weeks, so the model must keep a row for
    // each week in the same order.
    case Row::week: {
      const SsWeekRowModel& m = _model.rows[std::size_t(weekIndex)];
      Gtk::Widget& thumb = ssWeekThumb(_context, m.number, 48, m.when == SsWhen::past, m.current);
      auto row = std::make_unique<SsListRow>(thumb, m.title, m.subtitle, m.current ? SsWhen::current : m.when,
                                             m.divider);
      if (m.current) row->set_name("ss-this-week-row");
      const SsQuarter* quarter = _model.quarter;
      row->signal_activated().connect([this, quarter, weekIndex] {
        // A row left from an earlier model must not open anything, since its index belongs to the
        // other quarter.
        if (quarter != _model.quarter) return;
        openScreen("SsWeekScreen", _context,
                   ssWeekArgs(*quarter, quarter->weeks()[std::size_t(weekIndex)]));
      });
      return row;
    }
    case Row::credit: {
      auto& label = ssText(ssCreditParagraph(), {}, {"cv-body-small", "cv-muted"});
      label.set_margin_top(20);
      label.set_name("ss-credit");
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
      box->pack_start(label, false, false);
      box->show_all();
      return box;
    }
  }
  return nullptr;
}

void SabbathSchoolScreen::jumpToThisWeek() {
  const int row = rowOfWeek(_model.currentWeek);
  if (row < 0) return;
  auto adjustment = list().vadjustment();
  if (!adjustment) return;
  const double viewport = adjustment->get_page_size();
  // Leaves 12% of the viewport above the row: a row at 900 in a viewport of 600 gives 828. The
  // upper limit is the last full page, so with an upper of 1200 the target drops to 600. The inner
  // max keeps the limits in order when the content is shorter than the viewport, as std::clamp
  // requires.
  const double target = std::clamp(list().rowTop(row) - 0.12 * viewport, adjustment->get_lower(),
                                   std::max(adjustment->get_lower(), adjustment->get_upper() - viewport));
  _jumpFrom = adjustment->get_value();
  _jumpTo = target;
  // A negative start tells _tick to take its next frame as time zero. A jump asked for during
  // another one restarts from the current position and reuses the running ticks.
  _jumpStart = -1;
  if (!_jump.active()) _jump = frameTicks(*this, [this](double frameMs) { return _tick(frameMs); });
}

// Progress follows frame time, so skipped frames do not lengthen the jump. Halfway, at 160 ms, the
// easing gives 1 - 0.125 = 0.875, so a jump from 0 to 800 is already at 700. At t = 1 the value is
// exactly the target and the result turns false to end the ticks.
bool SabbathSchoolScreen::_tick(double frameMs) {
  if (_jumpStart < 0) _jumpStart = frameMs;
  const double t = std::clamp((frameMs - _jumpStart) / kJumpMs, 0.0, 1.0);
  const double eased = 1 - std::pow(1 - t, 3);  // ease-out cubic
  if (auto adjustment = list().vadjustment()) adjustment->set_value(_jumpFrom + (_jumpTo - _jumpFrom) * eased);
  return t < 1;
}

}  // namespace cv
