// The plan detail screen.
#include "screens/plans/plan_detail_screen.h"

#include <gdkmm/general.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "data/plans.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/fonts.h"
#include "routes/screen_registry.h"
#include "screens/plans/plan_run.h"
#include "screens/plans/plan_run_model.h"
#include "screens/plans/plan_views.h"
#include "theme.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_paint.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"

namespace cv {
namespace {

// Shows one plan as a header card above a list of day rows, with an overflow menu in the app bar.
// A click changes the app state or opens a reading; when the state notifies, _refresh works out
// the header and rows again and applies what differs. The card is rebuilt when its shape changes
// and otherwise has its texts set in place, while a built row ignores a view equal to its own. A
// day row has no child widgets for its parts: it measures, places, paints and hit-tests them
// itself. It numbers them 0 for the check box, from 1 for the chips, and _menuPart() last.
constexpr char32_t kDotsGlyph = 0xE1FE;      // three dots (Phosphor)
constexpr char32_t kPlayGlyph = 0xE3D0;      // play
constexpr char32_t kBookGlyph = 0xE0E6;      // open book
constexpr char32_t kCalendarGlyph = 0xE108;  // calendar
constexpr char32_t kCheckCircleGlyph = 0xE184;
constexpr char32_t kSmallBookGlyph = 0xE0E2;  // book, on chips

std::string tr(std::string_view key) { return L::get(key); }

// The space between the header card's rows.
constexpr int kCardSpacing = 6;

// A button with an icon and a one-line caption.
PlanIconButton& iconButton(char32_t glyph, const std::string& label, const char* style,
                           const std::string& name) {
  // Managed, so the container it is put in owns it; the reference is good only while the button
  // lives there.
  auto* button = Gtk::make_managed<PlanIconButton>(glyph, label);
  button->set_name(name);
  button->get_style_context()->add_class(style);
  button->show();
  return *button;
}

// The header card. Its rows are replaced after the list first measured it empty, when GTK took it
// for a widget of constant size and kept that answer: it then gave the card its height at the
// natural width, where the title is one line, and at a narrow width with large text the wrapped
// title pushed today's button out of the card over the first day. It always asks height for width.
class HeaderCard : public Gtk::Box {
 public:
  HeaderCard() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }
};

// The header card's texts: the title, facts and date range, and while enrolled the status, the
// bar and the line under it. The rows' spacing is the card's, and the status stands 8 further
// down.
std::vector<CvTextPart> summaryTexts(const PlanDetailHeader& h) {
  const CvTextColor onSurface = CvTextColor::scheme(&ColorScheme::onSurface);
  const CvTextLook muted{.weight = 400, .color = CvTextColor::token(&CvTokens::muted)};
  // _updateHeader and _rebuildHeader find the parts by these keys, so a key renamed here must be
  // renamed there too.
  std::vector<CvTextPart> texts{{.key = "planTitle",
                                 .text = h.title,
                                 .look = {.size = 22, .weight = 600, .color = onSurface},
                                 .maxLines = 3},
                                {.key = "planFacts",
                                 .text = h.facts,
                                 .look = muted,
                                 .maxLines = 2,
                                 .gapAbove = kCardSpacing}};
  if (h.dateRange) {
    texts.push_back({.key = "planDateRange",
                     .text = *h.dateRange,
                     .look = muted,
                     .maxLines = 2,
                     .gapAbove = kCardSpacing});
  }
  // The bar exists only while enrolled, which lets has("planBar") stand for the enrolled shape
  // elsewhere.
  if (h.enrolled) {
    texts.push_back({.key = "planStatus",
                     .text = h.status,
                     .look = {.size = 16, .weight = 700, .color = onSurface},
                     .maxLines = 2,
                     .gapAbove = kCardSpacing + 8});
    texts.push_back(CvTextPart::progress("planBar", h.progress, 4, kCardSpacing));
    texts.push_back({.key = "planLine",
                     .text = h.line,
                     .look = muted,
                     .maxLines = 2,
                     .gapAbove = kCardSpacing});
  }
  return texts;
}

// A text block that fills the width it is given.
CvTextBlock& filling(std::vector<CvTextPart> parts) {
  auto* block = Gtk::make_managed<CvTextBlock>(std::move(parts));
  block->setFillsWidth(true);
  return *block;
}

// Whether `a` and `b` show the same widgets, so that one can be shown by setting the other's texts.
bool sameShape(const PlanDetailHeader& a, const PlanDetailHeader& b) {
  // The title, facts and date range count as shape because _updateHeader does not set them. The
  // button labels, status, line and bar are left out since it does, and the days and runs because
  // the click handlers read them from _header.
  return a.title == b.title && a.facts == b.facts && a.dateRange == b.dateRange && a.enrolled == b.enrolled &&
         a.button == b.button && a.today == b.today;
}

void menuItem(Gtk::Button& item, const std::string& label, const std::string& name) {
  item.set_label(label);
  item.set_name(name);
  item.get_style_context()->add_class("cv-plain-row");
  // Setting the label is what gives the button its Gtk::Label child, so this comes after
  // set_label. Without such a child the alignment and margins are skipped.
  if (auto* child = dynamic_cast<Gtk::Label*>(item.get_child())) {
    child->set_xalign(0);
    child->set_margin_start(16);
    child->set_margin_end(16);
    child->set_margin_top(10);
    child->set_margin_bottom(10);
  }
}

}  // namespace

// Made in one piece on first use by _overflow(). The widgets are plain members, not managed ones,
// so this struct owns them and the containers merely hold them.
struct PlanDetailScreen::OverflowMenu {
  Gtk::Popover popover;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button reset;
  Gtk::Button leave;
};

