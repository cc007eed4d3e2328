// Preference store: typed values, order of writes, failures that keep the stored value,
// crash safety under SIGKILL, and recovery from a file that is not a database.
#include "platform/prefs_store.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "build_config.h"
#include "support/fixtures.h"
#include "support/pump_until.h"

// Runs PrefsStore against real SQLite files in a temporary folder made anew for each test, with
// raw SQLite connections beside it to plant rows, hold locks and look at what reached the disk.
// Writes return futures that complete while the GLib main loop runs, so a test must wait through
// the pump helpers before it reads a result. Reads made before that see the issued value, and
// after a failure the stored one. For the kill test the binary starts itself again as a writer
// process, which logs what was acknowledged. Tests on read-only files fork and give up root first,
// as root ignores permission bits.
extern char** environ;

namespace cv {
namespace {

namespace fs = std::filesystem;
using test::pumpUntil;
using test::waitFor;
using Value = PrefsStore::Value;

// ---- the child process of the kill test -------------------------------------------------
// Started as this same binary with CV_PREFS_KILL_CHILD set: writes without end, logging every
// acknowledged write as "<key> <n>", until the parent kills it.

std::string killValue(std::uint64_t n) {
  // Sizes up to ~24 KB, so a kill often lands inside a multi-page commit.
  return "v" + std::to_string(n) + ":" + std::string((n * 7919) % 24000, static_cast<char>('a' + n % 26));
}

// Writes numbered values from base upward and never returns. The exit codes tell the parent what
// went wrong if it was not the kill: 3 for a store or log that did not open, 4 for a failed write,
// 5 for a failed log line.
[[noreturn]] void runKillChild(const char* path, const char* logPath, std::uint64_t base) {
  PrefsStore store(path);
  // Lines go out through plain write calls with no buffer in the process, so a line once written
  // survives the SIGKILL.
  const int log = open(logPath, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (!store.usable() || log < 0) _exit(3);
  // The completion callbacks hold a reference to this counter. That works because the function
  // never returns, so the variable outlives them.
  int inFlight = 0;
  for (std::uint64_t n = base;; ) {
    // Keeps up to 24 writes pending, so the kill has unfinished work to interrupt.
    while (inFlight < 24) {
      // Seven keys in rotation mean that up to 24 pending writes overwrite the same keys several
      // times, which makes the order of commits matter.
      const std::string key = "k" + std::to_string(n % 7);
      store.write(key, killValue(n)).onComplete([key, n, log, &inFlight](const Future<bool>& f) {
        --inFlight;
        if (!f.value()) _exit(4);
        // Logged only after the store reported success. The log can therefore lag behind the
        // database but never run ahead of it, and the parent's check depends on that.
        const std::string line = key + " " + std::to_string(n) + "\n";
        if (::write(log, line.data(), line.size()) < 0) _exit(5);
      });
      ++inFlight;
      ++n;
    }
    // Blocks until the main context has something to dispatch. Without this call the completions
    // would not run and the count would stay at 24.
    g_main_context_iteration(nullptr, TRUE);
  }
}

// Initialised before main, so a process started as the writer enters its loop here and never
// reaches the test runner. In a normal run the variable is unset and this is simply false.
const bool kIsKillChild = [] {
  if (const char* path = std::getenv("CV_PREFS_KILL_CHILD")) {
    // The three variables belong together: the log path and the base are used without a null
    // check, so whoever sets the first must set the others.
    runKillChild(path, std::getenv("CV_PREFS_KILL_LOG"), std::stoull(std::getenv("CV_PREFS_KILL_BASE")));
  }
  return false;
}();

// ---- fixture ------------------------------------------------------------------------------

class PrefsStoreTest : public ::testing::Test {
 protected:
  // The store's path lies in a "data" subfolder that is not created here, so opening a store must
  // make it. Tests that put a file there themselves create the folder first.
  void SetUp() override {
    gchar* dir = g_dir_make_tmp("cv-prefs-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    _dir = dir;
    // GLib allocated the name, and the string above holds its own copy by now.
    g_free(dir);
    _path = (fs::path(_dir) / "data" / "prefs.sqlite3").string();
  }
  void TearDown() override {
    std::error_code ec;
    // Access to the top folder is restored before the removal, and the error code overloads keep a
    // failed cleanup from throwing.
    fs::permissions(_dir, fs::perms::all, ec);
    fs::remove_all(_dir, ec);
  }

  // Pumps the main loop until the future is ready. A timeout returns false like a failed write,
  // but it also records a test failure, so EXPECT_FALSE(await(...)) cannot pass on a write that
  // never finished.
  static bool await(const Future<bool>& f) {
    EXPECT_TRUE(waitFor(f));
    return f.isReady() && f.value();
  }

  std::string _dir;
  std::string _path;
};

// Runs SQL on a connection of its own and joins the first column of all result rows. An error
// yields whatever was collected so far, usually an empty string, so a statement that inserts rows
// fails silently and shows up only in later checks.
std::string sqlText(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  std::string out;
  // Opened without the create flag, so a missing file is not brought into being by looking at it.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql,
        [](void* o, int n, char** cols, char**) {
          if (n > 0 && cols[0]) *static_cast<std::string*>(o) += cols[0];
          return 0;
        },
        &out, nullptr);
  }
  // SQLite hands out a handle even when most opens fail, and it has to be closed in that case too;
  // closing null does nothing.
  sqlite3_close(db);
  return out;
}

// Reads a key back through the getter of the value's own type.
std::optional<Value> readAs(const PrefsStore& s, const std::string& key, std::size_t typeIndex) {
  // The numbers follow the order of the alternatives in Value: string, 64-bit integer, bool,
  // double, string list. Reordering the variant means reordering these cases.
  switch (typeIndex) {
    case 0: if (auto v = s.getString(key)) return Value(*v); break;
    case 1: if (auto v = s.getInt(key)) return Value(*v); break;
    case 2: if (auto v = s.getBool(key)) return Value(*v); break;
    case 3: if (auto v = s.getDouble(key)) return Value(*v); break;
    case 4: if (auto v = s.getStringList(key)) return Value(*v); break;
  }
  return std::nullopt;
}

// Values at the edges of each type: quotes and SQL in a string, a NUL byte inside one, both
// integer limits, the smallest positive double, an infinity and empty strings and lists. NaN is
// left out because the store refuses it, which another test covers.
const std::vector<std::pair<std::string, Value>>& typedCases() {
  static const std::vector<std::pair<std::string, Value>> cases = {
      {"text", Value(std::string("Grace \"and\" 'peace' ; DROP TABLE prefs; --"))},
      {"empty text", Value(std::string())},
      {"unicode \xF0\x9F\x99\x8F", Value(std::string("Mwari \xC3\xA9 \xF0\x9F\x93\x96 e\xCC\x81"))},
      {"nul inside", Value(std::string("a\0b", 3))},
      {"int max", Value(std::numeric_limits<std::int64_t>::max())},
      {"int min", Value(std::numeric_limits<std::int64_t>::min())},
      {"zero", Value(std::int64_t{0})},
      {"true", Value(true)},
      {"false", Value(false)},
      {"scale", Value(1.15)},
      {"tiny", Value(5e-324)},
      {"infinite", Value(-std::numeric_limits<double>::infinity())},
      {"list", Value(PrefsStore::StringList{"one", "", "t,w\"o", "\xE2\x80\x94"})},
      {"empty list", Value(PrefsStore::StringList{})},
  };
  return cases;
}

TEST_F(PrefsStoreTest, TypedValuesRoundTripBeforeAndAfterReopen) {
  {
    PrefsStore store(_path);
    ASSERT_EQ(store.openState(), PrefsStore::OpenState::Opened);
    std::vector<Future<bool>> writes;
    // All writes are issued before any is awaited, so the reads that follow cannot depend on a
    // finished commit.
    for (const auto& [key, value] : typedCases()) writes.push_back(store.write(key, value));
    // Reads right after issuing see the new values.
    for (const auto& [key, value] : typedCases()) {
      EXPECT_EQ(readAs(store, key, value.index()), value) << key;
    }
    for (const auto& w : writes) EXPECT_TRUE(await(w));
  }
  // The first store is gone when its block ends, so these values can only come from the file.
  PrefsStore reopened(_path);
  for (const auto& [key, value] : typedCases()) {
    EXPECT_EQ(readAs(reopened, key, value.index()), value) << key;
  }
}

TEST_F(PrefsStoreTest, ValueOfAnotherTypeReadsAsAbsent) {
  {
    PrefsStore store(_path);
    for (const auto& [key, value] : typedCases()) store.write(key, value);
    // The futures of the single writes are dropped; the flush stands for all of them, as it
    // completes after what was issued before it.
    ASSERT_TRUE(await(store.flush()));
  }
  // Rows whose value does not fit their type, as another program or an old build might leave.
  sqlText(_path, "INSERT INTO prefs VALUES ('bad int', 'int', 'abc'), ('bad list', 'stringList', '[1,2]'),"
                 " ('bad json', 'stringList', '[\"x\"'), ('odd type', 'color', 'red')");
  // Opened after the rows were inserted, so it meets them while reading the file.
  PrefsStore store(_path);
  for (const auto& [key, value] : typedCases()) {
    // Each of the 14 keys is tried with the four getters of the other types, which rules out
    // conversions such as true read as 1 or an integer read as a double.
    for (std::size_t t = 0; t < 5; ++t) {
      if (t == value.index()) continue;
      EXPECT_EQ(readAs(store, key, t), std::nullopt) << key << " read as type " << t;
    }
  }
  // A row whose content does not fit its type, or whose type is unknown, reads as absent through
  // all five getters and does not stop the store from opening.
  for (const char* key : {"bad int", "bad list", "bad json", "odd type"}) {
    for (std::size_t t = 0; t < 5; ++t) EXPECT_EQ(readAs(store, key, t), std::nullopt) << key;
  }
  EXPECT_EQ(store.getString("missing"), std::nullopt);
}

TEST_F(PrefsStoreTest, KeysListEveryKeyAndRemovalsPersist) {
  {
    PrefsStore store(_path);
    store.write("favHymnal_cis", PrefsStore::StringList{"1"});
    store.write("favHymnal_new", PrefsStore::StringList{"2"});
    store.write("themeMode", "dark");
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"favHymnal_cis", "favHymnal_new", "themeMode"}));
    auto removed = store.remove("favHymnal_cis");
    // Checked before the future is awaited: a removal, like a write, shows in reads at once.
    EXPECT_FALSE(store.contains("favHymnal_cis"));
    EXPECT_TRUE(await(removed));
    // Removing a key that does not exist counts as success.
    EXPECT_TRUE(await(store.remove("never stored")));
  }
  PrefsStore reopened(_path);
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"favHymnal_new", "themeMode"}));
}

