// A lifecycle for tests: the test resumes the app directly.
#pragma once

#include "platform/lifecycle.h"

namespace cv {

class ManualLifecycle final : public Lifecycle {
 public:
  void resume() { emitResumed(); }
};

}  // namespace cv
