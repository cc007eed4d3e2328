// The plan detail screen.
#include "screens/plan_detail_screen.h"

#include <gdkmm/general.h>

#include <cmath>

#include "data/plans.h"
#include "data/repository.h"
#include "l10n.h"
#include "platform/fonts.h"
#include "routes/screen_registry.h"
#include "screens/plan_run.h"
#include "screens/plan_run_model.h"
#include "screens/plan_views.h"
#include "widgets/cv_paint.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_icon.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"
#include "widgets/cv_toast_host.h"

namespace cv {
namespace {

constexpr char32_t kDotsGlyph = 0xE1FE;      // three dots (Phosphor)
constexpr char32_t kPlayGlyph = 0xE3D0;      // play
constexpr char32_t kBookGlyph = 0xE0E6;      // open book
constexpr char32_t kCalendarGlyph = 0xE108;  // calendar
constexpr char32_t kCheckCircleGlyph = 0xE184;
constexpr char32_t kSmallBookGlyph = 0xE0E2;  // book, on chips

std::string tr(std::string_view key) { return L::get(key); }

// A button with an icon and a one-line label; `caption` is set to the label.
Gtk::Button& iconButton(char32_t glyph, const std::string& label, const char* style, const std::string& name,
                        Gtk::Label*& caption) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class(style);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  box->pack_start(*Gtk::make_managed<CvIcon>(glyph, CvIconFont::phosphorRegular, 18), Gtk::PACK_SHRINK);
  caption = Gtk::make_managed<Gtk::Label>(label);
  caption->set_ellipsize(Pango::ELLIPSIZE_END);
  caption->set_xalign(0);
  box->pack_start(*caption, Gtk::PACK_EXPAND_WIDGET);
  button->add(*box);
  button->show_all();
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

// Whether `a` and `b` show the same widgets, so that one can be shown by setting the other's texts.
bool sameShape(const PlanDetailHeader& a, const PlanDetailHeader& b) {
  return a.title == b.title && a.facts == b.facts && a.dateRange == b.dateRange && a.enrolled == b.enrolled &&
         a.button == b.button && a.today == b.today;
}

void setTextIfChanged(Gtk::Label* label, const std::string& was, const std::string& now) {
  if (label != nullptr && was != now) label->set_text(now);
}

void menuItem(Gtk::Button& item, const std::string& label, const std::string& name) {
  item.set_label(label);
  item.set_name(name);
  item.get_style_context()->add_class("cv-plain-row");
  if (auto* child = dynamic_cast<Gtk::Label*>(item.get_child())) {
    child->set_xalign(0);
    child->set_margin_start(16);
    child->set_margin_end(16);
    child->set_margin_top(10);
    child->set_margin_bottom(10);
  }
}

}  // namespace

PlanDetailScreen::PlanDetailScreen(ScreenContext& context, PlanDef plan)
    : CvListPage(planTitle(plan, tr)),
      _context(context),
      _plan(std::move(plan)),
      _menuButton(kDotsGlyph, L::get("more"), CvIconFont::phosphorRegular, CvAppBar::kIconSize) {
  set_name("PlanDetailScreen");
  appBar().titleLabel().set_ellipsize(Pango::ELLIPSIZE_END);
  appBar().titleLabel().set_lines(1);
  _menuButton.set_name("planMenu");
  _menuButton.signal_clicked().connect([this] { _menu.popup(); });
  appBar().addAction(_menuButton);
  menuItem(_resetItem, L::get("resetProgress"), "planReset");
  menuItem(_leaveItem, L::get("leavePlan"), "planLeave");
  _resetItem.signal_clicked().connect([this] {
    _menu.popdown();
    _context.state.resetPlan(_plan.id);
  });
  _leaveItem.signal_clicked().connect([this] {
    _menu.popdown();
    confirmLeave();
  });
  _menuBox.pack_start(_resetItem, Gtk::PACK_SHRINK);
  _menuBox.pack_start(_leaveItem, Gtk::PACK_SHRINK);
  _menuBox.set_margin_top(6);
  _menuBox.set_margin_bottom(6);
  _menuBox.show_all();
  _menu.add(_menuBox);
  _menu.set_relative_to(_menuButton);
  _menu.set_position(Gtk::POS_BOTTOM);

  auto card = std::make_unique<HeaderCard>();
  _card = card.get();
  _card->set_name("planHeader");
  _card->get_style_context()->add_class("cv-card");
  _cardRows = Gtk::make_managed<CvRowBox>(Gtk::ORIENTATION_VERTICAL, 6);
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
  setRows([this](int i) { return _buildRow(i); });
  setListInsets(0, 24);

  _names = planBookNamesOf(_context.state);
  _context.state.touchPlan(_plan.id);
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
  _context.theme.signal_changed().connect(sigc::track_obj([this] {
    _headerBuilt = false;
    _refresh();
    resetRows(_count);
  }, *this));
}

PlanDetailState PlanDetailScreen::_detailState() const {
  return PlanDetailState{_context.state.planById(_plan.id), epochDayOf(_context.clock.nowLocal())};
}

PlanDayRowWidget* PlanDetailScreen::dayRow(int day) const {
  return dynamic_cast<PlanDayRowWidget*>(rowWidget(day - _first));
}

void PlanDetailScreen::_refresh() {
  _names = planBookNamesOf(_context.state);
  const PlanDetailState state = _detailState();
  PlanDetailHeader header = planDetailHeader(_plan, state, _names, tr);
  if (!_headerBuilt || !sameShape(header, _header)) {
    _header = std::move(header);
    _rebuildHeader();
  } else if (header != _header) {
    _updateHeader(header);
    _header = std::move(header);
  }
  const bool menu = planDetailCanReset(_plan, state);
  _menuButton.set_visible(menu);
  _leaveItem.set_visible(planDetailCanLeave(_plan, state));

  const int first = planDetailFirstDay(_plan, state);
  const int count = planDetailDayCount(_plan, state);
  if (first != _first || count != _count) {
    _first = first;
    _count = count;
    resetRows(count);
    return;
  }
  list().forEachBuilt([&](int index, Gtk::Widget& w) {
    if (auto* row = dynamic_cast<PlanDayRowWidget*>(&w)) row->update(planDayRow(_plan, state, _first + index, _names, tr));
  });
}

void PlanDetailScreen::_updateHeader(const PlanDetailHeader& h) {
  // A tick changes the status, the bar and the labels: set in place, the card is not rebuilt.
  if (_status != nullptr && h.status != _header.status) {
    _status->set_markup("<b>" + Glib::Markup::escape_text(h.status).raw() + "</b>");
  }
  if (_progress != nullptr && h.progress != _header.progress) _progress->set_fraction(std::clamp(h.progress, 0.0, 1.0));
  setTextIfChanged(_line, _header.line, h.line);
  setTextIfChanged(_mainCaption, _header.buttonLabel, h.buttonLabel);
  setTextIfChanged(_todayCaption, _header.todayLabel, h.todayLabel);
}

void PlanDetailScreen::_rebuildHeader() {
  _headerBuilt = true;
  _cardRows->clear();
  _mainButton = nullptr;
  _todayButton = nullptr;
  _status = _line = _mainCaption = _todayCaption = nullptr;
  _progress = nullptr;
  const PlanDetailHeader& h = _header;

  Gtk::Label& title = planLabel(h.title, {"cv-title-large"}, 3);
  title.set_name("planTitle");
  _cardRows->append(title);
  Gtk::Label& facts = planLabel(h.facts, {"cv-muted"}, 2);
  facts.set_name("planFacts");
  _cardRows->append(facts);
  if (h.dateRange) {
    Gtk::Label& range = planLabel(*h.dateRange, {"cv-muted"}, 2);
    range.set_name("planDateRange");
    _cardRows->append(range);
  }
  if (h.enrolled) {
    Gtk::Label& status = planLabel(h.status, {"cv-title-medium"}, 2);
    status.set_markup("<b>" + Glib::Markup::escape_text(h.status).raw() + "</b>");
    status.set_name("planStatus");
    status.set_margin_top(8);
    _status = &status;
    _cardRows->append(status);
    auto* bar = Gtk::make_managed<Gtk::ProgressBar>();
    bar->set_name("planProgress");
    bar->set_fraction(std::clamp(h.progress, 0.0, 1.0));
    _progress = bar;
    _cardRows->append(*bar);
    Gtk::Label& line = planLabel(h.line, {"cv-muted"}, 2);
    line.set_name("planLine");
    _line = &line;
    _cardRows->append(line);
  }
  if (h.button != PlanDetailHeader::Button::none) {
    const bool start = h.button == PlanDetailHeader::Button::start;
    Gtk::Button& button = iconButton(start ? kPlayGlyph : kBookGlyph, h.buttonLabel, "cv-filled-button", "planMainButton",
                                     _mainCaption);
    button.set_margin_top(8);
    button.set_halign(Gtk::ALIGN_START);
    if (start) {
      button.signal_clicked().connect([this] {
        if (!_context.state.startPlan(_plan)) showPlansFull(_context);
      });
    } else {
      button.signal_clicked().connect([this] {
        if (_header.resumeRun) openAndOffer(_header.resumeDay, *_header.resumeRun);
      });
    }
    _mainButton = &button;
    _cardRows->append(button);
  }
  switch (h.today) {
    case PlanDetailHeader::Today::done: {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      row->set_name("planTodayDone");
      auto* icon = Gtk::make_managed<CvIcon>(kCheckCircleGlyph, CvIconFont::phosphorFill, 20);
      icon->setColor(_context.theme.theme().colors.primary);
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      _todayCaption = &planLabel(h.todayLabel, {}, 2);
      row->pack_start(*_todayCaption, Gtk::PACK_EXPAND_WIDGET);
      row->set_margin_top(4);
      row->show_all();
      _cardRows->append(*row);
      break;
    }
    case PlanDetailHeader::Today::button: {
      Gtk::Button& button = iconButton(kCalendarGlyph, h.todayLabel, "cv-tonal-button", "planTodayButton",
                                         _todayCaption);
      button.set_halign(Gtk::ALIGN_START);
      button.signal_clicked().connect([this] {
        if (_header.todayRun) openAndOffer(_header.todayDay, *_header.todayRun);
      });
      _todayButton = &button;
      _cardRows->append(button);
      break;
    }
    case PlanDetailHeader::Today::notStarted: {
      Gtk::Label& starts = planLabel(h.todayLabel, {"cv-muted"}, 2);
      starts.set_name("planNotStarted");
      _todayCaption = &starts;
      _cardRows->append(starts);
      break;
    }
    case PlanDetailHeader::Today::none:
      break;
  }
  _cardRows->show_all();
}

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
  const bool opens = route && findScreen(route->screen) != nullptr;
  Future<void> closed = openPlanRun(_context, _plan, run, day);
  if (!opens) return;
  closed.onComplete(*this, [this, day](const Future<void>&) {
    const std::optional<std::string> offer = planDayOffer(_detailState(), day, tr);
    if (!offer) return;
    AppState& app = _context.state;
    _context.toasts.show(*offer, CvToastHost::kStandard,
                         CvToastAction{L::get("markComplete"), [&app, id = _plan.id, day] { app.setPlanDay(id, day, true); }});
  });
}

