#include "engine/store/preference_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/std_compat.hpp"
#include "engine/platform/clock.hpp"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Synchronous NORMAL in WAL mode: a commit is complete once its pages are in the WAL file, i.e.
// in the kernel's hands, so killing the process (SIGKILL, a crash) can neither lose a committed
// save nor damage the file; the WAL is replayed at the next open. FULL would add an fsync to
// every commit, on the main thread, once a second, and only buys durability against power loss
// for the last commits; the file stays consistent after power loss in both modes. Closing the
// store checkpoints the WAL into the database with a sync, so a clean quit is durable too.
constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr int kBusyTimeoutMs = 100;
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=131072";
constexpr int kAutocheckpointPages = 16;
// A key no game code uses: written and rolled back to see that the store takes writes.
constexpr const char* kProbeKey = "\x01store write probe";

std::string SysError(int err) { return std::error_code(err, std::generic_category()).message(); }

// SQLite's own text for a failed write ("disk I/O error") does not say what the player can do
// about it; the system's reason does.
std::string SqlReason(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int sys = db ? sqlite3_system_errno(db) : 0;
  const int primary = rc & 0xff;
  if (primary == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT) return "the disk is full (" + text + ")";
  if (sys != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY))
    return text + ": " + SysError(sys);
  return text;
}

bool IsDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A statement that finalizes itself; for the one-off statements of opening.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return rc_ == SQLITE_OK; }
  int Code() const { return rc_; }
  // SQLITE_ROW, SQLITE_DONE or an error; the error code is kept for Code().
  int Step() {
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) rc_ = rc;
    return rc;
  }
  std::string Text(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// `prefs.sqlite.damaged-20261223-101500`, with "-2", "-3" ... when that name (or its log's) is taken.
bool DamagedName(const std::string& path, std::string* name, std::string* message) {
  DateTime now = Clock::Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second());
  const std::string base = path + ".damaged-" + stamp;
  std::error_code ec;
  auto taken = [&](const std::string& t) { return fs::exists(t, ec) || fs::exists(t + "-wal", ec); };
  std::string target = base;
  for (int n = 2; taken(target) && n <= 100; ++n) target = base + "-" + std::to_string(n);
  if (taken(target)) {
    *message = "too many damaged copies named " + base;
    return false;
  }
  *name = target;
  return true;
}

// Moves the file and its journals aside; a log whose database is gone travels alone.
bool SetAside(const std::string& path, std::string* aside, std::string* message) {
  std::string target;
  if (!DamagedName(path, &target, message)) return false;
  std::error_code ec;
  const bool mainExists = fs::exists(path, ec);
  if (mainExists) {
    fs::rename(path, target, ec);
    if (ec) {
      *message = "cannot rename it to " + target + ": " + ec.message();
      return false;
    }
  }
  // The journals belong to the damaged file: a fresh database must not replay them. They travel
  // with it (so the pair can still be examined); the shared-memory index is rebuilt anyway.
  std::string moved;
  for (const char* suffix : {"-wal", "-journal"}) {
    std::string from = path + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, target + suffix, ec);
    if (!ec && moved.empty()) moved = target + suffix;
    if (ec && !fs::remove(from, ec)) {
      *message = "cannot move " + from + " out of the way: " + ec.message();
      return false;
    }
  }
  fs::remove(path + "-shm", ec);
  *aside = mainExists || moved.empty() ? target : moved;
  return true;
}

// A database whose file is gone or empty while its write-ahead log still holds pages: SQLite
// would start an empty store and delete the log, and with it the only copy of the progress.
bool OrphanedLog(const std::string& path) {
  std::error_code ec;
  const auto logSize = fs::file_size(path + "-wal", ec);
  if (ec || logSize == 0) return false;
  if (!fs::exists(path, ec)) return true;
  const auto size = fs::file_size(path, ec);
  return !ec && size == 0;
}

