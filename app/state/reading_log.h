// What the user read and searched: the reading history, the active days, read progress and
// recent searches.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/user_collections.h"
#include "platform/future.h"
#include "state/stored_collection.h"

namespace cv {

class StateStore;

// Main thread only. Each mutator applies its change to the held and the stored list and
// returns whether anything changed.
class ReadingLog {
 public:
  explicit ReadingLog(StateStore& store);

  // `today` is the current epoch day; active days outside the window are not shown.
  void read(int today);
  bool reload(const std::vector<std::string>& changedKeys, std::uint64_t ticket);

  const std::vector<ReadingEntry>& history() const { return _history.value(); }
  // The active days within the window of the last known day.
  const std::set<int>& activeDays() const;
  const ReadingProgressMap& progress() const { return _progress.value(); }
  const std::vector<std::string>& searches() const { return _searches.value(); }

  bool wasActiveOn(int epochDay) const { return activeDays().count(epochDay) != 0; }
  std::optional<double> progressFor(const std::string& key) const;

  bool recordRead(const std::string& key, const std::optional<std::string>& collapsePrefix, std::optional<int> verse);
  bool markActive(int today);
  bool recordProgress(const std::string& key, double fraction);
  void removeFromHistory(const std::string& key);
  void clear();
  bool pushSearch(const std::string& query);
  bool removeSearch(const std::string& query);
  void clearSearches();

  StoredCollection<std::vector<ReadingEntry>>& storedHistory() { return _history; }

 private:
  StoredCollection<std::vector<ReadingEntry>> _history;
  StoredCollection<std::set<int>> _activeDays;
  StoredCollection<ReadingProgressMap> _progress;
  StoredCollection<std::vector<std::string>> _searches;
  int _today = 0;
  mutable std::set<int> _windowDays;
  mutable std::optional<std::pair<std::uint64_t, int>> _windowBuiltFrom;  // generation, today
};

}  // namespace cv