// The base class is built before the members, so the title is read from `plan` before _plan takes
// its contents.
PlanDetailScreen::PlanDetailScreen(ScreenContext& context, PlanDef plan)
    : CvListPage(planTitle(plan, tr)),
      _context(context),
      _plan(std::move(plan)),
      _menuButton(kDotsGlyph, L::get("more"), CvIconFont::phosphorRegular, CvAppBar::kIconSize) {
  set_name("PlanDetailScreen");
  appBar().titleLabel().set_ellipsize(Pango::ELLIPSIZE_END);
  appBar().titleLabel().set_lines(1);
  _menuButton.set_name("planMenu");
  // The menu is built by the first click, not with the screen.
  _menuButton.signal_clicked().connect([this] { _overflow().popover.popup(); });
  appBar().addAction(_menuButton);

  auto card = std::make_unique<HeaderCard>();
  // Taken before the card is handed to the list below, which owns it from then on.
  _card = card.get();
  _card->set_name("planHeader");
  _card->get_style_context()->add_class("cv-card");
  _cardRows = Gtk::make_managed<CvRowBox>(Gtk::ORIENTATION_VERTICAL, kCardSpacing);
  _cardRows->set_margin_start(16);
  _cardRows->set_margin_end(16);
  _cardRows->set_margin_top(16);
  _cardRows->set_margin_bottom(16);
  _card->pack_start(*_cardRows, Gtk::PACK_SHRINK);
  _card->set_margin_top(8);
  _card->set_margin_bottom(12);
  _card->show_all();
  setListHeader(std::move(card));
  list().set_name("planDays");
  // This gives the list its row builder; the number of rows comes from resetRows in _refresh.
  setRows([this](int i) { return _buildRow(i); });
  setListInsets(0, 24);

  _names = planBookNamesOf(_context.state);
  // Comes before _refresh, so that the first header reads the state this leaves, and before
  // listen, so that the screen is not called back while half set up.
  _context.state.touchPlan(_plan.id);
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
  // track_obj ties the slot to the screen's lifetime, so a theme change after the screen is gone
  // does not call into it.
  _context.theme.signal_changed().connect(sigc::track_obj([this] {
    // A new theme leaves the header's values equal, so _refresh would skip the card unless told
    // that it is not built. The rows are made anew for the same reason.
    _headerBuilt = false;
    _refresh();
    resetRows(_count);
  }, *this));
}

// Defined here because destroying _menu needs the full OverflowMenu type.
PlanDetailScreen::~PlanDetailScreen() = default;

// Builds the menu once and returns the same one afterwards, so resetItem and leaveItem also build
// it when asked first.
PlanDetailScreen::OverflowMenu& PlanDetailScreen::_overflow() {
  if (_menu) return *_menu;
  _menu = std::make_unique<OverflowMenu>();
  OverflowMenu& m = *_menu;
  menuItem(m.reset, L::get("resetProgress"), "planReset");
  menuItem(m.leave, L::get("leavePlan"), "planLeave");
  m.reset.signal_clicked().connect([this] {
    // Closed before the state changes, as the refresh that follows can hide the button the popover
    // hangs on.
    _menu->popover.popdown();
    _context.state.resetPlan(_plan.id);
  });
  m.leave.signal_clicked().connect([this] {
    _menu->popover.popdown();
    confirmLeave();
  });
  m.box.pack_start(m.reset, Gtk::PACK_SHRINK);
  m.box.pack_start(m.leave, Gtk::PACK_SHRINK);
  m.box.set_margin_top(6);
  m.box.set_margin_bottom(6);
  m.box.show_all();
  // Must follow show_all, which would show the leave entry again. _refresh keeps _canLeave up to
  // date even before there is a menu.
  m.leave.set_visible(_canLeave);
  m.popover.add(m.box);
  m.popover.set_relative_to(_menuButton);
  m.popover.set_position(Gtk::POS_BOTTOM);
  return m;
}

Gtk::Button& PlanDetailScreen::resetItem() { return _overflow().reset; }
Gtk::Button& PlanDetailScreen::leaveItem() { return _overflow().leave; }

PlanDetailState PlanDetailScreen::_detailState() const {
  // The progress is a pointer to what the app state holds, so it is looked up for each use and not
  // kept across a state change.
  return PlanDetailState{_context.state.planById(_plan.id), epochDayOf(_context.clock.nowLocal())};
}

PlanDayRowWidget* PlanDetailScreen::dayRow(int day) const {
  // Row indexes count from the first listed day: with _first at 5, day 7 is row 2.
  return dynamic_cast<PlanDayRowWidget*>(rowWidget(day - _first));
}

void PlanDetailScreen::_refresh() {
  // The day labels and the resume label are made from these names, so they are read again before
  // either is built.
  _names = planBookNamesOf(_context.state);
  const PlanDetailState state = _detailState();
  PlanDetailHeader header = planDetailHeader(_plan, state, _names, tr);
  // _rebuildHeader reads _header, so the new value is stored before the call. _updateHeader takes
  // it as an argument.
  if (!_headerBuilt || !sameShape(header, _header)) {
    _header = std::move(header);
    _rebuildHeader();
  } else if (header != _header) {
    _updateHeader(header);
    // Stored even when only a day or run differs, because the buttons open what _header holds at
    // the time of the click.
    _header = std::move(header);
  }
  const bool menu = planDetailCanReset(_plan, state);
  _menuButton.set_visible(menu);
  _canLeave = planDetailCanLeave(_plan, state);
  if (_menu) _menu->leave.set_visible(_canLeave);

  const int first = planDetailFirstDay(_plan, state);
  const int count = planDetailDayCount(_plan, state);
  // When the first day moves, each index stands for another day: going from 1 to 3 makes row 0 day
  // 3. The rows are therefore made anew, and updating them in place is skipped.
  if (first != _first || count != _count) {
    _first = first;
    _count = count;
    resetRows(count);
    return;
  }
  // Rows not built yet need nothing here, as _buildRow reads the current state when their turn
  // comes.
  list().forEachBuilt([&](int index, Gtk::Widget& w) {
    if (auto* row = dynamic_cast<PlanDayRowWidget*>(&w)) row->update(planDayRow(_plan, state, _first + index, _names, tr));
  });
}

