// The reminder hooks behind the scheduler.
#include "state/reminder_hooks.h"

#include <glib.h>

#include "data/notification_scheduler.h"
#include "data/reminders.h"
#include "state/settings.h"
#include "state/state_life.h"
#include "state/state_store.h"

namespace cv {

namespace {

// The future a scheduler call returns; nothing when the call throws (the caller then stops
// there, and the reminders stay as they were).
template <class F>
auto tryCall(const char* what, F&& call) -> std::optional<decltype(call())> {
  try {
    // Catches only a throw from the call itself. A future that fails later is returned as it is,
    // and the caller must check it for an error.
    return call();
  } catch (...) {
    logCaught(what);
    return std::nullopt;
  }
}

}  // namespace

// The scheduler is not owned and may be null; the methods that use it test for that first. The
// settings and the life are held by reference and must outlive the hooks.
ReminderHooks::ReminderHooks(LocalNotificationScheduler* scheduler, Settings& settings, const StateLife& life,
                             TextLookup text, std::function<ReminderInputs()> inputs, std::function<void()> notify)
    : _scheduler(scheduler),
      _settings(settings),
      _life(life),
      _text(std::move(text)),
      _inputs(std::move(inputs)),
      _notify(std::move(notify)) {}

ReminderHooks::~ReminderHooks() = default;

std::optional<std::string> ReminderHooks::takePending() {
  auto payload = std::move(_pending);
  // An optional that was moved from still holds a value, so without the reset pending() would go
  // on reporting a reminder.
  _pending.reset();
  return payload;
}

void ReminderHooks::stop() {
  // Cancelling ends only the timer now waiting; the cleared flag keeps later `schedule` calls from
  // setting another. rescheduleNow does not look at the flag.
  _started = false;
  _timer.cancel();
}

// The returned future completes without an error in each case: no scheduler, a life that ended, a
// throw or a failed replacement.
Future<void> ReminderHooks::rescheduleNow() {
  Promise<void> done;
  if (!_scheduler || !_life.live()) {
    done.setValue();
    return done.future();
  }
  auto replaced = tryCall("reminder rescheduling failed",
                          [this] { return _scheduler->replaceAll(planReminders(_inputs(), _text)); });
  if (!replaced) replaced = Future<void>::ready();
  // Captures only the promise, so completion does not touch this object.
  replaced->onComplete([done](const Future<void>&) mutable { done.setValue(); });
  return done.future();
}

void ReminderHooks::schedule() {
  if (!_scheduler || !_started || !_life.live()) return;
  // Replaces a timer still waiting: calls at 0 ms and 300 ms give one rescheduling, at 700 ms.
  _timer = Timer::once(kDebounce, [this] {
    _timer = Timer();
    rescheduleNow();
  });
}

// Runs in a fixed order: start the scheduler, read the permission, fetch the launch payload, then
// reschedule. A step that throws or fails ends the chain, and the later ones do not run.
void ReminderHooks::start() {
  if (!_scheduler || !_life.live()) return;
  // Set before the scheduler has finished starting, so `schedule` already acts while the steps
  // below are pending.
  _started = true;
  const auto started = tryCall("reminder scheduler start failed", [this] {
    return _scheduler->init(_life.guard([this](const std::string& payload) { _open(payload); }));
  });
  if (!started) return;
  _life.after(*started, [this](const Future<void>& init) {
    if (init.hasError()) return;
    const auto granted = tryCall("reminder permission check failed", [this] { return _scheduler->permissionGranted(); });
    if (!granted) return;
    _life.after(*granted, [this](const Future<bool>& permission) {
      if (permission.hasError()) return;
      _permission = permission.value();
      const auto launch = tryCall("reminder launch payload failed", [this] { return _scheduler->launchPayload(); });
      if (!launch) return;
      _life.after(*launch, [this](const Future<std::optional<std::string>>& payload) {
        if (payload.hasError()) return;
        // Only a payload that exists is taken over, so an empty answer does not wipe a reminder
        // tapped in the meantime.
        if (payload.value()) _pending = payload.value();
        _notify();
        rescheduleNow();
      });
    });
  });
}

void ReminderHooks::_open(const std::string& payload) {
  // A newer tap replaces one not yet taken. It is stored before the notification so that listeners
  // find it.
  _pending = payload;
  _notify();
}

void ReminderHooks::refreshPermission() {
  if (!_scheduler || !_started || !_life.live()) return;
  const auto granted = tryCall("reminder permission check failed", [this] { return _scheduler->permissionGranted(); });
  if (!granted) return;
  _life.after(*granted, [this](const Future<bool>& permission) {
    // An error keeps the last known permission, and an unchanged answer neither notifies nor
    // reschedules.
    if (permission.hasError() || permission.value() == _permission) return;
    _permission = permission.value();
    _notify();
    schedule();
  });
}

bool ReminderHooks::showPrompt() const {
  if (!_scheduler || _permission) return false;
  return !_settings.values().reminderPromptDone;
}

// No scheduler and a throwing request both count as not granted.
Future<bool> ReminderHooks::_askPermission() {
  if (!_scheduler) return Future<bool>::ready(false);
  auto asked = tryCall("reminder permission request failed", [this] { return _scheduler->requestPermission(); });
  return asked ? *asked : Future<bool>::ready(false);
}

Future<bool> ReminderHooks::acceptPrompt() {
  // Written before the answer arrives, so the prompt does not return after a refusal either.
  _settings.set(setting::reminderPromptDone, true);
  Promise<bool> done;
  _life.after(_askPermission(), [this, done](const Future<bool>& answer) mutable {
    // A failed request counts as a refusal, which leaves both reminder switches as they were.
    const bool granted = answer.hasValue() && answer.value();
    _permission = granted;
    if (granted) {
      _settings.set(setting::reminderDevotion, true);
      _settings.set(setting::reminderProgramme, true);
    }
    _notify();
    schedule();
    // Completed last, so whoever waits sees the new permission and switches.
    done.setValue(granted);
  });
  return done.future();
}

void ReminderHooks::dismissPrompt() {
  _settings.set(setting::reminderPromptDone, true);
  _notify();
}

Future<void> ReminderHooks::openSettings() {
  if (!_scheduler) return Future<void>::ready();
  Promise<void> done;
  auto opened = tryCall("reminder settings could not be opened", [this] { return _scheduler->openSystemSettings(); });
  if (!opened) opened = Future<void>::ready();
  opened->onComplete([done](const Future<void>&) mutable { done.setValue(); });
  return done.future();
}

// `row` is captured by reference and used after the permission answer, so it must outlive the
// call; the rows passed here are namespace-scope constants. Without a permission question the
// change is made at once, and the returned future is already complete.
template <typename Row>
Future<bool> ReminderHooks::_setSwitch(bool on, const Row& row) {
  Promise<bool> done;
  auto apply = [this, &row, on, done]() mutable {
    _settings.set(row, on);
    _notify();
    schedule();
    done.setValue(true);
  };
  // Only switching on without permission asks; switching off goes straight through.
  if (on && !_permission) {
    _life.after(_askPermission(), [this, apply, done](const Future<bool>& answer) mutable {
      _permission = answer.hasValue() && answer.value();
      if (!_permission) {
        // The switch was not stored; the notification lets listeners show the refused state.
        _notify();
        done.setValue(false);
        return;
      }
      apply();
    });
  } else {
    apply();
  }
  return done.future();
}

Future<bool> ReminderHooks::setDevotion(bool on) { return _setSwitch(on, setting::reminderDevotion); }

Future<bool> ReminderHooks::setProgramme(bool on) { return _setSwitch(on, setting::reminderProgramme); }

bool ReminderHooks::setDevotionTime(int minutes) {
  // Checked before anything is stored, because Settings::set writes the value as given.
  if (!isReminderMinute(minutes)) return false;
  _settings.set(setting::reminderDevotionAt, minutes);
  _notify();
  schedule();
  return true;
}

bool ReminderHooks::setProgrammeTime(int minutes) {
  if (!isReminderMinute(minutes)) return false;
  _settings.set(setting::reminderProgrammeAt, minutes);
  _notify();
  schedule();
  return true;
}

}  // namespace cv
