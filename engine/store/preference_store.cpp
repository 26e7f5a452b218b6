#include "engine/store/preference_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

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

std::string SysError(int err) { return std::error_code(err, std::generic_category()).message(); }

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

// `prefs.sqlite.damaged-20261223-101500`, with "-2", "-3" ... when that name is taken.
bool SetAside(const std::string& path, std::string* aside, std::string* message) {
  DateTime now = Clock::Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second());
  const std::string base = path + ".damaged-" + stamp;
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) && n <= 100; ++n) target = base + "-" + std::to_string(n);
  if (fs::exists(target, ec)) {
    *message = "too many damaged copies named " + base;
    return false;
  }
  fs::rename(path, target, ec);
  if (ec) {
    *message = "cannot rename it to " + target + ": " + ec.message();
    return false;
  }
  // The journals belong to the damaged file: a fresh database must not replay them. They travel
  // with it (so the pair can still be examined); the shared-memory index is rebuilt anyway.
  for (const char* suffix : {"-wal", "-journal"}) {
    std::string from = path + suffix;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, target + suffix, ec);
    if (ec && !fs::remove(from, ec)) {
      *message = "cannot move " + from + " out of the way: " + ec.message();
      return false;
    }
  }
  fs::remove(path + "-shm", ec);
  *aside = target;
  return true;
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
  saveFailureLogged_ = false;
  return true;
}

bool PreferenceStore::OpenDatabase(std::unordered_map<std::string, Entry>* loaded, std::string* message,
                                   bool* damaged) {
  *damaged = false;
  auto sqlFail = [&](int rc, const std::string& what) {
    *message = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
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
    Statement wal(db_, "PRAGMA journal_mode=WAL");
    if (!wal.Ok() || wal.Step() != SQLITE_ROW) return sqlFail(wal.Code(), "cannot set up " + filePath_);
    if (wal.Text(0) != "wal")
      Log::Warning("Preference store: " + filePath_ + " runs in journal mode " + wal.Text(0) + " instead of WAL");
  }
  {
    Statement sync(db_, "PRAGMA synchronous=NORMAL");
    if (!sync.Ok() || sync.Step() != SQLITE_DONE) return sqlFail(sync.Code(), "cannot set up " + filePath_);
  }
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
    } else if (kind == static_cast<int>(PreferenceKind::Float) &&
               (type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL)) {
      // SQLite keeps NaN as NULL.
      e.kind = PreferenceKind::Float;
      e.f = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                : static_cast<float>(sqlite3_column_double(s, 2));
    } else if (kind == static_cast<int>(PreferenceKind::String) && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
      e.kind = PreferenceKind::String;
      e.s = rows.Text(2);
    } else {
      valid = false;
    }
    if (!valid) {
      Log::Warning("Preference store: entry \"" + key + "\" in " + filePath_ + " holds no valid value; ignored");
      continue;
    }
    (*loaded)[std::move(key)] = std::move(e);
  }
  if (!rows.Ok()) return sqlFail(rows.Code(), "cannot read " + filePath_);
  return true;
}

bool PreferenceStore::Commit(std::string* message) {
  auto run = [&](sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) *message = sqlite3_errmsg(db_);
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
  auto [it, inserted] = entries_.try_emplace(key);
  Entry& e = it->second;
  // Bitwise, so that NaN and -0 count as values of their own.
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

void PreferenceStore::Save() {
  if (held_) return;
  if (db_ && !stampKey_.empty()) SetString(stampKey_, Clock::Now().ToString());
  if (!db_ || !HasUnsavedChanges()) {
    pendingNoted_ = false;
    return;
  }
  std::string message;
  if (Commit(&message)) {
    pendingNoted_ = false;
    if (saveFailureLogged_) Log::Info("Preference store: saving to " + filePath_ + " works again");
    saveFailureLogged_ = false;
    return;
  }
  // One error per run of failures; every autosave retries.
  if (!saveFailureLogged_)
    Log::Error("Preference store: cannot save to " + filePath_ + ": " + message + "; the changes stay pending");
  saveFailureLogged_ = true;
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