void PlanDetailScreen::_updateHeader(const PlanDetailHeader& h) {
  // A tick changes the status, the bar and the labels: set in place, the card is not rebuilt.
  if (_summary != nullptr && _summary->has("planBar")) {
    _summary->setText("planStatus", h.status);
    _summary->setText("planLine", h.line);
    _summary->setBar("planBar", h.progress);
  }
  // A null pointer below means the card's present shape has no such part. _rebuildHeader sets
  // these pointers, and sameShape holds whenever this method is called.
  if (_mainButton != nullptr) _mainButton->setCaption(h.buttonLabel);
  if (_todayButton != nullptr) _todayButton->setCaption(h.todayLabel);
  if (_todayDone != nullptr) _todayDone->setText("planTodayDone", h.todayLabel);
  if (_todayText != nullptr) _todayText->setText("planNotStarted", h.todayLabel);
}

void PlanDetailScreen::_rebuildHeader() {
  _headerBuilt = true;
  const PlanDetailHeader& h = _header;
  // The texts above the buttons stay when only the buttons and today's line change (a tick of
  // today's reading): the row box keeps a row appended again.
  CvTextBlock* summary = _summary;
  // The text block can stay only if what is not set again below is unchanged: the title, the
  // facts, the date range and whether there is a bar. A missing date range compares as empty text,
  // and the has() test tells it from a present one.
  const bool keep = summary != nullptr && summary->text("planTitle") == h.title &&
                    summary->text("planFacts") == h.facts &&
                    summary->has("planDateRange") == h.dateRange.has_value() &&
                    summary->text("planDateRange") == h.dateRange.value_or("") &&
                    summary->has("planBar") == h.enrolled;
  _cardRows->clear();
  // The cleared rows must not be reached through old pointers, so all are nulled before the new
  // rows set them. `summary` is used after this only when it is kept, and it is then appended
  // again.
  _mainButton = nullptr;
  _todayButton = nullptr;
  _summary = nullptr;
  _todayDone = nullptr;
  _todayText = nullptr;

  if (keep) {
    _summary = summary;
    _summary->setText("planStatus", h.status);
    _summary->setText("planLine", h.line);
    _summary->setBar("planBar", h.progress);
  } else {
    _summary = &filling(summaryTexts(h));
  }
  _summary->set_name("planSummary");
  _cardRows->append(*_summary);
  if (h.button != PlanDetailHeader::Button::none) {
    const bool start = h.button == PlanDetailHeader::Button::start;
    PlanIconButton& button = iconButton(start ? kPlayGlyph : kBookGlyph, h.buttonLabel,
                                        "cv-filled-button", "planMainButton");
    button.set_margin_top(8);
    button.set_halign(Gtk::ALIGN_START);
    if (start) {
      // A successful start does not touch the card here; it arrives through the state's
      // notification. A refused start shows the notice that the plans are full.
      button.signal_clicked().connect([this] {
        if (!_context.state.startPlan(_plan)) showPlansFull(_context);
      });
    } else {
      // Reads _header at the click and captures no run: a tick changes the caption in place, and
      // this same handler must then open the new day.
      button.signal_clicked().connect([this] {
        if (_header.resumeRun) openAndOffer(_header.resumeDay, *_header.resumeRun);
      });
    }
    _mainButton = &button;
    _cardRows->append(button);
  }
  switch (h.today) {
    case PlanDetailHeader::Today::done: {
      _todayDone = Gtk::make_managed<CvTextBlock>(
          std::vector<CvTextPart>{{.key = "planTodayDone", .text = h.todayLabel, .maxLines = 2}},
          CvTextLead::icon(kCheckCircleGlyph, CvIconFont::phosphorFill, 20,
                           CvTextColor::scheme(&ColorScheme::primary), 8));
      _todayDone->set_name("planTodayDone");
      _todayDone->set_margin_top(4);
      _cardRows->append(*_todayDone);
      break;
    }
    case PlanDetailHeader::Today::button: {
      PlanIconButton& button =
          iconButton(kCalendarGlyph, h.todayLabel, "cv-tonal-button", "planTodayButton");
      button.set_halign(Gtk::ALIGN_START);
      // As with the main button, the day and run are read at the click, so an updated header is
      // followed.
      button.signal_clicked().connect([this] {
        if (_header.todayRun) openAndOffer(_header.todayDay, *_header.todayRun);
      });
      _todayButton = &button;
      _cardRows->append(button);
      break;
    }
    case PlanDetailHeader::Today::notStarted: {
      _todayText =
          &filling({{.key = "planNotStarted",
                     .text = h.todayLabel,
                     .look = {.weight = 400, .color = CvTextColor::token(&CvTokens::muted)},
                     .maxLines = 2}});
      _todayText->set_name("planNotStarted");
      _cardRows->append(*_todayText);
      break;
    }
    case PlanDetailHeader::Today::none:
      break;
  }
  // GTK widgets start hidden, so the newly made ones have to be shown.
  _cardRows->show_all();
}

// Called by the list for a row it needs. The view is worked out at that moment, so a row built
// late, after scrolling, still shows the current progress.
std::unique_ptr<Gtk::Widget> PlanDetailScreen::_buildRow(int index) {
  const int day = _first + index;
  auto row = std::make_unique<PlanDayRowWidget>(_context.state, _plan.id, planDayRow(_plan, _detailState(), day, _names, tr),
                                                [this](int d, const ChapterRun& run) { openAndOffer(d, run); });
  row->set_margin_bottom(8);
  row->show();
  return row;
}

