// The system clipboard as the app uses it: plain text in, nothing read back.
#pragma once

#include <string>

namespace cv {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Puts UTF-8 text on the clipboard, replacing what was there. Main thread only.
  virtual void setText(const std::string& text) = 0;
};

}  // namespace cv
