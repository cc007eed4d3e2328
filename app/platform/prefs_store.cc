// PrefsStore: the in-memory copy on the main thread, and the one writer thread that owns the
// SQLite connection once the store is open.
#include "platform/prefs_store.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "build_config.h"
#include "platform/json.h"

namespace cv {
namespace {

using ValuePtr = std::shared_ptr<const PrefsStore::Value>;

// Stored type names (the "type" column).
constexpr const char* kString = "string";
constexpr const char* kInt = "int";
constexpr const char* kBool = "bool";
constexpr const char* kDouble = "double";
constexpr const char* kList = "stringList";

enum class OpKind { Write, Remove, Barrier, Reject, Update, Refresh };

// What crosses to the writer thread: plain data only.
struct Op {
  std::uint64_t seq = 0;
  OpKind kind = OpKind::Write;
  std::string key;
  ValuePtr value;
  std::vector<std::string> keys;  // an update's
  PrefsStore::UpdateFn fn;
  std::shared_ptr<PrefsStore::Slot> slot;  // an update waited for
};

using Row = std::pair<std::string, std::optional<PrefsStore::Value>>;

// What the writer thread reports of one operation.
struct Outcome {
  std::uint64_t seq = 0;
  bool ok = false;
  std::vector<std::optional<PrefsStore::Value>> values;  // an update's keys, in order
  std::vector<Row> rows;  // rows as committed (none: absent or unreadable)
  bool allRows = false;   // a refresh that read every row
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string encodeList(const PrefsStore::StringList& list) {
  json::Array a;
  for (const auto& s : list) a.emplace_back(s);
  return json::encode(a);
}

std::optional<PrefsStore::StringList> decodeList(std::string_view text) {
  auto v = json::tryParse(text);
  if (!v) return std::nullopt;
  const json::Array* a = json::asArray(*v);
  if (!a) return std::nullopt;
  PrefsStore::StringList out;
  out.reserve(a->size());
  for (const auto& e : *a) {
    auto s = json::asStr8(e);
    if (!s) return std::nullopt;
    out.emplace_back(*s);
  }
  return out;
}

// Binds the type and value of `v` as parameters 2 and 3. `scratch` keeps encoded text alive.
void bindValue(sqlite3_stmt* st, const PrefsStore::Value& v, std::string& scratch) {
  std::visit(
      [&](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::string>) {
          sqlite3_bind_text(st, 2, kString, -1, SQLITE_STATIC);
          sqlite3_bind_text64(st, 3, x.data(), x.size(), SQLITE_STATIC, SQLITE_UTF8);
        } else if constexpr (std::is_same_v<X, std::int64_t>) {
          sqlite3_bind_text(st, 2, kInt, -1, SQLITE_STATIC);
          sqlite3_bind_int64(st, 3, x);
        } else if constexpr (std::is_same_v<X, bool>) {
          sqlite3_bind_text(st, 2, kBool, -1, SQLITE_STATIC);
          sqlite3_bind_int64(st, 3, x ? 1 : 0);
        } else if constexpr (std::is_same_v<X, double>) {
          sqlite3_bind_text(st, 2, kDouble, -1, SQLITE_STATIC);
          sqlite3_bind_double(st, 3, x);
        } else {
          scratch = encodeList(x);
          sqlite3_bind_text(st, 2, kList, -1, SQLITE_STATIC);
          sqlite3_bind_text64(st, 3, scratch.data(), scratch.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
      },
      v);
}

// A row as a typed value; nothing when the stored value does not fit its type.
std::optional<PrefsStore::Value> readValue(sqlite3_stmt* st) {
  const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
  if (!typeText) return std::nullopt;
  const std::string type(typeText);
  const int col = sqlite3_column_type(st, 2);
  auto text = [&] {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
  };
  if (type == kString && col == SQLITE_TEXT) return PrefsStore::Value(text());
  if (type == kInt && col == SQLITE_INTEGER) return PrefsStore::Value(std::int64_t(sqlite3_column_int64(st, 2)));
  if (type == kBool && col == SQLITE_INTEGER) return PrefsStore::Value(sqlite3_column_int64(st, 2) != 0);
  if (type == kDouble && (col == SQLITE_FLOAT || col == SQLITE_INTEGER)) {
    return PrefsStore::Value(sqlite3_column_double(st, 2));
  }
  if (type == kList && col == SQLITE_TEXT) {
    if (auto list = decodeList(text())) return PrefsStore::Value(std::move(*list));
  }
  return std::nullopt;
}

enum class OpenResult { Ok, NotADatabase, Failed };

OpenResult classify(int rc) {
  const int primary = rc & 0xFF;
  return (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? OpenResult::NotADatabase : OpenResult::Failed;
}

std::string timestampSuffix() {
  GDateTime* now = g_date_time_new_now_local();
  gchar* s = g_date_time_format(now, "%Y%m%d-%H%M%S");
  std::string out(s ? s : "unknown");
  g_free(s);
  g_date_time_unref(now);
  return out;
}

}  // namespace

struct PrefsStore::Slot {
  std::mutex mutex;
  std::condition_variable done;
  bool ready = false;
  Updated result;
};

struct PrefsStore::Shared {
  // --- main thread only ---
  std::map<std::string, ValuePtr> snapshot;   // what reads see
  std::map<std::string, ValuePtr> committed;  // what the file holds, as far as reported
  std::map<std::string, std::uint64_t> latest;  // last operation issued per key
  struct Pending {
    std::string key;
    OpKind kind;
    ValuePtr value;
    Promise<bool> promise;
    std::optional<Promise<Updated>> updated;
    std::optional<Promise<std::vector<std::string>>> refreshed;
  };
  std::map<std::uint64_t, Pending> pending;
  std::uint64_t nextSeq = 1;

  // --- the queue between the threads ---
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Op> queue;
  bool stopping = false;

  // --- writer thread only, once started ---
  sqlite3* db = nullptr;
  Statement upsert;
  Statement erase;
  // Prepared on the writer thread when first needed, finalized when it ends.
  Statement selectOne;
  Statement copyAside;
  Statement dataVersion;
  Statement selectAll;
  std::optional<std::int64_t> seenDataVersion;
  std::thread writer;

  ~Shared() { sqlite3_close_v2(db); }

  // Main thread: a row as now committed; reads show it unless an operation on it is pending.
  void setRow(const std::string& key, const std::optional<Value>& value) {
    if (value) {
      auto v = std::make_shared<const Value>(*value);
      committed[key] = v;
      if (!latest.count(key)) snapshot[key] = v;
    } else {
      committed.erase(key);
      if (!latest.count(key)) snapshot.erase(key);
    }
  }

  // Main thread: takes in every row a refresh read; the keys whose values changed.
  std::vector<std::string> takeRows(const std::vector<Row>& rows) {
    std::map<std::string, const Value*> now;
    for (const auto& [k, v] : rows) {
      if (v) now[k] = &*v;
    }
    std::vector<std::string> changed;
    for (const auto& [k, v] : committed) {
      if (!now.count(k)) changed.push_back(k);
    }
    for (const auto& [k, v] : now) {
      auto c = committed.find(k);
      if (c == committed.end() || !(*c->second == *v)) changed.push_back(k);
    }
    std::sort(changed.begin(), changed.end());
    for (const auto& k : changed) {
      auto it = now.find(k);
      setRow(k, it == now.end() ? std::nullopt : std::optional<Value>(*it->second));
    }
    return changed;
  }

  // Main thread: reports operation results in issue order.
  void complete(const std::vector<Outcome>& results) {
    for (const Outcome& result : results) {
      const std::uint64_t seq = result.seq;
      const bool ok = result.ok;
      auto node = pending.extract(seq);
      if (node.empty()) continue;
      Pending& p = node.mapped();
      if (p.kind == OpKind::Update) {
        if (ok) {
          for (const auto& [k, v] : result.rows) setRow(k, v);
        }
        p.updated->setValue(ok ? Updated{true, result.values} : Updated{});
      } else if (p.kind == OpKind::Refresh) {
        p.refreshed->setValue(ok && result.allRows ? takeRows(result.rows) : std::vector<std::string>());
      } else if (p.kind == OpKind::Write || p.kind == OpKind::Remove) {
        if (ok) {
          if (p.kind == OpKind::Write) committed[p.key] = p.value;
          else committed.erase(p.key);
        }
        auto last = latest.find(p.key);
        if (last != latest.end() && last->second == seq) {
          latest.erase(last);
          if (!ok) {
            // Nothing later is pending for this key: show what the file still holds.
            auto c = committed.find(p.key);
            if (c == committed.end()) snapshot.erase(p.key);
            else snapshot[p.key] = c->second;
          }
        }
      }
      p.promise.setValue(ok);
    }
  }

  // Writer thread: writes `value` under `key`, or removes the key when it is null.
  bool applyRow(const std::string& key, const Value* value, std::string& scratch) {
    sqlite3_stmt* st = value ? upsert.stmt : erase.stmt;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (value) bindValue(st, *value, scratch);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
  }

  bool applyOne(const Op& op, std::string& scratch) {
    return applyRow(op.key, op.kind == OpKind::Write ? op.value.get() : nullptr, scratch);
  }

  bool prepare(Statement& st, const char* sql) {
    return st.stmt || sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st.stmt, nullptr) == SQLITE_OK;
  }

  // Writer thread: the stored row of `key`; false when it cannot be read.
  bool readRow(const std::string& key, Stored& out) {
    if (!prepare(selectOne, "SELECT key, type, value FROM prefs WHERE key = ?1")) return false;
    sqlite3_stmt* st = selectOne.stmt;
    sqlite3_reset(st);
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    const int rc = sqlite3_step(st);
    out = Stored{};
    if (rc == SQLITE_ROW) {
      out.present = true;
      out.value = readValue(st);
    }
    sqlite3_reset(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  }

  // Writer thread: copies the row of `key` as stored to its aside key, unless that exists.
  bool keepAside(const std::string& key, Outcome& out) {
    if (!prepare(copyAside, "INSERT OR IGNORE INTO prefs (key, type, value) SELECT ?2, type, value FROM prefs"
                            " WHERE key = ?1")) {
      return false;
    }
    const std::string aside = asideKey(key);
    sqlite3_stmt* st = copyAside.stmt;
    sqlite3_reset(st);
    sqlite3_bind_text64(st, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_text64(st, 2, aside.data(), aside.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return false;
    Stored kept;
    if (!readRow(aside, kept)) return false;
    out.rows.emplace_back(aside, std::move(kept.value));
    return true;
  }

  // Writer thread, inside a transaction: reads the update's keys, runs its function and
  // writes the changes.
  bool applyUpdate(const Op& op, Outcome& out, std::string& scratch) {
    out.values.clear();
    out.rows.clear();
    std::vector<Stored> stored(op.keys.size());
    for (std::size_t i = 0; i < op.keys.size(); ++i) {
      if (!readRow(op.keys[i], stored[i])) return false;
    }
    std::vector<Change> changes;
    try {
      changes = op.fn(stored);
    } catch (const std::exception& e) {
      g_debug("preference update failed: %s", e.what());
      return false;
    } catch (...) {
      g_debug("preference update failed: unknown exception");
      return false;
    }
    if (changes.size() != op.keys.size()) return false;
    out.values.resize(op.keys.size());
    for (std::size_t i = 0; i < op.keys.size(); ++i) {
      const Change& c = changes[i];
      const std::string& key = op.keys[i];
      if (c.kind == Change::Kind::keep) {
        out.values[i] = std::move(stored[i].value);
        continue;
      }
      const bool writes = c.kind == Change::Kind::write;
      if (const double* d = std::get_if<double>(&c.value); writes && d && std::isnan(*d)) return false;
      if (c.keepAside && stored[i].present && !keepAside(key, out)) return false;
      if (!applyRow(key, writes ? &c.value : nullptr, scratch)) return false;
      if (writes) out.values[i] = c.value;
      out.rows.emplace_back(key, out.values[i]);
    }
    return true;
  }

  bool transaction(const std::vector<const Op*>& ops, const std::vector<Outcome*>& outcomes) {
    if (!exec(db, "BEGIN IMMEDIATE")) return false;
    std::string scratch;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const Op* op = ops[i];
      const bool applied =
          op->kind == OpKind::Update ? applyUpdate(*op, *outcomes[i], scratch) : applyOne(*op, scratch);
      if (!applied) {
        exec(db, "ROLLBACK");
        return false;
      }
    }
    if (!exec(db, "COMMIT")) {
      if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
      return false;
    }
    return true;
  }

  // Writer thread: the operations batch[begin, end), none of them a refresh.
  void applySegment(const std::vector<Op>& batch, std::size_t begin, std::size_t end, std::vector<Outcome>& results) {
    std::vector<const Op*> data;
    std::vector<Outcome*> outcomes;
    for (std::size_t i = begin; i < end; ++i) {
      const OpKind kind = batch[i].kind;
      if (kind == OpKind::Write || kind == OpKind::Remove || kind == OpKind::Update) {
        data.push_back(&batch[i]);
        outcomes.push_back(&results[i]);
      }
    }
    // One transaction for the whole segment; when it fails, each operation on its own, so one
    // that cannot be stored does not take the others down with it.
    const bool together = !data.empty() && transaction(data, outcomes);
    for (std::size_t i = begin; i < end; ++i) {
      switch (batch[i].kind) {
        case OpKind::Barrier: results[i].ok = true; break;
        case OpKind::Reject: results[i].ok = false; break;
        default: results[i].ok = together || (data.size() > 1 && transaction({&batch[i]}, {&results[i]})); break;
      }
    }
  }

  // Writer thread: every row, when another connection committed since the last look.
  void readChanges(Outcome& out) {
    if (!prepare(dataVersion, "PRAGMA data_version")) return;
    sqlite3_reset(dataVersion.stmt);
    if (sqlite3_step(dataVersion.stmt) != SQLITE_ROW) {
      sqlite3_reset(dataVersion.stmt);
      return;
    }
    const std::int64_t version = sqlite3_column_int64(dataVersion.stmt, 0);
    sqlite3_reset(dataVersion.stmt);
    out.ok = true;
    if (seenDataVersion == version) return;
    if (!prepare(selectAll, "SELECT key, type, value FROM prefs")) {
      out.ok = false;
      return;
    }
    sqlite3_stmt* st = selectAll.stmt;
    sqlite3_reset(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (!k) continue;
      if (auto v = readValue(st)) {
        out.rows.emplace_back(std::string(k, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))), std::move(v));
      }
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
      out.ok = false;
      out.rows.clear();
      return;
    }
    seenDataVersion = version;
    out.allRows = true;
  }

  std::vector<Outcome> apply(const std::vector<Op>& batch) {
    std::vector<Outcome> results(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) results[i].seq = batch[i].seq;
    // A refresh sees everything issued before it committed, and nothing issued after it.
    for (std::size_t begin = 0; begin < batch.size();) {
      std::size_t end = begin;
      while (end < batch.size() && batch[end].kind != OpKind::Refresh) ++end;
      applySegment(batch, begin, end, results);
      if (end < batch.size()) readChanges(results[end++]);
      begin = end;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (!batch[i].slot) continue;
      std::lock_guard lock(batch[i].slot->mutex);
      batch[i].slot->result = results[i].ok ? Updated{true, results[i].values} : Updated{};
      batch[i].slot->ready = true;
      batch[i].slot->done.notify_all();
    }
    return results;
  }

  // Writer thread, as it ends.
  void finalizeOwnStatements() {
    for (Statement* st : {&selectOne, &copyAside, &dataVersion, &selectAll}) {
      sqlite3_finalize(std::exchange(st->stmt, nullptr));
    }
  }

  static void run(std::shared_ptr<Shared> self) {
    constexpr std::size_t kMaxOps = 512;
    constexpr std::size_t kMaxBytes = 16u << 20;
    for (;;) {
      std::vector<Op> batch;
      {
        std::unique_lock lock(self->mutex);
        self->wake.wait(lock, [&] { return self->stopping || !self->queue.empty(); });
        if (self->queue.empty()) {
          self->finalizeOwnStatements();
          return;
        }
        std::size_t bytes = 0;
        while (!self->queue.empty() && batch.size() < kMaxOps && (batch.empty() || bytes < kMaxBytes)) {
          Op& op = self->queue.front();
          if (op.value) {
            if (const auto* s = std::get_if<std::string>(op.value.get())) bytes += s->size();
          }
          batch.push_back(std::move(op));
          self->queue.pop_front();
        }
      }
      auto results = self->apply(batch);
      batch.clear();  // the values die here, not on the main thread
      postToMain([self, results = std::move(results)] { self->complete(results); });
    }
  }
};

namespace {

struct Opened {
  OpenResult result = OpenResult::Failed;
  int code = SQLITE_OK;  // what failed, with the OS error behind it (0 when none)
  int systemErrno = 0;
  sqlite3* db = nullptr;
  std::map<std::string, ValuePtr> rows;
};

// Opens the file, makes sure it holds our table, and reads every row.
Opened openDatabase(const std::string& path, const PrefsStore::Options& options) {
  Opened out;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    out.result = classify(code);
    out.code = code;
    out.systemErrno = db ? sqlite3_system_errno(db) : 0;
    // A statement of the step that failed may still be open: the connection goes once it ends.
    sqlite3_close_v2(db);
    out.db = nullptr;
    return out;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  // The first statement reads the header: a file that is not a database fails here.
  if ((rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  // FULL: a commit is synced to the log before it is reported, so it survives a crash too.
  if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
  // Capped before the table is made, so a store with no room fails to open as a full disk does.
  if (options.maxPageCount) {
    const std::string pragma = "PRAGMA max_page_count=" + std::to_string(*options.maxPageCount);
    exec(db, pragma.c_str());
  }
  {
    Statement check;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) return fail(rc);
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
    if (!verdict || std::string(verdict) != "ok") return fail(SQLITE_CORRUPT);
  }
  {
    Statement exists;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1, &exists.stmt,
                       nullptr);
    rc = sqlite3_step(exists.stmt);
    if (rc == SQLITE_DONE) {
      rc = sqlite3_exec(db,
                        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)"
                        " WITHOUT ROWID",
                        nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return fail(rc);
    } else if (rc != SQLITE_ROW) {
      return fail(rc);
    }
  }
  {
    Statement select;
    rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &select.stmt, nullptr);
    // Someone else's table of that name: not a store of ours.
    if (rc != SQLITE_OK) return fail((rc & 0xFF) == SQLITE_ERROR ? SQLITE_NOTADB : rc);
    while ((rc = sqlite3_step(select.stmt)) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
      if (!k) continue;
      std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(select.stmt, 0)));
      if (auto v = readValue(select.stmt)) out.rows[key] = std::make_shared<const PrefsStore::Value>(std::move(*v));
    }
    if (rc != SQLITE_DONE) return fail(rc);
  }
  out.result = OpenResult::Ok;
  out.db = db;
  return out;
}

// Renames the file and its log files out of the way; keeps every byte. On failure `error` holds
// the OS error of the rename.
std::optional<std::string> moveAside(const std::string& path, int& error) {
  std::string target = path + ".unreadable-" + timestampSuffix();
  for (int n = 2; g_file_test(target.c_str(), G_FILE_TEST_EXISTS); ++n) {
    target = path + ".unreadable-" + timestampSuffix() + "-" + std::to_string(n);
  }
  if (g_rename(path.c_str(), target.c_str()) != 0) {
    error = errno;
    return std::nullopt;
  }
  for (const char* side : {"-wal", "-shm"}) {
    const std::string from = path + side;
    if (g_file_test(from.c_str(), G_FILE_TEST_EXISTS)) g_rename(from.c_str(), (target + side).c_str());
  }
  return target;
}

// Whether this process (its effective ids) may write into `path`; a folder also needs search.
bool writable(const std::string& path, bool folder) {
  return faccessat(AT_FDCWD, path.c_str(), folder ? (W_OK | X_OK) : W_OK, AT_EACCESS) == 0;
}

// Why the store at `path` could not be opened, from the SQLite result code (SQLITE_CANTOPEN
// when SQLite was never reached) and the OS error behind it.
PrefsStore::OpenFailure failureOf(const std::string& path, int code, int systemErrno) {
  using Failure = PrefsStore::OpenFailure;
  const int primary = code & 0xFF;
  if (primary == SQLITE_FULL || systemErrno == ENOSPC || systemErrno == EDQUOT) return Failure::full;
  if (primary == SQLITE_READONLY || systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM) {
    return Failure::readOnly;
  }
  // SQLite does not always report the error of the open it gave up on (it retries read-only).
  gchar* dir = g_path_get_dirname(path.c_str());
  const bool folderReadOnly = g_file_test(dir, G_FILE_TEST_IS_DIR) && !writable(dir, true);
  g_free(dir);
  if (folderReadOnly) return Failure::readOnly;
  if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS) && !writable(path, false)) return Failure::readOnly;
  return Failure::other;
}

}  // namespace

