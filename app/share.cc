// Copy-to-share.
#include "share.h"

#include "l10n.h"

namespace cv {

// Copies before looking at `area`, so a null area skips only the message; the returned future is
// already complete.
Future<void> shareText(Clipboard& clipboard, MessageArea* area, const std::string& text) {
  clipboard.setText(text);
  if (area != nullptr) {
    area->hideCurrent();
    area->showMessage(L::get("copiedToShare"));
  }
  return Future<void>::ready();
}

}  // namespace cv
