// The reader's Copy: a selection's text onto the clipboard, confirmed by a short message.
#pragma once

#include <string_view>

namespace cv {

class Clipboard;
class CvToastHost;

// Puts `text` on the clipboard and shows "Copied" for a second in place of any message
// showing. An empty text (a selection of nothing but spaces) copies nothing and confirms
// nothing: the clipboard keeps what it held. Returns whether it copied. Main thread only.
bool copyReaderText(Clipboard& clipboard, CvToastHost& toasts, std::u16string_view text);

}  // namespace cv