const char* KindName(PreferenceKind kind) {
  switch (kind) {
    case PreferenceKind::Int: return "an integer";
    case PreferenceKind::Float: return "a float";
    case PreferenceKind::String: return "a string";
  }
  return "an entry";
}

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() { Close(); }

std::string PreferenceStore::DefaultDataDir() {
  // XDG asks to ignore a relative XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/jackpot-park";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/jackpot-park";
  return {};
}

bool PreferenceStore::Open(const std::string& dataDir, std::string* error) {
  if (db_ || lockFd_ >= 0) Close();
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    CloseDatabase();
    ReleaseLock();
    filePath_.clear();
    return false;
  };
  if (dataDir.empty()) return fail("no data folder given");
  const fs::path dir(dataDir);
  std::error_code ec;
  if (fs::is_symlink(dir, ec) && !fs::exists(dir, ec))
    return fail("the data folder " + dataDir + " is a link to " + fs::read_symlink(dir, ec).string() +
                ", which does not exist");
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return fail("the data folder " + dataDir + " is not a folder");
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create the data folder " + dataDir + ": " + ec.message());

  // The lock comes first: a second copy must not even look at (or set aside) the file in use.
  const std::string lockPath = (dir / kLockFileName).string();
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) return fail("cannot open " + lockPath + ": " + SysError(errno));
  int rc;
  do {
    rc = ::flock(lockFd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno == EWOULDBLOCK) return fail("another copy of Jackpot Park is using " + dataDir);
    return fail("cannot lock " + lockPath + ": " + SysError(errno));
  }

  filePath_ = (dir / kFileName).string();
  if (OrphanedLog(filePath_)) {
    std::string aside, asideError;
    if (!SetAside(filePath_, &aside, &asideError))
      return fail(filePath_ + " is missing or empty while its write-ahead log survives, and " + asideError);
    Log::Error("Preference store: " + filePath_ + " is missing or empty while its write-ahead log survives; moved the log to " +
               aside + " and started a fresh store");
  }
  std::unordered_map<std::string, Entry> loaded;
  std::string message;
  bool damaged = false;
  if (!OpenDatabase(&loaded, &message, &damaged)) {
    if (!damaged) return fail(message);
    std::string aside, asideError;
    if (!SetAside(filePath_, &aside, &asideError))
      return fail(filePath_ + " is damaged (" + message + ") and " + asideError);
    Log::Error("Preference store: " + filePath_ + " was damaged (" + message + "); moved it to " + aside +
               " and started a fresh store");
    loaded.clear();
    if (!OpenDatabase(&loaded, &message, &damaged)) return fail(message);
  }

  // Changes made before opening win over the file, in the order a save would apply them.
  if (deleteAll_) loaded.clear();
  for (const auto& key : deleted_) loaded.erase(key);
  for (auto& [key, entry] : entries_)
    if (entry.dirty) loaded[key] = std::move(entry);
  entries_ = std::move(loaded);
  dirtyCount_ = 0;
  for (auto& [key, entry] : entries_) dirtyCount_ += entry.dirty ? 1 : 0;
  pendingNoted_ = false;
  saveFailing_ = false;
  saveError_.clear();
  return true;
}

