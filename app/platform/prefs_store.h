// The preference store: typed key-value settings and user data in one SQLite file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/future.h"

namespace cv {

// Reads come from an in-memory copy loaded at open and updated when a write or removal is
// issued, so a read right after a write sees the new value. Writes and removals are applied by
// one writer thread in the order issued, each in its own committed transaction (or several in
// one when they queue up), and each completes on the main loop: true once committed and
// durable, false when it failed (disk full, read-only, locked, store unusable). A failed
// operation changes nothing on disk; once its failure is reported, reads of its key show the
// stored value again unless a later operation on the key is pending. Main thread only.
class PrefsStore {
 public:
  using StringList = std::vector<std::string>;
  using Value = std::variant<std::string, std::int64_t, bool, double, StringList>;

  enum class OpenState {
    Opened,      // the file opened (or was created) and was read
    Recovered,   // the file was not a readable database: moved aside, a fresh store started
    Unusable,    // no store could be opened: reads are empty and every write fails
  };

  // Why no store could be opened (OpenState::Unusable); none otherwise.
  enum class OpenFailure {
    none,
    readOnly,  // the folder or the file cannot be written to
    full,      // no room left on the disk (or under Options::maxPageCount)
    other,     // anything else: a folder that cannot be made, a file held locked, ...
  };

  struct Options {
    // Caps the database at this many pages (a way to make the disk "full" in tests).
    std::optional<std::int64_t> maxPageCount;
    // How long a write waits for another connection's lock before it fails.
    int busyTimeoutMs = 2000;
  };

  // $XDG_DATA_HOME/<app id>/prefs.sqlite3 (GLib reads XDG_DATA_HOME once per process).
  static std::string defaultPath();

  // Opens (creating the folder and file when missing) the store at defaultPath() / `path`.
  PrefsStore();
  explicit PrefsStore(std::string path);
  PrefsStore(std::string path, Options options);
  // Waits until every operation issued so far has been applied, then closes the file.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  OpenState openState() const { return _openState; }
  bool usable() const { return _openState != OpenState::Unusable; }
  const std::string& path() const { return _path; }
  // Where an unreadable file was moved, when openState() is Recovered.
  const std::string& movedAsidePath() const { return _movedAside; }
  OpenFailure openFailure() const { return _openFailure; }

  // Each read gives nothing when the key is absent or holds a value of another type.
  std::optional<std::string> getString(const std::string& key) const;
  std::optional<std::int64_t> getInt(const std::string& key) const;
  std::optional<bool> getBool(const std::string& key) const;
  std::optional<double> getDouble(const std::string& key) const;
  std::optional<StringList> getStringList(const std::string& key) const;
  bool contains(const std::string& key) const;
  // Every key, sorted.
  std::vector<std::string> keys() const;

  // A NaN double is refused (completes false, nothing changes).
  Future<bool> write(const std::string& key, Value value);
  Future<bool> write(const std::string& key, const char* text) { return write(key, Value(std::string(text))); }
  // Removing an absent key succeeds.
  Future<bool> remove(const std::string& key);
  // Completes true once every operation issued before it has been applied (whatever their
  // results), false when the store is unusable.
  Future<bool> flush();

  struct Shared;  // state shared with the writer thread

 private:
  // barrier: a flush (Barrier) or a refused write (Reject) that completes in issue order.
  enum class Ordered { none, flush, refuse };
  Future<bool> issue(const std::string& key, std::optional<Value> value, Ordered ordered);

  std::string _path;
  std::string _movedAside;
  OpenState _openState = OpenState::Unusable;
  OpenFailure _openFailure = OpenFailure::other;
  std::shared_ptr<Shared> _shared;
};

// What opening a store found, as start-up tells the user: how it opened, why it could not, and
// where an unreadable file was kept.
struct StoreOpening {
  PrefsStore::OpenState state = PrefsStore::OpenState::Opened;
  PrefsStore::OpenFailure failure = PrefsStore::OpenFailure::none;
  std::string path;        // the store file; empty when no store was made at all
  std::string movedAside;  // the kept unreadable file, when Recovered

  static StoreOpening of(const PrefsStore& store) {
    return {store.openState(), store.openFailure(), store.path(), store.movedAsidePath()};
  }
  bool operator==(const StoreOpening&) const = default;
};

}  // namespace cv
