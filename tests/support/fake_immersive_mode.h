// Full screen for tests: records what was asked, touches no window.
#pragma once

#include <vector>

#include "platform/immersive_mode.h"

namespace cv {

class FakeImmersiveMode final : public ImmersiveMode {
 public:
  explicit FakeImmersiveMode(bool fullscreen = false) : _fullscreen(fullscreen) {}
  bool isFullscreen() const override { return _fullscreen; }
  void setFullscreen(bool fullscreen) override {
    _fullscreen = fullscreen;
    _calls.push_back(fullscreen);
  }
  const std::vector<bool>& calls() const { return _calls; }

 private:
  bool _fullscreen;
  std::vector<bool> _calls;
};

}  // namespace cv