void PlanDetailScreen::openAndOffer(int day, const ChapterRun& run) {
  // A run that opens no reader (a book not in the Bible list, a reader not there) offers
  // nothing; openPlanRun's future then completes at once as well.
  const bool loaded = run.book != 0 && _context.state.repo().bibleBook(run.book) != nullptr;
  const std::optional<PlanRunRoute> route = planRunRoute(_plan, run, day, loaded, tr);
  // Both must hold for a reader to open: the run has a route, and a screen is registered under the
  // route's name.
  const bool opens = route && findScreen(route->screen) != nullptr;
  // Called whether or not a reader opens; only the offer below depends on `opens`.
  Future<void> closed = openPlanRun(_context, _plan, run, day);
  if (!opens) return;
  closed.onComplete(*this, [this, day](const Future<void>&) {
    // Asked when the reader closes, not when it opens: if the day was ticked or the plan left in
    // the meantime, there is no offer.
    const std::optional<std::string> offer = planDayOffer(_detailState(), day, tr);
    if (!offer) return;
    AppState& app = _context.state;
    // The toast can still be up once this screen is gone, so its action holds the app state and a
    // copy of the plan's id, not `this`.
    _context.toasts.show(*offer, CvToastHost::kStandard,
                         CvToastAction{L::get("markComplete"), [&app, id = _plan.id, day] { app.setPlanDay(id, day, true); }});
  });
}

void PlanDetailScreen::confirmLeave() {
  auto* dialog = Gtk::make_managed<CvDialog>(L::get("leavePlan"), L::get("leavePlanWarn"));
  dialog->set_name("planLeaveDialog");
  // The flag is the dialog's answer: false keeps the plan, true leaves it.
  dialog->addAction(L::get("cancel"), false);
  dialog->addAction(L::get("leavePlan"), true, CvDialog::Style::filled).set_name("planLeaveConfirm");
  _context.outermostNavigator().presentFor<bool>(*dialog).onComplete(*this, [this](const Future<std::optional<bool>>& f) {
    // Closing the dialog without an answer gives an empty optional, which counts as a no, as does
    // a future without a value.
    if (f.hasValue() && f.value().value_or(false)) _context.state.leavePlan(_plan.id);
  });
}

// --- day rows ---

namespace {

// The row's geometry: the padding, the top line (check box, label, menu button) and the chips
// below it, wrapping when they do not fit one line, 32 in.
constexpr int kPadStart = 12;
constexpr int kPadEnd = 8;
constexpr int kPadTop = 8;
constexpr int kPadBottom = 10;
constexpr int kCheckSide = 16;
constexpr int kTopGap = 8;     // between the top line's parts
constexpr int kLineGap = 6;    // between the top line and the chips
constexpr int kMenuSide = 18;  // the dots glyph's box, at least
constexpr int kChipIndent = 32;
constexpr int kChipPad = 3;  // around each chip
// Added to the pad on both sides, this puts 2 * 3 + 6 = 12 between two chips' outlines, across a
// line and between lines.
constexpr int kChipGap = 6;
// A chip's caption inside its outline: border, padding and the caption's own margin.
constexpr int kChipInsetX = 1 + 4 + 8;
// Makes a chip 14 higher than its text: 16 of text gives a chip of 30.
constexpr int kChipInsetY = 1 + 2 + 4;
constexpr double kChipRadius = 8;

// The label, bold in the row's font, muted once the day is done.
CvTextLook labelLook(bool done) {
  return CvTextLook{.weight = 700,
                    .color = done ? CvTextColor::token(&CvTokens::muted)
                                  : CvTextColor::scheme(&ColorScheme::onSurface)};
}

// A chip's caption: the book icon, a little smaller, and the run's label.
std::vector<CvTextPart> chipText(const PlanDayChip& chip) {
  // The caption is markup because the icon needs its own font, so the label is escaped; a bare &
  // or < in it would break the markup.
  return {{.text = "<span font_family=\"" + std::string(fonts::kPhosphorRegular) +
                   "\" size=\"small\">" +
                   Glib::ustring(1, static_cast<gunichar>(kSmallBookGlyph)).raw() + "</span>  " +
                   Glib::Markup::escape_text(chip.label).raw(),
           .markup = true,
           .look = {.size = kChipText.size, .color = CvTextColor::scheme(&ColorScheme::onSurface)},
           .maxLines = 1}};
}

}  // namespace

PlanDayRowWidget::PlanDayRowWidget(AppState& state, std::string planId, const PlanDayRow& row,
                                   OpenRun open)
    : _app(state),
      _planId(std::move(planId)),
      _row(row),
      _open(std::move(open)),
      _label({{.key = "label", .text = row.label, .look = labelLook(row.done), .maxLines = 1}}),
      _dots({{.text = Glib::ustring(1, static_cast<gunichar>(kDotsGlyph)).raw(),
              .look = CvTextLook::icon(CvIconFont::phosphorRegular, kMenuSide,
                                       CvTextColor::scheme(&ColorScheme::onSurface)),
              .maxLines = 1}}) {
  // Without a visible window the row paints on its parent's window and still receives events
  // through an input-only one.
  set_visible_window(false);
  // The row is one focusable widget for all its parts; _focus tells which part the keys act on.
  set_can_focus(true);
  set_has_tooltip(true);
  signal_query_tooltip().connect(sigc::mem_fun(*this, &PlanDayRowWidget::_queryTooltip));
  // Motion and leave events have to be asked for; they are what keeps _hover current.
  add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK);
  set_name("planDay-" + std::to_string(row.day));
}

PlanDayRowWidget::~PlanDayRowWidget() {
  // An open popover points at this row, so it is closed before both go.
  if (_menu) _menu->popdown();
}

