// The recording clipboard used where no display is present.
#include "platform/clipboard.h"

namespace cv {

void FakeClipboard::setText(const std::string& text) { _texts.push_back(text); }

std::string FakeClipboard::last() const { return _texts.empty() ? std::string() : _texts.back(); }

}  // namespace cv
