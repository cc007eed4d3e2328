// Reader routes of plan runs.
#include "screens/plans/plan_run_model.h"

#include <algorithm>

#include "data/plans.h"
#include "data/reminders.h"

namespace cv {

// Turns a run into the name and arguments of the reader screen that shows it. A nonzero book
// number leads to the Bible reader, and zero leads to the library reader with the code of the
// plan's first track. For a paged plan the day's reading is worked out too, and its plan id, day
// and run index join the route.
std::optional<PlanReading> planReadingFor(const PlanDef& plan, const ChapterRun& run, int day,
                                          const TextLookup& text) {
  if (!plan.paged || day <= 0) return std::nullopt;
  PlanReading reading;
  reading.planId = plan.id;
  reading.day = day;
  reading.runs = planDayFor(plan, day).runs;
  const auto at = std::find(reading.runs.begin(), reading.runs.end(), run);
  // The iterator distance is the index: a match on the third run gives 2.
  reading.runIndex = at == reading.runs.end() ? 0 : static_cast<int>(at - reading.runs.begin());
  reading.label = text("blockDay") + " " + std::to_string(day) + " \u00b7 " + pagedDayPagesText(*plan.paged, day, text);
  return reading;
}

std::optional<PlanRunRoute> planRunRoute(const PlanDef& plan, const ChapterRun& run, int day, bool bibleBookLoaded,
                                         const TextLookup& text) {
  if (run.book != 0) {
    if (!bibleBookLoaded) return std::nullopt;
    return PlanRunRoute{"BibleReaderScreen",
                        {{"book", std::to_string(run.book)}, {"chapter", std::to_string(run.fromChapter)}}};
  }
  const std::string code = plan.tracks.empty() ? std::string() : plan.tracks.front().pelkCode;
  if (code.empty()) return std::nullopt;
  PlanRunRoute route{"PelkChapterScreen", {{"code", code}, {"chapter", std::to_string(run.fromChapter)}}};
  // Without a reading, the route carries only the code and chapter.
  if (const auto reading = planReadingFor(plan, run, day, text)) {
    route.args.set("plan", reading->planId);
    route.args.set("day", std::to_string(reading->day));
    route.args.set("run", std::to_string(reading->runIndex));
  }
  return route;
}

}  // namespace cv
