// The passage preview sheet: the verses of a reference in the primary version, with the
// version picker and a way into the reader.
#pragma once

#include "data/bible_reference.h"
#include "platform/future.h"

namespace cv {

struct ScreenContext;

// Opens the sheet above `context`'s outermost navigator for `match`. "Read in full" closes it
// and pushes the reader on `context.navigator`, the stack of the page that opened it.
// Completes when the sheet closes; callers need not wait.
Future<void> showPassageSheet(ScreenContext& context, const RefMatch& match);

}  // namespace cv
