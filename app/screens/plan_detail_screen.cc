// The plan detail screen.
#include "screens/plan_detail_screen.h"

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

// Shows one plan as a header card over a list of day rows, and keeps both in step with the app
// state. Clicks don't change the page directly: they call AppState, whose listener runs _refresh,
// which works out the header and rows afresh and patches the widgets, or rebuilds them when their
// shape has changed. Chips and the header's reading buttons go through openAndOffer, which opens
// the reader and may offer to mark the day complete once it closes. The detail classes draw their
// text themselves and do their own layout, so a day row needs few widgets.
constexpr char32_t kDotsGlyph = 0xE1FE;      // three dots (Phosphor)
constexpr char32_t kPlayGlyph = 0xE3D0;      // play
constexpr char32_t kBookGlyph = 0xE0E6;      // open book
constexpr char32_t kCalendarGlyph = 0xE108;  // calendar
constexpr char32_t kCheckCircleGlyph = 0xE184;
constexpr char32_t kSmallBookGlyph = 0xE0E2;  // book, on chips

// A plain function around L::get, so that the lookup can be handed to the plan functions that take
// a translator, such as planDetailHeader and planDayRow.
std::string tr(std::string_view key) { return L::get(key); }

// A button with an icon and a one-line label; `caption` is set to the label.
Gtk::Button& iconButton(char32_t glyph, const std::string& label, const char* style, const std::string& name,
                        Gtk::Label*& caption) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class(style);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  box->pack_start(*Gtk::make_managed<CvIcon>(glyph, CvIconFont::phosphorRegular, 18), Gtk::PACK_SHRINK);
  // The caller gets this pointer so that _updateHeader can later change the text without
  // rebuilding the button. The button owns the label through its box, so the pointer must be
  // dropped when the button goes.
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

// A null label means that the card has no such row at present, so there is nothing to set.
void setTextIfChanged(Gtk::Label* label, const std::string& was, const std::string& now) {
  if (label != nullptr && was != now) label->set_text(now);
}

void menuItem(Gtk::Button& item, const std::string& label, const std::string& name) {
  // The label is set first because that is what creates the label child whose alignment and
  // margins are set below.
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

// The title is worked out from the parameter before _plan takes it over: the base class is
// initialized ahead of the members, so the plan has not been moved from yet. In the body, the row
// builder and the header go to the list before the first _refresh, which fills both.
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
  // The list takes ownership of the card below; _card stays as a plain pointer for as long as the
  // list holds it.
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
  // Done before listen, so a change announced by this call does not come back to this screen as a
  // second refresh.
  _context.state.touchPlan(_plan.id);
  _refresh();
  _sub = _context.state.listen([this] { _refresh(); });
  // A theme change needs more than _refresh would do by itself: the check icon's colour is copied
  // from the theme when the header is built, so the header is marked unbuilt, and the rows are
  // made anew at the same count. track_obj ties the connection to the screen, so it ends with it.
  _context.theme.signal_changed().connect(sigc::track_obj([this] {
    _headerBuilt = false;
    _refresh();
    resetRows(_count);
  }, *this));
}

// Made afresh for each use and never stored, so the current day follows the clock: a page left
// open past midnight uses the new day from the next refresh or row build on.
PlanDetailState PlanDetailScreen::_detailState() const {
  return PlanDetailState{_context.state.planById(_plan.id), epochDayOf(_context.clock.nowLocal())};
}

// The reverse of _buildRow's numbering: with _first at 5, day 7 is row 2. Gives null when the list
// returns no widget for that index or one of another type.
PlanDayRowWidget* PlanDetailScreen::dayRow(int day) const {
  return dynamic_cast<PlanDayRowWidget*>(rowWidget(day - _first));
}

