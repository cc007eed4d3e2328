// The plan detail screen's header and day rows.
#include "screens/plans/plan_detail_model.h"

#include <algorithm>
#include <cstdint>

#include "data/plans.h"
#include "data/reminders.h"

namespace cv {
namespace {

// Turns a plan, its stored progress and today's day number into the plain values the detail screen
// draws: the header card, the range of days listed, one row per day, and which menu entries apply.
// No state is kept here, so the screen asks again whenever something may have changed. Header,
// rows and menu share one rule for enrolment: a stored progress wins, the programme falls back to
// a fresh one, and another plan without one is not enrolled. Days count from 1, and a plan with a
// calendar start maps them to dates from that start.
constexpr std::string_view kDot = " \u00b7 ";

// The programme has a progress from its first use; a screen without one reads it as fresh.
std::optional<PlanProgress> progressOf(const PlanDef& plan, const PlanDetailState& state) {
  if (state.progress != nullptr) return *state.progress;
  if (isProgrammeId(plan.id)) return PlanProgress(plan.id, plan.paged ? plan.paged->startDay : 0);
  return std::nullopt;
}

// The same without a copy of the stored progress (its done days): `fresh` holds the programme's
// fresh progress when there is none stored.
const PlanProgress* progressIn(const PlanDef& plan, const PlanDetailState& state, std::optional<PlanProgress>& fresh) {
  if (state.progress != nullptr) return state.progress;
  // The returned pointer aims into `fresh`, so the caller's optional must outlive every use of it.
  if (isProgrammeId(plan.id)) return &fresh.emplace(plan.id, plan.paged ? plan.paged->startDay : 0);
  return nullptr;
}

std::optional<ChapterRun> firstRun(const PlanDef& plan, int day) {
  PlanDay d = planDayFor(plan, day);
  // A day without readings has no run to open, and the buttons check for that.
  if (d.runs.empty()) return std::nullopt;
  return d.runs.front();
}

// Today's day of a paged or calendar plan; 0 for a self-paced one.
std::int64_t todaysDay(const PlanDef& plan, int today) {
  const std::optional<int> start = planCalendarStart(plan);
  // The start day itself is day 1: start 100 and today 102 give 3, and today 99 gives 0. Widening
  // first keeps the subtraction from overflowing int.
  return start ? static_cast<std::int64_t>(today) - *start + 1 : 0;
}

}  // namespace

std::optional<int> planCalendarStart(const PlanDef& plan) {
  if (plan.paged) return plan.paged->startDay;
  return plan.calendarStart;
}

PlanDetailHeader planDetailHeader(const PlanDef& plan, const PlanDetailState& state, const PlanBookNames& names,
                                  const TextLookup& tr) {
  PlanDetailHeader h;
  const std::optional<PlanProgress> progress = progressOf(plan, state);
  const std::optional<int> start = planCalendarStart(plan);
  const std::int64_t t = todaysDay(plan, state.today);
  h.title = planTitle(plan, tr);
  h.facts = planFactsLine(plan, tr);
  if (start) {
    h.dateRange = planDateOn(*start, 1, true, tr) + " \u2013 " + planDateOn(*start, plan.days, true, tr);
  }
  h.enrolled = progress.has_value();

  std::optional<int> next;
  if (progress) {
    // `next` is empty both without a progress and with no day left to read, so the code below
    // tests `progress` as well.
    next = planNextDay(plan, *progress, state.today);
    const int done = planDoneCount(plan, *progress, state.today);
    const int span = planSpan(plan, &*progress, state.today);
    int behind = 0;
    if (plan.paged) {
      // The 64-bit day must fit an int here; half the int range also leaves room for arithmetic on
      // it.
      const std::int64_t clamped = std::clamp<std::int64_t>(t, INT32_MIN / 2, INT32_MAX / 2);
      behind = programmeDaysBehind(*progress, static_cast<int>(clamped), plan.days);
    } else if (plan.calendarStart) {
      behind = calendarDaysBehind(plan, *progress, state.today);
    } else {
      behind = planDaysBehind(*progress, plan.days, state.today);
    }
    // A span of 0 would divide by zero, so the bar stays empty. 7 done of 28 gives 0.25.
    h.progress = span > 0 ? static_cast<double>(done) / span : 0;
    if (!next) {
      h.status = tr("planComplete");
      h.line = std::to_string(done) + " " + tr("dayOf") + " " + std::to_string(span);
    } else {
      // The status counts against the whole plan, the line against the span: with 30 days, a span
      // of 28, 7 done and day 8 next, they say 8 of 30 and 21 left.
      h.status = tr("blockDay") + " " + std::to_string(*next) + " " + tr("dayOf") + " " + std::to_string(plan.days);
      h.line = (behind < 1 ? tr("onTrack") : planBehindLabel(behind, tr)) + std::string(kDot) +
               std::to_string(span - done) + " " + tr("daysLeft");
    }
  }

  // Not enrolled offers start, a day left offers resume, and a completed plan keeps Button::none.
  if (!progress) {
    h.button = PlanDetailHeader::Button::start;
    h.buttonLabel = tr("startPlan");
  } else if (next) {
    h.button = PlanDetailHeader::Button::resume;
    h.buttonLabel = tr("resumePlan") + std::string(kDot) + planDayLabel(plan, *next, names, tr);
    h.resumeDay = *next;
    h.resumeRun = firstRun(plan, *next);
  }

  if (start) {
    // A 30-day plan starting on day 100 has a day of today from 100 to 129. Today 99 shows the
    // start date, and 130 shows nothing.
    if (t >= 1 && t <= plan.days) {
      const int day = static_cast<int>(t);
      h.todayDay = day;
      if (progress && progress->done.contains(day)) {
        h.today = PlanDetailHeader::Today::done;
        h.todayLabel = tr("todaysReading") + std::string(kDot) + tr("blockDay") + " " + std::to_string(day) +
                       std::string(kDot) + tr("planDayDone");
      } else if (next != day) {
        // When today is the next day the main button opens it already, so no second button is
        // shown. An empty `next` differs from any day, so an unenrolled plan gets this button too.
        h.today = PlanDetailHeader::Today::button;
        h.todayLabel = tr("todaysReading") + std::string(kDot) + tr("blockDay") + " " + std::to_string(day) +
                       std::string(kDot) + planDayLabel(plan, day, names, tr);
        h.todayRun = firstRun(plan, day);
      }
    } else if (t < 1) {
      h.today = PlanDetailHeader::Today::notStarted;
      h.todayLabel = tr("planNotStarted") + " " + planDateOn(*start, 1, true, tr);
    }
  }
  return h;
}

int planDetailFirstDay(const PlanDef& plan, const PlanDetailState& state) {
  const std::optional<PlanProgress> progress = progressOf(plan, state);
  return planFirstDay(plan, progress ? &*progress : nullptr, state.today);
}

int planDetailDayCount(const PlanDef& plan, const PlanDetailState& state) {
  // A first day of 5 in a 30-day plan lists 26 rows; a first day past the end lists none.
  return std::max(0, plan.days - planDetailFirstDay(plan, state) + 1);
}

PlanDayRow planDayRow(const PlanDef& plan, const PlanDetailState& state, int day, const PlanBookNames& names,
                      const TextLookup& tr) {
  std::optional<PlanProgress> fresh;
  const PlanProgress* progress = progressIn(plan, state, fresh);
  PlanDayRow row;
  row.day = day;
  row.label = tr("blockDay") + " " + std::to_string(day);
  if (const std::optional<int> start = planCalendarStart(plan)) {
    row.label += std::string(kDot) + planDateOn(*start, day, false, tr);
  }
  row.enrolled = progress != nullptr;
  row.done = progress && progress->done.contains(day);
  // With no next day the comparison is false, so a completed plan marks no row.
  row.isNext = progress && planNextDay(plan, *progress, state.today) == day;
  const PlanDay reading = planDayFor(plan, day);
  if (plan.paged) {
    // A paged day has a single chip: its label gives the day's pages and it opens the first run.
    if (!reading.runs.empty()) row.chips.push_back({pagedDayPagesText(*plan.paged, day, tr), reading.runs.front()});
  } else {
    for (const ChapterRun& run : reading.runs) {
      std::string label = planRunLabel(plan, run, names, tr);
      // A run without a label gets no chip, so there can be fewer chips than runs.
      if (!label.empty()) row.chips.push_back({std::move(label), run});
    }
  }
  return row;
}

bool planDetailCanReset(const PlanDef& plan, const PlanDetailState& state) { return progressOf(plan, state).has_value(); }

bool planDetailCanLeave(const PlanDef& plan, const PlanDetailState& state) {
  return planDetailCanReset(plan, state) && !isProgrammeId(plan.id);
}

std::optional<std::string> planDayOffer(const PlanDetailState& state, int day, const TextLookup& tr) {
  // Looks at the stored progress alone: without one, or with the day already done, there is no
  // offer.
  if (state.progress == nullptr || state.progress->done.contains(day)) return std::nullopt;
  return tr("blockDay") + " " + std::to_string(day);
}

}  // namespace cv