bool PreferenceStore::OpenDatabase(std::unordered_map<std::string, Entry>* loaded, std::string* message,
                                   bool* damaged) {
  *damaged = false;
  auto sqlFail = [&](int rc, const std::string& what) {
    *message = what + ": " + SqlReason(db_, rc);
    *damaged = IsDamageCode(rc);
    CloseDatabase();
    return false;
  };
  int rc = sqlite3_open_v2(filePath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return sqlFail(rc, "cannot open " + filePath_);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  {
    Statement check(db_, "PRAGMA quick_check");
    if (!check.Ok()) return sqlFail(check.Code(), "cannot read " + filePath_);
    std::string first;
    int rows = 0;
    while (check.Step() == SQLITE_ROW)
      if (rows++ == 0) first = check.Text(0);
    if (!check.Ok()) return sqlFail(check.Code(), "cannot check " + filePath_);
    if (rows != 1 || first != "ok") {
      *message = "integrity check failed: " + first;
      *damaged = true;
      CloseDatabase();
      return false;
    }
  }
  {
#ifdef __EMSCRIPTEN__
    // WebAssembly's file systems share no memory between connections, which WAL's index needs:
    // a rollback journal keeps every commit whole there too.
    const char* const journal = "PRAGMA journal_mode=DELETE";
    const std::string wanted = "delete", wantedName = "a rollback journal";
#else
    const char* const journal = "PRAGMA journal_mode=WAL";
    const std::string wanted = "wal", wantedName = "WAL";
#endif
    Statement wal(db_, journal);
    if (!wal.Ok() || wal.Step() != SQLITE_ROW) return sqlFail(wal.Code(), "cannot set up " + filePath_);
    if (wal.Text(0) != wanted)
      Log::Warning("Preference store: " + filePath_ + " runs in journal mode " + wal.Text(0) + " instead of " + wantedName);
  }
  {
    Statement sync(db_, "PRAGMA synchronous=NORMAL");
    if (!sync.Ok() || sync.Step() != SQLITE_DONE) return sqlFail(sync.Code(), "cannot set up " + filePath_);
  }
  // The log stays small (SQLite's default lets it reach 4 MB for a store of a few pages), so a
  // nearly full disk still takes commits, and a checkpoint makes room when one fails.
  {
    Statement limit(db_, kJournalSizeLimit);
    if (!limit.Ok() || limit.Step() != SQLITE_ROW) return sqlFail(limit.Code(), "cannot set up " + filePath_);
  }
  sqlite3_wal_autocheckpoint(db_, kAutocheckpointPages);
  {
    Statement info(db_, "PRAGMA table_info(prefs)");
    if (!info.Ok()) return sqlFail(info.Code(), "cannot read " + filePath_);
    std::vector<std::string> columns;
    bool keyIsPrimary = false;
    while (info.Step() == SQLITE_ROW) {
      columns.push_back(info.Text(1));
      if (columns.size() == 1) keyIsPrimary = sqlite3_column_int(info.get(), 5) == 1;
    }
    if (!info.Ok()) return sqlFail(info.Code(), "cannot read " + filePath_);
    if (columns.empty()) {
      Statement count(db_, "SELECT count(*) FROM sqlite_schema");
      if (!count.Ok() || count.Step() != SQLITE_ROW) return sqlFail(count.Code(), "cannot read " + filePath_);
      if (sqlite3_column_int(count.get(), 0) != 0) {
        *message = "the database holds no preference table";
        *damaged = true;
        CloseDatabase();
        return false;
      }
      Statement create(db_, kSchema);
      if (!create.Ok() || create.Step() != SQLITE_DONE) return sqlFail(create.Code(), "cannot create the table");
    } else if (columns != std::vector<std::string>{"key", "kind", "value"} || !keyIsPrimary) {
      *message = "the preference table has the wrong shape";
      *damaged = true;
      CloseDatabase();
      return false;
    }
  }

  struct {
    sqlite3_stmt** target;
    const char* sql;
  } prepared[] = {
      {&beginStmt_, "BEGIN IMMEDIATE"},
      {&commitStmt_, "COMMIT"},
      {&rollbackStmt_, "ROLLBACK"},
      {&upsertStmt_,
       "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
      {&deleteStmt_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAllStmt_, "DELETE FROM prefs"},
  };
  for (auto& p : prepared) {
    rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.target, nullptr);
    if (rc != SQLITE_OK) return sqlFail(rc, "cannot prepare the store's statements");
  }

  // SQLite opens a write-protected file (or one whose shared-memory index it cannot create)
  // read-only without a word, and a trigger may reject every write: the game would play on and
  // lose everything, so such a store is refused.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    *message = filePath_ + " is write-protected: the game cannot save to it";
    CloseDatabase();
    return false;
  }
  {
    const std::string probe = std::string("BEGIN IMMEDIATE; INSERT INTO prefs(key, kind, value) VALUES('") + kProbeKey +
                              "', 1, 0); UPDATE prefs SET kind = kind WHERE key IN (SELECT key FROM prefs LIMIT 2); DELETE FROM prefs WHERE key = '" + kProbeKey + "';";
    rc = sqlite3_exec(db_, probe.c_str(), nullptr, nullptr, nullptr);
    std::string reason = rc == SQLITE_OK ? "" : SqlReason(db_, rc);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      *message = filePath_ + " cannot be written: " + reason;
      CloseDatabase();
      return false;
    }
  }

  std::vector<std::string> unreadable;
  {
    Statement rows(db_, "SELECT key, kind, value FROM prefs");
    if (!rows.Ok()) return sqlFail(rows.Code(), "cannot read " + filePath_);
    while (rows.Step() == SQLITE_ROW) {
      sqlite3_stmt* s = rows.get();
      std::string key = rows.Text(0);
      const sqlite3_int64 kind = sqlite3_column_int64(s, 1);
      const int type = sqlite3_column_type(s, 2);
      Entry e;
      bool valid = true;
      if (kind == static_cast<int>(PreferenceKind::Int) && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        valid = v >= INT_MIN && v <= INT_MAX;
        e.kind = PreferenceKind::Int;
        e.i = static_cast<int>(v);
      } else if (kind == static_cast<int>(PreferenceKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
        // NaN comes back as NULL; neither it nor an infinity is a value the game stores.
        const double v = sqlite3_column_double(s, 2);
        valid = std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
        e.kind = PreferenceKind::Float;
        e.f = static_cast<float>(v);
      } else if (kind == static_cast<int>(PreferenceKind::String) && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
        e.kind = PreferenceKind::String;
        e.s = rows.Text(2);
      } else {
        valid = false;
      }
      if (!valid) {
        unreadable.push_back(std::move(key));
        continue;
      }
      (*loaded)[std::move(key)] = std::move(e);
    }
    if (!rows.Ok()) return sqlFail(rows.Code(), "cannot read " + filePath_);
  }
  if (!unreadable.empty() && !SetAsideUnreadable(unreadable, message)) {
    CloseDatabase();
    return false;
  }
  return true;
}