TEST_F(PrefsStoreTest, ThousandBackToBackWritesCompleteInOrderAndKeepTheLast) {
  {
    PrefsStore store(_path);
    std::vector<int> completed;
    for (int i = 0; i < 1000; ++i) {
      // Only successes are recorded, so one failed write would keep the count below 1000 and let
      // the wait below run out.
      store.write("highlights", "{\"v\":" + std::to_string(i) + "}").onComplete([&completed, i](const Future<bool>& f) {
        if (f.value()) completed.push_back(i);
      });
    }
    EXPECT_EQ(store.getString("highlights"), "{\"v\":999}");
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 1000; }));
    // The n-th completion must belong to the n-th write. Merging writes to the same key is allowed
    // only if each future still completes, and in this order.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(completed[i], i) << "completions out of issue order";
  }
  PrefsStore reopened(_path);
  EXPECT_EQ(reopened.getString("highlights"), "{\"v\":999}");
}

TEST_F(PrefsStoreTest, FullStoreFailsTheWriteAndKeepsThePreviousValue) {
  {
    // Seeded without the cap, so the old value is in the file before the limited store opens it.
    PrefsStore seed(_path);
    ASSERT_TRUE(await(seed.write("notesRich", "before")));
  }
  const std::string huge(1 << 20, 'x');
  {
    PrefsStore::Options capped;
    // With pages of 4096 bytes, SQLite's usual size, 16 pages make 64 KB.
    capped.maxPageCount = 16;  // far below the 1 MB value
    PrefsStore store(_path, capped);
    ASSERT_EQ(store.getString("notesRich"), "before");

    auto failed = store.write("notesRich", huge);
    // Compares sizes instead of contents so that a failure does not print a megabyte.
    EXPECT_EQ(store.getString("notesRich")->size(), huge.size()) << "reads see the issued value at once";
    EXPECT_FALSE(await(failed));
    EXPECT_EQ(store.getString("notesRich"), "before") << "after the failure, reads show what is stored";

    // A failed write does not stop the others, in the same batch or after it.
    auto big = store.write("notesRich", huge);
    // Issued for the same key before the failure of the big write is known. When that failure
    // arrives, the store must not put "before" back over this newer value.
    auto small = store.write("notesRich", "after");
    auto other = store.write("folders", "[]");
    EXPECT_FALSE(await(big));
    EXPECT_TRUE(await(small));
    EXPECT_TRUE(await(other));
    EXPECT_EQ(store.getString("notesRich"), "after") << "a failure must not hide a later successful write";
    // NaN is refused as a value, and the key must not appear as if it had been written.
    EXPECT_FALSE(await(store.write("textScale", std::nan(""))));
    EXPECT_FALSE(store.contains("textScale"));
    EXPECT_FALSE(await(store.write("", std::nan("")))) << "a refused write is never a flush";
  }
  EXPECT_EQ(sqlText(_path, "PRAGMA integrity_check"), "ok");
  PrefsStore reopened(_path);
  EXPECT_EQ(reopened.getString("notesRich"), "after");
  EXPECT_EQ(reopened.getString("folders"), "[]");
}