void PlanDayRowWidget::update(const PlanDayRow& row) {
  // A notification updates every built row: one that shows the same is left alone, and the
  // layouts are made again only when a text changes.
  if (row == _row) return;
  // The comparisons need the old view, so they are made before _row is overwritten.
  const bool relabel = row.label != _row.label;
  const bool rechip = row.chips != _row.chips;
  const bool reshape = rechip || row.enrolled != _row.enrolled;
  const bool restyle = row.done != _row.done;
  _row = row;
  if (relabel) {
    _label.setText("label", row.label);
    _measured = false;
    // Asking for the accessible would create one, so it is renamed only when it already exists.
    if (_named) get_accessible()->set_name(row.label);
  }
  // The two looks differ in colour alone, so a tick needs a redraw but no new measuring.
  if (restyle) _label.setLook("label", labelLook(row.done));
  if (rechip) {
    // The emptied list no longer matches the row's chip count, which is how _ensureLayouts knows
    // to make the captions again, even when the number of chips is the same as before.
    _chipText.clear();
    _measured = false;
  }
  if (!row.enrolled && _menu) _menu->popdown();
  // The focused part may have gone, like the menu button once the plan is left. The focus then
  // returns to the check box, and _activate still refuses it if it is disabled.
  if (!_partEnabled(_focus)) _focus = 0;
  set_name("planDay-" + std::to_string(row.day));
  // Only a new label, new chips or a menu button coming or going can change the size.
  if (relabel || reshape) {
    queue_resize();
  } else {
    queue_draw();
  }
}

void PlanDayRowWidget::toggle() {
  if (!_row.enrolled) return;
  // _row is not changed here: the tick shows once the state's notification brings a new view to
  // update().
  _app.setPlanDay(_planId, _row.day, !_row.done);
}

void PlanDayRowWidget::openChip(int i) {
  if (i < 0 || i >= chipCount()) return;
  // Held by value: opening may update this row (and its chips) before the call returns.
  const ChapterRun run = _row.chips[static_cast<std::size_t>(i)].run;
  _open(_row.day, run);
}

Gdk::Rectangle PlanDayRowWidget::chipArea(int i) const {
  // Empty for an index out of range and for a row that has not been laid out yet.
  return i >= 0 && i < static_cast<int>(_chipAreas.size()) ? _chipAreas[static_cast<std::size_t>(i)]
                                                           : Gdk::Rectangle();
}

std::string PlanDayRowWidget::chipName(int i) const { return _partName(i + 1); }

// The popover and its button are made by the first call. The popover owns the managed button, so
// _catchUp is valid as long as _menu is, and null before.
Gtk::Button& PlanDayRowWidget::catchUpItem() {
  if (!_menu) {
    _menu = std::make_unique<Gtk::Popover>();
    _catchUp = Gtk::make_managed<Gtk::Button>();
    menuItem(*_catchUp, L::get("catchUp"), "planCatchUp");
    _catchUp->signal_clicked().connect([this] {
      _menu->popdown();
      // The day is read at the click, so the entry acts on the day the row shows then.
      _app.setPlanDaysUpTo(_planId, _row.day);
    });
    _catchUp->show_all();
    _menu->add(*_catchUp);
    _menu->set_relative_to(*this);
  }
  return *_catchUp;
}

void PlanDayRowWidget::popupMenu() {
  if (!_row.enrolled) return;
  // Called for its effect: _menu is null until the first use.
  catchUpItem();
  // Before the row is laid out there is no menu area, and the popover then points at the row as a
  // whole.
  if (_menuArea.get_width() > 0) _menu->set_pointing_to(_menuArea);
  _menu->popup();
}

bool PlanDayRowWidget::_partEnabled(int part) const {
  // Ticking and catching up need a progress to write to; the chips can be opened without one.
  if (part == 0 || part == _menuPart()) return _row.enrolled;
  return part > 0 && part <= chipCount();
}

Gdk::Rectangle PlanDayRowWidget::_partArea(int part) const {
  if (part == 0) return _checkArea;
  if (part == _menuPart()) return _menuArea;
  return chipArea(part - 1);
}

// Finds the usable part under a point in the row's own coordinates, or -1. Disabled parts are
// passed over, so they neither light up nor take a press.
int PlanDayRowWidget::_partAt(double x, double y) const {
  for (int part = 0; part <= _menuPart(); ++part) {
    if (!_partEnabled(part)) continue;
    Gdk::Rectangle a = _partArea(part);
    // The check box and the menu button take a little more than they draw, as their buttons did.
    const int slack = part == 0 || part == _menuPart() ? 4 : 0;
    if (x >= a.get_x() - slack && x < a.get_x() + a.get_width() + slack && y >= a.get_y() - slack &&
        y < a.get_y() + a.get_height() + slack) {
      return part;
    }
  }
  return -1;
}

// The check box has no caption of its own and goes by the day's label, as does an unknown part.
std::string PlanDayRowWidget::_partName(int part) const {
  if (part > 0 && part <= chipCount()) return _row.chips[static_cast<std::size_t>(part - 1)].label;
  if (part == _menuPart()) return L::get("catchUp");
  return _row.label;
}

void PlanDayRowWidget::_activate(int part) {
  // Tested again because the keyboard passes _focus, which can name a part that is disabled by
  // now.
  if (!_partEnabled(part)) return;
  if (part == 0) {
    toggle();
  } else if (part == _menuPart()) {
    popupMenu();
  } else {
    openChip(part - 1);
  }
}

void PlanDayRowWidget::_setFocusPart(int part) {
  if (part == _focus) return;
  _focus = part;
  // An assistive tool follows the focus by the name.
  if (_named) get_accessible()->set_name(_partName(part));
  queue_draw();
}

