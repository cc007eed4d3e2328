// Plan runs opened in their readers.
#include "screens/plans/plan_run.h"

#include "app_state.h"
#include "data/plans.h"
#include "data/repository.h"
#include "l10n.h"
#include "routes/screen_registry.h"
#include "screens/plans/plan_run_model.h"
#include "screens/plans/plan_views.h"
#include "widgets/cv_navigator.h"

namespace cv {

// Opens a plan's run in its reader, and starts the plan of a library book. For a run, the route is
// worked out first, then its screen is built and pushed; if either step gives nothing, a finished
// future is returned. A library plan must be accepted by the app state before its detail page
// opens.
Future<void> openPlanRun(ScreenContext& context, const PlanDef& plan, const ChapterRun& run, int day) {
  // Book 0 means the run is not a Bible run, so the repository is not asked.
  const bool loaded = run.book != 0 && context.state.repo().bibleBook(run.book) != nullptr;
  const auto route = planRunRoute(plan, run, day, loaded, [](std::string_view key) { return L::get(key); });
  if (!route) return Future<void>::ready();
  Gtk::Widget* page = buildScreen(route->screen, context, route->args);
  if (page == nullptr) return Future<void>::ready();
  return context.navigator.pushUntilPopped(*page);
}

void startPelkBookPlan(ScreenContext& context, const PelkBookRef& book) {
  const std::optional<PlanDef> plan = pelkPlanFor(book);
  if (!plan) return;
  if (!context.state.startPlan(*plan)) {
    showPlansFull(context);
    return;
  }
  openScreen("PlanDetailScreen", context, {{"plan", plan->id}});
}

}  // namespace cv
