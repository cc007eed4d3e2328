// The registry entries of reading plans: the plans screen, a plan's days and the pickers that
// make a plan of a book.
#include "app_state.h"
#include "screens/plans/plan_detail_screen.h"
#include "screens/plans/plan_pickers.h"
#include "screens/plans/plans_model.h"
#include "screens/plans/plans_screen.h"
#include "screens/registry_areas.h"

namespace cv::registry {
namespace {

Gtk::Widget& plansScreen(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<PlansScreen>(context);
}

// "plan": the plan id ("bible-year", "zi27-DA", "bhp-2025", "pelk-DA", a held "c3"); an id
// that names no plan the content can build opens the first catalogue plan there is, and with
// none at all the plans screen.
Gtk::Widget& planDetailScreen(ScreenContext& context, const ScreenArgs& args) {
  std::optional<PlanDef> plan = planForId(context.state, args.text("plan").value_or("bible-year"));
  if (!plan) plan = planForId(context.state, "bible-year");
  if (!plan) return plansScreen(context, args);
  return *Gtk::make_managed<PlanDetailScreen>(context, std::move(*plan));
}

Gtk::Widget& bibleBookPlanPicker(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<BibleBookPlanPicker>(context);
}

Gtk::Widget& pelkBookPlanPicker(ScreenContext& context, const ScreenArgs&) {
  return *Gtk::make_managed<PelkBookPlanPicker>(context);
}

}  // namespace

void addPlansScreens(std::vector<ScreenEntry>& entries) {
  entries.push_back({"PlansScreen", plansScreen, {}});
  entries.push_back({"PlanDetailScreen", planDetailScreen, {{"plan", "zi27-DA"}}});
  entries.push_back({"BibleBookPlanPicker", bibleBookPlanPicker, {}});
  entries.push_back({"PelkBookPlanPicker", pelkBookPlanPicker, {}});
}

void addPlansSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
