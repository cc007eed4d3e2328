// The jump-to-verse sheet: a verse grid of the open chapter, commented verses marked.
#pragma once

#include <optional>

#include "platform/future.h"

namespace cv {

struct ScreenContext;

// Opens the sheet above `context`'s outermost navigator for `book` `chapter`, with `selected`
// standing out. Completes with the verse tapped (the sheet closes), or nullopt when dismissed.
// A chapter with no known verses opens nothing and completes with nullopt.
Future<std::optional<int>> showVerseJumpSheet(ScreenContext& context, int book, int chapter,
                                              std::optional<int> selected = std::nullopt);

}  // namespace cv