TEST_F(PrefsStoreTest, LockedFileFailsTheWriteUntilTheLockIsGone) {
  PrefsStore::Options impatient;
  // Shortens SQLite's wait for a lock, so the write that is meant to fail does so quickly.
  impatient.busyTimeoutMs = 50;
  PrefsStore store(_path, impatient);
  ASSERT_TRUE(await(store.write("readingHistory", "before")));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(_path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock right away; a plain BEGIN would wait for its first
  // statement and leave the file free.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(await(store.write("readingHistory", "during")));
  EXPECT_EQ(store.getString("readingHistory"), "before");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The same store must recover by itself once the lock is released, without being reopened.
  EXPECT_TRUE(await(store.write("readingHistory", "after")));
  // Reads the file through another connection, so the value cannot come from the store's memory.
  EXPECT_EQ(sqlText(_path, "SELECT value FROM prefs WHERE key = 'readingHistory'"), "after");
}

// Opens the store read-only (as another user when we are root, since root may write any file),
// tries a write and reports through the exit code: 0 when the write failed and the old value
// was still read before and after.
int readOnlyAttempt(const std::string& path) {
  PrefsStore store(path);
  // The codes tell the cases apart: 10 when the old value could not be read, 11 when the write
  // succeeded or never finished, 12 when the failed write still changed what is read.
  if (store.getString("highlights") != "before") return 10;
  auto f = store.write("highlights", "after");
  if (!waitFor(f) || f.value()) return 11;
  if (store.getString("highlights") != "before") return 12;
  return 0;
}

TEST_F(PrefsStoreTest, ReadOnlyFileFailsTheWriteAndKeepsThePreviousValue) {
  {
    PrefsStore seed(_path);
    ASSERT_TRUE(await(seed.write("highlights", "before")));
  }
  const std::string dataDir = fs::path(_path).parent_path().string();
  ASSERT_EQ(chmod(_path.c_str(), 0444), 0);
  if (geteuid() == 0) {
    // The file stays root's and read-only; the folder belongs to "nobody" so the log files can be made.
    ASSERT_EQ(chmod(_dir.c_str(), 0755), 0);
    ASSERT_EQ(chown(dataDir.c_str(), 65534, 65534), 0);
    // The seeding store is already closed here. That matters because an SQLite connection must not
    // be carried across a fork; the child opens its own.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group goes first, since a process that has given up root may no longer change it.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(20);
      // _exit leaves without running the test runner's exit code or TearDown in the child, which
      // would remove the folder under the parent.
      _exit(readOnlyAttempt(_path));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  } else {
    EXPECT_EQ(readOnlyAttempt(_path), 0);
  }
  // The file is made writable again before the last open, so that open checks the stored value and
  // not the permissions.
  chmod(_path.c_str(), 0644);
  PrefsStore reopened(_path);
  EXPECT_EQ(reopened.getString("highlights"), "before");
}

TEST_F(PrefsStoreTest, KilledWriterKeepsEveryAcknowledgedWrite) {
  // A fixed seed repeats the same series of delays in each run, though the exact point of the kill
  // still depends on scheduling.
  std::mt19937 rng(20240611);
  const std::string log = _dir + "/acked.log";
  fs::create_directories(fs::path(_path).parent_path());
  // All rounds use the same database, so each one after the first begins with what the previous
  // kill left behind.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The log is removed so that the wait below sees this round's first line and not one from the
    // round before.
    fs::remove(log);
    // Rounds start a billion apart, so numbers keep rising across rounds and a larger number means
    // a later write.
    const std::string base = std::to_string(std::uint64_t(round) * 1'000'000'000ull);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("CV_PREFS_KILL_CHILD=" + _path);
    env.push_back("CV_PREFS_KILL_LOG=" + log);
    env.push_back("CV_PREFS_KILL_BASE=" + base);
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    // The pointers reach into the strings of env, so all variables must be added before this loop;
    // a vector that grew afterwards could move them.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()), 0);

    // Let it acknowledge something, then kill it at a random moment.
    const bool started = pumpUntil([&] { return fs::exists(log) && fs::file_size(log) > 0; });
    // Up to 150 ms after the first logged write, so the kill lands at different points of the
    // work.
    if (started) g_usleep(std::uniform_int_distribution<int>(0, 150'000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Checked only after the kill and the wait, so an early end of the test leaves no writer
    // process behind.
    ASSERT_TRUE(started) << "the child never acknowledged a write";
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited by itself with " << WEXITSTATUS(status);

    std::map<std::string, std::uint64_t> acked;
    std::ifstream in(log);
    std::string key;
    std::uint64_t n = 0;
    std::size_t lines = 0;
    while (in >> key >> n) {
      // Keeps the highest acknowledged number for each key; a key seen for the first time starts
      // from 0.
      acked[key] = std::max(acked[key], n);
      ++lines;
    }
    ASSERT_GT(lines, 0u);

    // This is the first open after the kill, so SQLite does its own crash recovery here before it
    // checks the pages.
    ASSERT_EQ(sqlText(_path, "PRAGMA integrity_check"), "ok");
    PrefsStore store(_path);
    ASSERT_EQ(store.openState(), PrefsStore::OpenState::Opened);
    for (const auto& [k, last] : acked) {
      auto stored = store.getString(k);
      ASSERT_TRUE(stored) << k << " lost";
      // Takes the digits between the "v" and the colon: in "v123:" the colon is at 4, so substr(1,
      // 3) gives 123.
      const std::uint64_t got = std::stoull(stored->substr(1, stored->find(':') - 1));
      // A larger number is fine, as a commit may have finished just before the kill without
      // reaching the log.
      EXPECT_GE(got, last) << k << " holds a value older than an acknowledged write";
      // The value can be rebuilt from its number, so the whole text is checked. For 12 the filler
      // is 12 * 7919 % 24000 = 23028 letters "m".
      EXPECT_EQ(*stored, killValue(got)) << k << " holds a half-written value";
    }
  }
}

TEST_F(PrefsStoreTest, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
  fs::create_directories(fs::path(_path).parent_path());
  std::string garbage = "{\"highlights\": this is not a database}\n";
  // 131 is odd, so the products run through all 256 byte values before they repeat; the bytes kept
  // aside can thus be compared for any kind of change.
  for (int i = 0; i < 2000; ++i) garbage.push_back(static_cast<char>((i * 131) & 0xFF));
  {
    std::ofstream out(_path, std::ios::binary);
    out << garbage;
  }
  {
    PrefsStore store(_path);
    // Recovered, not Opened, lets a caller see that the earlier data is not in this store.
    ASSERT_EQ(store.openState(), PrefsStore::OpenState::Recovered);
    ASSERT_FALSE(store.movedAsidePath().empty());
    EXPECT_EQ(store.openFailure(), PrefsStore::OpenFailure::none);
    EXPECT_EQ(test::readFile(store.movedAsidePath()), garbage) << "the unreadable bytes must be kept";
    EXPECT_TRUE(store.keys().empty());
    EXPECT_TRUE(await(store.write("themeMode", "dark")));
  }
  PrefsStore reopened(_path);
  // The fresh file is an ordinary database, so the recovery does not repeat at the next start.
  EXPECT_EQ(reopened.openState(), PrefsStore::OpenState::Opened);
  EXPECT_EQ(reopened.getString("themeMode"), "dark");
}

TEST_F(PrefsStoreTest, StoreThatCannotBeOpenedWorksInMemoryAndFailsEveryWrite) {
  // The parent folder is a plain file, so no folder can be made there (not even by root).
  { std::ofstream(_dir + "/blocker") << "x"; }
  // The path runs through a plain file, so the store can neither create its folder nor its
  // database.
  PrefsStore store(_dir + "/blocker/prefs.sqlite3");
  EXPECT_EQ(store.openState(), PrefsStore::OpenState::Unusable);
  EXPECT_FALSE(store.usable());
  auto first = store.write("highlights", "{}");
  auto second = store.remove("folders");
  // The futures must complete with false; if they stayed pending, callers would wait for a result
  // that never comes.
  EXPECT_FALSE(await(first));
  EXPECT_FALSE(await(second));
  EXPECT_FALSE(await(store.flush()));
  // The issued value is withdrawn once the write has failed, just as in a store that opened.
  EXPECT_EQ(store.getString("highlights"), std::nullopt);
}

// An update that adds one to the int under "n" (absent: 0).
PrefsStore::UpdateFn increment() {
  // Works on the rows handed in, one for each key asked for and in that order, and returns one
  // change for each. A missing value or one that is not an integer counts as 0.
  return [](const std::vector<PrefsStore::Stored>& rows) {
    const std::int64_t* n = rows[0].value ? std::get_if<std::int64_t>(&*rows[0].value) : nullptr;
    return std::vector<PrefsStore::Change>{PrefsStore::Change::write(Value((n ? *n : 0) + 1))};
  };
}

TEST_F(PrefsStoreTest, UpdateChangesWhatIsStoredNowAndRefreshShowsOtherConnectionsCommits) {
  PrefsStore first(_path);
  PrefsStore second(_path);
  ASSERT_TRUE(await(first.write("n", Value(std::int64_t{5}))));
  // The second store read the file when it opened and does not notice the commit by itself.
  EXPECT_EQ(second.getInt("n"), std::nullopt) << "second read the file before the write";

  // Second still believes "n" is absent, so an update based on its own memory would store 1.
  // Reading inside the transaction finds 5 and stores 6.
  auto updated = second.update({"n"}, increment());
  ASSERT_TRUE(waitFor(updated));
  ASSERT_TRUE(updated.value().ok);
  EXPECT_EQ(updated.value().values, (std::vector<std::optional<Value>>{Value(std::int64_t{6})}))
      << "the transaction read the other connection's commit";
  EXPECT_EQ(second.getInt("n"), 6);

  // The blocking form returns the result directly, so no pumping is needed here.
  EXPECT_EQ(second.updateAndWait({"n"}, increment()).values.at(0), Value(std::int64_t{7}));

  auto seen = first.refresh();
  ASSERT_TRUE(waitFor(seen));
  // A refresh reports the keys whose values changed, here by the two updates made through the
  // second store.
  EXPECT_EQ(seen.value(), (std::vector<std::string>{"n"}));
  EXPECT_EQ(first.getInt("n"), 7);
  auto again = first.refresh();
  ASSERT_TRUE(waitFor(again));
  EXPECT_TRUE(again.value().empty()) << "no commit by another connection since";
  // Brings the second store level with the file, so that the next refresh can be tested for its
  // own write alone.
  auto own = second.refresh();
  ASSERT_TRUE(waitFor(own));
  second.write("mine", "x");
  auto afterOwn = second.refresh();
  ASSERT_TRUE(waitFor(afterOwn));
  EXPECT_TRUE(afterOwn.value().empty()) << "its own writes are known already";
}

TEST_F(PrefsStoreTest, FailedUpdateChangesNothingAndReportsNotOk) {
  PrefsStore store(_path);
  ASSERT_TRUE(await(store.write("a", "before")));
  struct Case {
    const char* name;
    PrefsStore::UpdateFn fn;
  };
  // Each function fails in another way while two keys are being changed; the result must be all or
  // nothing.
  const std::vector<Case> cases = {
      {"a NaN in the second change",
       [](const std::vector<PrefsStore::Stored>&) {
         // The first change is valid on its own. It must not be stored when the second is refused.
         return std::vector<PrefsStore::Change>{PrefsStore::Change::write(Value(std::string("after"))),
                                                PrefsStore::Change::write(Value(std::nan("")))};
       }},
      {"a throw", [](const std::vector<PrefsStore::Stored>&) -> std::vector<PrefsStore::Change> {
         // The exception must end as a result that is not ok and must not escape through the main
         // loop.
         throw std::runtime_error("no");
       }},
      {"too few changes",
       [](const std::vector<PrefsStore::Stored>&) {
         // Two keys were asked for and one change comes back. Applying it would delete "a", which
         // the check below rules out.
         return std::vector<PrefsStore::Change>{PrefsStore::Change::remove()};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = store.update({"a", "b"}, c.fn);
    ASSERT_TRUE(waitFor(f));
    EXPECT_FALSE(f.value().ok);
    EXPECT_EQ(store.getString("a"), "before");
    EXPECT_FALSE(store.contains("b"));
  }
  // A locked file fails the update too, and a later one goes through.
  PrefsStore::Options impatient;
  impatient.busyTimeoutMs = 50;
  PrefsStore locked(_path, impatient);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(_path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is held by the raw connection, so after its 50 ms timeout the store gives up and
  // reports failure instead of blocking.
  EXPECT_FALSE(locked.updateAndWait({"n"}, increment()).ok);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(locked.updateAndWait({"n"}, increment()).ok);
  // The failed attempt left nothing behind: "n" was absent, so the one successful increment gives
  // 1.
  EXPECT_EQ(sqlText(_path, "SELECT value FROM prefs WHERE key = 'n'"), "1");
  EXPECT_EQ(sqlText(_path, "SELECT value FROM prefs WHERE key = 'a'"), "before");
}

TEST_F(PrefsStoreTest, UpdateKeepsAnUnreadableRowAsideOnceAsStored) {
  {
    PrefsStore seed(_path);
    // The seed store creates the table, without which the raw INSERT below would have nothing to
    // insert into.
    ASSERT_TRUE(await(seed.flush()));
  }
  sqlText(_path, "INSERT INTO prefs VALUES ('odd', 'color', 'red')");
  PrefsStore store(_path);
  auto replace = [](const char* text) {
    return [text](const std::vector<PrefsStore::Stored>& rows) {
      // Passes on whether the row exists at all, which for an unreadable row is not the same as
      // having a value.
      return std::vector<PrefsStore::Change>{PrefsStore::Change::write(Value(std::string(text)), rows[0].present)};
    };
  };
  auto first = store.update({"odd"}, replace("one"));
  ASSERT_TRUE(waitFor(first));
  ASSERT_TRUE(first.value().ok);
  // Makes the row unreadable a second time behind the store's back, now with "blue" in place of
  // "red".
  sqlText(_path, "UPDATE prefs SET type = 'color', value = 'blue' WHERE key = 'odd'");
  auto second = store.update({"odd"}, replace("two"));
  ASSERT_TRUE(waitFor(second));
  ASSERT_TRUE(second.value().ok);
  // The copy under "unreadable:odd" is written once. Had the second update replaced it, this would
  // read "color blue".
  EXPECT_EQ(sqlText(_path, "SELECT type || ' ' || value FROM prefs WHERE key = 'unreadable:odd'"), "color red")
      << "the first unreadable row is kept, type and bytes as they were";
  EXPECT_EQ(sqlText(_path, "SELECT value FROM prefs WHERE key = 'odd'"), "two");
}

// Opens `path` as a user without root's right to write anywhere ("nobody" in a child process
// when we are root) and reports the open through the exit code: 0 when it found the store
// unusable for a read-only folder.
int readOnlyFolderOpen(const std::string& path) {
  PrefsStore store(path);
  // Code 10 means the store opened after all or recovered; 11 means it failed but gave another
  // reason than a read-only folder.
  if (store.openState() != PrefsStore::OpenState::Unusable) return 10;
  if (store.openFailure() != PrefsStore::OpenFailure::readOnly) return 11;
  return 0;
}

TEST_F(PrefsStoreTest, StoreThatCannotBeOpenedSaysWhy) {
  using Failure = PrefsStore::OpenFailure;
  // A full disk: the cap leaves no page for the table of a new store.
  {
    PrefsStore::Options noRoom;
    // One page is the least a database can have, and a table needs a page of its own.
    noRoom.maxPageCount = 1;
    PrefsStore store(_path, noRoom);
    EXPECT_EQ(store.openState(), PrefsStore::OpenState::Unusable);
    EXPECT_EQ(store.openFailure(), Failure::full);
  }
  // A folder that cannot be made, as the parent is a plain file.
  {
    { std::ofstream(_dir + "/blocker") << "x"; }
    PrefsStore store(_dir + "/blocker/prefs.sqlite3");
    EXPECT_EQ(store.openFailure(), Failure::other);
  }
  // A store that opened, fresh or recovered, has no failure.
  {
    PrefsStore fresh(_path);
    EXPECT_EQ(fresh.openFailure(), Failure::none);
  }
  // A read-only data folder, with no file yet and with one that is not a database (which
  // cannot be moved aside there).
  for (const bool garbage : {false, true}) {
    SCOPED_TRACE(garbage ? "unreadable file" : "no file");
    const std::string folder = _dir + (garbage ? "/ro-garbage" : "/ro-empty");
    const std::string path = folder + "/prefs.sqlite3";
    fs::create_directories(folder);
    if (garbage) std::ofstream(path) << "not a database";
    // The temporary folder is created for its owner alone, so the other user needs this to get
    // through to the folder inside.
    ASSERT_EQ(chmod(_dir.c_str(), 0755), 0);
    // Reading and entering stay allowed while creating, renaming and deleting files do not.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    if (geteuid() == 0) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(20);
        _exit(readOnlyFolderOpen(path));
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
      EXPECT_EQ(readOnlyFolderOpen(path), 0);
    }
    // TearDown restores only the top folder, so this one must become writable again here or its
    // file could not be removed.
    chmod(folder.c_str(), 0755);
    if (garbage) {
      EXPECT_EQ(test::readFile(path), "not a database") << "the file stays where it was";
    }
  }
}

TEST_F(PrefsStoreTest, DefaultPathIsUnderTheUserDataFolder) {
  // Only the path is compared; no store is opened there, so the test does not touch the user's
  // real data.
  const std::string expected =
      (fs::path(g_get_user_data_dir()) / build::kAppId / "prefs.sqlite3").string();
  EXPECT_EQ(PrefsStore::defaultPath(), expected);
}

}  // namespace
}  // namespace cv
