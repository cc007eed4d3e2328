// The Sabbath School week screen.
#include "screens/sabbath_school/ss_week_screen.h"

#include <algorithm>

#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "routes/screen_registry.h"
#include "screens/sabbath_school/ss_backdrop_model.h"
#include "screens/sabbath_school/ss_day_model.h"
#include "screens/sabbath_school/ss_views.h"
#include "share_gtk.h"
#include "theme.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

// Shows a week as a list under a hero, with rows built on demand from a model computed for today's
// date. The constructor computes the model, fills the hero from it and registers _buildRow before
// _refresh sets the row count. After that the state listener either resets the rows when the
// current day has moved or restyles the memory card when the typeface has changed. _firstDayRow
// links list rows to day indexes and has to agree with _model.
constexpr char32_t kShareGlyph = 58376;

}  // namespace

SsWeekScreen::SsWeekScreen(const ScreenContext& context, const SsQuarter& quarter, const SsWeek& week)
    : CvListPage(L::get("week") + " " + std::to_string(week.number())),
      _context(context),
      _quarter(quarter),
      _week(week),
      _barOver(*this, appBar()) {
  set_name("SsWeekScreen");
  // Needed this early because the hero below takes its kicker and range from the model. The share
  // action reads _model.range when clicked, so it uses the model of that moment.
  _model = ssWeekModel(_week, _context.clock.today());
  auto& share = appBar().addIconAction(kShareGlyph, L::get("share"),
                                       [this] { shareFrom(_context, ssShareWeek(_week, _model.range)); });
  share.set_name("ss-week-share");
  share.icon().setFont(CvIconFont::phosphorRegular);
  // The bar lies over the hero in the light ink, the hero running on behind it.
  _barOver.set(kSsLight);
  _hero = Gtk::make_managed<SsHero>(_context, SsHeroFields{"ss-week-hero", ssWeekPlate(_week.number()), std::nullopt,
                                                           _model.kicker, text::u8(_week.title()), _model.range,
                                                           "ss-week-hero-date", nullptr});
  setEdgeHeader(*_hero);
  setRows([this](int index) { return _buildRow(index); });
  setListInsets(12, 24);
  _refresh();
  showList();
  _listener = _context.state.listen([this] {
    SsWeekModel next = ssWeekModel(_week, _context.clock.today());
    // Most state changes don't concern the week, so the rows are reset only when the current day
    // differs. The model in next serves just for this comparison; _refresh computes its own.
    if (next.currentDay != _model.currentDay) _refresh();
    if (_context.state.typeface() != _typeface) {
      // The memory verse, built, follows a typeface chosen on a lesson page above.
      _typeface = _context.state.typeface();
      std::vector<int> changed;
      list().forEachBuilt([this, &changed](int index, Gtk::Widget& row) {
        // Day rows are skipped. Without a memory verse _firstDayRow is 0, so every row is skipped
        // and changed stays empty.
        if (index >= _firstDayRow) return;
        if (auto* box = dynamic_cast<Gtk::Box*>(&row)) {
          for (Gtk::Widget* card : box->get_children()) ssMemoryCardInTypeface(*card, _typeface);
          changed.push_back(index);
        }
      });
      // Another typeface can change the height of the card, so the restyled rows are measured
      // again.
      list().remeasureRows(changed);
    }
  });
}

// Ends the subscription before the members go, because the callback works on this screen.
SsWeekScreen::~SsWeekScreen() { _listener.reset(); }

void SsWeekScreen::_refresh() {
  _model = ssWeekModel(_week, _context.clock.today());
  // Both _model and _firstDayRow are set before the reset because _buildRow reads them. A verse
  // and seven days give 1 + 7 = 8 rows; without the verse there are 7.
  _firstDayRow = _week.memoryText().empty() ? 0 : 1;
  resetRows(_firstDayRow + static_cast<int>(_model.rows.size()));
}

void SsWeekScreen::on_size_allocate(Gtk::Allocation& allocation) {
  // The cap is set before the base class lays out the page, so it counts in the same pass. _hero
  // is null until the constructor has made it.
  if (_hero) _hero->capTo(allocation.get_height());
  CvListPage::on_size_allocate(allocation);
}

std::unique_ptr<Gtk::Widget> SsWeekScreen::_buildRow(int index) {
  if (index < _firstDayRow) {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    Gtk::Widget& card = ssMemoryCard(_context, _week);
    card.set_margin_top(8);
    card.set_margin_bottom(16);
    box->pack_start(card, false, false);
    box->show_all();
    return box;
  }
  // With a memory verse, list row 3 is day index 2; without one it is day index 3.
  const int i = index - _firstDayRow;
  if (i < 0 || i >= static_cast<int>(_model.rows.size())) return nullptr;
  const SsDayRowModel& m = _model.rows[std::size_t(i)];
  Gtk::Widget& chip = ssDayChip(_context.theme, m.number, m.when);
  auto row = std::make_unique<SsListRow>(chip, m.title, m.subtitle, m.when, m.divider);
  // The handler keeps the index and not the reference m, which points into _model.rows and would
  // dangle once _refresh replaces the model.
  row->signal_activated().connect(
      [this, i] { openScreen("SsDayScreen", _context, ssDayArgs(_quarter, _week, i)); });
  return row;
}

}  // namespace cv
