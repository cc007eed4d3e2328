// A low-memory signal fired by the test.
#pragma once

#include "platform/memory_pressure.h"

namespace cv {

class FakeMemoryPressure final : public MemoryPressure {
 public:
  void fire() { emitLowMemory(); }
};

}  // namespace cv
