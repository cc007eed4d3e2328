// The reminder hooks: the scheduler's start-up, the permission, the tapped reminder waiting to
// be opened, the reminder switches and times, and the debounced rescheduling.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "data/home_clock.h"
#include "platform/future.h"
#include "platform/timer.h"

namespace cv {

class LocalNotificationScheduler;
class Settings;
class StateLife;
struct ReminderInputs;

// Main thread only.
class ReminderHooks {
 public:
  static constexpr std::chrono::milliseconds kDebounce{400};

  // `inputs` gathers what the planner needs; `notify` tells AppState's listeners.
  ReminderHooks(LocalNotificationScheduler* scheduler, Settings& settings, const StateLife& life, TextLookup text,
                std::function<ReminderInputs()> inputs, std::function<void()> notify);
  ~ReminderHooks();

  LocalNotificationScheduler* scheduler() const { return _scheduler; }
  bool permission() const { return _permission; }
  const std::optional<std::string>& pending() const { return _pending; }
  std::optional<std::string> takePending();

  // Starts the scheduler (once start-up is done); from then on `schedule` and the permission
  // refresh act.
  void start();
  // Ends the debounce for good.
  void stop();

  Future<void> rescheduleNow();
  // Reschedules after the debounce; a newer request restarts it.
  void schedule();
  void refreshPermission();

  bool showPrompt() const;
  Future<bool> acceptPrompt();
  void dismissPrompt();
  Future<void> openSettings();
  Future<bool> setDevotion(bool on);
  Future<bool> setProgramme(bool on);
  bool setDevotionTime(int minutes);
  bool setProgrammeTime(int minutes);

 private:
  template <typename Row>
  Future<bool> _setSwitch(bool on, const Row& row);
  Future<bool> _askPermission();
  void _open(const std::string& payload);

  LocalNotificationScheduler* _scheduler;
  Settings& _settings;
  const StateLife& _life;
  TextLookup _text;
  std::function<ReminderInputs()> _inputs;
  std::function<void()> _notify;
  bool _started = false;
  bool _permission = false;
  std::optional<std::string> _pending;
  Timer _timer;
};

}  // namespace cv
