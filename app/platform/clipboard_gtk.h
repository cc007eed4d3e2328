// The desktop's clipboard (the CLIPBOARD selection of the default display).
#pragma once

#include "platform/clipboard.h"

namespace cv {

class SystemClipboard final : public Clipboard {
 public:
  // Invalid UTF-8 is repaired (U+FFFD) rather than refused. Main thread only.
  void setText(const std::string& text) override;
};

}  // namespace cv
