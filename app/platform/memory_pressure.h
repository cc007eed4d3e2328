// The platform's low-memory signal, on which large caches are dropped.
#pragma once

#include <sigc++/sigc++.h>

namespace cv {

// Emits on the main thread only.
class MemoryPressure {
 public:
  virtual ~MemoryPressure();
  sigc::signal<void()>& signalLowMemory() { return _lowMemory; }

 protected:
  void emitLowMemory() { _lowMemory.emit(); }

 private:
  sigc::signal<void()> _lowMemory;
};

// GIO's memory monitor: every low-memory warning, whatever its level, emits once. Where the
// system offers no monitor the signal simply never fires. Create it on the main thread.
class GioMemoryPressure final : public MemoryPressure {
 public:
  GioMemoryPressure();
  ~GioMemoryPressure() override;
  GioMemoryPressure(const GioMemoryPressure&) = delete;
  GioMemoryPressure& operator=(const GioMemoryPressure&) = delete;
  bool available() const { return _monitor != nullptr; }

 private:
  void* _monitor = nullptr;  // GMemoryMonitor*, kept out of this header
  unsigned long _handler = 0;
};

}  // namespace cv