// Brings the page up to date with the state, doing as little as it can. It picks between
// rebuilding the header, patching it and leaving it alone, then does the same for the rows: a new
// first day or count resets the list, otherwise the rows already built are updated in place. Rows
// not built yet need nothing, as _buildRow reads the state when it makes them.
void PlanDetailScreen::_refresh() {
  _names = planBookNamesOf(_context.state);
  const PlanDetailState state = _detailState();
  PlanDetailHeader header = planDetailHeader(_plan, state, _names, tr);
  if (!_headerBuilt || !sameShape(header, _header)) {
    // The order differs between the two branches. _rebuildHeader reads _header, so the new one
    // must be stored first; _updateHeader compares its argument with the old _header, so there it
    // is stored afterwards.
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
    // Both are stored before the reset because _buildRow turns an index into a day with _first; a
    // row built with the old value would show the wrong day.
    _first = first;
    _count = count;
    resetRows(count);
    return;
  }
  list().forEachBuilt([&](int index, Gtk::Widget& w) {
    if (auto* row = dynamic_cast<PlanDayRowWidget*>(&w)) row->update(planDayRow(_plan, state, _first + index, _names, tr));
  });
}

// Expects _header to hold what the card shows now and `h` what it should show. The pointers are
// null for rows that the card lacks, as with the status and bar of a plan not enrolled in.
void PlanDetailScreen::_updateHeader(const PlanDetailHeader& h) {
  // A tick changes the status, the bar and the labels: set in place, the card is not rebuilt.
  if (_status != nullptr && h.status != _header.status) {
    // The text is escaped because it goes into markup: a bare ampersand in it would otherwise make
    // the markup invalid.
    _status->set_markup("<b>" + Glib::Markup::escape_text(h.status).raw() + "</b>");
  }
  if (_progress != nullptr && h.progress != _header.progress) _progress->set_fraction(std::clamp(h.progress, 0.0, 1.0));
  setTextIfChanged(_line, _header.line, h.line);
  setTextIfChanged(_mainCaption, _header.buttonLabel, h.buttonLabel);
  setTextIfChanged(_todayCaption, _header.todayLabel, h.todayLabel);
}

