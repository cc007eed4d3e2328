// The preference store: typed key-value settings and user data in one SQLite file.
#pragma once

#include <cstdint>
#include <functional>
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
// stored value again unless a later operation on the key is pending.
//
// Another process may hold the same file. `update` changes what is stored now rather than
// what this process last saw: it reads, changes and writes its keys in one transaction of the
// writer thread. `refresh` picks up what other connections committed. Main thread only.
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
  // The value of any type.
  std::optional<Value> get(const std::string& key) const;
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

  // A stored row as an update sees it: present without a value when the row reads as no
  // value at all (an unknown type, a damaged list).
  struct Stored {
    bool present = false;
    std::optional<Value> value;
  };
  struct Change {
    enum class Kind { keep, write, remove };
    Kind kind = Kind::keep;
    Value value;  // for write
    // The stored row does not read as this key's form: before it is replaced it is copied,
    // type and bytes as stored, to asideKey(key), unless that key exists already.
    bool keepAside = false;
    static Change keep() { return {}; }
    static Change write(Value v, bool aside = false) { return {Kind::write, std::move(v), aside}; }
    static Change remove(bool aside = false) { return {Kind::remove, Value(), aside}; }
  };
  // Runs on the writer thread inside the transaction, from the stored rows of the update's
  // keys to one change per key. It must be a pure function of plain values (it may run more
  // than once); a throw or a result of the wrong length fails the update.
  using UpdateFn = std::function<std::vector<Change>(const std::vector<Stored>&)>;
  struct Updated {
    bool ok = false;
    // When ok: each key's value as the transaction left it (none: absent or unreadable).
    std::vector<std::optional<Value>> values;
  };
  // Reads `keys`, applies `fn` and writes its changes in one transaction, in issue order with
  // every other operation. A failure changes nothing and completes with ok false.
  Future<Updated> update(std::vector<std::string> keys, UpdateFn fn);
  // The same, but returns only once the writer thread has committed or failed it (the
  // operations issued before it are applied first). For the rare change whose result the
  // caller needs at once, such as a new id.
  Updated updateAndWait(std::vector<std::string> keys, UpdateFn fn);
  // Where a value that did not read is kept by an update that replaces it. No real key has
  // this form.
  static std::string asideKey(const std::string& key) { return "unreadable:" + key; }

  // Reads what other connections committed since the last refresh (nothing, cheaply, when
  // none did) and makes the reads show it, except for keys with an operation pending.
  // Completes with the keys whose stored values changed, sorted.
  Future<std::vector<std::string>> refresh();

  struct Shared;  // state shared with the writer thread
  struct Slot;    // where the writer thread hands a waited-for update its result

 private:
  // barrier: a flush (Barrier) or a refused write (Reject) that completes in issue order.
  enum class Ordered { none, flush, refuse };
  Future<bool> issue(const std::string& key, std::optional<Value> value, Ordered ordered);
  Future<Updated> issueUpdate(std::vector<std::string> keys, UpdateFn fn, std::shared_ptr<Slot> slot);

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