std::string PrefsStore::defaultPath() {
  gchar* p = g_build_filename(g_get_user_data_dir(), build::kAppId, "prefs.sqlite3", nullptr);
  std::string out(p);
  g_free(p);
  return out;
}

PrefsStore::PrefsStore() : PrefsStore(defaultPath(), Options()) {}

PrefsStore::PrefsStore(std::string path) : PrefsStore(std::move(path), Options()) {}

PrefsStore::PrefsStore(std::string path, Options options)
    : _path(std::move(path)), _shared(std::make_shared<Shared>()) {
  gchar* dir = g_path_get_dirname(_path.c_str());
  const bool haveDir = g_mkdir_with_parents(dir, 0700) == 0;
  const int dirError = errno;
  g_free(dir);
  if (!haveDir) {
    g_debug("preference store unusable: cannot create the folder of %s", _path.c_str());
    _openFailure = failureOf(_path, SQLITE_CANTOPEN, dirError);
    return;
  }

  Opened opened = openDatabase(_path, options);
  OpenState state = OpenState::Opened;
  if (opened.result == OpenResult::NotADatabase) {
    int moveError = 0;
    auto moved = moveAside(_path, moveError);
    if (!moved) {
      g_debug("preference store unusable: %s is no database and cannot be moved aside", _path.c_str());
      _openFailure = failureOf(_path, SQLITE_CANTOPEN, moveError);
      return;
    }
    g_debug("preference store %s is no database; moved aside to %s", _path.c_str(), moved->c_str());
    _movedAside = *moved;
    opened = openDatabase(_path, options);
    state = OpenState::Recovered;
  }
  if (opened.result != OpenResult::Ok) {
    g_debug("preference store unusable: %s cannot be opened (%s)", _path.c_str(), sqlite3_errstr(opened.code));
    _openFailure = failureOf(_path, opened.code, opened.systemErrno);
    return;
  }

  Shared& s = *_shared;
  s.db = opened.db;
  s.snapshot = opened.rows;
  s.committed = std::move(opened.rows);
  if (sqlite3_prepare_v3(s.db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                         SQLITE_PREPARE_PERSISTENT, &s.upsert.stmt, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(s.db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.erase.stmt,
                         nullptr) != SQLITE_OK) {
    g_debug("preference store unusable: %s", sqlite3_errmsg(s.db));
    _shared = std::make_shared<Shared>();
    return;
  }
  _openState = state;
  _openFailure = OpenFailure::none;
  s.writer = std::thread(&Shared::run, _shared);
}

PrefsStore::~PrefsStore() {
  if (!_shared->writer.joinable()) return;
  {
    std::lock_guard lock(_shared->mutex);
    _shared->stopping = true;
  }
  _shared->wake.notify_all();
  _shared->writer.join();
  // Closing the last connection checkpoints the log into the main file.
  sqlite3_finalize(std::exchange(_shared->upsert.stmt, nullptr));
  sqlite3_finalize(std::exchange(_shared->erase.stmt, nullptr));
  sqlite3_close(std::exchange(_shared->db, nullptr));
}

namespace {

template <class T>
std::optional<T> typed(const std::map<std::string, ValuePtr>& m, const std::string& key) {
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  if (const T* v = std::get_if<T>(it->second.get())) return *v;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PrefsStore::getString(const std::string& key) const {
  return typed<std::string>(_shared->snapshot, key);
}
std::optional<std::int64_t> PrefsStore::getInt(const std::string& key) const {
  return typed<std::int64_t>(_shared->snapshot, key);
}
std::optional<bool> PrefsStore::getBool(const std::string& key) const { return typed<bool>(_shared->snapshot, key); }
std::optional<double> PrefsStore::getDouble(const std::string& key) const {
  return typed<double>(_shared->snapshot, key);
}
std::optional<PrefsStore::StringList> PrefsStore::getStringList(const std::string& key) const {
  return typed<StringList>(_shared->snapshot, key);
}
std::optional<PrefsStore::Value> PrefsStore::get(const std::string& key) const {
  auto it = _shared->snapshot.find(key);
  if (it == _shared->snapshot.end()) return std::nullopt;
  return *it->second;
}
bool PrefsStore::contains(const std::string& key) const { return _shared->snapshot.count(key) > 0; }

std::vector<std::string> PrefsStore::keys() const {
  std::vector<std::string> out;
  out.reserve(_shared->snapshot.size());
  for (const auto& [k, v] : _shared->snapshot) out.push_back(k);
  return out;
}

Future<bool> PrefsStore::write(const std::string& key, Value value) {
  if (const double* d = std::get_if<double>(&value); d && std::isnan(*d)) {
    return issue(key, std::nullopt, Ordered::refuse);  // refused, in order with the rest
  }
  return issue(key, std::move(value), Ordered::none);
}

Future<bool> PrefsStore::remove(const std::string& key) { return issue(key, std::nullopt, Ordered::none); }

Future<bool> PrefsStore::flush() { return issue(std::string(), std::nullopt, Ordered::flush); }

Future<bool> PrefsStore::issue(const std::string& key, std::optional<Value> value, Ordered ordered) {
  Shared& s = *_shared;
  const std::uint64_t seq = s.nextSeq++;
  Op op;
  op.seq = seq;
  op.key = key;
  if (ordered != Ordered::none) {
    op.kind = ordered == Ordered::flush ? OpKind::Barrier : OpKind::Reject;
  } else if (value) {
    op.kind = OpKind::Write;
    op.value = std::make_shared<const Value>(std::move(*value));
    s.snapshot[key] = op.value;
    s.latest[key] = seq;
  } else {
    op.kind = OpKind::Remove;
    s.snapshot.erase(key);
    s.latest[key] = seq;
  }
  Future<bool> f = s.pending.emplace(seq, Shared::Pending{key, op.kind, op.value, Promise<bool>(), {}, {}})
                       .first->second.promise.future();
  if (!s.writer.joinable()) {
    // No store behind us: fail through the main queue, so completions keep issue order and a
    // failed write shows the stored (absent) value again.
    postToMain([shared = _shared, seq] { shared->complete({Outcome{seq, false, {}, {}, false}}); });
    return f;
  }
  {
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(op));
  }
  s.wake.notify_one();
  return f;
}

Future<PrefsStore::Updated> PrefsStore::update(std::vector<std::string> keys, UpdateFn fn) {
  return issueUpdate(std::move(keys), std::move(fn), nullptr);
}

PrefsStore::Updated PrefsStore::updateAndWait(std::vector<std::string> keys, UpdateFn fn) {
  auto slot = std::make_shared<Slot>();
  issueUpdate(std::move(keys), std::move(fn), slot);
  std::unique_lock lock(slot->mutex);
  slot->done.wait(lock, [&] { return slot->ready; });
  return slot->result;
}

Future<PrefsStore::Updated> PrefsStore::issueUpdate(std::vector<std::string> keys, UpdateFn fn,
                                                    std::shared_ptr<Slot> slot) {
  Shared& s = *_shared;
  const std::uint64_t seq = s.nextSeq++;
  Shared::Pending& p = s.pending.emplace(seq, Shared::Pending{std::string(), OpKind::Update, nullptr, Promise<bool>(), {}, {}})
                           .first->second;
  p.updated.emplace();
  Future<Updated> f = p.updated->future();
  if (!s.writer.joinable()) {
    if (slot) slot->ready = true;  // fails at once: nothing to wait for
    postToMain([shared = _shared, seq] { shared->complete({Outcome{seq, false, {}, {}, false}}); });
    return f;
  }
  Op op;
  op.seq = seq;
  op.kind = OpKind::Update;
  op.keys = std::move(keys);
  op.fn = std::move(fn);
  op.slot = std::move(slot);
  {
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(op));
  }
  s.wake.notify_one();
  return f;
}

Future<std::vector<std::string>> PrefsStore::refresh() {
  Shared& s = *_shared;
  const std::uint64_t seq = s.nextSeq++;
  Shared::Pending& p = s.pending.emplace(seq, Shared::Pending{std::string(), OpKind::Refresh, nullptr, Promise<bool>(), {}, {}})
                           .first->second;
  p.refreshed.emplace();
  Future<std::vector<std::string>> f = p.refreshed->future();
  if (!s.writer.joinable()) {
    postToMain([shared = _shared, seq] { shared->complete({Outcome{seq, false, {}, {}, false}}); });
    return f;
  }
  Op op;
  op.seq = seq;
  op.kind = OpKind::Refresh;
  {
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(op));
  }
  s.wake.notify_one();
  return f;
}

}  // namespace cv
