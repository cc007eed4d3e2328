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

// Keeps four separate stored lists, each under its own key with its own codec, and changes them
// through functions handed to the collections. `read` sets the current day and loads all four;
// `markActive` can later move that day forward. The active days are shown through a window
// computed on demand from the stored set and that day. Searches stand apart from the rest: `clear`
// empties the other three lists and leaves them alone.
constexpr const char* kHistoryKey = "readingHistory";
constexpr const char* kActiveDaysKey = "activeDays";
constexpr const char* kProgressKey = "readingProgress";
constexpr const char* kSearchesKey = "searchHistory";

// An empty prefix matches every string, which is why recordRead tests for one before it collapses.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> decodeSearches(const std::optional<std::vector<std::string>>& list) {
  return list ? cleanSearchHistory(*list) : std::vector<std::string>();
}
// The list codec needs an encoder; searches are stored just as they are held.
std::vector<std::string> sameList(const std::vector<std::string>& list) { return list; }

using HistoryCodec =
    stored::JsonText<std::vector<ReadingEntry>, decodeHistory, encodeHistory, StoredForm::array, true>;
using ActiveDaysCodec = stored::JsonText<std::set<int>, decodeActiveDays, encodeActiveDays, StoredForm::array, true>;
using ProgressCodec =
    stored::JsonText<ReadingProgressMap, decodeReadingProgress, encodeReadingProgress, StoredForm::object, true>;
using SearchesCodec = stored::List<std::vector<std::string>, decodeSearches, sameList, true>;

template <typename T>
bool clearAll(T& value) {
  value = T();
  // Reports a change even when the value was already empty.
  return true;
}

}  // namespace

ReadingLog::ReadingLog(StateStore& store)
    : _history(store, {kHistoryKey}, HistoryCodec::codec),
      _activeDays(store, {kActiveDaysKey}, ActiveDaysCodec::codec),
      _progress(store, {kProgressKey}, ProgressCodec::codec),
      _searches(store, {kSearchesKey}, SearchesCodec::codec) {}

void ReadingLog::read(int today) {
  _today = today;
  _history.read();
  _activeDays.read();
  _progress.read();
  _searches.read();
}

bool ReadingLog::reload(const std::vector<std::string>& changedKeys, std::uint64_t ticket) {
  bool changed = false;
  // The reload stands left of `||` so each collection gets its turn; the other way round, the
  // first one changed would keep the rest from reloading.
  auto take = [&](auto& collection) { changed = collection.reloadIfAny(changedKeys, ticket) || changed; };
  take(_history);
  take(_activeDays);
  take(_progress);
  take(_searches);
  return changed;
}

const std::set<int>& ReadingLog::activeDays() const {
  // The window depends on the stored set and on the day, so both form the cache key: a new
  // generation or a new day rebuilds it. Before the first call the key is empty and matches
  // nothing. The returned reference shows the new contents after a later rebuild.
  const std::pair<std::uint64_t, int> from{_activeDays.generation(), _today};
  if (_windowBuiltFrom != from) {
    _windowDays = pruneActiveDays(_activeDays.value(), _today);
    _windowBuiltFrom = from;
  }
  return _windowDays;
}

std::optional<double> ReadingLog::progressFor(const std::string& key) const {
  const double* v = progress().get(key);
  if (!v) return std::nullopt;
  return *v;
}

bool ReadingLog::recordRead(const std::string& key, const std::optional<std::string>& collapsePrefix,
                            std::optional<int> verse) {
  return _history.change([key, collapsePrefix, verse](std::vector<ReadingEntry>& history) {
    // Reading the newest entry again only updates its verse, and with the same verse nothing
    // changes, so repeated calls from one place cause no new change.
    if (!history.empty() && history.front().key == key) {
      if (history.front().verse == verse) return false;
      history.front() = ReadingEntry{key, verse};
      return true;
    }
    const bool collapse = collapsePrefix && !collapsePrefix->empty();
    // Removes the key's older entry and, with a prefix, each entry that starts with it. For the
    // history G/2, E/1, G/1, reading G/3 with prefix "G/" leaves G/3, E/1.
    std::erase_if(history, [&](const ReadingEntry& e) {
      return e.key == key || (collapse && startsWith(e.key, *collapsePrefix));
    });
    history.insert(history.begin(), ReadingEntry{key, verse});
    // The newest entry is in front, so the cut takes the oldest from the end.
    if (history.size() > kMaxReadingHistory) history.resize(kMaxReadingHistory);
    return true;
  });
}

