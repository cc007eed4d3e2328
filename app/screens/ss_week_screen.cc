// The Sabbath School week screen.
#include "screens/ss_week_screen.h"

#include <algorithm>

#include "l10n.h"
#include "models/sabbath_school.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "screens/ss_backdrop_model.h"
#include "screens/ss_day_screen.h"
#include "screens/ss_views.h"
#include "share_gtk.h"
#include "theme.h"
#include "widgets/cv_icon_button.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

// Shows one week as a list page: a painted hero as header, a memory text card when the week has
// one, then a row per day. ssWeekModel derives the texts and rows from the week and today's date;
// _refresh() stores that model and resets the row count, and _buildRow() reads it when the list
// asks for a row. A state listener refreshes the rows once the current day has moved, and
// activating a day row pushes its day screen.
constexpr char32_t kShareGlyph = 58376;
constexpr Rgb kHeroFill = rgb(0x0D1520);

std::string upper(const std::string& s) { return text::u8(text::toUpper(text::u16(s))); }

}  // namespace

SsWeekScreen::SsWeekScreen(const ScreenContext& context, const SsQuarter& quarter, const SsWeek& week)
    : CvListPage(L::get("week") + " " + std::to_string(week.number())),
      _context(context),
      _quarter(quarter),
      _week(week) {
  set_name("SsWeekScreen");
  // _hero() reads the kicker and range from _model, so the model must be filled before the header
  // is built.
  _model = ssWeekModel(_week, _context.clock.today());
  auto& share = appBar().addIconAction(kShareGlyph, L::get("share"),
                                       [this] { shareFrom(_context, ssShareWeek(_week, _model.range)); });
  share.set_name("ss-week-share");
  share.icon().setFont(CvIconFont::phosphorRegular);
  setHeader(_hero(), CvInsets{0, 0, 0, 0});
  setRows([this](int index) { return _buildRow(index); });
  setListInsets(12, 24);
  _refresh();
  showList();
  _listener = _context.state.listen([this] {
    SsWeekModel next = ssWeekModel(_week, _context.clock.today());
    // Rows are reset only when the current day differs, so other state changes leave the built
    // list alone.
    if (next.currentDay != _model.currentDay) _refresh();
  });
}

// Ends the subscription before the members its callback reads are destroyed.
SsWeekScreen::~SsWeekScreen() { _listener.reset(); }

void SsWeekScreen::_refresh() {
  _model = ssWeekModel(_week, _context.clock.today());
  // With a memory text the card takes row 0 and the days start at row 1, so seven days make eight
  // rows; without it, day i is simply row i.
  _firstDayRow = _week.memoryText().empty() ? 0 : 1;
  resetRows(_firstDayRow + static_cast<int>(_model.rows.size()));
}

Gtk::Widget& SsWeekScreen::_hero() {
  CvThemeHost& host = _context.theme;
  auto* hero = Gtk::make_managed<SsPaintedBox>(
      _context, ssWeekPlate(_week.number()),
      [&host](const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, const Glib::RefPtr<Gdk::Pixbuf>& picture) {
        cvSetSource(cr, kHeroFill);
        cr->paint();
        ssPaintCover(cr, picture, w, h);
        // A 35% black layer dims the picture so that the light text stays readable on it.
        cr->set_source_rgba(0, 0, 0, 0.35);
        cr->paint();
        // Read from the host on each paint, so a redraw after a theme change fades to the new
        // surface colour.
        const Rgb surface = host.theme().colors.surface;
        // Fades the last 24 pixels into the surface colour; at a height of 148 that is from 124 to
        // 148.
        auto fade = Cairo::LinearGradient::create(0, h - 24, 0, h);
        fade->add_color_stop_rgba(0, surface.r / 255.0, surface.g / 255.0, surface.b / 255.0, 0);
        fade->add_color_stop_rgba(1, surface.r / 255.0, surface.g / 255.0, surface.b / 255.0, 1);
        cr->set_source(fade);
        cr->rectangle(0, h - 24, w, 24);
        cr->fill();
      });
  hero->set_name("ss-week-hero");
  hero->set_size_request(-1, 148);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  content->set_valign(Gtk::ALIGN_END);
  content->set_margin_start(20);
  content->set_margin_end(20);
  content->set_margin_top(20);
  // Four pixels more than the fade, which keeps the text above it.
  content->set_margin_bottom(28);
  if (!_model.kicker.empty()) content->pack_start(ssLabel(_model.kicker, ssKickerLook(kSsLight)), false, false);
  SsTextLook title;
  title.family = "PT Serif";
  title.size = 26;
  title.weight = 700;
  title.color = kSsLight;
  content->pack_start(ssLabel(text::u8(_week.title()), title), false, false);
  if (!_model.range.empty()) {
    SsTextLook date;
    date.size = 12;
    date.weight = 600;
    date.letterSpacing = 0.8;
    date.color = kSsDimmed;
    auto& label = ssLabel(upper(_model.range), date);
    label.set_name("ss-week-hero-date");
    content->pack_start(label, false, false);
  }
  hero->pack_end(*content, true, true);
  _heroBox = &ssHeroBox(*hero, "ss-week-hero-box");
  return *_heroBox;
}

void SsWeekScreen::on_size_allocate(Gtk::Allocation& allocation) {
  // The cap is set before the base class lays out the page, so that this same allocation uses it.
  // _heroBox is null until _hero() has run.
  if (_heroBox) ssCapHeroBox(*_heroBox, allocation.get_height());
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
  const int i = index - _firstDayRow;
  if (i < 0 || i >= static_cast<int>(_model.rows.size())) return nullptr;
  const SsDayRowModel& m = _model.rows[std::size_t(i)];
  Gtk::Widget& chip = ssDayChip(_context.theme, m.number, m.when);
  auto row = std::make_unique<SsListRow>(chip, m.title, m.subtitle, m.when, m.divider);
  // Captures the day's index, not the model row, because _refresh() replaces _model. With a card,
  // list row 3 opens day index 2.
  row->signal_activated().connect([this, i] {
    auto& page = *Gtk::make_managed<SsDayScreen>(_context, _week, i, _quarter);
    _context.navigator.push(page);
  });
  return row;
}

}  // namespace cv
