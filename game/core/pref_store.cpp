/*
 * Passes typed entries through to the engine's preference store and guards the reading of JSON
 * records. ReadRecord fetches the text, parses it and hands the result to the caller's reader.
 * Text that fails either step is moved to a backup key, while a record read with problems stays in
 * place and is only copied. Both paths name their backup through CopyAside, and the log line tells
 * which key holds it.
 */
#include "game/core/pref_store.hpp"

#include <chrono>
#include <ctime>

#include "engine/core/log.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/json_text.hpp"
#include "engine/store/preference_store.hpp"

namespace park {

void PrefStore::SetInt(const std::string& key, int value) { engine::Prefs().SetInt(key, value); }
int PrefStore::GetInt(const std::string& key, int defaultValue) { return engine::Prefs().GetInt(key, defaultValue); }
void PrefStore::SetFloat(const std::string& key, float value) { engine::Prefs().SetFloat(key, value); }
float PrefStore::GetFloat(const std::string& key, float defaultValue) { return engine::Prefs().GetFloat(key, defaultValue); }
void PrefStore::SetString(const std::string& key, const std::string& value) { engine::Prefs().SetString(key, value); }
std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) {
  return engine::Prefs().GetString(key, defaultValue);
}
void PrefStore::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }
// The default travels as 1 or 0, so a missing key goes through the same test as a stored flag.
bool PrefStore::GetBool(const std::string& key, bool defaultValue) { return GetInt(key, defaultValue ? 1 : 0) == 1; }
bool PrefStore::HasKey(const std::string& key) { return engine::Prefs().HasKey(key); }
void PrefStore::DeleteKey(const std::string& key) { engine::Prefs().DeleteKey(key); }
void PrefStore::DeleteAll() { engine::Prefs().DeleteAll(); }
void PrefStore::Save() { engine::Prefs().Save(); }

// One buffer serves every Set call, so a WriteJson that itself called Set would clear the text
// being built.
std::string& PrefStore::Scratch() {
  // Records are written on the main thread only; the buffer keeps its capacity between saves.
  static std::string text;
  return text;
}

namespace {
std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  // The stamp has a fixed width of 16 characters for a four-digit year, so it fits buf and backup
  // keys of one entry sort by time.
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
  return buf;
}
}  // namespace

bool PrefStore::ReadRecord(const std::string& key, const char* replacement, std::string* backupKey,
                           const RecordReader& read) {
  // Cleared before the early returns, so a key left from an earlier call is not taken for a new
  // backup.
  if (backupKey) backupKey->clear();
  if (!HasKey(key)) return false;
  const std::string text = GetString(key);
  // An empty entry counts as missing: there is nothing worth backing up, and the key stays.
  if (text.empty()) return false;
  engine::Json json;
  std::string err;
  if (!engine::ParseJson(text, json, err, kMaxRecordBytes)) {
    const std::string backup = BackUpUnreadable(key, text, "is " + err, replacement);
    if (backupKey) *backupKey = backup;
    return false;
  }
  std::vector<std::string> problems;
  // The reader may have filled part of the record before it failed; Get then drops that record and
  // returns null.
  if (!read(json, problems)) {
    const std::string backup = BackUpUnreadable(key, text, "is not a record of its kind", replacement);
    if (backupKey) *backupKey = backup;
    return false;
  }
  // The record is still usable here, so the entry stays under its own key and the result is true.
  if (!problems.empty()) {
    const std::string backup = ReportProblems(key, text, problems);
    if (backupKey) *backupKey = backup;
  }
  return true;
}

// Takes the first free name: the stamped base, then the base with _2, _3 and so on, up to _999.
std::string PrefStore::CopyAside(const std::string& key, const std::string& text) {
  const std::string base = BackupPrefix(key) + UtcStamp();
  std::string backup = base;
  // Two failures within one second keep both texts.
  for (int n = 2; HasKey(backup) && n < 1000; ++n) backup = base + "_" + std::to_string(n);
  SetString(backup, text);
  return backup;
}

std::string PrefStore::BackUpUnreadable(const std::string& key, const std::string& text, const std::string& reason,
                                        const std::string& replacement) {
  // The copy comes before the delete, so the text is under at least one key at each step.
  const std::string backup = CopyAside(key, text);
  DeleteKey(key);
  engine::Log::Error(std::string("[PrefStore] The entry \"") + key + "\" " + reason + "; its text is kept under \"" + backup +
                     "\" and " + replacement + " takes its place");
  return backup;
}

void PrefStore::ReportNonFinite(const std::string& key) {
  engine::Log::Error(std::string("[PrefStore] The record of \"") + key + "\" holds a number JSON cannot write; it was stored as null");
}

namespace {
// At most a few names, so a record with thousands of bad members gives one readable line.
std::string NameList(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 8;
  std::string list;
  // Ten names give the first eight, then " and 2 more".
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > kShown) list += " and " + std::to_string(names.size() - kShown) + " more";
  return list;
}
}  // namespace

std::string PrefStore::ReportProblems(const std::string& key, const std::string& text, const std::vector<std::string>& problems) {
  std::vector<std::string> wrongKind, unknown;
  const std::string mark = kUnknownMember;
  for (const auto& p : problems) {
    // The size test keeps the start position of the compare from wrapping below zero and leaves at
    // least one character of name. "coins (unknown)" goes to the unknown list as "coins"; a
    // problem without the mark goes to the other list whole.
    if (p.size() > mark.size() && p.compare(p.size() - mark.size(), mark.size(), mark) == 0)
      unknown.push_back(p.substr(0, p.size() - mark.size()));
    else
      wrongKind.push_back(p);
  }
  // ReadRecord calls this only with problems present, so at least one of the two parts is filled
  // in.
  std::string what;
  if (!wrongKind.empty()) what = "members of the wrong kind (" + NameList(wrongKind) + "), which keep a new record's value";
  if (!unknown.empty())
    what += (what.empty() ? "" : ", and ") + std::string("members it does not know (") + NameList(unknown) + "), which are dropped";
  const std::string backup = CopyAside(key, text);
  engine::Log::Warning(std::string("[PrefStore] The entry \"") + key + "\" has " + what + "; its text is kept under \"" +
                       backup + "\"");
  return backup;
}

}  // namespace park
