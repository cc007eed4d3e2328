// AppState's access to the preference store: typed reads that treat a failing read as absent,
// and writes that never throw and report a lost user-data write.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/future.h"
#include "platform/prefs_store.h"

namespace cv {

class StateLife;

// Logs the exception being handled under the app's debug domain. Call only inside a catch block.
void logCaught(const char* what);

// Main thread only.
class StateStore {
 public:
  // `onUserDataLost` runs (main loop) when a write or removal of user data fails.
  StateStore(const StateLife& life, std::function<void()> onUserDataLost);

  // Opens the store; a store that cannot be made leaves none (reads absent, writes fail).
  void open(const std::function<std::unique_ptr<PrefsStore>()>& openPrefs);
  PrefsStore* prefs() const { return _prefs.get(); }
  bool usable() const { return _prefs && _prefs->usable(); }
  // What open() found: Opened before it runs; Unusable, with no path, when no store was made.
  StoreOpening opening() const;

  std::optional<std::string> str(const std::string& key) const;
  std::optional<std::int64_t> num(const std::string& key) const;
  std::optional<bool> flag(const std::string& key) const;
  std::optional<double> real(const std::string& key) const;
  std::optional<std::vector<std::string>> strList(const std::string& key) const;
  std::vector<std::string> keys() const;

  // The typed read of `T`: std::string, std::int64_t, bool, double or a string list.
  template <typename T>
  std::optional<T> read(const std::string& key) const;

  // Each starts a store operation and returns at once; a failure (or no store) completes false.
  // With `userData`, a failure also runs the lost-data callback.
  Future<bool> write(const std::string& key, PrefsStore::Value value, bool userData = true);
  Future<bool> writeList(const std::string& key, std::vector<std::string> list, bool userData = true);
  Future<bool> remove(const std::string& key, bool userData = true);

  // The update of `keys` by `fn` in one store transaction (PrefsStore::update). A failure, or
  // no store, gives ok false and, with `userData`, runs the lost-data callback.
  Future<PrefsStore::Updated> update(std::vector<std::string> keys, PrefsStore::UpdateFn fn, bool userData = true);
  // The same, waited for.
  PrefsStore::Updated updateAndWait(std::vector<std::string> keys, PrefsStore::UpdateFn fn, bool userData = true);
  // Reads what other connections committed; completes with the keys that changed.
  Future<std::vector<std::string>> refresh();
  // The value the store reads for `key`, whatever its type.
  std::optional<PrefsStore::Value> value(const std::string& key) const;

  // A number for each update and refresh issued through here, in issue order: the order in
  // which the store applies them.
  std::uint64_t lastTicket() const { return _tickets; }

  const StateLife& life() const { return _life; }
  // `fn` runs when a store result changed a held collection (main loop).
  void setOnMerged(std::function<void()> fn) { _onMerged = std::move(fn); }
  void merged() const {
    if (_onMerged) _onMerged();
  }

 private:
  Future<bool> _op(const std::function<Future<bool>(PrefsStore&)>& op, bool userData, const char* what);
  template <typename T>
  std::optional<T> _guarded(const std::string& key, std::optional<T> (PrefsStore::*get)(const std::string&) const) const;

  const StateLife& _life;
  std::function<void()> _onUserDataLost;
  std::unique_ptr<PrefsStore> _prefs;
  std::function<void()> _onMerged;
  std::uint64_t _tickets = 0;
  bool _opened = false;
};

template <>
inline std::optional<std::string> StateStore::read<std::string>(const std::string& key) const {
  return str(key);
}
template <>
inline std::optional<std::int64_t> StateStore::read<std::int64_t>(const std::string& key) const {
  return num(key);
}
template <>
inline std::optional<bool> StateStore::read<bool>(const std::string& key) const {
  return flag(key);
}
template <>
inline std::optional<double> StateStore::read<double>(const std::string& key) const {
  return real(key);
}
template <>
inline std::optional<std::vector<std::string>> StateStore::read<std::vector<std::string>>(const std::string& key) const {
  return strList(key);
}

}  // namespace cv
