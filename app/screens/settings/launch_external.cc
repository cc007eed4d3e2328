// Outside addresses through the launcher, with the failure message.
#include "screens/settings/launch_external.h"

#include <glib.h>

#include <exception>

#include "l10n.h"
#include "platform/clipboard.h"
#include "routes/screen_context.h"
#include "widgets/cv_toast_host.h"

namespace cv {

// Finishes its work before returning, so both outcomes come back as completed futures and a caller
// may ignore the result. The launch is tried only after canLaunch agrees.
Future<bool> launchExternal(ScreenContext& context, const std::string& address, LaunchMode mode,
                            std::optional<std::string> copyOnFailure) {
  CvToastHost& toasts = context.toasts;
  Clipboard& clipboard = context.clipboard;
  const std::string cannotOpen = L::get("cannotOpenLink");
  bool opened = false;
  try {
    opened = context.launcher.canLaunch(address) && context.launcher.launch(address, mode);
  } catch (const std::exception& e) {
    g_debug("cannot open %s: %s", address.c_str(), e.what());
  }
  if (opened) return Future<bool>::ready(true);
  std::optional<CvToastAction> action;
  if (copyOnFailure) {
    // Runs when the button is pressed, after this function has returned. It therefore owns copies
    // of both texts, while the toast host and clipboard are held by reference and must outlive the
    // message.
    action = CvToastAction{L::get("copy"), [&toasts, &clipboard, copied = L::get("copied"), text = *copyOnFailure] {
                             clipboard.setText(text);
                             toasts.hideCurrent();
                             toasts.show(copied, std::chrono::milliseconds(1000));
                           }};
  }
  toasts.hideCurrent();
  toasts.show(cannotOpen, CvToastHost::kStandard, std::move(action));
  return Future<bool>::ready(false);
}

}  // namespace cv
