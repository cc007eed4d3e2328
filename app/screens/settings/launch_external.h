// Opens an outside address (a web page or an e-mail link) with the context's URL launcher, and
// says so in a short message when nothing could open it.
#pragma once

#include <optional>
#include <string>

#include "platform/future.h"
#include "platform/url_launcher.h"

namespace cv {

struct ScreenContext;

// True when `address` was opened. Otherwise, after hiding the current short message, shows
// "cannotOpenLink", with a Copy action that puts `copyOnFailure` on the clipboard when given.
// A launcher that throws counts as a failure. Main thread only.
Future<bool> launchExternal(ScreenContext& context, const std::string& address,
                            LaunchMode mode = LaunchMode::platformDefault,
                            std::optional<std::string> copyOnFailure = std::nullopt);

}  // namespace cv
