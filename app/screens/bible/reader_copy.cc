// The reader's Copy.
#include "screens/bible/reader_copy.h"

#include <chrono>

#include "l10n.h"
#include "platform/clipboard.h"
#include "platform/text.h"
#include "screens/bible/reader_share_texts.h"
#include "widgets/cv_toast_host.h"

namespace cv {

// Refuses text that fails copyHasText() before touching the clipboard, then hides the current
// toast first so that the confirmation takes its place.
bool copyReaderText(Clipboard& clipboard, CvToastHost& toasts, std::u16string_view text) {
  if (!copyHasText(text)) return false;
  clipboard.setText(text::toU8(text));
  toasts.hideCurrent();
  toasts.show(L::get("copied"), std::chrono::seconds(1));
  return true;
}

}  // namespace cv
