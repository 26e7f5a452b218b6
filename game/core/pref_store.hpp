#pragma once
// The storage layer over the platform's preference store: typed entries, flags as integers, and
// records as JSON text.
#include <concepts>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/fields.hpp"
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

  // Null when the entry is missing or empty. Text that is not a record of this kind is moved to
  // a backup key named with the time and reported as an error naming `replacement`, what takes
  // its place; then the entry is missing. Members of the wrong kind keep a new record's value
  // and are reported as a warning.
  template <StoredRecord T>
  static std::optional<T> Get(const std::string& key, const char* replacement = "a new record") {
    if (!HasKey(key)) return std::nullopt;
    const std::string text = GetString(key);
    if (text.empty()) return std::nullopt;
    const engine::Json json = engine::Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
      BackUpUnreadable(key, text, "is not valid JSON", replacement);
      return std::nullopt;
    }
    T record;
    std::vector<std::string> problems;
    if (!record.ReadJson(json, "", problems)) {
      BackUpUnreadable(key, text, "is not a record of its kind", replacement);
      return std::nullopt;
    }
    if (!problems.empty()) ReportProblems(key, problems);
    return record;
  }

  // Moves the entry's text to "<key>_BACKUP_<UTC time>" and logs an error; gives the backup key.
  static std::string BackUpUnreadable(const std::string& key, const std::string& text, const std::string& reason,
                                      const std::string& replacement);
  // The prefix of the backup keys of `key`.
  static std::string BackupPrefix(const std::string& key) { return key + "_BACKUP_"; }

 private:
  static std::string& Scratch();
  static void ReportNonFinite(const std::string& key);
  static void ReportProblems(const std::string& key, const std::vector<std::string>& problems);
};

}  // namespace park