// A copy of the whole file keeps what could not be read; only then do the entries leave the live
// store, so the next save cannot overwrite the only copy and the next start does not copy again.
bool PreferenceStore::SetAsideUnreadable(const std::vector<std::string>& keys, std::string* message) {
  std::string names;
  for (const auto& k : keys) names += (names.empty() ? "\"" : ", \"") + k + "\"";
  std::string copy;
  if (!DamagedName(filePath_, &copy, message)) return false;
  Statement vacuum(db_, "VACUUM INTO ?1");
  if (vacuum.Ok()) BindText(vacuum.get(), 1, copy);
  if (!vacuum.Ok() || vacuum.Step() != SQLITE_DONE) {
    *message = "the entries " + names + " in " + filePath_ + " hold no valid value, and copying the file to " + copy +
               " failed: " + SqlReason(db_, vacuum.Code());
    std::error_code ec;
    fs::remove(copy, ec);
    return false;
  }
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (auto it = keys.begin(); ok && it != keys.end(); ++it) {
    BindText(deleteStmt_, 1, *it);
    ok = sqlite3_step(deleteStmt_) == SQLITE_DONE;
    sqlite3_reset(deleteStmt_);
  }
  sqlite3_clear_bindings(deleteStmt_);
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    *message = "cannot remove the unreadable entries " + names + " from " + filePath_ + ": " + SqlReason(db_, sqlite3_errcode(db_));
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  Log::Error("Preference store: the entries " + names + " in " + filePath_ + " hold no valid value; the file was copied to " +
             copy + " and the game goes on without them");
  return true;
}