// Brings the cached texts and sizes up to date before anything uses them. _prepared is set once
// the label and dots have their fonts, while _measured is cleared by each change of text or font.
// Whoever empties _chipText must clear _measured too, or the early return would leave the row
// without captions.
void PlanDayRowWidget::_ensureLayouts() const {
  if (_measured) return;
  if (!_prepared || _chipText.size() != _row.chips.size()) {
    const CvLookContext context = CvLookContext::of(*this);
    if (!_prepared) {
      _label.prepare(*this, context);
      _dots.prepare(*this, context);
      _prepared = true;
    }
    if (_chipText.size() != _row.chips.size()) {
      _chipText.clear();
      for (const PlanDayChip& chip : _row.chips) {
        _chipText.push_back(std::make_unique<CvDrawnText>(chipText(chip)));
        _chipText.back()->prepare(*this, context);
      }
    }
  }
  _measured = true;
  _labelW = _label.naturalWidth(*this);
  _labelH = _label.heightAt(*this, _labelW);
  _dotsSize.first = _dots.naturalWidth(*this);
  _dotsSize.second = _dots.heightAt(*this, _dotsSize.first);
  _chipSizes.clear();
  for (const std::unique_ptr<CvDrawnText>& chip : _chipText) {
    const int w = chip->naturalWidth(*this);
    _chipSizes.emplace_back(w, chip->heightAt(*this, w));
  }
}

// Measuring and placing share this one pass, so the height asked for and the positions drawn
// cannot disagree. With `place` false it only adds up the height; with true it also stores the
// areas that painting and hit-testing use, relative to the row's corner.
int PlanDayRowWidget::_layoutFor(int width, bool place) const {
  _ensureLayouts();
  const bool menu = _row.enrolled;
  const int menuW = menu ? std::max(_dotsSize.first, kMenuSide) : 0;
  const int menuH = menu ? std::max(_dotsSize.second, kMenuSide) : 0;
  // The tallest part sets the top line's height and the others are centred in it: with a label 20
  // high, the 16 high check box starts at 8 + (20 - 16) / 2 = 10.
  const int top = std::max({kCheckSide, menuH, _labelH});
  const int inner = std::max(1, width - kPadStart - kPadEnd);
  if (place) {
    _checkArea =
        Gdk::Rectangle(kPadStart, kPadTop + (top - kCheckSide) / 2, kCheckSide, kCheckSide);
    _menuArea =
        menu ? Gdk::Rectangle(kPadStart + inner - menuW, kPadTop + (top - menuH) / 2, menuW, menuH)
             : Gdk::Rectangle();
    _labelX = kPadStart + kCheckSide + kTopGap;
    _labelWidth = std::max(0, inner - kCheckSide - kTopGap - (menu ? kTopGap + menuW : 0));
    // The height returned is not needed; the call gives the label the width it will be painted at.
    _label.heightAt(*this, _labelWidth);
    _labelY = kPadTop + (top - _labelH) / 2;
    _chipAreas.clear();
  }
  // The chips, left to right, wrapping to a new line when the next does not fit.
  const int avail = std::max(1, inner - kChipIndent - 2 * kChipPad);
  // At width 300, `inner` is 280 and `avail` 242. Captions of 80 make chips of 106, placed at x =
  // 0 and 118; a third at 236 would end at 342, so it wraps. With a top line of 20 and chips of
  // 30, y goes from 26 to 68 and the row is 8 + 104 + 10 = 122 high.
  int x = 0, lineH = 0, y = top + kLineGap;
  for (std::size_t i = 0; i < _chipSizes.size(); ++i) {
    // A chip wider than the line is cut to it, and its caption gets what is left inside.
    const int w = std::min(_chipSizes[i].first + 2 * kChipInsetX, avail);
    const int h = _chipSizes[i].second + 2 * kChipInsetY;
    // Testing x > 0 keeps the first chip of a line where it is, so a full-width chip does not
    // leave an empty line above it.
    if (x > 0 && x + w > avail) {
      y += lineH + 2 * kChipPad + kChipGap;
      x = lineH = 0;
    }
    if (place) {
      _chipAreas.emplace_back(kPadStart + kChipIndent + kChipPad + x, kPadTop + y + kChipPad, w, h);
      _chipText[i]->heightAt(*this, std::max(0, w - 2 * kChipInsetX));
    }
    x += w + 2 * kChipPad + kChipGap;
    lineH = std::max(lineH, h);
  }
  // Without chips the gap below the top line is dropped too.
  const int body = _chipSizes.empty() ? top : y + lineH + 2 * kChipPad;
  return kPadTop + body + kPadBottom;
}

Gtk::SizeRequestMode PlanDayRowWidget::get_request_mode_vfunc() const {
  // The chips wrap, so the height depends on the width given.
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void PlanDayRowWidget::get_preferred_width_vfunc(int& minimum, int& natural) const {
  _ensureLayouts();
  const int menu = _row.enrolled ? kTopGap + std::max(_dotsSize.first, kMenuSide) : 0;
  int chipsMin = 0, chipsNat = 0;
  for (const auto& [w, h] : _chipSizes) {
    // In the minimum a chip is 1 wide plus its pads, as chips wrap and shrink. The label is left
    // out of it as well, so a long one cannot force the list wider.
    chipsMin = std::max(chipsMin, 1 + 2 * kChipPad);
    // The natural width puts all chips on one line: two captions of 80 take 112 + 6 + 112 = 230,
    // which is what _layoutFor needs to keep them from wrapping.
    chipsNat += (chipsNat > 0 ? kChipGap : 0) + w + 2 * kChipInsetX + 2 * kChipPad;
  }
  const int indent = chipsNat > 0 ? kChipIndent : 0;
  minimum = kPadStart + kPadEnd + std::max(kCheckSide + kTopGap + menu, indent + chipsMin);
  natural =
      kPadStart + kPadEnd + std::max(kCheckSide + kTopGap + _labelW + menu, indent + chipsNat);
}

void PlanDayRowWidget::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                            int& natural) const {
  minimum = natural = _layoutFor(width, false);
}

