// shareFrom for screens and widgets: a clipboard and the toast host of the screen's window.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "platform/clipboard.h"
#include "platform/future.h"
#include "routes/screen_context.h"

namespace cv {

// Copies `text` to the context's clipboard and confirms with "copiedToShare" in its toast host.
// `subject` has no effect.
Future<void> shareFrom(ScreenContext& context, const std::string& text,
                       const std::optional<std::string>& subject = std::nullopt);
// The same from a widget: the toast host of the window that holds `context`; without one the
// text is still copied and nothing is shown.
Future<void> shareFrom(Gtk::Widget& context, const std::string& text, Clipboard& clipboard);

}  // namespace cv