void PlanDetailScreen::confirmLeave() {
  auto* dialog = Gtk::make_managed<CvDialog>(L::get("leavePlan"), L::get("leavePlanWarn"));
  dialog->set_name("planLeaveDialog");
  dialog->addAction(L::get("cancel"), false);
  dialog->addAction(L::get("leavePlan"), true, CvDialog::Style::filled).set_name("planLeaveConfirm");
  _context.outermostNavigator().presentFor<bool>(*dialog).onComplete(*this, [this](const Future<std::optional<bool>>& f) {
    if (f.hasValue() && f.value().value_or(false)) _context.state.leavePlan(_plan.id);
  });
}

// --- day rows ---

PlanDayRowWidget::PlanDayRowWidget(AppState& state, std::string planId, const PlanDayRow& row, OpenRun open)
    : _app(state),
      _planId(std::move(planId)),
      _open(std::move(open)),
      _menuButton(kDotsGlyph, L::get("catchUp"), CvIconFont::phosphorRegular, 18) {
  set_visible_window(false);
  set_can_focus(true);
  _box.set_margin_start(12);
  _box.set_margin_end(8);
  _box.set_margin_top(8);
  _box.set_margin_bottom(10);
  _check.set_name("planDayCheck");
  _check.set_valign(Gtk::ALIGN_CENTER);
  _label.set_xalign(0);
  _label.set_ellipsize(Pango::ELLIPSIZE_END);
  _label.set_name("planDayLabel");
  _menuButton.set_name("planDayMenu");
  _menuButton.get_style_context()->add_class("cv-dense");
  _menuButton.signal_clicked().connect([this] { popupMenu(); });
  _top.pack_start(_check, Gtk::PACK_SHRINK);
  _top.pack_start(_label, Gtk::PACK_EXPAND_WIDGET);
  _top.pack_end(_menuButton, Gtk::PACK_SHRINK);
  _box.pack_start(_top, Gtk::PACK_SHRINK);
  // Several chips wrap in a flow box; one, as most days have, goes in the row itself (a flow box
  // and its child per row are a good part of the first frame of a long plan).
  Gtk::FlowBox* flow = nullptr;
  if (row.chips.size() > 1) {
    flow = Gtk::make_managed<Gtk::FlowBox>();
    flow->set_selection_mode(Gtk::SELECTION_NONE);
    flow->set_homogeneous(false);
    flow->set_column_spacing(6);
    flow->set_row_spacing(6);
    flow->set_max_children_per_line(12);
    flow->set_margin_start(32);
    _box.pack_start(*flow, Gtk::PACK_SHRINK);
  }
  add(_box);
  _box.show_all();
  _toggled = _check.signal_toggled().connect([this] { _app.setPlanDay(_planId, _row.day, _check.get_active()); });

  _row = row;
  for (const PlanDayChip& chip : row.chips) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("planDayChip");
    button->get_style_context()->add_class("cv-chip");
    button->set_halign(Gtk::ALIGN_START);
    // One label: the chip pads each label it holds, which would part a separate icon from its text.
    auto* caption = Gtk::make_managed<Gtk::Label>();
    caption->set_markup("<span font_family=\"" + std::string(fonts::kPhosphorRegular) + "\" size=\"small\">" +
                        Glib::ustring(1, static_cast<gunichar>(kSmallBookGlyph)).raw() + "</span>  " +
                        Glib::Markup::escape_text(chip.label).raw());
    button->add(*caption);
    button->signal_clicked().connect([this, run = chip.run] { _open(_row.day, run); });
    button->show_all();
    if (flow != nullptr) {
      flow->add(*button);
    } else {
      // Where a flow box would place it: inside its child's padding of 3.
      button->set_margin_start(32 + 3);
      button->set_margin_top(3);
      button->set_margin_bottom(3);
      _box.pack_start(*button, Gtk::PACK_SHRINK);
    }
    _chips.push_back(button);
  }
  update(row);
}

