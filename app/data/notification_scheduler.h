// The reminder scheduler interface: local notifications posted at planned local times.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/reminders.h"
#include "platform/future.h"

namespace cv {

// Schedules the planned reminders with the platform's local-notification service. Every
// operation completes later on the main thread; a failure completes with an error. Main
// thread only. The desktop entry point creates none, so none runs there.
class LocalNotificationScheduler {
 public:
  virtual ~LocalNotificationScheduler() = default;

  // Prepares the time-zone data and the notification service once. `onTap` receives the
  // payload of a reminder the user taps while the app runs.
  virtual Future<void> init(std::function<void(const std::string& payload)> onTap) = 0;
  // Whether the app may post notifications.
  virtual Future<bool> permissionGranted() = 0;
  // The payload of the reminder whose tap launched the app, or none.
  virtual Future<std::optional<std::string>> launchPayload() = 0;
  // Cancels every scheduled reminder and schedules each given one at its local time. Does
  // nothing before init has completed.
  virtual Future<void> replaceAll(std::vector<PlannedReminder> reminders) = 0;
  // Asks the user; completes with the answer.
  virtual Future<bool> requestPermission() = 0;
  // Opens the system's notification settings for the app.
  virtual Future<void> openSystemSettings() = 0;
};

}  // namespace cv
