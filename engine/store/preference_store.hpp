#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PreferenceKind { Int = 1, Float = 2, String = 3 };

// One entry as the export gives it; only the value of its kind is meaningful.
struct PreferenceEntry {
  std::string key;
  PreferenceKind kind = PreferenceKind::Int;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

// Typed key-value entries (int, float, string). Writes land in memory at once and are
// committed on Save(), on focus change, on quit and by the autosave.
//
// Backing file: `<dataDir>/prefs.sqlite`, a SQLite database in WAL mode. Only changed and
// deleted keys are written, in one transaction per save. While open, the store holds an
// exclusive lock on `<dataDir>/prefs.lock`, so a second running copy of the game cannot open
// the same folder. A file that is not a sound store is moved aside as
// `prefs.sqlite.damaged-YYYYMMDD-HHMMSS` (local time), logged as an error, and a fresh store
// takes its place; so is a write-ahead log whose database file is gone or empty. Entries that
// cannot be read are kept in such a copy of the file and leave the live store, with an error.
// A store that cannot be written (write-protected, a trigger that rejects writes) is refused.
//
// When Open fails the store keeps working in memory only and IsPersistent() reads false; a
// player's progress would then be lost at exit, so the client must refuse to start in that case
// (headless runs may go on).
//
// Main thread only.
class PreferenceStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";
  static constexpr const char* kLockFileName = "prefs.lock";
  // Seconds between the first unsaved change and the autosave that commits it.
  static constexpr double kAutosaveDelay = 1.0;

  PreferenceStore();
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Backs the store with the file in `dataDir` (created if needed) and loads every entry.
  // Unsaved changes made before (in memory) are kept on top of the loaded entries. An open
  // store is closed first. False with a message in `error` when the folder or file cannot be
  // used, including "another copy of Jackpot Park is using <dataDir>".
  bool Open(const std::string& dataDir, std::string* error = nullptr);
  // Commits pending changes and releases the file and lock; entries stay readable in memory.
  void Close();
  bool IsPersistent() const { return db_ != nullptr; }
  // Changes not yet committed to a file (in memory-only mode: every change since the start).
  bool HasUnsavedChanges() const { return deleteAll_ || !deleted_.empty() || dirtyCount_ > 0; }
  // The database file while open, else empty.
  const std::string& FilePath() const { return filePath_; }

  void SetInt(const std::string& key, int value);
  // A NaN or an infinity is not stored (logged as a warning); the entry keeps its value.
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  // A missing key, or one that holds another kind, reads as the default; the second is bad data
  // (an edited or damaged save) and is logged once per key.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Commits pending changes; without a file it does nothing (and gives true). A failed commit is
  // retried once after a checkpoint, then logged once per run of failures; its changes stay
  // pending for the next save. False while the changes could not be written.
  bool Save();
  // The last save failed and nothing has been saved since (the HUD warns while this holds).
  bool SaveFailing() const { return saveFailing_; }
  // Why the last save failed; empty while saving works.
  const std::string& SaveError() const { return saveError_; }
  // Entries changed or deleted since the last commit.
  std::size_t UnsavedChangeCount() const;
  // What a program says at its end when changes could not be committed: "N changed entries (the
  // latest progress) could not be saved: <reason>".
  static std::string UnsavedText(std::size_t count, const std::string& reason);
  // Autosave check, called once per frame with the real time in seconds: commits once
  // kAutosaveDelay has passed since the first frame that saw unsaved changes.
  void Tick(double realtime);

  // The key that receives the local clock's time (round-trip text) with every save, so the game
  // knows when it last ran; empty (the default): none.
  void SetSaveStamp(std::string key) { stampKey_ = std::move(key); }
  // While held, nothing reaches the file: Save, the autosave and Close leave it as it was, and
  // Close drops what is held. For a run of changes that must land whole or not at all.
  void HoldCommits(bool hold) { held_ = hold; }
  bool CommitsHeld() const { return held_; }

  // Every entry, sorted by key (for export).
  std::vector<PreferenceEntry> Entries() const;

  // `$XDG_DATA_HOME/jackpot-park`, else `$HOME/.local/share/jackpot-park`; empty when neither
  // is known.
  static std::string DefaultDataDir();

 private:
  struct Entry {
    PreferenceKind kind = PreferenceKind::Int;
    bool dirty = false;
    int i = 0;
    float f = 0;
    std::string s;
  };
  void MarkDirty(Entry& e);
  void ReportWrongKind(const std::string& key, PreferenceKind stored, PreferenceKind wanted) const;
  bool OpenDatabase(std::unordered_map<std::string, Entry>* loaded, std::string* message, bool* damaged);
  bool SetAsideUnreadable(const std::vector<std::string>& keys, std::string* message);
  bool Commit(std::string* message);
  void CloseDatabase();
  void ReleaseLock();

  std::unordered_map<std::string, Entry> entries_;
  std::set<std::string> deleted_;  // keys to delete from the file at the next save
  bool deleteAll_ = false;         // the file's table is to be emptied at the next save
  std::size_t dirtyCount_ = 0;
  mutable std::set<std::string> wrongKindReported_;
  std::set<std::string> nonFiniteReported_;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* beginStmt_ = nullptr;
  sqlite3_stmt* commitStmt_ = nullptr;
  sqlite3_stmt* rollbackStmt_ = nullptr;
  sqlite3_stmt* upsertStmt_ = nullptr;
  sqlite3_stmt* deleteStmt_ = nullptr;
  sqlite3_stmt* deleteAllStmt_ = nullptr;
  int lockFd_ = -1;
  std::string filePath_;
  bool pendingNoted_ = false;
  double pendingSince_ = 0;
  bool saveFailing_ = false;
  std::string saveError_;
  std::string stampKey_;
  bool held_ = false;
};

// The store of the current app.
PreferenceStore& Prefs();

}  // namespace engine
