// The plan pickers.
#include "screens/plans/plan_pickers.h"

#include "data/plans.h"
#include "data/repository.h"
#include "l10n.h"
#include "routes/screen_registry.h"
#include "screens/plans/plan_views.h"
#include "screens/plans/plans_screen.h"
#include "widgets/cv_dialog.h"
#include "widgets/cv_navigator.h"
#include "widgets/cv_theme_host.h"

namespace cv {
namespace {

// Two list pages turn a book into a reading plan. The Bible picker builds its rows once, asks for
// a day count in a dialog and starts a custom plan from the answer. The library picker lists
// ready-made plans, opens a plan's detail without starting it, and resets its rows when an
// enrolment changes. Both fill their vectors before resetting the rows, because the row builders
// read them by index.
std::string tr(std::string_view key) { return L::get(key); }

}  // namespace

BibleBookPlanPicker::BibleBookPlanPicker(ScreenContext& context)
    : CvListPage(L::get("readAsPlan")), _context(context) {
  set_name("BibleBookPlanPicker");
  list().set_name("bibleBookPicks");
  _rows = bibleBookPickRows(planBookNamesOf(_context.state), tr);
  setRows([this](int i) { return _build(i); });
  setListInsets(4, 24);
  resetRows(static_cast<int>(_rows.size()));
}

std::unique_ptr<Gtk::Widget> BibleBookPlanPicker::_build(int index) {
  // The sign is tested before the cast, since -1 as a size_t would be a huge index. An index
  // outside the rows gives an empty box.
  if (index < 0 || static_cast<std::size_t>(index) >= _rows.size()) return std::make_unique<Gtk::Box>();
  const BibleBookPickRow& pick = _rows[static_cast<std::size_t>(index)];
  auto row = planListRow(pick.title, pick.subtitle, std::nullopt,
                         [this, book = pick.book] { choose(book); });
  row->set_name("bibleBookPick");
  return row;
}

void BibleBookPlanPicker::choose(const BibleBook& book) {
  auto* options = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* dialog = Gtk::make_managed<CvDialog>(L::get("readAsPlan"), options);
  dialog->set_name("planDaysDialog");
  for (const PresetOption& option : bibleBookPresetOptions(book.chapters(), tr)) {
    auto* button = Gtk::make_managed<Gtk::Button>(option.label);
    button->set_name("planDaysOption");
    button->get_style_context()->add_class("cv-plain-row");
    if (auto* label = dynamic_cast<Gtk::Label*>(button->get_child())) {
      label->set_xalign(0);
      label->set_margin_top(12);
      label->set_margin_bottom(12);
    }
    // The day count is captured by value because the option lives only for its loop pass. Closing
    // with it makes it the dialog's result.
    button->signal_clicked().connect([dialog, days = option.days] { dialog->close(days); });
    options->pack_start(*button, Gtk::PACK_SHRINK);
  }
  options->show_all();
  // Both tests are needed: the future must hold a value, and that value must hold a day count, so
  // a dialog closed without one starts nothing. The book is copied because the reference may end
  // before the answer comes.
  _context.outermostNavigator().presentFor<int>(*dialog).onComplete(
      *this, [this, book](const Future<std::optional<int>>& f) {
        if (f.hasValue() && f.value()) start(book, *f.value());
      });
}

void BibleBookPlanPicker::start(const BibleBook& book, int days) {
  // The counter moves on even when the plan is then refused.
  std::optional<PlanDef> plan = customBiblePlan(book, days, _context.state.nextCustomPlanId());
  // With no plan for this book and day count, the picker stays open and shows no message.
  if (!plan) return;
  if (!_context.state.startPlan(*plan)) {
    showPlansFull(_context);
    return;
  }
  replaceScreen("PlanDetailScreen", _context, {{"plan", plan->id}});
}

PelkBookPlanPicker::PelkBookPlanPicker(ScreenContext& context) : CvListPage(L::get("readAsPlan")), _context(context) {
  set_name("PelkBookPlanPicker");
  list().set_name("pelkBookPicks");
  _plans = pelkPickerPlans(_context.state.repo().pelkBooks());
  setRows([this](int i) { return _build(i); });
  setListInsets(4, 24);
  // Gives one flag per plan in the order of _plans, so that _enrolled[i] belongs to _plans[i].
  const auto enrolledNow = [this] {
    std::vector<bool> flags;
    for (const PlanDef& plan : _plans) flags.push_back(_context.state.planById(plan.id) != nullptr);
    return flags;
  };
  _enrolled = enrolledNow();
  resetRows(static_cast<int>(_plans.size()));
  // A state change that leaves the flags equal returns early, so the rows are reset only when some
  // plan was started or removed.
  _sub = _context.state.listen([this, enrolledNow] {
    std::vector<bool> flags = enrolledNow();
    if (flags == _enrolled) return;
    _enrolled = std::move(flags);
    resetRows(static_cast<int>(_plans.size()));
  });
}

std::unique_ptr<Gtk::Widget> PelkBookPlanPicker::_build(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= _plans.size()) return std::make_unique<Gtk::Box>();
  const PlanDef& plan = _plans[static_cast<std::size_t>(index)];
  // Only _plans is bounds-checked above, so _enrolled must keep the same length.
  const PlanTileView tile{plan, planTitle(plan, tr), planFactsLine(plan, tr), _enrolled[static_cast<std::size_t>(index)]};
  return planTile(tile, _context.theme.theme().colors.primary, [this, plan] { pushPlanDetail(_context, plan); });
}

}  // namespace cv
