// Opening a plan's reading in a reader: the one way the plan detail, Home and the shell's
// reminder routing open a run.
#pragma once

#include "models/pelk_book.h"
#include "models/plan.h"
#include "platform/future.h"
#include "routes/screen_context.h"

namespace cv {

// Pushes the reader of `run` (a Bible chapter, or a library chapter with the plan day's
// reading) on the context's navigator. The future completes once that reader is closed, and
// at once when nothing opens (a book that is not loaded, a plan without a book).
Future<void> openPlanRun(ScreenContext& context, const PlanDef& plan, const ChapterRun& run, int day);

// Starts the reading plan of a library book (nothing for a book too short for one) and opens
// its detail page ("PlanDetailScreen" at {plan}); when the plan list is full, says so.
void startPelkBookPlan(ScreenContext& context, const PelkBookRef& book);

}  // namespace cv