void PlanDayRowWidget::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Asked for without a width, the height is that at the natural width.
  int min = 0, nat = 0;
  get_preferred_width_vfunc(min, nat);
  get_preferred_height_for_width_vfunc(nat, minimum, natural);
}

void PlanDayRowWidget::on_size_allocate(Gtk::Allocation& allocation) {
  // The base class records the allocation and moves the event window; the parts are then placed
  // for the new width.
  Gtk::EventBox::on_size_allocate(allocation);
  _layoutFor(allocation.get_width(), true);
}

void PlanDayRowWidget::on_style_updated() {
  Gtk::EventBox::on_style_updated();
  _restyle();
}

void PlanDayRowWidget::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::EventBox::on_screen_changed(previous);
  _restyle();
}

void PlanDayRowWidget::_restyle() {
  // Texts that were not prepared yet pick up the current style in _ensureLayouts.
  if (!_prepared) return;
  // New fonts or a new text size: the texts are measured again.
  const CvLookContext context = CvLookContext::of(*this);
  // Each text has to be restyled, and the largest change among them decides, so `shape` must rank
  // highest. One text with a new size is enough to measure the whole row again.
  CvDrawnText::Change change =
      std::max(_label.restyle(*this, context), _dots.restyle(*this, context));
  for (const std::unique_ptr<CvDrawnText>& chip : _chipText)
    change = std::max(change, chip->restyle(*this, context));
  if (change == CvDrawnText::Change::shape) {
    _measured = false;
    queue_resize();
  } else {
    queue_draw();
  }
}

bool PlanDayRowWidget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  _ensureLayouts();
  // A draw can come after the chips were remade but before the next allocation. The parts are then
  // placed here, so that areas and captions match.
  if (_chipAreas.size() != _chipText.size()) _layoutFor(get_allocated_width(), true);
  const Theme& theme = cvThemeOf(*this);
  const CvTokens& tokens = tokensOf(theme);
  const ColorScheme& c = theme.colors;
  const double w = get_allocated_width(), h = get_allocated_height();
  const bool focused = has_focus();
  cr->save();
  // The next day's box is tinted; the others are outlined.
  if (_row.isNext) {
    cvRoundedRectPath(cr, 0, 0, w, h, 12);
    cvSetSource(cr, c.primaryContainer, 0.35);
    cr->fill();
  } else {
    cvRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 12);
    cvSetSource(cr, tokens.border);
    cr->set_line_width(1);
    cr->stroke();
  }
  auto hoverOrFocus = [&](int part, const Gdk::Rectangle& a, double radius) {
    // A pressed part is tinted only while the pointer is over it, which shows that letting go
    // elsewhere will do nothing.
    if (part == _hover || (part == _pressed && _pressed == _hover)) {
      cvRoundedRectPath(cr, a.get_x(), a.get_y(), a.get_width(), a.get_height(), radius);
      cvSetSource(cr, c.onSurface, part == _pressed ? 0.12 : 0.08);
      cr->fill();
    }
    if (focused && part == _focus) {
      // The ring is 2 wide and centred 2.5 outside the part, so it stays clear of the part's own
      // outline.
      cvRoundedRectPath(cr, a.get_x() - 2.5, a.get_y() - 2.5, a.get_width() + 5, a.get_height() + 5,
                        radius + 2);
      cvSetSource(cr, c.primary);
      cr->set_line_width(2);
      cr->stroke();
    }
  };

  // The check box: outlined, filled with the primary colour and ticked when done, faded while
  // the plan is not started.
  {
    const Gdk::Rectangle& a = _checkArea;
    const double alpha = _row.enrolled ? 1 : 0.38;
    const double x = a.get_x(), y = a.get_y(), side = a.get_width();
    if (_row.done) {
      cvRoundedRectPath(cr, x, y, side, side, 3);
      cvSetSource(cr, c.primary, alpha);
      cr->fill();
      // The tick is drawn in fractions of the side: with 16 it starts at 3.84, 8.32 from the box's
      // corner.
      cr->move_to(x + side * 0.24, y + side * 0.52);
      cr->line_to(x + side * 0.42, y + side * 0.70);
      cr->line_to(x + side * 0.76, y + side * 0.32);
      cvSetSource(cr, c.onPrimary, alpha);
      cr->set_line_width(2);
      cr->set_line_cap(Cairo::LINE_CAP_ROUND);
      cr->set_line_join(Cairo::LINE_JOIN_ROUND);
      cr->stroke();
    } else {
      cvRoundedRectPath(cr, x + 0.5, y + 0.5, side - 1, side - 1, 3);
      cvSetSource(cr, c.surface, alpha);
      // Keeps the path, so the outline below is stroked along the same shape.
      cr->fill_preserve();
      cvSetSource(cr, tokens.muted, alpha);
      cr->set_line_width(1);
      cr->stroke();
    }
    if (_row.enrolled) hoverOrFocus(0, a, 3);
  }

  // The label, muted once the day is done.
  cr->save();
  // A text paints from the origin, so the origin is moved to its place and restored after.
  cr->translate(_labelX, _labelY);
  _label.paint(*this, cr, _labelWidth, _labelH);
  cr->restore();

  // The chips: an outline around the book icon and the run's label.
  for (std::size_t i = 0; i < _chipAreas.size() && i < _chipText.size(); ++i) {
    const Gdk::Rectangle& a = _chipAreas[i];
    const int part = static_cast<int>(i) + 1;
    hoverOrFocus(part, a, kChipRadius);
    cvRoundedRectPath(cr, a.get_x() + 0.5, a.get_y() + 0.5, a.get_width() - 1, a.get_height() - 1,
                      kChipRadius);
    cvSetSource(cr, tokens.border);
    cr->set_line_width(1);
    cr->stroke();
    cr->save();
    cr->translate(a.get_x() + kChipInsetX, a.get_y() + kChipInsetY);
    _chipText[i]->paint(*this, cr, std::max(0, a.get_width() - 2 * kChipInsetX),
                        _chipSizes[i].second);
    cr->restore();
  }

  // The menu button's dots.
  if (_row.enrolled) {
    const Gdk::Rectangle& a = _menuArea;
    // Half the height as radius rounds the ends fully, giving a circle when the area is square.
    hoverOrFocus(_menuPart(), a, a.get_height() / 2.0);
    cr->save();
    cr->translate(a.get_x() + (a.get_width() - _dotsSize.first) / 2,
                  a.get_y() + (a.get_height() - _dotsSize.second) / 2);
    _dots.paint(*this, cr, _dotsSize.first, _dotsSize.second);
    cr->restore();
  }
  cr->restore();
  return false;
}

