/*
 * Lists, backs up, restores and clears the preference store of a data folder. RunSaveCommand
 * checks the arguments, opens the store and hands it to one function per verb, with reset handled
 * in place. Listing and exporting only go through the entries, while import and reset first empty
 * the store in memory and then commit with one Save. An import is read completely by ParseImport
 * before the store is touched, so a bad file costs nothing.
 */
#include "sim/save_command.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/platform/file_write.hpp"
#include "engine/reflect/json.hpp"
#include "engine/reflect/json_text.hpp"
#include "engine/store/preference_store.hpp"
#include "game/core/game_data.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/settings.hpp"

namespace park {
namespace {

// The return after the switch serves a type value outside the four cases, so such a station still
// gets a line in the listing.
const char* TypeName(SlotData::Type t) {
  switch (t) {
    case SlotData::Type::ChipFactory: return "chip factory";
    case SlotData::Type::CardFactory: return "card factory";
    case SlotData::Type::ChipMachine: return "chip machine";
    case SlotData::Type::CardMachine: return "card machine";
  }
  return "unknown station";
}

// Relies on the JSON library's strict dump, which throws on bytes that are not UTF-8. Export uses
// this to find the entries it must warn about.
bool IsUtf8(const std::string& text) {
  try {
    (void)engine::Json(text).dump();
    return true;
  } catch (const engine::Json::exception&) {
    return false;
  }
}

// "the disk is full (...); the store is as it was".
std::string UnsavedText(const engine::PreferenceStore& store) {
  return store.SaveError() + "; the store in " + store.FilePath() + " is as it was";
}

// A string shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

int Show(engine::PreferenceStore& store, std::ostream& out) {
  std::string text = store.GetString(Settings::GAME_DATA);
  if (text.empty()) {
    out << "No game record: the park starts fresh.\n";
  } else {
    engine::Json json;
    std::string error;
    GameData data;
    std::vector<std::string> problems;
    // ReadJson runs only on text that parsed within the size limit. What it puts in `problems`
    // while still succeeding does not make the record unreadable; it is printed as notes at the
    // end.
    if (!engine::ParseJson(text, json, error, PrefStore::kMaxRecordBytes) || !data.ReadJson(json, "GAME_DATA.", problems)) {
      out << "The game record is unreadable; the game will back it up and start fresh.\n";
    } else {
      out << "Balance: " << data.money.FormattedString() << " (" << data.money.ToString() << ")\n";
      out << "Stations:\n";
      for (std::size_t i = 0; i < data.slotDatas.size(); ++i) {
        const SlotData& s = data.slotDatas[i];
        out << "  " << i << ": " << TypeName(s.type) << ", ";
        // Level 0 means locked, and the same cost field then holds the unlock price still owed
        // instead of the upgrade's.
        if (s.level > 0) out << "level " << s.level << ", next upgrade owes " << s.cost.FormattedString() << "\n";
        else out << "locked, unlock owes " << s.cost.FormattedString() << "\n";
      }
      out << "Employees:\n";
      for (std::size_t i = 0; i < data.botDatas.size(); ++i) {
        const BotData& b = data.botDatas[i];
        out << "  " << i << ": " << (b.type == BotType::Factory ? "factory" : "machine") << " employee, ";
        if (b.level > 0) out << "level " << b.level << "\n";
        else out << "not hired, owes " << b.cost.FormattedString() << "\n";
      }
      for (auto& p : problems) out << "  note: " << p << "\n";
    }
  }
  std::string areas;
  // "LocationOpen" is 12 characters long, so the rest of the key is the area's name:
  // "LocationOpen3" prints as 3. Only an integer entry equal to 1 counts as open.
  for (auto& e : store.Entries())
    if (StartsWith(e.key, "LocationOpen") && e.kind == engine::PreferenceKind::Int && e.intValue == 1)
      areas += (areas.empty() ? "" : ", ") + e.key.substr(12);
  out << "Open areas: " << (areas.empty() ? "none" : areas) << "\n";
  if (store.GetInt("TrainingCompleted") == 1) out << "Tutorial: completed\n";
  else out << "Tutorial: at step " << store.GetInt("TrainingQuestNumber") << "\n";
  out << "Visitors served: " << store.GetInt("ServedVisitors") << "\n";
  out << "Other entries:\n";
  for (auto& e : store.Entries()) {
    // Area keys are skipped whatever their value, so an area stored as 0 is not listed here
    // either.
    if (e.key == Settings::GAME_DATA || StartsWith(e.key, "LocationOpen")) continue;
    out << "  " << e.key << " = ";
    switch (e.kind) {
      case engine::PreferenceKind::Int: out << e.intValue; break;
      case engine::PreferenceKind::Float: out << e.floatValue; break;
      case engine::PreferenceKind::String: out << '"' << e.stringValue << '"'; break;
    }
    out << "\n";
  }
  return 0;
}

int Export(engine::PreferenceStore& store, const std::string& path, std::ostream& out, std::ostream& err) {
  engine::Json j = engine::Json::object();
  for (auto& e : store.Entries()) {
    // The JSON number type carries the entry's kind. A Float of 2 is written as 2.0 and an Int of
    // 2 as 2, and ParseImport tells them apart by exactly that.
    switch (e.kind) {
      case engine::PreferenceKind::Int: j[e.key] = e.intValue; break;
      // The store holds only finite floats (JSON has no NaN or infinity), so every one reads back.
      case engine::PreferenceKind::Float: j[e.key] = static_cast<double>(e.floatValue); break;
      case engine::PreferenceKind::String: j[e.key] = e.stringValue; break;
    }
  }
  // JSON holds only UTF-8 text; a damaged entry may hold other bytes. Those are written as
  // U+FFFD and named, rather than failing the whole export.
  for (auto& e : store.Entries())
    if (!IsUtf8(e.key) || (e.kind == engine::PreferenceKind::String && !IsUtf8(e.stringValue)))
      err << "jackpot-park: the entry " << engine::Json(e.key).dump(-1, ' ', false, engine::Json::error_handler_t::replace)
          << " is not UTF-8 text; its bad bytes are exported as U+FFFD\n";
  // Written beside and renamed over only once complete, so a failed write (a full disk) leaves
  // an earlier backup of that name as it was.
  const std::string text = j.dump(2, ' ', false, engine::Json::error_handler_t::replace) + "\n";
  std::string reason;
  if (!engine::WriteFileReplacing(path, text, &reason)) {
    err << "jackpot-park: cannot write " << path << ": " << reason << "\n";
    return 1;
  }
  out << "Exported " << j.size() << " entries to " << path << "\n";
  return 0;
}

int Import(engine::PreferenceStore& store, const std::string& path, std::ostream& out, std::ostream& err) {
  std::ifstream f(path);
  if (!f) {
    err << "jackpot-park: cannot read " << path << "; nothing was changed\n";
    return 1;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  std::vector<ImportedEntry> entries;
  std::string error;
  if (!ParseImport(ss.str(), entries, error)) {
    err << "jackpot-park: " << path << ": " << error << "; nothing was changed\n";
    return 1;
  }
  // Reached only once the whole file has been read and checked. Emptying the store first makes the
  // import a replacement and not a merge: a key missing from the file is gone afterwards.
  store.DeleteAll();
  for (auto& e : entries) {
    // The kind numbers are those ParseImport sets: 1 int, 2 float, and 3, the remaining case,
    // string.
    if (e.kind == 1) store.SetInt(e.key, e.intValue);
    else if (e.kind == 2) store.SetFloat(e.key, e.floatValue);
    else store.SetString(e.key, e.stringValue);
  }
  if (!store.Save()) {
    err << "jackpot-park: nothing was imported from " << path << ": " << UnsavedText(store) << "\n";
    return 1;
  }
  out << "Imported " << entries.size() << " entries from " << path << "\n";
  return 0;
}

}  // namespace

// Turns the text into typed entries without touching a store. Each failure goes through `fail`,
// which drops the entries gathered so far, so the caller gets either the full list or an empty one
// with a reason.
bool ParseImport(const std::string& text, std::vector<ImportedEntry>& entries, std::string& error) {
  entries.clear();
  // Nothing is handed out unless the whole file reads.
  auto fail = [&](std::string reason) {
    entries.clear();
    error = std::move(reason);
    return false;
  };
  engine::Json j;
  std::string parseError;
  if (!engine::ParseJson(text, j, parseError, kMaxImportBytes)) return fail(parseError);
  if (!j.is_object()) return fail(std::string("expected one JSON object of keys and values, got ") + j.type_name());
  for (auto& [key, v] : j.items()) {
    ImportedEntry e;
    e.key = key;
    if (key.empty()) return fail("an entry has an empty key");
    if (v.is_string()) {
      e.kind = 3;
      e.stringValue = v.get<std::string>();
    } else if (v.is_number_integer()) {
      // The parser keeps non-negative integers as unsigned, and a huge one read as signed would
      // turn negative and pass the range test. Hence the two branches: 3000000000 is refused
      // against 2147483647 in the first, and -5 is accepted by the second.
      bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                         : (v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                            v.get<std::int64_t>() <= std::numeric_limits<int>::max());
      if (!fits) return fail("entry \"" + key + "\": the integer does not fit 32 bits");
      e.kind = 1;
      e.intValue = static_cast<int>(v.get<std::int64_t>());
    } else if (v.is_number_float()) {
      double d = v.get<double>();
      // Converting a double beyond the float range is undefined, so 1e39 is refused here before
      // the cast. Small values pass and may round: 1e-50 becomes 0.
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return fail("entry \"" + key + "\": the number does not fit a float");
      e.kind = 2;
      e.floatValue = static_cast<float>(d);
    } else {
      // Booleans, null, arrays and nested objects end up here, and one of them rejects the whole
      // import.
      return fail("entry \"" + key + "\": expected a string, an integer or a number, got " + v.type_name());
    }
    entries.push_back(std::move(e));
  }
  return true;
}

// Exit codes are 2 for wrong arguments, 1 for a failure or a declined reset, and 0 for success.
// The arguments are checked before the store is opened, so a mistyped verb never gets as far as
// the data folder.
int RunSaveCommand(const std::string& dataDir, const std::vector<std::string>& args, bool assumeYes, std::istream& in,
                   std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "jackpot-park: save needs one of: show, export FILE, import FILE, reset\n";
    return 2;
  }
  const std::string& verb = args[0];
  bool needsFile = verb == "export" || verb == "import";
  // The count must match exactly: export and import take one file name, show and reset take
  // nothing more.
  if ((verb != "show" && verb != "reset" && !needsFile) || (needsFile && args.size() != 2) ||
      (!needsFile && args.size() != 1)) {
    err << "jackpot-park: save needs one of: show, export FILE, import FILE, reset\n";
    return 2;
  }
  engine::PreferenceStore store;
  std::string error;
  if (!store.Open(dataDir, &error)) {
    err << "jackpot-park: " << error << "\n";
    return 1;
  }
  if (verb == "show") return Show(store, out);
  if (verb == "export") return Export(store, args[1], out, err);
  if (verb == "import") return Import(store, args[1], out, err);
  // Only reset is left at this point, since the other verbs have returned.
  if (!assumeYes) {
    out << "Reset the save in " << dataDir << "? All progress is lost. Type yes to confirm: " << std::flush;
    std::string answer;
    // At end of input the answer stays empty and counts as a refusal, so a script without a
    // terminal must pass the yes option to reset.
    std::getline(in, answer);
    if (answer != "yes" && answer != "y") {
      out << "Nothing was changed.\n";
      return 1;
    }
  }
  store.DeleteAll();
  if (!store.Save()) {
    err << "jackpot-park: the save in " << dataDir << " was not reset: " << UnsavedText(store) << "\n";
    return 1;
  }
  out << "The save in " << dataDir << " was reset.\n";
  return 0;
}

}  // namespace park
