// Where a plan's reading opens: the reader route of a run, and the plan-day reading that a
// paged plan's day carries into the book chapter reader.
#pragma once

#include <optional>
#include <string>

#include "data/home_clock.h"
#include "models/plan.h"
#include "routes/screen_args.h"

namespace cv {

// The reading of `run` on `day` of a paged plan: the day's runs, this run's place among them
// (0 when it is not one of them) and the heading "Day 5 · Pages 17–18". None for a plan that
// is not paged or a day below 1.
std::optional<PlanReading> planReadingFor(const PlanDef& plan, const ChapterRun& run, int day,
                                          const TextLookup& text);

// A reader route. A Bible run opens "BibleReaderScreen" at {book, chapter}; a book run opens
// "PelkChapterScreen" at {code, chapter} and, for a paged plan's day, also {plan, day, run}
// (the plan id, the day and the run's index), from which the reader rebuilds its reading.
struct PlanRunRoute {
  std::string screen;
  ScreenArgs args;
  friend bool operator==(const PlanRunRoute&, const PlanRunRoute&) = default;
};

// The route `run` opens, or none: a Bible run whose book is not loaded (`bibleBookLoaded`
// false), or a book run of a plan without a library book.
std::optional<PlanRunRoute> planRunRoute(const PlanDef& plan, const ChapterRun& run, int day, bool bibleBookLoaded,
                                         const TextLookup& text);

}  // namespace cv