// Empties the card and fills it again from _header. Clearing the rows leaves the kept pointers
// aimed at removed widgets, so they are all set to null first and set again just for the rows that
// are added; _updateHeader depends on this.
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
        // startPlan returns false when it did not start the plan, and the plans-full notice is
        // shown then.
        if (!_context.state.startPlan(_plan)) showPlansFull(_context);
      });
    } else {
      button.signal_clicked().connect([this] {
        // Reads the run from _header at the time of the click, not when the button was made. A
        // refresh that moves the resume point without changing the card's shape keeps this button,
        // and it then opens the new run.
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
      // Copied from the theme here, so a later theme change reaches the icon through a rebuild of
      // the header.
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

// Called by the list for an index from 0; the day is that index past _first, so with _first at 1,
// index 6 is day 7. The row starts from the state as it is now and is kept current by _refresh
// from then on. The caller owns the result.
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
  // Whether a reader opens has been settled before this call, since the future alone cannot tell a
  // reader that was closed from one that never opened.
  Future<void> closed = openPlanRun(_context, _plan, run, day);
  if (!opens) return;
  closed.onComplete(*this, [this, day](const Future<void>&) {
    // The offer is decided on the state when the reader closes, not when it was opened, so what
    // changed in between counts. No offer means no toast.
    const std::optional<std::string> offer = planDayOffer(_detailState(), day, tr);
    if (!offer) return;
    // The toast's action holds the app state, the plan's id and the day, and not the screen,
    // because the toast can still be up after the screen has gone.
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
    // Leaves the plan on an explicit yes and on nothing else: the cancel action gives false, and a
    // dialog closed without an answer gives an empty optional, which value_or turns into false.
    if (f.hasValue() && f.value().value_or(false)) _context.state.leavePlan(_plan.id);
  });
}

// --- day rows ---

namespace detail {

// A button that draws its one-line caption itself, in place of a label child: a reading chip
// (the book icon and the run's label, with the padding the theme gives a chip's label) or the
// day's menu button (the dots glyph, at least as big as an icon of its size).
class CaptionButton : public Gtk::Button {
 public:
  static constexpr int kChipPadX = 8;
  static constexpr int kChipPadY = 4;

  // A reading chip.
  explicit CaptionButton(const std::string& label)
      : _name(label), _padX(kChipPadX), _padY(kChipPadY) {
    set_name("planDayChip");
    get_style_context()->add_class("cv-chip");
    set_halign(Gtk::ALIGN_START);
    // The icon and the label share one layout, each part in its own font, with two spaces between
    // them. The label is escaped as it becomes part of the markup.
    _markup = "<span font_family=\"" + std::string(fonts::kPhosphorRegular) + "\" size=\"small\">" +
              Glib::ustring(1, static_cast<gunichar>(kSmallBookGlyph)).raw() + "</span>  " +
              Glib::Markup::escape_text(label).raw();
  }
  // An icon button: `glyph` of the regular icon font at `size` px, with `tooltip`.
  CaptionButton(char32_t glyph, int size, const std::string& tooltip)
      : _name(tooltip), _minSide(size) {
    get_style_context()->add_class("cv-icon-button");
    set_relief(Gtk::RELIEF_NONE);
    set_valign(Gtk::ALIGN_CENTER);
    set_tooltip_text(tooltip);
    _markup = "<span font_desc=\"" + std::string(fonts::kPhosphorRegular) + " " +
              std::to_string(size) + "px\">" +
              Glib::ustring(1, static_cast<gunichar>(glyph)).raw() + "</span>";
  }

 protected:
  // Adds the drawn text to what the childless button asks for by itself. An icon button of size 18
  // whose glyph is 14 wide counts as 18; a chip has no least side, so text 60 wide counts as 60 +
  // 2 * 8 = 76. The height works the same way with its own padding.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Button::get_preferred_width_vfunc(minimum, natural);
    const int w = std::max(_size().first, _minSide) + 2 * _padX;
    minimum += w;
    natural += w;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    Gtk::Button::get_preferred_height_vfunc(minimum, natural);
    const int h = std::max(_size().second, _minSide) + 2 * _padY;
    minimum += h;
    natural += h;
  }
  // The caption is one line and does not wrap, so neither size depends on the other.
  void get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_height_vfunc(minimum, natural);
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The theme's background and border come first, so that the caption lands on top of them. It
    // is centred in the allocation and takes the colour of the button's current state, such as
    // hovered or insensitive.
    Gtk::Button::on_draw(cr);
    const auto [w, h] = _size();
    cr->save();
    Gdk::Cairo::set_source_rgba(cr, get_style_context()->get_color(get_state_flags()));
    cr->move_to((get_allocated_width() - w) / 2, (get_allocated_height() - h) / 2);
    _layout->show_in_cairo_context(cr);
    cr->restore();
    return false;
  }
  // Named when an assistive tool first asks: most chips never are.
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override {
    Glib::RefPtr<Atk::Object> accessible = Gtk::Button::get_accessible_vfunc();
    if (accessible) accessible->set_name(_name);
    return accessible;
  }
  void on_style_updated() override {
    Gtk::Button::on_style_updated();
    // The layout is kept between draws, so it must be told that the font may have changed; the
    // resize then measures it again.
    if (_layout) _layout->context_changed();
    queue_resize();
  }

 private:
  // Makes the layout when it is first needed and keeps it. The size requests that call this are
  // const, while creating a layout is not, which is why there is a cast and a mutable field.
  // on_draw also counts on this call to have made the layout.
  std::pair<int, int> _size() const {
    if (!_layout) {
      _layout = const_cast<CaptionButton*>(this)->create_pango_layout("");
      _layout->set_markup(_markup);
    }
    int w = 0, h = 0;
    _layout->get_pixel_size(w, h);
    return {w, h};
  }

  std::string _name;
  std::string _markup;
  int _padX = 0;
  int _padY = 0;
  int _minSide = 0;
  mutable Glib::RefPtr<Pango::Layout> _layout;
};

// The inside of a day row: the check box, the bold label (drawn here, ellipsized) and the menu
// button on the top line, and the chips below it, wrapping when they do not fit one line. The
// chips stand where a flow box would place them: 32 in, inside a child padding of 3.
class PlanDayBody : public Gtk::Container {
 public:
  static constexpr int kTopGap = 8;  // between the top line's parts
  static constexpr int kLineGap = 6;  // between the top line and the chips
  static constexpr int kChipIndent = 32;
  static constexpr int kChipPad = 3;
  static constexpr int kChipGap = 6;

  // The body draws without a window of its own, so children are placed in the parent's
  // coordinates, offset by the allocation, while the label is drawn relative to the body's corner.
  PlanDayBody(Gtk::Widget& check, Gtk::Widget& menu) : _check(&check), _menu(&menu) {
    set_has_window(false);
    set_redraw_on_allocate(false);
    check.set_parent(*this);
    menu.set_parent(*this);
  }

  // The order of the calls is the order in which the chips are laid out.
  void addChip(Gtk::Widget& chip) {
    _chips.push_back(&chip);
    chip.set_parent(*this);
  }
  void setLabel(const std::string& markup) {
    _layout()->set_markup(markup);
    // Marks the measured size as stale, so that _textSize measures the new text when the resize
    // asks for it.
    _textW = -1;
    queue_resize();
  }
  // Changes the colour alone, so a redraw is enough and no size is asked for again.
  void setMuted(bool muted) {
    if (muted == _muted) return;
    _muted = muted;
    queue_draw();
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

  // The minimum leaves the label no room, as it can be ellipsized away, and needs just the widest
  // chip, as chips can wrap. The natural width fits the whole label and all visible chips on one
  // line. Two chips 100 wide take 106 + 6 + 106 = 218, or 250 with the indent; at 250, _layoutFor
  // has 212 to place them in, and the second chip ends at exactly 212.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    const int check = _natWidth(_check), menu = _natWidth(_menu);
    const int top = check + kTopGap + (menu > 0 ? kTopGap + menu : 0);
    int chipsMin = 0, chipsNat = 0;
    for (Gtk::Widget* chip : _chips) {
      if (!chip->get_visible()) continue;
      int min = 0, nat = 0;
      chip->get_preferred_width(min, nat);
      chipsMin = std::max(chipsMin, min + 2 * kChipPad);
      chipsNat += (chipsNat > 0 ? kChipGap : 0) + nat + 2 * kChipPad;
    }
    const int indent = chipsNat > 0 ? kChipIndent : 0;
    minimum = std::max(top, indent + chipsMin);
    natural = std::max(top + _textSize().first, indent + chipsNat);
  }

  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = _layoutFor(width, nullptr);
  }

  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int min = 0, nat = 0;
    get_preferred_width_vfunc(min, nat);
    get_preferred_height_for_width_vfunc(nat, minimum, natural);
  }

  // Runs the same arithmetic as the height request, this time placing the parts, so the height
  // asked for and the height used cannot drift apart.
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    _layoutFor(allocation.get_width(), &allocation);
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    auto style = get_style_context();
    // The muted class is added between save and restore, so it affects the colour looked up here
    // and not the body's lasting style.
    style->context_save();
    if (_muted) style->add_class("cv-muted");
    const Gdk::RGBA color = style->get_color(get_state_flags());
    style->context_restore();
    cr->save();
    Gdk::Cairo::set_source_rgba(cr, color);
    cr->move_to(_textX, _textY);
    _layout()->show_in_cairo_context(cr);
    cr->restore();
    return Gtk::Container::on_draw(cr);
  }

  void on_style_updated() override {
    Gtk::Container::on_style_updated();
    if (_text) _text->context_changed();
    _textW = -1;
    queue_resize();
  }

  // Gives the container's children to GTK, which draws, shows and destroys them through this. The
  // two fixed children may already be null if on_remove took them out.
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    // The callback may take the child out (a destroy does): walk a copy.
    std::vector<Gtk::Widget*> children;
    if (_check) children.push_back(_check);
    children.insert(children.end(), _chips.begin(), _chips.end());
    if (_menu) children.push_back(_menu);
    for (Gtk::Widget* child : children) callback(child->gobj(), data);
  }
  // Children come in through the constructor and addChip, which know their place; a plain add does
  // nothing.
  void on_add(Gtk::Widget*) override {}
  // Forgets the child before unparenting it, so later sizing and walks don't touch a widget that
  // has left. A widget that is not a child here is ignored. Visibility is read first, because a
  // hidden child took no space and its going needs no resize.
  void on_remove(Gtk::Widget* child) override {
    if (child == nullptr) return;
    if (child == _check) {
      _check = nullptr;
    } else if (child == _menu) {
      _menu = nullptr;
    } else if (auto it = std::find(_chips.begin(), _chips.end(), child); it != _chips.end()) {
      _chips.erase(it);
    } else {
      return;
    }
    const bool visible = child->get_visible();
    child->unparent();
    if (visible) queue_resize();
  }
  GType child_type_vfunc() const override { return G_TYPE_NONE; }

 private:
  static int _natWidth(const Gtk::Widget* w) {
    if (w == nullptr || !w->get_visible()) return 0;
    int min = 0, nat = 0;
    w->get_preferred_width(min, nat);
    return nat;
  }
  static int _natHeight(const Gtk::Widget* w, int width) {
    if (w == nullptr || !w->get_visible()) return 0;
    int min = 0, nat = 0;
    w->get_preferred_height_for_width(std::max(1, width), min, nat);
    return nat;
  }

  // Lays the parts out at `width` and returns the height they take; places them when `at` is given.
  int _layoutFor(int width, const Gtk::Allocation* at) const {
    const int checkW = _natWidth(_check), menuW = _natWidth(_menu);
    const int checkH = _natHeight(_check, checkW), menuH = _natHeight(_menu, menuW);
    const int textH = _textSize().second;
    const int top = std::max({checkH, menuH, textH});
    const int x0 = at ? at->get_x() : 0, y0 = at ? at->get_y() : 0;
    auto place = [](Gtk::Widget& w, int x, int y, int cw, int ch) {
      Gtk::Allocation a(x, y, std::max(1, cw), std::max(1, ch));
      w.size_allocate(a);
    };
    if (at != nullptr) {
      if (checkW > 0) place(*_check, x0, y0 + (top - checkH) / 2, checkW, checkH);
      if (menuW > 0) place(*_menu, x0 + width - menuW, y0 + (top - menuH) / 2, menuW, menuH);
      const int textX = checkW + kTopGap;
      // The label gets what the check box and menu leave: at width 300 with a 20 wide check and a
      // 24 wide menu, it starts at 28 and has 300 - 28 - 32 = 240. With the menu hidden it has
      // 272. _text exists by now because _textSize was called above.
      const int textW = std::max(0, width - textX - (menuW > 0 ? kTopGap + menuW : 0));
      if (_text->get_width() != textW * PANGO_SCALE) _text->set_width(textW * PANGO_SCALE);
      _textX = textX;
      _textY = (top - textH) / 2;
    }
    // The chips, left to right, wrapping to a new line when the next does not fit.
    const int avail = std::max(1, width - kChipIndent - 2 * kChipPad);
    int x = 0, lineH = 0, y = top + kLineGap;
    bool any = false;
    for (Gtk::Widget* chip : _chips) {
      if (!chip->get_visible()) continue;
      // A chip wider than the whole line is cut to the line's width; as the first on its line it
      // is placed without wrapping, so no empty line is left above it.
      const int w = std::min(_natWidth(chip), avail);
      const int h = _natHeight(chip, w);
      if (x > 0 && x + w > avail) {
        y += lineH + 2 * kChipPad + kChipGap;
        x = lineH = 0;
      }
      if (at != nullptr) place(*chip, x0 + kChipIndent + kChipPad + x, y0 + y + kChipPad, w, h);
      x += w + 2 * kChipPad + kChipGap;
      lineH = std::max(lineH, h);
      any = true;
    }
    return any ? y + lineH + 2 * kChipPad : top;
  }

  Glib::RefPtr<Pango::Layout> _layout() const {
    if (!_text) {
      _text = const_cast<PlanDayBody*>(this)->create_pango_layout("");
      _text->set_ellipsize(Pango::ELLIPSIZE_END);
    }
    return _text;
  }
  // The label's width and height, unwrapped; measured once per text and look, so that the
  // layout is not laid out again at no width between the allocation and the draw.
  std::pair<int, int> _textSize() const {
    if (_textW < 0) {
      Glib::RefPtr<Pango::Layout> layout = _layout();
      const int was = layout->get_width();
      // The width limit is lifted to measure the full text and then put back, since drawing needs
      // the limit for the ellipsis.
      layout->set_width(-1);
      layout->get_pixel_size(_textW, _textH);
      layout->set_width(was);
    }
    return {_textW, _textH};
  }

  Gtk::Widget* _check;
  Gtk::Widget* _menu;
  std::vector<Gtk::Widget*> _chips;
  mutable Glib::RefPtr<Pango::Layout> _text;
  mutable int _textW = -1;
  mutable int _textH = 0;
  mutable int _textX = 0;
  mutable int _textY = 0;
  bool _muted = false;
};

}  // namespace detail

