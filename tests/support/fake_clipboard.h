// A clipboard for tests: records every text instead of touching the system clipboard.
#pragma once

#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace cv {

class FakeClipboard final : public Clipboard {
 public:
  void setText(const std::string& text) override { _texts.push_back(text); }
  const std::vector<std::string>& texts() const { return _texts; }
  // The last text set, or empty.
  std::string last() const { return _texts.empty() ? std::string() : _texts.back(); }

 private:
  std::vector<std::string> _texts;
};

}  // namespace cv
