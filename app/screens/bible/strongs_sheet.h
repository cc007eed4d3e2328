// The Strong's sheet: the tagged words of one King James verse, their codes and entries.
#pragma once

#include <optional>

#include "platform/future.h"

namespace cv {

struct ScreenContext;

// Opens the sheet above `context`'s outermost navigator for `book`:`chapter`:`verse` of the
// King James Bible, with code index `codeIndex` chosen first (nullopt chooses none). The sheet
// loads what it needs itself. Completes when the sheet closes; callers need not wait.
Future<void> showStrongsSheet(ScreenContext& context, int book, int chapter, std::optional<int> codeIndex,
                              int verse);

}  // namespace cv
