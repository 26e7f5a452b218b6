#pragma once
// The storage layer over the platform's preference store: typed entries, flags as integers, and
// records as JSON text.
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/json_fwd.hpp"
#include "game/core/json_writer.hpp"

namespace park {

// A record the store can hold as JSON: written member by member, read back tolerantly.
template <class T>
concept StoredRecord = std::default_initializable<T> &&
                       requires(const T& c, T& m, JsonWriter& w, const engine::Json& j, const std::string& path,
                                std::vector<std::string>& problems) {
                         c.WriteJson(w);
                         { m.ReadJson(j, path, problems) } -> std::same_as<bool>;
                       };

class PrefStore {
 public:
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  // 1 for true, 0 for false.
  static void SetBool(const std::string& key, bool value);
  // True exactly when the entry is 1.
  static bool GetBool(const std::string& key, bool defaultValue = false);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Flushes the store to disk.
  static void Save();

  template <StoredRecord T>
  static void Set(const std::string& key, const T& data) {
    std::string& text = Scratch();
    text.clear();
    JsonWriter writer(text);
    data.WriteJson(writer);
    if (!writer.AllFinite()) ReportNonFinite(key);
    SetString(key, text);
  }

  // Null when the entry is missing or empty. Text that is not a record of this kind (not JSON,
  // nested deeper than any record, longer than kMaxRecordBytes) is moved to a backup key named
  // with the time and reported as an error naming `replacement`, what takes its place; then the
  // entry is missing. Members of the wrong kind keep a new record's value, members the record
  // does not have (named with kUnknownMember) are dropped; either way the stored text is copied
  // to a backup key, since the next save overwrites it, and one warning names them and the
  // backup. `backupKey`, when given, receives the backup's key (empty when none was made).
  template <StoredRecord T>
  static std::optional<T> Get(const std::string& key, const char* replacement = "a new record",
                              std::string* backupKey = nullptr) {
    T record;
    const bool read = ReadRecord(key, replacement, backupKey,
                                 [&record](const engine::Json& json, std::vector<std::string>& problems) {
                                   return record.ReadJson(json, "", problems);
                                 });
    if (!read) return std::nullopt;
    return record;
  }

  // Far above any record the game writes (a park's record is a few kilobytes), far below what
  // would make every save slow.
  static constexpr std::size_t kMaxRecordBytes = 4u << 20;
  // Marks a problem as a member the record does not have, rather than one of the wrong kind.
  static constexpr const char* kUnknownMember = " (unknown)";

  // Copies `text` to a new "<key>_BACKUP_<UTC time>" entry; gives its key.
  static std::string CopyAside(const std::string& key, const std::string& text);
  // Moves the entry's text to "<key>_BACKUP_<UTC time>" and logs an error; gives the backup key.
  static std::string BackUpUnreadable(const std::string& key, const std::string& text, const std::string& reason,
                                      const std::string& replacement);
  // The prefix of the backup keys of `key`.
  static std::string BackupPrefix(const std::string& key) { return key + "_BACKUP_"; }

 private:
  using RecordReader = std::function<bool(const engine::Json& json, std::vector<std::string>& problems)>;
  // Get's work for every record kind: false when the entry is missing, empty or unreadable.
  static bool ReadRecord(const std::string& key, const char* replacement, std::string* backupKey, const RecordReader& read);
  static std::string& Scratch();
  static void ReportNonFinite(const std::string& key);
  static std::string ReportProblems(const std::string& key, const std::string& text, const std::vector<std::string>& problems);
};

}  // namespace park
