// Low-memory warnings from GIO's memory monitor.
#include "platform/memory_pressure.h"

#include <gio/gio.h>

namespace cv {

MemoryPressure::~MemoryPressure() = default;

GioMemoryPressure::GioMemoryPressure() {
#if GLIB_CHECK_VERSION(2, 64, 0)
  GMemoryMonitor* monitor = g_memory_monitor_dup_default();
  // With no monitor, _monitor stays null, so available() is false and the destructor has nothing
  // to undo.
  if (monitor == nullptr) return;
  _monitor = monitor;
  // The swapped form passes `this` as the handler's first argument.
  _handler = g_signal_connect_swapped(
      monitor, "low-memory-warning",
      G_CALLBACK(+[](GioMemoryPressure* self, GMemoryMonitorWarningLevel, GMemoryMonitor*) {
        self->emitLowMemory();
      }),
      this);
#endif
}

GioMemoryPressure::~GioMemoryPressure() {
  if (_monitor == nullptr) return;
  // The default monitor is shared and can outlive this object, so a handler left connected would
  // be called with a dangling pointer.
  if (_handler != 0) g_signal_handler_disconnect(_monitor, _handler);
  g_object_unref(_monitor);
}

}  // namespace cv
