// Reminder planning: the devotion and programme reminders of the 21 days from today, from a
// snapshot of the reminder settings and reading state. Pure; scheduling is the caller's.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "data/home_clock.h"
#include "models/devotional.h"
#include "models/plan.h"
#include "platform/clock.h"

namespace cv {

inline constexpr int kReminderDays = 21;
inline constexpr int kDevotionReminderBaseId = 1000;
inline constexpr int kProgrammeReminderBaseId = 2000;

struct ReminderInputs {
  LocalDateTime now;
  bool devotionOn = false;   // wanted and permitted
  int devotionMinutes = 330;  // after local midnight
  std::shared_ptr<const Devotional> devotional;
  bool devotionReadToday = false;
  bool programmeOn = false;  // wanted and permitted
  int programmeMinutes = 330;
  std::optional<PlanDef> programme;
  std::set<int> programmeDone;
};

struct PlannedReminder {
  int id = 0;  // 1000 + i for a devotion, 2000 + i for the programme (i = days from today)
  LocalDateTime when;
  std::string title;    // UI text, UTF-8
  std::string body;     // UI text, UTF-8
  std::string payload;  // "devotion" or "zi27"
};

// "Pages 9–10" for day 1 of the programme: the first and last printed page of a paged day.
std::string pagedDayPagesText(const PagedPlan& paged, int day, const TextLookup& text);

// The reminders to schedule, ordered by time; only times after inputs.now.
std::vector<PlannedReminder> planReminders(const ReminderInputs& inputs, const TextLookup& text);

std::ostream& operator<<(std::ostream& os, const PlannedReminder& r);

}  // namespace cv
