// The verse study sheet: cross references, commentary and other versions of a verse, a run of
// verses or a whole chapter.
#pragma once

#include <optional>

#include "platform/future.h"
#include "widgets/study_tab.h"

namespace cv {

struct ScreenContext;

// Opens the sheet above `context`'s outermost navigator on `tab`, for `verse` through
// `rangeEnd` (the verse alone when nullopt), or for the whole chapter with `chapterScope`.
// The sheet starts its own loads. Completes when the sheet closes; callers need not wait.
Future<void> showVerseStudySheet(ScreenContext& context, int book, int chapter, StudyTab tab, int verse,
                                 bool chapterScope = false, std::optional<int> rangeEnd = std::nullopt);

}  // namespace cv