bool ReadingLog::markActive(int today) {
  if (today <= 0) return false;
  // The last known day never moves back: after day 100, a call with 99 still shows the window of
  // day 100.
  _today = std::max(_today, today);
  return _activeDays.change([today](std::set<int>& days) {
    if (!days.insert(today).second) return false;
    // Pruned in the same change as the insert, so the set does not grow with each new day.
    days = pruneActiveDays(days, today);
    return true;
  });
}

void ReadingLog::removeFromHistory(const std::string& key) {
  // Read progress goes with the history entry, though as a separate change.
  _progress.change([key](ReadingProgressMap& progress) { return progress.erase(key); });
  _history.change([key](std::vector<ReadingEntry>& history) {
    std::erase_if(history, [&](const ReadingEntry& e) { return e.key == key; });
    return true;
  });
}

void ReadingLog::clear() {
  _history.change(clearAll<std::vector<ReadingEntry>>);
  _progress.change(clearAll<ReadingProgressMap>);
  _activeDays.change(clearAll<std::set<int>>);
}

bool ReadingLog::recordProgress(const std::string& key, double fraction) {
  // NaN and infinity fail the finite test, zero and negatives the second. A fraction above 1 is
  // not refused but lowered to 1 below.
  if (key.empty() || !std::isfinite(fraction) || !(fraction > 0)) return false;
  fraction = std::min(fraction, 1.0);
  return _progress.change([key, fraction](ReadingProgressMap& progress) {
    // Progress only grows, and only by more than 0.005: with 0.50 stored, 0.504 is ignored and
    // 0.51 is taken. Scrolling back changes nothing.
    if (const double* stored = progress.get(key); stored && !(fraction > *stored + 0.005)) return false;
    // The old entry goes first, so the key is inserted anew instead of updated in place; entries
    // over the limit are then removed from the beginning of the map.
    progress.erase(key);
    progress.insertOrAssign(key, fraction);
    while (progress.size() > kMaxReadingProgress) progress.erase(progress.begin());
    return true;
  });
}

bool ReadingLog::pushSearch(const std::string& query) {
  const std::string trimmed(text::trim(std::string_view(query)));
  // Counts UTF-16 units, not bytes: a single "é" may take two bytes in UTF-8 but is one unit, so
  // it is refused.
  if (text::toU16(trimmed).size() < 2) return false;
  _searches.change(
      [trimmed](std::vector<std::string>& searches) {
        const std::string folded = foldSearchQuery(trimmed);
        // An earlier search that folds to the same text is replaced, so the list keeps the latest
        // spelling, in front.
        std::erase_if(searches, [&](const std::string& s) { return foldSearchQuery(s) == folded; });
        searches.insert(searches.begin(), trimmed);
        if (searches.size() > kMaxSearchHistory) searches.resize(kMaxSearchHistory);
        return true;
      },
      false);
  return true;
}

bool ReadingLog::removeSearch(const std::string& query) {
  const std::string folded = foldSearchQuery(query);
  // Captures the folded text by value because the same test is used twice: for the count on the
  // held list and inside the change.
  auto matches = [folded](const std::string& s) { return foldSearchQuery(s) == folded; };
  const auto& held = searches();
  const auto n = std::count_if(held.begin(), held.end(), matches);
  if (n == 0) return false;
  // Only the removal of the whole list counts as user data lost when it fails.
  const bool removesAll = static_cast<std::size_t>(n) == held.size();
  _searches.change([matches](std::vector<std::string>& searches) { return std::erase_if(searches, matches) > 0; },
                   removesAll);
  return true;
}

void ReadingLog::clearSearches() { _searches.change(clearAll<std::vector<std::string>>); }

}  // namespace cv
