// Reading history, active days, read progress and recent searches.
#include "state/reading_log.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/prefs_codec.h"
#include "platform/text.h"
#include "state/state_store.h"

namespace cv {

namespace {

constexpr const char* kHistoryKey = "readingHistory";
constexpr const char* kActiveDaysKey = "activeDays";
constexpr const char* kProgressKey = "readingProgress";
constexpr const char* kSearchesKey = "searchHistory";

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void ReadingLog::read(int today) {
  _history = decodeHistory(_store.str(kHistoryKey));
  _activeDays = pruneActiveDays(decodeActiveDays(_store.str(kActiveDaysKey)), today);
  _progress = decodeReadingProgress(_store.str(kProgressKey));
  if (auto list = _store.strList(kSearchesKey)) _searches = cleanSearchHistory(*list);
}

Future<bool> ReadingLog::persistHistory() { return _store.write(kHistoryKey, encodeHistory(_history)); }

std::optional<double> ReadingLog::progressFor(const std::string& key) const {
  const double* v = _progress.get(key);
  if (!v) return std::nullopt;
  return *v;
}

bool ReadingLog::recordRead(const std::string& key, const std::optional<std::string>& collapsePrefix,
                            std::optional<int> verse) {
  if (!_history.empty() && _history.front().key == key) {
    if (_history.front().verse == verse) return false;
    _history.front() = ReadingEntry{key, verse};
  } else {
    const bool collapse = collapsePrefix && !collapsePrefix->empty();
    std::erase_if(_history, [&](const ReadingEntry& e) {
      return e.key == key || (collapse && startsWith(e.key, *collapsePrefix));
    });
    _history.insert(_history.begin(), ReadingEntry{key, verse});
    if (_history.size() > kMaxReadingHistory) _history.resize(kMaxReadingHistory);
  }
  persistHistory();
  return true;
}

bool ReadingLog::markActive(int today) {
  if (today <= 0) return false;
  if (!_activeDays.insert(today).second) return false;
  _activeDays = pruneActiveDays(_activeDays, today);
  _store.write(kActiveDaysKey, encodeActiveDays(_activeDays));
  return true;
}

void ReadingLog::removeFromHistory(const std::string& key) {
  std::erase_if(_history, [&](const ReadingEntry& e) { return e.key == key; });
  if (_progress.erase(key)) _store.write(kProgressKey, encodeReadingProgress(_progress));
  persistHistory();
}

void ReadingLog::clear() {
  _history.clear();
  _progress.clear();
  _activeDays.clear();
  _store.remove(kHistoryKey);
  _store.remove(kProgressKey);
  _store.remove(kActiveDaysKey);
}

bool ReadingLog::recordProgress(const std::string& key, double fraction) {
  if (key.empty() || !std::isfinite(fraction) || !(fraction > 0)) return false;
  fraction = std::min(fraction, 1.0);
  if (const double* stored = _progress.get(key); stored && !(fraction > *stored + 0.005)) return false;
  _progress.erase(key);
  _progress.insertOrAssign(key, fraction);
  while (_progress.size() > kMaxReadingProgress) _progress.erase(_progress.begin());
  _store.write(kProgressKey, encodeReadingProgress(_progress));
  return true;
}

bool ReadingLog::pushSearch(const std::string& query) {
  const std::string trimmed(text::trim(std::string_view(query)));
  if (text::toU16(trimmed).size() < 2) return false;
  const std::string folded = foldSearchQuery(trimmed);
  std::erase_if(_searches, [&](const std::string& s) { return foldSearchQuery(s) == folded; });
  _searches.insert(_searches.begin(), trimmed);
  if (_searches.size() > kMaxSearchHistory) _searches.resize(kMaxSearchHistory);
  _store.writeList(kSearchesKey, _searches, false);
  return true;
}

bool ReadingLog::removeSearch(const std::string& query) {
  const std::string folded = foldSearchQuery(query);
  if (std::erase_if(_searches, [&](const std::string& s) { return foldSearchQuery(s) == folded; }) == 0) return false;
  if (_searches.empty()) {
    _store.remove(kSearchesKey);
  } else {
    _store.writeList(kSearchesKey, _searches, false);
  }
  return true;
}

void ReadingLog::clearSearches() {
  _searches.clear();
  _store.remove(kSearchesKey);
}

}  // namespace cv
