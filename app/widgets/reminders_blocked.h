// The short message shown when a reminder cannot be turned on because notifications are
// not allowed, with an action that opens the system's notification settings for the app.
#pragma once

namespace cv {

struct ScreenContext;

// Hides the message showing, then shows "remindersBlocked" with its "openSettings" action for
// the standard display time. Reads the app state once; main thread only.
void showRemindersBlocked(ScreenContext& context);

}  // namespace cv
