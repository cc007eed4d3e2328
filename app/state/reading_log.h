// What the user read and searched: the reading history, the active days, read progress and
// recent searches.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/user_collections.h"
#include "platform/future.h"

namespace cv {

class StateStore;

// Main thread only. Each mutator stores what it changed and returns whether anything changed.
class ReadingLog {
 public:
  explicit ReadingLog(StateStore& store) : _store(store) {}

  // `today` is the current epoch day; active days outside the window are dropped.
  void read(int today);

  const std::vector<ReadingEntry>& history() const { return _history; }
  const std::set<int>& activeDays() const { return _activeDays; }
  const ReadingProgressMap& progress() const { return _progress; }
  const std::vector<std::string>& searches() const { return _searches; }

  bool wasActiveOn(int epochDay) const { return _activeDays.count(epochDay) != 0; }
  std::optional<double> progressFor(const std::string& key) const;

  bool recordRead(const std::string& key, const std::optional<std::string>& collapsePrefix, std::optional<int> verse);
  bool markActive(int today);
  bool recordProgress(const std::string& key, double fraction);
  void removeFromHistory(const std::string& key);
  void clear();
  bool pushSearch(const std::string& query);
  bool removeSearch(const std::string& query);
  void clearSearches();

  Future<bool> persistHistory();

 private:
  friend class Migrations;

  StateStore& _store;
  std::vector<ReadingEntry> _history;
  std::set<int> _activeDays;
  ReadingProgressMap _progress;
  std::vector<std::string> _searches;
};

}  // namespace cv
