// The app's one share action: the text goes to the clipboard and a short message confirms it.
#pragma once

#include <string>

#include "platform/clipboard.h"
#include "platform/future.h"

namespace cv {

// Where short confirmation messages appear (the window's toast host).
class MessageArea {
 public:
  virtual ~MessageArea() = default;
  virtual void hideCurrent() = 0;
  // Shows `text` for the standard display time of a short message.
  virtual void showMessage(const std::string& text) = 0;
};

// Puts `text` on `clipboard` as plain text, then, when `area` is given, hides the message it
// shows and shows "copiedToShare". Completes once both are done. Main thread only.
Future<void> shareText(Clipboard& clipboard, MessageArea* area, const std::string& text);

}  // namespace cv
