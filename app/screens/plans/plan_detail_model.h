// What a plan's detail screen shows: the header card with the status, the main button and
// today's line, the overflow menu's entries, and one row per plan day.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/home_clock.h"
#include "models/plan.h"
#include "models/records.h"
#include "screens/plans/plan_labels.h"

namespace cv {

struct PlanDetailHeader {
  std::string title;
  std::string facts;
  std::optional<std::string> dateRange;  // calendar and programme plans
  bool enrolled = false;
  // When enrolled: "Day 5 of 365" or "Plan complete", the bar and "1 day behind · 364 days left".
  std::string status;
  double progress = 0;
  std::string line;

  enum class Button { none, start, resume };
  Button button = Button::none;
  std::string buttonLabel;           // "Resume · Genesis 14–16"
  int resumeDay = 0;
  std::optional<ChapterRun> resumeRun;  // the next day's first run

  enum class Today { none, done, button, notStarted };
  Today today = Today::none;
  std::string todayLabel;  // "Today's reading · Day 3 · Day complete", "Starts Thu 1 Oct 2026"
  int todayDay = 0;
  std::optional<ChapterRun> todayRun;

  friend bool operator==(const PlanDetailHeader&, const PlanDetailHeader&) = default;
};

struct PlanDayChip {
  std::string label;
  ChapterRun run;
  friend bool operator==(const PlanDayChip&, const PlanDayChip&) = default;
};

struct PlanDayRow {
  int day = 0;
  std::string label;  // "Day 1 · Thu 1 Oct" with a calendar start, else "Day 1"
  bool done = false;
  bool enrolled = false;  // the check box is enabled and the catch-up menu shown
  bool isNext = false;
  std::vector<PlanDayChip> chips;
  friend bool operator==(const PlanDayRow&, const PlanDayRow&) = default;
};

// The programme always counts as enrolled; any other plan when it has a progress.
struct PlanDetailState {
  const PlanProgress* progress = nullptr;
  int today = 0;  // epoch day
};

// The calendar start: the paged start day, else the plan's calendar start.
std::optional<int> planCalendarStart(const PlanDef& plan);

PlanDetailHeader planDetailHeader(const PlanDef& plan, const PlanDetailState& state, const PlanBookNames& names,
                                  const TextLookup& text);
// The days listed: from planFirstDay to the plan's last day.
int planDetailFirstDay(const PlanDef& plan, const PlanDetailState& state);
int planDetailDayCount(const PlanDef& plan, const PlanDetailState& state);
PlanDayRow planDayRow(const PlanDef& plan, const PlanDetailState& state, int day, const PlanBookNames& names,
                      const TextLookup& text);
// The overflow menu: reset when enrolled; leave also, for any plan but the programme.
bool planDetailCanReset(const PlanDef& plan, const PlanDetailState& state);
bool planDetailCanLeave(const PlanDef& plan, const PlanDetailState& state);

// The message offered when a reader closes on an undone day: "Day 3".
std::optional<std::string> planDayOffer(const PlanDetailState& state, int day, const TextLookup& text);

}  // namespace cv
