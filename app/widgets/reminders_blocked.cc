// The reminders-blocked message.
#include "widgets/reminders_blocked.h"

#include "app_state.h"
#include "l10n.h"
#include "routes/screen_context.h"
#include "widgets/cv_toast_host.h"

namespace cv {

// Shows a toast whose action opens the reminder settings; the action captures the app state by
// reference, not the context, so that state must outlive the toast.
void showRemindersBlocked(ScreenContext& context) {
  AppState& state = context.state;
  context.toasts.hideCurrent();
  context.toasts.show(L::get("remindersBlocked"), CvToastHost::kStandard,
                      CvToastAction{L::get("openSettings"),
                                    [&state] { state.openReminderSettings(); }});
}

}  // namespace cv
