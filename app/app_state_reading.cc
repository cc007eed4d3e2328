// AppState: reading history, active days, read progress, recent searches, today's verse and
// devotion, and the day watch that notifies at greeting boundaries and on resume.
#include "app_state.h"

#include <algorithm>
#include <cmath>

#include "data/devotionals.h"
#include "data/plans.h"
#include "platform/lifecycle.h"
#include "platform/text.h"

namespace cv {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void AppState::recordRead(const std::string& key, const std::optional<std::string>& collapsePrefix,
                          std::optional<int> verse) {
  if (key.empty()) return;
  // Comes before the early return below, so reopening yesterday's last item still marks today as
  // active.
  markActiveToday();
  if (!_readingHistory.empty() && _readingHistory.front().key == key) {
    // The same item at the same verse leaves the list as it is; a different verse replaces the
    // front entry in place.
    if (_readingHistory.front().verse == verse) return;
    _readingHistory.front() = ReadingEntry{key, verse};
  } else {
    // An empty prefix would match each key and wipe the whole history, so it counts as none.
    const bool collapse = collapsePrefix && !collapsePrefix->empty();
    std::erase_if(_readingHistory, [&](const ReadingEntry& e) {
      return e.key == key || (collapse && startsWith(e.key, *collapsePrefix));
    });
    _readingHistory.insert(_readingHistory.begin(), ReadingEntry{key, verse});
    if (_readingHistory.size() > kMaxReadingHistory) _readingHistory.resize(kMaxReadingHistory);
  }
  _persistHistory();
  _notifyAfterFrame();
  // reminderInputs() looks in the history for today's devotion, so the schedule has to follow a
  // new devotion entry.
  if (startsWith(key, "devotion:")) _scheduleReminders();
}

void AppState::markActiveToday() {
  const int today = _todayEpochDayNow();
  if (today <= 0) return;
  // Only the first reading of a day gets past here; later ones cost no write or notification.
  if (!_activeDays.insert(today).second) return;
  _activeDays = pruneActiveDays(_activeDays, today);
  _persistActiveDays();
  _notifyAfterFrame();
}

bool AppState::wasActiveOn(int epochDay) const { return _activeDays.count(epochDay) != 0; }

// Drops the item's progress too, but leaves the active days, which clearReadingHistory() also
// wipes.
void AppState::removeFromHistory(const std::string& key) {
  std::erase_if(_readingHistory, [&](const ReadingEntry& e) { return e.key == key; });
  if (_readingProgress.erase(key)) _persistReadingProgress();
  _persistHistory();
  _notify();
}

void AppState::clearReadingHistory() {
  _readingHistory.clear();
  _readingProgress.clear();
  _activeDays.clear();
  _remove("readingHistory");
  _remove("readingProgress");
  _remove("activeDays");
  _notify();
}

void AppState::recordProgress(const std::string& key, double fraction) {
  if (key.empty() || !std::isfinite(fraction) || !(fraction > 0)) return;
  fraction = std::min(fraction, 1.0);
  // Progress only goes up, and by more than 0.005, which spares a write for each small scroll.
  // With 0.40 stored, 0.404 is ignored and 0.41 is kept.
  if (const double* stored = _readingProgress.get(key); stored && !(fraction > *stored + 0.005)) return;
  // Erased first so that the key goes in as a new entry instead of being assigned in its old
  // place; the trimming below removes entries from begin().
  _readingProgress.erase(key);
  _readingProgress.insertOrAssign(key, fraction);
  while (_readingProgress.size() > kMaxReadingProgress) _readingProgress.erase(_readingProgress.begin());
  _persistReadingProgress();
  _notifyAfterFrame();
}

std::optional<double> AppState::readingProgressFor(const std::string& key) const {
  const double* v = _readingProgress.get(key);
  if (!v) return std::nullopt;
  return *v;
}

void AppState::pushSearch(const std::string& query) {
  const std::string trimmed(text::trim(std::string_view(query)));
  // Counts UTF-16 units, not bytes: a lone "é" takes two bytes in UTF-8 but is one unit, so it is
  // not recorded.
  if (text::toU16(trimmed).size() < 2) return;
  const std::string folded = foldSearchQuery(trimmed);
  // Matches on the folded form but stores the text as typed, so the latest spelling replaces an
  // earlier one and moves to the front.
  std::erase_if(_searchHistory, [&](const std::string& s) { return foldSearchQuery(s) == folded; });
  _searchHistory.insert(_searchHistory.begin(), trimmed);
  if (_searchHistory.size() > kMaxSearchHistory) _searchHistory.resize(kMaxSearchHistory);
  _writeList("searchHistory", _searchHistory, false);
  _notify();
}

void AppState::removeSearch(const std::string& query) {
  const std::string folded = foldSearchQuery(query);
  if (std::erase_if(_searchHistory, [&](const std::string& s) { return foldSearchQuery(s) == folded; }) == 0) return;
  // An empty list is stored as a missing key, as clearSearchHistory() does.
  if (_searchHistory.empty()) {
    _remove("searchHistory");
  } else {
    _writeList("searchHistory", _searchHistory, false);
  }
  _notify();
}

void AppState::clearSearchHistory() {
  _searchHistory.clear();
  _remove("searchHistory");
  _notify();
}

const DailyVerse* AppState::dailyVerse() const {
  const auto& verses = _repo->dailyVerses();
  if (verses.empty()) return nullptr;
  // Calendar days, so a daylight-saving change never moves the verse off the date.
  const LocalDateTime now = _clock.nowLocal();
  // Zero-based day of the year: 1 January gives 0 and 1 February 31. With 30 verses, 1 February
  // shows index 1, since the list starts over when it runs out.
  const int d = epochDayOf(now.date) - epochDayOf(CivilDate{now.date.year, 1, 1});
  const auto n = static_cast<int>(verses.size());
  return &verses[static_cast<std::size_t>(((d % n) + n) % n)];
}

const DevotionalDay* AppState::todayDevotion() const {
  auto devotional = _repo->devotional(_devotionalCode);
  if (!devotional) return nullptr;
  return devotionForDate(*devotional, _clock.today());
}

LocalDateTime AppState::today() const { return _clock.nowLocal(); }

std::chrono::microseconds AppState::delayUntilNextRefresh() const { return cvTimeToNextGreeting(_clock.nowLocal()); }

// ---- the day watch ------------------------------------------------------------------------

void AppState::_startDayWatch() {
  if (_disposed) return;
  const LocalDateTime now = _clock.nowLocal();
  // Filled only when unset. After a stop and restart the old values remain, so the next
  // _refreshDay() can still see that the day or greeting has changed.
  if (!_todayEpochDay) _todayEpochDay = epochDayOf(now);
  if (!_greetingKey) _greetingKey = std::string(cvGreetingKey(now));
  if (!_dayTimer.active()) _armDayTimer();
  // Guards against a second connection, which would run _onResumed() twice per resume.
  if (!_observing) {
    _resumeConnection = _lifecycle.signalResumed().connect([this] { _onResumed(); });
    _observing = true;
  }
}

void AppState::_stopDayWatch() {
  _dayTimer.cancel();
  if (_observing) {
    _resumeConnection.disconnect();
    _observing = false;
  }
}

void AppState::_armDayTimer() {
  _dayTimer.cancel();
  // Rounded up, as rounding down could fire just before the boundary and find nothing changed:
  // 1500 microseconds become 2 ms. The minimum of 1 ms prevents a zero delay.
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(delayUntilNextRefresh());
  _dayTimer = Timer::once(std::max(delay, std::chrono::milliseconds(1)), [this] { _onDayBoundary(); });
}

void AppState::_onDayBoundary() {
  if (_disposed) return;
  _refreshDay();
  // The timer fires once, so each boundary has to arm the next.
  _armDayTimer();
}

bool AppState::_refreshDay() {
  const LocalDateTime now = _clock.nowLocal();
  const int day = epochDayOf(now);
  const std::string greeting(cvGreetingKey(now));
  if (_todayEpochDay == day && _greetingKey == greeting) return false;
  // Both values are stored before listeners run, and the comparison above keeps a repeated call
  // from notifying again.
  _todayEpochDay = day;
  _greetingKey = greeting;
  _notify();
  _scheduleReminders();
  return true;
}

void AppState::_onResumed() {
  if (_disposed) return;
  // The day may have changed while the app was away, and the user may have altered the permission
  // in the system settings. The timer is then set afresh from the current time.
  _refreshDay();
  _refreshReminderPermission();
  _armDayTimer();
}

}  // namespace cv