bool PreferenceStore::Commit(std::string* message) {
  auto run = [&](sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) *message = SqlReason(db_, rc);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  };
  if (!run(beginStmt_)) return false;
  bool ok = !deleteAll_ || run(deleteAllStmt_);
  for (auto it = deleted_.begin(); ok && it != deleted_.end(); ++it) {
    BindText(deleteStmt_, 1, *it);
    ok = run(deleteStmt_);
  }
  for (auto it = entries_.begin(); ok && it != entries_.end(); ++it) {
    const Entry& e = it->second;
    if (!e.dirty) continue;
    BindText(upsertStmt_, 1, it->first);
    sqlite3_bind_int(upsertStmt_, 2, static_cast<int>(e.kind));
    switch (e.kind) {
      case PreferenceKind::Int: sqlite3_bind_int64(upsertStmt_, 3, e.i); break;
      case PreferenceKind::Float: sqlite3_bind_double(upsertStmt_, 3, e.f); break;
      case PreferenceKind::String: BindText(upsertStmt_, 3, e.s); break;
    }
    ok = run(upsertStmt_);
  }
  // Statements bound with SQLITE_STATIC must not keep pointers into entries that may go away.
  sqlite3_clear_bindings(deleteStmt_);
  sqlite3_clear_bindings(upsertStmt_);
  if (ok) ok = run(commitStmt_);
  if (!ok) {
    if (!sqlite3_get_autocommit(db_)) {
      std::string keep = *message;
      run(rollbackStmt_);
      *message = keep;
    }
    return false;
  }
  for (auto& [key, e] : entries_) e.dirty = false;
  dirtyCount_ = 0;
  deleted_.clear();
  deleteAll_ = false;
  return true;
}