void PlanDayRowWidget::update(const PlanDayRow& row) {
  // A notification updates every built row: one that shows the same is left alone, and a label
  // is set only when its text changes (each set lays the row out again).
  if (_shown && row == _row) return;
  const bool first = !_shown;
  _shown = true;
  const bool tint = row.isNext != _row.isNext;
  const bool relabel = first || row.label != _row.label;
  _row = row;
  _toggled.block();
  _check.set_active(row.done);
  _toggled.unblock();
  _check.set_sensitive(row.enrolled);
  if (relabel) _label.set_markup("<b>" + Glib::Markup::escape_text(row.label).raw() + "</b>");
  if (row.done) {
    _label.get_style_context()->add_class("cv-muted");
  } else {
    _label.get_style_context()->remove_class("cv-muted");
  }
  _menuButton.set_visible(row.enrolled);
  if (!row.enrolled && _menu) _menu->popdown();
  set_name("planDay-" + std::to_string(row.day));
  if (tint) queue_draw();
}

Gtk::Button& PlanDayRowWidget::catchUpItem() {
  if (!_menu) {
    _menu = std::make_unique<Gtk::Popover>();
    _catchUp = Gtk::make_managed<Gtk::Button>();
    menuItem(*_catchUp, L::get("catchUp"), "planCatchUp");
    _catchUp->signal_clicked().connect([this] {
      _menu->popdown();
      _app.setPlanDaysUpTo(_planId, _row.day);
    });
    _catchUp->show_all();
    _menu->add(*_catchUp);
    _menu->set_relative_to(_menuButton);
  }
  return *_catchUp;
}

void PlanDayRowWidget::popupMenu() {
  if (!_row.enrolled) return;
  catchUpItem();
  _menu->popup();
}

bool PlanDayRowWidget::on_button_press_event(GdkEventButton* event) {
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_SECONDARY && _row.enrolled) {
    popupMenu();
    return true;
  }
  return Gtk::EventBox::on_button_press_event(event);
}

bool PlanDayRowWidget::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Menu && _row.enrolled) {
    popupMenu();
    return true;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

bool PlanDayRowWidget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Theme& theme = cvThemeOf(*this);
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->save();
  // The next day's box is tinted; the others are outlined.
  if (_row.isNext) {
    cvRoundedRectPath(cr, 0, 0, w, h, 12);
    Gdk::Cairo::set_source_rgba(cr, cvRgba(theme.colors.primaryContainer, 0.35));
    cr->fill();
  } else {
    cvRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 12);
    Gdk::Cairo::set_source_rgba(cr, cvRgba(tokensOf(theme).border));
    cr->set_line_width(1);
    cr->stroke();
  }
  cr->restore();
  return Gtk::EventBox::on_draw(cr);
}

}  // namespace cv
