// shareFrom for widgets: the system clipboard and the toast host of the widget's window.
#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

#include "platform/clipboard.h"
#include "platform/future.h"

namespace cv {

// Copies `text` to the clipboard and confirms with "copiedToShare" in the window's toast host;
// without a host the text is still copied and nothing is shown. `subject` has no effect.
Future<void> shareFrom(Gtk::Widget& context, const std::string& text,
                       const std::optional<std::string>& subject = std::nullopt);
// The same with a given clipboard (tests pass a fake).
Future<void> shareFrom(Gtk::Widget& context, const std::string& text, Clipboard& clipboard);

// The clipboard shareFrom uses by default; tests may replace it (nullptr restores the system's).
void setShareClipboard(Clipboard* clipboard);

}  // namespace cv