// Builds the widgets once and leaves the changing parts to update, which also runs for the first
// showing. The chips are made here alone: update does not add, remove or relabel them. A chip's
// handler keeps its own copy of the run but reads the day from _row when clicked.
PlanDayRowWidget::PlanDayRowWidget(AppState& state, std::string planId, const PlanDayRow& row,
                                   OpenRun open)
    : _app(state),
      _planId(std::move(planId)),
      _open(std::move(open)),
      _menuButton(Gtk::make_managed<detail::CaptionButton>(kDotsGlyph, 18, L::get("catchUp"))) {
  set_visible_window(false);
  // Lets the row take the keyboard focus, so that the Menu key can reach on_key_press_event.
  set_can_focus(true);
  _check.set_name("planDayCheck");
  _menuButton->set_name("planDayMenu");
  _menuButton->get_style_context()->add_class("cv-dense");
  _menuButton->signal_clicked().connect([this] { popupMenu(); });
  _body = Gtk::make_managed<detail::PlanDayBody>(_check, *_menuButton);
  _body->set_margin_start(12);
  _body->set_margin_end(8);
  _body->set_margin_top(8);
  _body->set_margin_bottom(10);
  _toggled = _check.signal_toggled().connect([this] { _app.setPlanDay(_planId, _row.day, _check.get_active()); });

  _row = row;
  for (const PlanDayChip& chip : row.chips) {
    auto* button = Gtk::make_managed<detail::CaptionButton>(chip.label);
    button->signal_clicked().connect([this, run = chip.run] { _open(_row.day, run); });
    _body->addChip(*button);
    _chips.push_back(button);
  }
  add(*_body);
  _body->show_all();
  update(row);
}

