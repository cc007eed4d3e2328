// The reading-plan engine: epoch days, the plan catalogue and its builders, plan ids, and the
// day arithmetic and progress rules of self-paced, calendar and paged plans. All pure.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "models/bible.h"
#include "models/pelk_book.h"
#include "models/plan.h"
#include "models/records.h"

namespace cv {

// --- epoch days ---

// Days from 1970-01-01 to the local calendar date of t (the time of day does not matter).
// Saturates at the int range for dates millions of years away.
int epochDayOf(const LocalDateTime& t);
int epochDayOf(const CivilDate& date);

// --- catalogue ---

struct BiblePlanSpec {
  std::string id;
  std::string titleKey;
  std::vector<std::vector<int>> tracks;  // book numbers, read in parallel
  int days = 0;                          // nominal day count
};

// The eleven catalogue Bible plans, in catalogue order.
extern const std::vector<BiblePlanSpec> kBiblePlans;
// The two Bible plans of the church programme ("zi27-daniel", "zi27-revelation").
extern const std::vector<BiblePlanSpec> kVadAdoru27BiblePlans;
// Library book codes offered as book plans, in order.
extern const std::vector<std::string> kPelkPlanOrder;

inline constexpr int kBhpEpochDay = 17817;  // 2018-10-13, day 1 of the first cycle
inline constexpr int kBhpCycleDays = 1189;

enum class PlanGroup { programme, bible, pelk };

bool isProgrammeId(std::string_view id);  // "zi27-DA"
bool isBhpId(std::string_view id);        // "bhp-..."
// Catalogue and programme ids, "zi27-DA", "pelk-..." and "bhp-...": plans rebuilt from the id.
bool isBuiltInPlanId(std::string_view id);

std::optional<PlanDef> biblePlanFor(const BiblePlanSpec& spec, std::span<const BibleBook> books);
std::vector<PlanDef> biblePlanDefs(std::span<const BibleBook> books);

// Day count of a book plan; 0 = no plan (fewer than 7 chapters).
int pelkPlanDays(std::int64_t words, int chapters);
std::optional<PlanDef> pelkPlanFor(const PelkBookRef& ref, std::optional<int> days = std::nullopt,
                                   std::optional<std::string> id = std::nullopt);
std::vector<PlanDef> pelkPlanDefs(std::span<const PelkBookRef> refs);
// The programme book plan, the programme's Bible plans, and the "pelk-GC" plan.
std::vector<PlanDef> programPlanDefs(std::span<const PelkBookRef> refs,
                                     std::span<const BibleBook> books);

// A user-made plan over one Bible book.
std::optional<PlanDef> customBiblePlan(const BibleBook& book, int days, std::string id);
// Day counts offered for a one-book plan: ceil(chapters / k) for k = 1, 2, 3, distinct.
std::vector<int> bibleBookPresetDays(int chapters);

// Believe His Prophets cycles.
int bhpCycleStartOn(int day);
std::string bhpIdFor(int startDay);
std::optional<PlanDef> bhpPlan(std::span<const BibleBook> books, int startDay);
std::optional<PlanDef> bhpPlanOn(std::span<const BibleBook> books, int day);
// The plan of "bhp-<year>"; none when the year is malformed or no cycle starts in it.
std::optional<PlanDef> bhpPlanForId(std::string_view id, std::span<const BibleBook> books);

// The definition of a stored progress, or none when its content is missing.
std::optional<PlanDef> planDefFor(const PlanProgress& progress, std::span<const BibleBook> books,
                                  std::span<const PelkBookRef> refs);
PlanGroup planGroupOf(const PlanDef& plan);

// --- day arithmetic and progress (days are 1-based, dates epoch days) ---

// The readings of a day; no runs for a day outside 1..plan.days (or past a paged table).
PlanDay planDayFor(const PlanDef& plan, int day);
// A fresh progress: start today (a paged plan: its own start day); a plan that is not built
// in also carries its kind, book code, Bible books and day count.
PlanProgress progressFor(const PlanDef& plan, int today);
int planFirstDay(const PlanDef& plan, const PlanProgress* progress, int today);
std::optional<int> planNextDay(const PlanDef& plan, const PlanProgress& progress, int today);
int planDoneCount(const PlanDef& plan, const PlanProgress& progress, int today);
int planSpan(const PlanDef& plan, const PlanProgress* progress, int today);
int planScheduledDay(int start, int today, int days);
int planDaysBehind(const PlanProgress& progress, int days, int today);
int calendarDaysBehind(const PlanDef& plan, const PlanProgress& progress, int today);
// todayDay = today - start day + 1, the programme day of today.
int programmeDaysBehind(const PlanProgress& progress, int todayDay, int days);
bool programmeRunsOn(const PlanDef& plan, int day);

}  // namespace cv
