// The system clipboard as the app uses it: plain text in, nothing read back.
#pragma once

#include <string>
#include <vector>

namespace cv {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Puts UTF-8 text on the clipboard, replacing what was there. Main thread only.
  virtual void setText(const std::string& text) = 0;
};

// Records every text instead of touching the system clipboard.
class FakeClipboard final : public Clipboard {
 public:
  void setText(const std::string& text) override;
  const std::vector<std::string>& texts() const { return _texts; }
  // The last text set, or empty.
  std::string last() const;

 private:
  std::vector<std::string> _texts;
};

}  // namespace cv