void PlanDayRowWidget::update(const PlanDayRow& row) {
  // A notification updates every built row: one that shows the same is left alone, and the label
  // is set only when its text changes (each set lays the row out again).
  if (_shown && row == _row) return;
  const bool first = !_shown;
  _shown = true;
  const bool tint = row.isNext != _row.isNext;
  const bool relabel = first || row.label != _row.label;
  _row = row;
  // set_active emits toggled when the value changes, and the handler writes the day back to the
  // app state. Blocking it keeps a refresh from being taken for a click by the user.
  _toggled.block();
  _check.set_active(row.done);
  _toggled.unblock();
  _check.set_sensitive(row.enrolled);
  if (relabel) {
    _body->setLabel("<b>" + Glib::Markup::escape_text(row.label).raw() + "</b>");
    // Asking for the accessible object would create it, so this is done just for rows where
    // get_accessible_vfunc has already named one.
    if (_named) get_accessible()->set_name(row.label);
  }
  _body->setMuted(row.done);
  _menuButton->set_visible(row.enrolled);
  // A menu that is open when the plan is left would otherwise stay up with its button hidden.
  if (!row.enrolled && _menu) _menu->popdown();
  set_name("planDay-" + std::to_string(row.day));
  if (tint) queue_draw();
}

Gtk::Button& PlanDayRowWidget::menuButton() { return *_menuButton; }

// Makes the popover and its one item on first use, as most rows in a long list may never need it,
// and returns the same item afterwards. The row owns the popover, which owns the item. The day is
// read when the item is clicked, so it is the one the row shows then.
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
    _menu->set_relative_to(*_menuButton);
  }
  return *_catchUp;
}

void PlanDayRowWidget::popupMenu() {
  if (!_row.enrolled) return;
  // Called for its side effect: it makes _menu if there is none yet, and the next line needs it.
  catchUpItem();
  _menu->popup();
}

Glib::RefPtr<Atk::Object> PlanDayRowWidget::get_accessible_vfunc() {
  // The row is named by its label when an assistive tool first asks, and renamed from then on.
  Glib::RefPtr<Atk::Object> accessible = Gtk::EventBox::get_accessible_vfunc();
  if (accessible && !_named) {
    _named = true;
    accessible->set_name(_row.label);
  }
  return accessible;
}

bool PlanDayRowWidget::on_button_press_event(GdkEventButton* event) {
  // The type check leaves out double and triple presses, which GDK reports as separate events.
  // Other presses, and those on a plan not enrolled in, go on to the base class.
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
  // The children are drawn last, over the tint or outline.
  return Gtk::EventBox::on_draw(cr);
}

}  // namespace cv
