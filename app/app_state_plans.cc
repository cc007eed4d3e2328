// AppState: reading-plan and programme progress, and the reminder hooks behind the scheduler.
#include "app_state.h"

#include <algorithm>
#include <optional>

#include "data/devotionals.h"
#include "data/plans.h"
#include "data/vad_adoru27.h"

namespace cv {

namespace {

// The future a reminder-scheduler call returns; nothing when the call throws (the caller then
// stops there).
template <class F>
auto tryCall(F&& call) -> std::optional<decltype(call())> {
  // Catches only what is thrown while the call is being made. A failure that arrives later sits in
  // the returned future, so callers test hasError() as well.
  try {
    return call();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// ---- plans --------------------------------------------------------------------------------

PlanProgress& AppState::_programme(const std::string& id) {
  // A first lookup adds the entry, so there is no "not found" result. The start day is the fixed
  // kVadAdoru27StartDay, not the day of the lookup.
  auto it = std::find_if(_programmes.begin(), _programmes.end(), [&](const PlanProgress& p) { return p.id == id; });
  if (it != _programmes.end()) return *it;
  _programmes.emplace_back(id, kVadAdoru27StartDay);
  return _programmes.back();
}

// The pointer goes into _plans. startPlan() and touchPlan() reorder that list, so use the pointer
// before calling either.
PlanProgress* AppState::_heldPlan(const std::string& id) {
  auto it = std::find_if(_plans.begin(), _plans.end(), [&](const PlanProgress& p) { return p.id == id; });
  return it == _plans.end() ? nullptr : &*it;
}

// For a programme id this may add an entry, which is why the method is not const, and the result
// is non-null. For other ids null means not enrolled.
const PlanProgress* AppState::planById(const std::string& id) {
  if (isProgrammeId(id)) return &_programme(id);
  return _heldPlan(id);
}

bool AppState::isEnrolled(const std::string& id) { return planById(id) != nullptr; }

// Keeps _plans with the latest started or touched plan first. False means the list is full and
// each plan in it has progress; nothing is changed then.
bool AppState::startPlan(const PlanDef& def) {
  if (isProgrammeId(def.id)) return true;
  auto it = std::find_if(_plans.begin(), _plans.end(), [&](const PlanProgress& p) { return p.id == def.id; });
  if (it != _plans.end()) {
    // Moves the plan to the front with its progress kept and the others in order: with C started
    // again, [A, B, C] becomes [C, A, B].
    std::rotate(_plans.begin(), it, it + 1);
  } else {
    if (_plans.size() >= kMaxPlans) {
      // Searches from the back, so the plan that gives way is the one longest unused among those
      // with no day done. Plans with progress are not dropped.
      auto victim = std::find_if(_plans.rbegin(), _plans.rend(), [](const PlanProgress& p) { return p.done.empty(); });
      if (victim == _plans.rend()) return false;
      // A reverse iterator's base() is one place past its element. In [A, B, C] with B as victim,
      // victim.base() is C and std::next(victim).base() is B, the one to erase.
      _plans.erase(std::next(victim).base());
    }
    _plans.insert(_plans.begin(), progressFor(def, _todayEpochDayNow()));
  }
  _persistPlans();
  _notify();
  return true;
}

void AppState::setPlanDay(const std::string& id, int day, bool done) {
  if (day < 1) return;
  auto* progress = const_cast<PlanProgress*>(planById(id));
  if (!progress) return;
  // insert and erase report whether the set really changed, so ticking a day that is already
  // ticked neither writes nor notifies.
  const bool changed = done ? progress->done.insert(day).second : progress->done.erase(day) > 0;
  if (!changed) return;
  _persistPlans();
  _notify();
  // Only a programme's done days go into reminderInputs(), so other plans leave the schedule
  // alone.
  if (isProgrammeId(id)) _scheduleReminders();
}

void AppState::setPlanDaysUpTo(const std::string& id, int n) {
  if (n < 1) return;
  auto* progress = const_cast<PlanProgress*>(planById(id));
  if (!progress) return;
  bool changed = false;
  // The insert must stay left of the ||. On the right it would be skipped once changed is true,
  // and later days would be missed. With {1, 3} done and n = 4, days 2 and 4 are added.
  for (int d = 1; d <= n; ++d) changed = progress->done.insert(d).second || changed;
  if (!changed) return;
  _persistPlans();
  _notify();
  if (isProgrammeId(id)) _scheduleReminders();
}

void AppState::leavePlan(const std::string& id) {
  if (isProgrammeId(id)) return;
  if (std::erase_if(_plans, [&](const PlanProgress& p) { return p.id == id; }) == 0) return;
  _persistPlans();
  _notify();
}

// A programme loses its done days but keeps its fixed start day, while a held plan begins again
// from today.
void AppState::resetPlan(const std::string& id) {
  if (isProgrammeId(id)) {
    PlanProgress& programme = _programme(id);
    if (programme.done.empty()) return;
    programme.done.clear();
    _persistPlans();
    _notify();
    _scheduleReminders();
    return;
  }
  PlanProgress* held = _heldPlan(id);
  if (!held) return;
  *held = held->copyWith({}, _todayEpochDayNow());
  _persistPlans();
  _notify();
}

void AppState::touchPlan(const std::string& id) {
  auto it = std::find_if(_plans.begin(), _plans.end(), [&](const PlanProgress& p) { return p.id == id; });
  // A plan already in front needs no write. The order matters beyond display, since startPlan()
  // looks for a plan to drop from the back.
  if (it == _plans.end() || it == _plans.begin()) return;
  std::rotate(_plans.begin(), it, it + 1);
  _persistPlans();
  _notifyAfterFrame();
}

std::string AppState::nextCustomPlanId() {
  ++_planSeq;
  while (_heldPlan("c" + std::to_string(_planSeq))) ++_planSeq;
  // The counter is stored so that the id of a plan since left is not handed out again. If it was 4
  // and "c5" is held, 6 is stored and "c6" returned.
  _write("planSeq", std::int64_t{_planSeq}, false);
  return "c" + std::to_string(_planSeq);
}

// ---- reminders ----------------------------------------------------------------------------

std::optional<std::string> AppState::takePendingReminder() {
  auto payload = std::move(_pendingReminder);
  // Moving out of an optional leaves it engaged with a moved-from string, so without the reset a
  // second call would return a payload again.
  _pendingReminder.reset();
  return payload;
}

ReminderInputs AppState::reminderInputs() {
  ReminderInputs in;
  // Read once, so that the day number and the devotion key below agree even when midnight passes
  // during the call.
  in.now = _clock.nowLocal();
  in.devotionOn = _reminderPermission && _reminderDevotion;
  in.devotionMinutes = _reminderDevotionAt;
  in.devotional = devotional();
  const int today = epochDayOf(in.now);
  const std::string todayKey = devotionItemKey(_devotionalCode, in.now.date.month, in.now.date.day);
  // The key is built from month and day without a year. The active-day test keeps an old entry
  // from counting on a day when nothing has been read yet.
  in.devotionReadToday = wasActiveOn(today) && std::any_of(_readingHistory.begin(), _readingHistory.end(),
                                                           [&](const ReadingEntry& e) { return e.key == todayKey; });
  in.programmeOn = _reminderPermission && _reminderProgramme;
  in.programmeMinutes = _reminderProgrammeAt;
  in.programme = vadAdoru27Plan(_repo->pelkBooks());
  // Dereferenced without a null check: this relies on isProgrammeId() accepting the plan's id, for
  // which planById() creates a missing entry.
  if (in.programme) in.programmeDone = planById(in.programme->id)->done;
  return in;
}

Future<void> AppState::rescheduleRemindersNow() {
  Promise<void> done;
  if (!_scheduler || _disposed) {
    done.setValue();
    return done.future();
  }
  Future<void> replaced;
  try {
    // Inside the try because planning may throw as well as the scheduler. Either way the caller's
    // future still completes.
    replaced = _scheduler->replaceAll(planReminders(reminderInputs(), _text));
  } catch (...) {
    replaced = Future<void>::ready();
  }
  // Completes on success and failure alike: the caller learns that the attempt has ended, not how
  // it went.
  replaced.onComplete([done](const Future<void>&) mutable { done.setValue(); });
  return done.future();
}

void AppState::_scheduleReminders() {
  if (!_scheduler || !_ready || _disposed) return;
  // Puts the work off by kReminderDebounce; a further change puts a new timer in place of this
  // one.
  _reminderTimer = Timer::once(kReminderDebounce, [this] {
    _reminderTimer = Timer();
    rescheduleRemindersNow();
  });
}

// Runs in sequence: init, permission, launch payload, then the first schedule. A throw or a failed
// future at one step ends the chain there.
void AppState::_startReminders() {
  if (!_scheduler || _disposed) return;
  const auto started = tryCall([this] {
    // The scheduler may call back after this object has gone, so the callback holds only a weak
    // reference to the alive flag and checks it before using this.
    return _scheduler->init([this, alive = std::weak_ptr<bool>(_alive)](const std::string& payload) {
      auto a = alive.lock();
      if (a && *a) _openFromReminder(payload);
    });
  });
  if (!started) return;
  _after(*started, [this](const Future<void>& init) {
    if (init.hasError()) return;
    const auto granted = tryCall([this] { return _scheduler->permissionGranted(); });
    if (!granted) return;
    _after(*granted, [this](const Future<bool>& permission) {
      if (permission.hasError()) return;
      // Must be set before the reschedule below, because reminderInputs() turns both reminders off
      // while it is false.
      _reminderPermission = permission.value();
      const auto launch = tryCall([this] { return _scheduler->launchPayload(); });
      if (!launch) return;
      _after(*launch, [this](const Future<std::optional<std::string>>& payload) {
        if (payload.hasError()) return;
        // Stored before the notification, so a listener can fetch it with takePendingReminder().
        if (payload.value()) _pendingReminder = payload.value();
        _notify();
        rescheduleRemindersNow();
      });
    });
  });
}

void AppState::_openFromReminder(const std::string& payload) {
  if (_disposed) return;
  // There is one slot: a payload not yet taken is replaced by the newer one.
  _pendingReminder = payload;
  _notify();
}

void AppState::_refreshReminderPermission() {
  if (!_scheduler || !_ready || _disposed) return;
  const auto granted = tryCall([this] { return _scheduler->permissionGranted(); });
  if (!granted) return;
  _after(*granted, [this](const Future<bool>& permission) {
    // A failed query keeps the last known answer, and an unchanged one causes no rebuild or
    // rescheduling.
    if (permission.hasError() || permission.value() == _reminderPermission) return;
    _reminderPermission = permission.value();
    _notify();
    _scheduleReminders();
  });
}

bool AppState::showReminderPrompt() const {
  if (!_scheduler || _reminderPermission) return false;
  return !_reminderPromptDone;
}

Future<bool> AppState::acceptReminderPrompt() {
  // Recorded before the system is asked, so the prompt does not come back whether the user agrees,
  // refuses or the request fails.
  _reminderPromptDone = true;
  _write("reminderPromptDone", true, false);
  Promise<bool> done;
  Future<bool> asked;
  try {
    asked = _scheduler ? _scheduler->requestPermission() : Future<bool>::ready(false);
  } catch (...) {
    asked = Future<bool>::ready(false);
  }
  _after(asked, [this, done](const Future<bool>& answer) mutable {
    // A failed request counts as a refusal. Only a grant turns both reminders on; a refusal leaves
    // the two switches as they were.
    const bool granted = answer.hasValue() && answer.value();
    _reminderPermission = granted;
    if (granted) {
      _reminderDevotion = true;
      _reminderProgramme = true;
      _write("reminderDevotion", true, false);
      _write("reminderProgramme", true, false);
    }
    _notify();
    _scheduleReminders();
    done.setValue(granted);
  });
  return done.future();
}

void AppState::dismissReminderPrompt() {
  _reminderPromptDone = true;
  _write("reminderPromptDone", true, false);
  _notify();
}

Future<void> AppState::openReminderSettings() {
  if (!_scheduler) return Future<void>::ready();
  Promise<void> done;
  Future<void> opened;
  try {
    opened = _scheduler->openSystemSettings();
  } catch (...) {
    opened = Future<void>::ready();
  }
  opened.onComplete([done](const Future<void>&) mutable { done.setValue(); });
  return done.future();
}

// The future gives true once the switch has been applied, on or off, and false when permission was
// refused. The request may end later, so field and key must outlive this call: callers pass a
// member and a string literal.
Future<bool> AppState::_setReminder(bool on, bool& field, const char* key) {
  Promise<bool> done;
  auto apply = [this, &field, key, on, done]() mutable {
    field = on;
    _write(key, on, false);
    _notify();
    _scheduleReminders();
    done.setValue(true);
  };
  // Turning a reminder off needs no permission and is applied at once.
  if (on && !_reminderPermission) {
    Future<bool> asked;
    try {
      asked = _scheduler ? _scheduler->requestPermission() : Future<bool>::ready(false);
    } catch (...) {
      asked = Future<bool>::ready(false);
    }
    _after(asked, [this, apply, done](const Future<bool>& answer) mutable {
      _reminderPermission = answer.hasValue() && answer.value();
      // On refusal the switch is neither changed nor written; listeners are told so that they can
      // show its real state.
      if (!_reminderPermission) {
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

Future<bool> AppState::setDevotionReminder(bool on) { return _setReminder(on, _reminderDevotion, "reminderDevotion"); }

Future<bool> AppState::setProgrammeReminder(bool on) {
  return _setReminder(on, _reminderProgramme, "reminderProgramme");
}

void AppState::setDevotionReminderTime(int minutes) {
  // Minutes since midnight: 450 is 07:30 and 1439 is 23:59, the last valid value. Others are
  // ignored.
  if (minutes < 0 || minutes > 1439) return;
  _reminderDevotionAt = minutes;
  _write("reminderDevotionAt", std::int64_t{minutes}, false);
  _notify();
  _scheduleReminders();
}

void AppState::setProgrammeReminderTime(int minutes) {
  if (minutes < 0 || minutes > 1439) return;
  _reminderProgrammeAt = minutes;
  _write("reminderProgrammeAt", std::int64_t{minutes}, false);
  _notify();
  _scheduleReminders();
}

}  // namespace cv
