// The registry entries of the Lessons tab: the Sabbath School quarter, week and day, and the teacher comments.
#include <gtkmm.h>

#include "app_state.h"
#include "data/repository.h"
#include "data/ss_calendar.h"
#include "models/sabbath_school.h"
#include "platform/clock.h"
#include "screens/registry_areas.h"
#include "screens/sabbath_school/sabbath_school_screen.h"
#include "screens/sabbath_school/ss_quarter_model.h"
#include "screens/sabbath_school/ss_day_screen.h"
#include "screens/sabbath_school/ss_teacher_screen.h"
#include "screens/sabbath_school/ss_week_screen.h"

namespace cv::registry {
namespace {

constexpr int kMaxWeek = 9999;
constexpr int kMaxDay = 999;

// The quarter named by "lang" and "quarter", as saved items store them; without such a quarter,
// the one of that language (else the chosen lesson language) to show today.
const SsQuarter* quarterOf(ScreenContext& c, const ScreenArgs& args) {
  const ContentRepository& repo = c.state.repo();
  const std::string lang = args.text("lang").value_or(ssLanguageOf(repo, c.state.ssLang()));
  if (const auto id = args.text("quarter")) {
    if (const SsQuarter* q = repo.ssQuarter(lang, *id)) return q;
  }
  return ssQuarterOn(repo, lang, c.clock.today());
}

// The quarter's week with the number "week" (with days, unless `named` takes any), else its
// week of today, else its first week with days; none when no week has days.
enum class Named { withDays, any };
const SsWeek* weekOf(ScreenContext& c, const SsQuarter& quarter, const ScreenArgs& args,
                     Named named = Named::withDays) {
  if (const auto number = args.intIn("week", 0, kMaxWeek)) {
    for (const SsWeek& w : quarter.weeks()) {
      if (w.number() == *number && (named == Named::any || !w.days().empty())) return &w;
    }
  }
  const int current = ssCurrentWeek(quarter, c.clock.today());
  if (current >= 0 && !quarter.weeks()[std::size_t(current)].days().empty()) return &quarter.weeks()[std::size_t(current)];
  for (const SsWeek& w : quarter.weeks()) {
    if (!w.days().empty()) return &w;
  }
  return nullptr;
}

// Without any quarter of the language, the quarter screen (with its "No results") opens instead.
Gtk::Widget& quarterScreen(ScreenContext& c, const ScreenArgs&) { return *Gtk::make_managed<SabbathSchoolScreen>(c); }

// A week the quarter lists opens by its number, with days or none.
Gtk::Widget& weekScreen(ScreenContext& c, const ScreenArgs& args) {
  const SsQuarter* q = quarterOf(c, args);
  const SsWeek* w = q ? weekOf(c, *q, args, Named::any) : nullptr;
  if (!w) return quarterScreen(c, args);
  return *Gtk::make_managed<SsWeekScreen>(c, *q, *w);
}

// "day" is the day's position in the week's day list, from 0.
Gtk::Widget& dayScreen(ScreenContext& c, const ScreenArgs& args) {
  const SsQuarter* q = quarterOf(c, args);
  const SsWeek* w = q ? weekOf(c, *q, args) : nullptr;
  if (!w) return quarterScreen(c, args);
  int day = args.intOr("day", 0, 0, kMaxDay);
  if (day >= static_cast<int>(w->days().size())) day = 0;
  return *Gtk::make_managed<SsDayScreen>(c, *w, day, *q);
}

// "lang" is the teacher edition's own language key ("en-teacher").
Gtk::Widget& teacherScreen(ScreenContext& c, const ScreenArgs& args) {
  const SsQuarter* q = quarterOf(c, args);
  const SsWeek* w = q ? weekOf(c, *q, args) : nullptr;
  if (!w) return quarterScreen(c, args);
  return *Gtk::make_managed<SsTeacherScreen>(c, *q, *w);
}

}  // namespace

void addSabbathSchoolScreens(std::vector<ScreenEntry>& entries) {
  entries.push_back({"SabbathSchoolScreen", quarterScreen, {}});
  entries.push_back({"SsWeekScreen", weekScreen, {{"lang", "en"}, {"quarter", "2026-04"}, {"week", "1"}}});
  entries.push_back(
      {"SsDayScreen", dayScreen, {{"lang", "en"}, {"quarter", "2026-04"}, {"week", "3"}, {"day", "1"}}});
  entries.push_back(
      {"SsTeacherScreen", teacherScreen, {{"lang", "en-teacher"}, {"quarter", "2026-04"}, {"week", "1"}}});
}

void addSabbathSchoolSheets(std::vector<SheetEntry>& /*sheets*/) {}

}  // namespace cv::registry