bool PlanDayRowWidget::on_button_press_event(GdkEventButton* event) {
  // GTK sends a double-click event on top of the two presses. It is swallowed, so a double click
  // counts as two plain clicks.
  if (event->type != GDK_BUTTON_PRESS) return true;
  // The secondary button opens the menu from anywhere on the row, not just from the dots.
  if (event->button == GDK_BUTTON_SECONDARY && _row.enrolled) {
    popupMenu();
    return true;
  }
  if (event->button != GDK_BUTTON_PRIMARY) return false;
  _pressed = _partAt(event->x, event->y);
  if (_pressed >= 0) queue_draw();
  // A press that hits no part is passed on to the widgets around the row.
  return _pressed >= 0;
}

bool PlanDayRowWidget::on_button_release_event(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY || _pressed < 0) return false;
  const int part = _pressed;
  // Cleared before _activate, which can open a reader or bring a new view to this row.
  _pressed = -1;
  queue_draw();
  // A press dragged off its part does nothing, as on a button.
  if (_partAt(event->x, event->y) == part) _activate(part);
  return true;
}

bool PlanDayRowWidget::on_motion_notify_event(GdkEventMotion* event) {
  const int part = _partAt(event->x, event->y);
  // The pointer moves far more often than it changes parts, so only a change asks for a redraw.
  if (part != _hover) {
    _hover = part;
    queue_draw();
  }
  return false;
}

bool PlanDayRowWidget::on_leave_notify_event(GdkEventCrossing*) {
  if (_hover >= 0) {
    // Once the pointer is outside no more motion arrives, so the tint has to be cleared here.
    _hover = -1;
    queue_draw();
  }
  return false;
}

bool PlanDayRowWidget::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Menu:
      // On a row that is not enrolled the key goes on to the base class.
      if (!_row.enrolled) break;
      popupMenu();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    // The key counts as handled even when the part is disabled and nothing happens.
    case GDK_KEY_KP_Space: _activate(_focus); return true;
    default: break;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

// Returning true keeps or takes the focus in this row; false lets GTK look for the next widget.
bool PlanDayRowWidget::on_focus(Gtk::DirectionType direction) {
  // Tab and the arrow keys walk the parts that can be used; past the first or the last, the
  // focus leaves the row.
  std::vector<int> parts;
  for (int part = 0; part <= _menuPart(); ++part) {
    if (_partEnabled(part)) parts.push_back(part);
  }
  // A row that is not enrolled and has no chips is skipped altogether.
  if (parts.empty()) return false;
  const bool back =
      direction == Gtk::DIR_TAB_BACKWARD || direction == Gtk::DIR_LEFT || direction == Gtk::DIR_UP;
  if (!is_focus()) {
    // Moving backwards enters at the last part, so the order is the same in both directions. The
    // part is chosen before the focus is taken.
    _setFocusPart(back ? parts.back() : parts.front());
    grab_focus();
    return true;
  }
  // Up and down leave at once for another row; Tab, left and right go through the parts.
  if (direction == Gtk::DIR_UP || direction == Gtk::DIR_DOWN) return false;
  auto at = std::find(parts.begin(), parts.end(), _focus);
  // The focused part may have been disabled since, so the walk starts over at the first.
  if (at == parts.end()) {
    _setFocusPart(parts.front());
    return true;
  }
  // An enrolled row with two chips goes from check box to chips to menu button, and a further Tab
  // leaves it.
  if (back ? at == parts.begin() : at + 1 == parts.end()) return false;
  _setFocusPart(back ? *(at - 1) : *(at + 1));
  return true;
}

bool PlanDayRowWidget::on_focus_out_event(GdkEventFocus* event) {
  // The focus ring is painted only while the row has the focus, so losing it needs a redraw.
  queue_draw();
  return Gtk::EventBox::on_focus_out_event(event);
}

bool PlanDayRowWidget::_queryTooltip(int x, int y, bool keyboard,
                                     const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
  // For a tooltip asked for by keyboard the position says nothing, so the focused part is used.
  const int part = keyboard ? _focus : _partAt(x, y);
  if (part != _menuPart() || !_row.enrolled) return false;
  tooltip->set_text(L::get("catchUp"));
  tooltip->set_tip_area(_menuArea);
  return true;
}

Glib::RefPtr<Atk::Object> PlanDayRowWidget::get_accessible_vfunc() {
  // The row is named by its label (or its focused part) when an assistive tool first asks, and
  // renamed from then on.
  Glib::RefPtr<Atk::Object> accessible = Gtk::EventBox::get_accessible_vfunc();
  if (accessible && !_named) {
    // From here on update() and _setFocusPart keep the name current; before this they skip it.
    _named = true;
    accessible->set_name(is_focus() ? _partName(_focus) : _row.label);
  }
  return accessible;
}

}  // namespace cv