void PreferenceStore::CloseDatabase() {
  for (sqlite3_stmt** stmt :
       {&beginStmt_, &commitStmt_, &rollbackStmt_, &upsertStmt_, &deleteStmt_, &deleteAllStmt_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void PreferenceStore::ReleaseLock() {
  if (lockFd_ >= 0) ::close(lockFd_);  // closing the descriptor drops the lock
  lockFd_ = -1;
}

void PreferenceStore::Close() {
  if (db_) {
    if (held_) Log::Info("Preference store: closing with held changes; the file keeps the last save");
    Save();
    CloseDatabase();
  }
  ReleaseLock();
  filePath_.clear();
  pendingNoted_ = false;
}

void PreferenceStore::ReportWrongKind(const std::string& key, PreferenceKind stored, PreferenceKind wanted) const {
  if (!wrongKindReported_.insert(key).second) return;
  Log::Warning("Preference store: the entry \"" + key + "\" holds " + KindName(stored) + " where " + KindName(wanted) +
               " is read; it reads as the default");
}

void PreferenceStore::MarkDirty(Entry& e) {
  if (e.dirty) return;
  e.dirty = true;
  ++dirtyCount_;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
  auto [it, inserted] = entries_.try_emplace(key);
  Entry& e = it->second;
  if (!inserted && e.kind == PreferenceKind::Int && e.i == value) return;
  e.kind = PreferenceKind::Int;
  e.i = value;
  e.f = 0;
  if (!e.s.empty()) std::string().swap(e.s);
  MarkDirty(e);
}

void PreferenceStore::SetFloat(const std::string& key, float value) {
  // The export's JSON has no form for it, and no game value is meant to be one.
  if (!std::isfinite(value)) {
    if (nonFiniteReported_.insert(key).second)
      Log::Warning("Preference store: a value that is not a finite number was not stored under \"" + key + "\"");
    return;
  }
  auto [it, inserted] = entries_.try_emplace(key);
  Entry& e = it->second;
  // Bitwise, so that -0 counts as a value of its own.
  if (!inserted && e.kind == PreferenceKind::Float && std::bit_cast<std::uint32_t>(e.f) == std::bit_cast<std::uint32_t>(value))
    return;
  e.kind = PreferenceKind::Float;
  e.i = 0;
  e.f = value;
  if (!e.s.empty()) std::string().swap(e.s);
  MarkDirty(e);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  auto [it, inserted] = entries_.try_emplace(key);
  Entry& e = it->second;
  if (!inserted && e.kind == PreferenceKind::String && e.s == value) return;
  e.kind = PreferenceKind::String;
  e.i = 0;
  e.f = 0;
  e.s = value;
  MarkDirty(e);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  if (it->second.kind == PreferenceKind::Int) return it->second.i;
  ReportWrongKind(key, it->second.kind, PreferenceKind::Int);
  return defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  if (it->second.kind == PreferenceKind::Float) return it->second.f;
  ReportWrongKind(key, it->second.kind, PreferenceKind::Float);
  return defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  if (it->second.kind == PreferenceKind::String) return it->second.s;
  ReportWrongKind(key, it->second.kind, PreferenceKind::String);
  return defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const { return entries_.count(key) > 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    if (it->second.dirty) --dirtyCount_;
    entries_.erase(it);
    deleted_.insert(key);
  } else if (!db_ && !deleteAll_) {
    // In memory only, the file a later Open loads may still hold the key.
    deleted_.insert(key);
  }
}

void PreferenceStore::DeleteAll() {
  entries_.clear();
  deleted_.clear();
  deleteAll_ = true;
  dirtyCount_ = 0;
}

bool PreferenceStore::Save() {
  // Held changes are not a failure: they land when the hold ends, or are dropped on purpose.
  if (held_) return true;
  if (db_ && !stampKey_.empty()) SetString(stampKey_, Clock::Now().ToString());
  if (!db_ || !HasUnsavedChanges()) {
    pendingNoted_ = false;
    return true;
  }
  std::string message;
  bool ok = Commit(&message);
  if (!ok) {
    // A full disk may still take the commit once the log has been folded into the file and cut
    // back to nothing.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    std::string again;
    ok = Commit(&again);
  }
  if (ok) {
    pendingNoted_ = false;
#ifdef __EMSCRIPTEN__
    // The page copies the data folder to the browser's storage (IndexedDB) after each commit.
    EM_ASM({ if (Module.jpPersist) Module.jpPersist(); });
#endif
    if (saveFailing_) Log::Info("Preference store: saving to " + filePath_ + " works again");
    saveFailing_ = false;
    saveError_.clear();
    return true;
  }
  // One error per run of failures; every autosave retries.
  if (!saveFailing_)
    Log::Error("Preference store: cannot save to " + filePath_ + ": " + message + "; the changes stay pending");
  saveFailing_ = true;
  saveError_ = message;
  return false;
}

std::string PreferenceStore::UnsavedText(std::size_t count, const std::string& reason) {
  return std::to_string(count) + " changed entries (the latest progress) could not be saved: " + reason;
}

std::size_t PreferenceStore::UnsavedChangeCount() const {
  return dirtyCount_ + deleted_.size() + (deleteAll_ ? 1 : 0);
}

void PreferenceStore::Tick(double realtime) {
  if (!db_ || held_) return;
  if (!HasUnsavedChanges()) {
    pendingNoted_ = false;
    return;
  }
  // A clock that went back (a replaced time source) restarts the wait instead of stalling it.
  if (!pendingNoted_ || realtime < pendingSince_) {
    pendingNoted_ = true;
    pendingSince_ = realtime;
    return;
  }
  if (realtime - pendingSince_ < kAutosaveDelay) return;
  Save();
  if (HasUnsavedChanges()) {
    pendingNoted_ = true;
    pendingSince_ = realtime;
  }
}

std::vector<PreferenceEntry> PreferenceStore::Entries() const {
  std::vector<PreferenceEntry> out;
  out.reserve(entries_.size());
  for (const auto& [key, e] : entries_) out.push_back(PreferenceEntry{key, e.kind, e.i, e.f, e.s});
  std::sort(out.begin(), out.end(), [](const PreferenceEntry& a, const PreferenceEntry& b) { return a.key < b.key; });
  return out;
}

PreferenceStore& Prefs() { return App::Current().prefs(); }

}  // namespace engine
