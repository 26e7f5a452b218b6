// A save folder can hold anything: an edited record, a damaged file, entries of the wrong kind.
// Each case boots the park over such a folder, runs frames, and checks the log line that names
// the problem and a state every pad can serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/core/game_data_repair.hpp"
#include "game/core/json_writer.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/settings.hpp"
#include "game/core/park_fixture.hpp"

namespace park {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// These counts match the default record, to whose lengths the repair cuts or fills the stored
// lists. If the catalogue gains or loses an entry, they have to change with it.
constexpr int kPads = 12;  // the shipped catalogue's default record: 12 stations, 4 employees
constexpr int kBotPads = 4;

// {"key":K,"masked":M} for an amount under the class key, or for a raw masked pattern.
std::string Amount(double value) {
  std::string text;
  JsonWriter w(text);
  // Goes through the game's own writer, so the text has the form a real save has.
  SecuredDouble(SecuredDouble::kInitialKey, value).WriteJson(w);
  return text;
}
std::string Pattern(std::int64_t key, double masked) {
  std::string text;
  JsonWriter w(text);
  SecuredDouble a;
  // The fields are set directly, so `masked` goes out exactly as given and need not belong to a
  // sensible amount.
  a.key = key;
  a.masked = masked;
  a.WriteJson(w);
  return text;
}
// A masked pattern that unmasks to `value` whatever it is (NaN, an infinity).
std::string Unmasking(double value) {
  // Applying the same key twice by exclusive or restores the original bits, so the pattern is the
  // value's bits combined with the key. Working on bits and not on numbers keeps a NaN or an
  // infinity intact.
  return Pattern(SecuredDouble::kInitialKey,
                 std::bit_cast<double>(std::bit_cast<std::int64_t>(value) ^ SecuredDouble::kInitialKey));
}

// Plain integers, so that a case can store types and levels no enumeration or table has, such as
// -1 or INT_MIN.
struct Slot {
  int type, level;
};
// `money` is inserted as ready JSON text. Several cases cut or replace parts of the result and
// rely on its form: the amount of money comes first, slotDatas comes last, and the text ends in
// "]}". Costs are fixed at 500 for employees and 100 for stations.
std::string Record(const std::string& money, const std::vector<Slot>& slots, const std::vector<Slot>& bots) {
  std::string text = "{\"money\":" + money + ",\"botDatas\":[";
  for (std::size_t i = 0; i < bots.size(); ++i)
    text += (i ? "," : "") + std::string("{\"type\":") + std::to_string(bots[i].type) +
            ",\"level\":" + std::to_string(bots[i].level) + ",\"cost\":" + Amount(500) + "}";
  text += "],\"slotDatas\":[";
  for (std::size_t i = 0; i < slots.size(); ++i)
    text += (i ? "," : "") + std::string("{\"type\":") + std::to_string(slots[i].type) +
            ",\"level\":" + std::to_string(slots[i].level) + ",\"cost\":" + Amount(100) + "}";
  return text + "]}";
}
// The shipped park's layout at the given levels.
std::vector<Slot> ParkSlots(int level0 = 1) {
  const int types[kPads] = {0, 2, 2, 0, 2, 2, 1, 3, 3, 1, 3, 3};
  std::vector<Slot> slots;
  // Only station 0 gets the given level; the others are locked at 0, which makes a kept entry easy
  // to tell from a replaced one.
  for (int i = 0; i < kPads; ++i) slots.push_back({types[i], i == 0 ? level0 : 0});
  return slots;
}
std::vector<Slot> ParkBots() { return {{1, 1}, {0, 0}, {1, 0}, {0, 0}}; }

// Writes entries into the store of `dir` the way a running game would.
void Store(const std::string& dir, const std::function<void(engine::PreferenceStore&)>& write) {
  // A separate store object, closed again before the case's app opens the same folder.
  engine::PreferenceStore store;
  // A failed assertion leaves only this function, so the calling test goes on without the entries.
  ASSERT_TRUE(store.Open(dir));
  write(store);
  store.Close();
}
void StoreRecord(const std::string& dir, const std::string& text) {
  Store(dir, [&](engine::PreferenceStore& s) { s.SetString(Settings::GAME_DATA, text); });
}

// The texts the store keeps under the record's backup keys.
std::vector<std::string> Backups() {
  std::vector<std::string> texts;
  const std::string prefix = PrefStore::BackupPrefix(Settings::GAME_DATA);
  // Backup keys share a prefix and differ after it, so the entries are searched by prefix. Prefs()
  // is the running app's store, so this works only while an app exists.
  for (const auto& e : engine::Prefs().Entries())
    if (e.key.compare(0, prefix.size(), prefix) == 0) texts.push_back(e.stringValue);
  return texts;
}
void ExpectBackup(const std::string& text) {
  const auto texts = Backups();
  // A count of 0 means the player's text was lost, and 2 means the same text was saved twice.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 1) << "no single backup of the stored text";
}
// The shipped park's record with one member nested `depth` arrays deep in front.
std::string DeepFirstMember(int depth) {
  // The text opens its own object, so substr(1) drops the record's opening brace. Depth 2 gives
  // {"x":[[]],"money":... and so on.
  return "{\"x\":" + std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']') +
         Record(Amount(5000), ParkSlots(3), ParkBots()).substr(1);
}
std::string WithManyUnknownMembers(int count) {
  std::string junk = "{\"junk\":{";
  // The comma is left out before the first member only: "k0":0,"k1":0.
  for (int i = 0; i < count; ++i) junk += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  return junk + "}," + Record(Amount(5000), ParkSlots(3), ParkBots()).substr(1);
}

// One bad save and what the park must make of it. `prepare` fills the folder before the app
// exists, `check` sees the record after the park has run, and an empty `check` is skipped. The log
// may hold further lines; one containing the fragment at the given level is enough.
struct Case {
  const char* name;
  std::function<void(const std::string& dir)> prepare;
  LogLevel level;
  const char* logLine;  // a fragment of the line that names the problem
  // Further checks on the live record once the park runs; may read the store as the managers
  // of the park do when they start (the app is current), before the log is looked at.
  std::function<void(const GameData&)> check;
};

// The expected result when nothing of the stored text can be used. The balance of 200 tells it
// apart from a readable record whose money was reset, which has 0.
void ExpectDefaultRecord(const GameData& d) {
  EXPECT_EQ(d.SlotCount(), kPads);
  EXPECT_EQ(d.BotCount(), kBotPads);
  EXPECT_EQ(d.money.Value(), 200);  // the catalogue's starting money
}

// Valid JSON of the right outer shape with four faults: text for the amount, an object for a list,
// text for a level, and a number for a station record.
const std::string kWrongKinds = R"({"money":"lots","botDatas":{},"slotDatas":[{"type":2,"level":"9"},7]})";

const std::vector<Case>& Cases() {
  // Built on the first call and kept, so the returned reference stays valid for the whole run.
  static const std::vector<Case> cases = {
      {"record that is not JSON", [](auto& dir) { StoreRecord(dir, "money: lots"); }, LogLevel::Error,
       "\"GAME_DATA\" is not valid JSON", ExpectDefaultRecord},
      {"truncated record",
       [](auto& dir) {
         const std::string full = Record(Amount(5000), ParkSlots(3), ParkBots());
         // Half of a sound text ends with objects and lists still open, so it cannot parse.
         StoreRecord(dir, full.substr(0, full.size() / 2));
       },
       LogLevel::Error, "is not valid JSON", ExpectDefaultRecord},
      {"record of the wrong shape", [](auto& dir) { StoreRecord(dir, "[{\"money\":5}]"); }, LogLevel::Error,
       "is not a record of its kind", ExpectDefaultRecord},
      {"members of the wrong kind",
       [](auto& dir) { StoreRecord(dir, kWrongKinds); }, LogLevel::Warning,
       "members of the wrong kind (money, botDatas, slotDatas[0].level, slotDatas[1]), which keep a new record's value",
       [](const GameData& d) {
         // The balance is 0 and not the catalogue's 200: the record itself was readable, so just
         // the bad member falls back to the value of a new record.
         EXPECT_EQ(d.money.Value(), 0);
         // What took new values is kept as it was, and the lists are whole again.
         ExpectBackup(kWrongKinds);
         // Two stored entries have grown to twelve. The first had type 2 on a pad of type 0, and
         // so the default record's entry replaced it.
         ASSERT_EQ(d.SlotCount(), kPads);
         EXPECT_EQ(d.slotDatas[1].type, SlotData::Type::ChipMachine);
         EXPECT_EQ(d.slotDatas[0].level, 0);  // the default record's entry
         EXPECT_EQ(d.BotCount(), kBotPads);
       }},
      {"money member of the wrong kind",
       [](auto& dir) {
         std::string text = Record(Amount(5000), ParkSlots(3), ParkBots());
         // Money is the first member, so the first "{\"key\"" and the first "}," enclose its
         // amount. The + 1 takes in the closing brace and leaves the comma, giving "money":5000,
         // as plain text.
         text.replace(text.find("{\"key\""), text.find("},") - text.find("{\"key\"") + 1, "5000");
         StoreRecord(dir, text);
       },
       LogLevel::Warning, "its text is kept under \"GAME_DATA_BACKUP_",
       [](const GameData& d) {
         EXPECT_EQ(d.money.Value(), 0);
         ASSERT_EQ(Backups().size(), 1u);
         // The live balance is 0, but the backup still shows the 5000 that was stored.
         EXPECT_NE(Backups()[0].find("\"money\":5000,"), std::string::npos);
         EXPECT_EQ(d.slotDatas[0].level, 3);
       }},
      {"first member nested 100000 deep", [](auto& dir) { StoreRecord(dir, DeepFirstMember(100000)); }, LogLevel::Error,
       "\"GAME_DATA\" is nested deeper than 512 arrays and objects; its text is kept under",
       [](const GameData& d) {
         // A depth of 100000 is far past the limit of 512, so the whole record is refused,
         // including the sound members after the deep one.
         ExpectDefaultRecord(d);
         ExpectBackup(DeepFirstMember(100000));
       }},
      {"record past the size limit",
       [](auto& dir) {
         auto slots = ParkSlots(3);
         // The first twelve entries stay and copies of {2, 1} fill the rest. About 70 bytes an
         // entry are needed to pass 4194304 bytes, which the written cost amounts bring about.
         slots.resize(60000, {2, 1});
         StoreRecord(dir, Record(Amount(5000), slots, ParkBots()));
       },
       LogLevel::Error, "bytes long, more than the 4194304 allowed", ExpectDefaultRecord},
      {"member with 100000 keys the record does not have",
       [](auto& dir) { StoreRecord(dir, WithManyUnknownMembers(100000)); }, LogLevel::Warning,
       "members it does not know (junk), which are dropped",
       [](const GameData& d) {
         // An unknown member costs the player nothing: the known ones keep their stored values.
         EXPECT_EQ(d.money.Value(), 5000);
         EXPECT_EQ(d.slotDatas[0].level, 3);
         ExpectBackup(WithManyUnknownMembers(100000));
         // The store already holds the rewritten record, so the unknown member is not read again
         // at the next start.
         EXPECT_EQ(PrefStore::GetString(Settings::GAME_DATA).find("junk"), std::string::npos);
       }},
      {"record without lists", [](auto& dir) { StoreRecord(dir, "{}"); }, LogLevel::Warning,
       "0 station records for the default record's 12; the missing 12 take the default record's entries",
       [](const GameData& d) {
         EXPECT_EQ(d.SlotCount(), kPads);
         EXPECT_EQ(d.BotCount(), kBotPads);
         ExpectBackup("{}");
         EXPECT_EQ(Settings::GameData()->SlotCount(), kPads);  // saved so
       }},
      {"station record of another kind than its pad",
       [](auto& dir) {
         auto slots = ParkSlots(3);
         slots[1] = {0, 4};  // a chip factory record on a chip machine's pad
         StoreRecord(dir, Record(Amount(10), slots, ParkBots()));
       },
       LogLevel::Warning, "station record 1 has the station type 0 on a pad of type 2; the default record's entry takes its place",
       [](const GameData& d) {
         EXPECT_EQ(d.slotDatas[1].type, SlotData::Type::ChipMachine);
         EXPECT_EQ(d.slotDatas[1].level, 0);
         // Only the entry that does not fit its pad is replaced; its neighbour keeps level 3.
         EXPECT_EQ(d.slotDatas[0].level, 3);
         EXPECT_EQ(Backups().size(), 1u);
       }},
      {"NaN balance", [](auto& dir) { StoreRecord(dir, Record(Unmasking(std::nan("")), ParkSlots(), ParkBots())); },
       LogLevel::Warning, "members of the wrong kind (money)",
       [](const GameData& d) {
         EXPECT_EQ(d.money.Value(), 0);
         EXPECT_EQ(d.slotDatas[0].level, 1);  // the rest of the record stands
       }},
      {"infinite balance",
       [](auto& dir) {
         StoreRecord(dir, Record(Unmasking(std::numeric_limits<double>::infinity()), ParkSlots(), ParkBots()));
       },
       LogLevel::Warning, "members of the wrong kind (money)", [](const GameData& d) { EXPECT_EQ(d.money.Value(), 0); }},
      {"negative balance", [](auto& dir) { StoreRecord(dir, Record(Amount(-250), ParkSlots(), ParkBots())); },
       LogLevel::Warning, "the balance -250 is below zero; it is set to 0",
       [](const GameData& d) { EXPECT_EQ(d.money.Value(), 0); }},
      {"negative levels",
       [](auto& dir) {
         auto slots = ParkSlots(-3);
         auto bots = ParkBots();
         // The lowest integer there is: negating it or subtracting from it would overflow, so a
         // repair has to compare and set.
         bots[2].level = INT_MIN;
         StoreRecord(dir, Record(Amount(10), slots, bots));
       },
       LogLevel::Warning, "station record 0 has the level -3; it is set to 0",
       [](const GameData& d) {
         EXPECT_EQ(d.slotDatas[0].level, 0);
         EXPECT_EQ(d.botDatas[2].level, 0);
       }},
      {"levels beyond the tables",
       [](auto& dir) {
         auto slots = ParkSlots(11);  // a factory's table has levels 0 to 10
         // Adding 1 to this level would overflow, so it tests the comparison with the table's size
         // at its extreme.
         slots[1].level = INT_MAX;   // a machine's, 0 to 10
         StoreRecord(dir, Record(Amount(10), slots, ParkBots()));
       },
       LogLevel::Warning, "station record 0 has the level 11, past its table; it is set to the top level 10",
       [](const GameData& d) {
         EXPECT_EQ(d.slotDatas[0].level, 10);
         EXPECT_EQ(d.slotDatas[1].level, 10);
         // The repaired record is what the store holds now.
         EXPECT_EQ(Settings::GameData()->slotDatas[1].level, 10);
       }},
      {"unknown station and employee types",
       [](auto& dir) {
         auto slots = ParkSlots(4);
         // The values 9 and -1 lie on both sides of the known types, so a check of the upper bound
         // alone would miss the second.
         slots[0].type = 9;
         slots[5].type = -1;
         auto bots = ParkBots();
         bots[1].type = 7;
         StoreRecord(dir, Record(Amount(10), slots, bots));
       },
       LogLevel::Warning, "station record 0 has the station type 9, which the game does not know",
       [](const GameData& d) {
         // The default record's entries: a locked chip factory and a locked chip machine.
         EXPECT_EQ(d.slotDatas[0].type, SlotData::Type::ChipFactory);
         EXPECT_EQ(d.slotDatas[0].level, 0);
         // Record writes a cost of 100 for each station, so 50 proves that the whole entry was
         // replaced and not just its type.
         EXPECT_EQ(d.slotDatas[0].cost.Value(), 50);
         EXPECT_EQ(d.slotDatas[5].type, SlotData::Type::ChipMachine);
         EXPECT_EQ(d.botDatas[1].type, BotType::Machine);
         EXPECT_EQ(d.botDatas[1].cost.Value(), GameResource::Instance()->gameDataBase.botDatas[1].cost.Value());
       }},
      {"more records than pads",
       [](auto& dir) {
         auto slots = ParkSlots();
         slots.push_back({2, 3});
         // This entry also has an unknown type, but it lies past the pads and is dropped with the
         // other one.
         slots.push_back({42, 1});
         auto bots = ParkBots();
         bots.push_back({0, 1});
         StoreRecord(dir, Record(Amount(10), slots, bots));
       },
       LogLevel::Warning, "14 station records for the default record's 12; the 2 past them are dropped",
       [](const GameData& d) {
         EXPECT_EQ(d.SlotCount(), kPads);
         EXPECT_EQ(d.BotCount(), kBotPads);
         EXPECT_EQ(d.slotDatas[0].level, 1);
       }},
      {"tens of thousands of records past the pads",
       [](auto& dir) {
         std::string text = Record(Amount(10), ParkSlots(), ParkBots());
         // The two calls remove the closing "]}", so that more entries can be added to slotDatas;
         // the end is put back when the text is stored.
         text.pop_back();
         text.pop_back();
         // No cost member: at 21 characters each, 40000 entries come to 840000, under the size
         // limit, so the text is parsed and the extra records reach the repair.
         const std::string extra = ",{\"type\":2,\"level\":1}";
         text.reserve(text.size() + 40000 * extra.size());
         for (int i = 0; i < 40000; ++i) text += extra;  // as much as fits the size limit
         StoreRecord(dir, text + "]}");
       },
       LogLevel::Warning, "40012 station records for the default record's 12; the 40000 past them are dropped",
       [](const GameData& d) {
         EXPECT_EQ(d.SlotCount(), kPads);
         // The stored text must shrink as well, or each later save would carry the dropped entries
         // along.
         EXPECT_LT(PrefStore::GetString(Settings::GAME_DATA).size(), 4000u);  // what every save writes
       }},
      {"fewer records than pads",
       [](auto& dir) {
         auto slots = ParkSlots(4);
         // Three stations and no employees are left, so both lists have to be filled up from the
         // default record.
         slots.resize(3);
         StoreRecord(dir, Record(Amount(10), slots, {}));
       },
       LogLevel::Warning, "3 station records for the default record's 12; the missing 9 take the default record's entries",
       [](const GameData& d) {
         EXPECT_EQ(d.SlotCount(), kPads);
         EXPECT_EQ(d.slotDatas[0].level, 4);
         EXPECT_EQ(d.slotDatas[3].level, 0);
         EXPECT_EQ(d.BotCount(), kBotPads);
       }},
      {"record stored as an integer",
       [](auto& dir) { Store(dir, [](auto& s) { s.SetInt(Settings::GAME_DATA, 12); }); }, LogLevel::Warning,
       "\"GAME_DATA\" holds an integer where a string is read", ExpectDefaultRecord},
      {"other entries of the wrong kind",
       [](auto& dir) {
         Store(dir, [](auto& s) {
           s.SetString("TrainingCompleted", "1");
           s.SetFloat("CURRENT_LEVEL", 2.5f);
         });
       },
       LogLevel::Warning, "\"TrainingCompleted\" holds a string where an integer is read",
       [](const GameData& d) {
         ExpectDefaultRecord(d);
         EXPECT_FALSE(PrefStore::GetBool("TrainingCompleted"));  // as the tutorial reads it
         // The level was stored as a float, so reading it as an integer gives 0.
         EXPECT_EQ(Settings::CurrentLevel(), 0);
         Settings::SetCurrentLevel(3);  // writing the right kind mends it
         EXPECT_EQ(Settings::CurrentLevel(), 3);
       }},
      {"store file replaced by garbage",
       [](auto& dir) {
         StoreRecord(dir, Record(Amount(5000), ParkSlots(3), ParkBots()));
         // The store has been written and closed by now, so this replaces a good file from
         // outside, as disk damage would.
         std::ofstream f(dir + "/" + engine::PreferenceStore::kFileName, std::ios::binary | std::ios::trunc);
         // The bytes come from a fixed formula and not from a random source, so a failure repeats
         // exactly.
         for (int i = 0; i < 4096; ++i) f.put(static_cast<char>((i * 7919) & 0xFF));
       },
       LogLevel::Error, "was damaged", ExpectDefaultRecord},
      {"store file cut short",
       [](auto& dir) {
         StoreRecord(dir, Record(Amount(5000), ParkSlots(3), ParkBots()));
         // The file starts out valid and ends in the middle of its content, unlike the garbage
         // above, which is wrong from the first byte.
         fs::resize_file(dir + "/" + engine::PreferenceStore::kFileName, 1500);
       },
       LogLevel::Error, "was damaged", ExpectDefaultRecord},
      {"store that cannot be opened",
       [](auto& dir) { fs::create_directories(dir + "/" + engine::PreferenceStore::kFileName + "/inside"); },
       LogLevel::Error, "Preference store: cannot open", ExpectDefaultRecord},
  };
  return cases;
}

struct HostileInputTest : ::testing::Test {
  // The test's name is part of the path, so two tests of this fixture do not share a folder.
  std::string dir = ::testing::TempDir() + "/jp_hostile_input_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override {
    // The content folder, the game state and the catalogue are global and outlive a test. Without
    // these resets, later tests would start with the bad catalogue or a game that already plays.
    engine::Resources::SetContentDir(JP_CONTENT_DIR);
    GameManager::SetState(GameState::None);
    GameResource::SetInstance(nullptr);
    fs::remove_all(dir);
  }
};

TEST_F(HostileInputTest, TheParkStartsOnEveryBadSaveWithTheProblemLogged) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    c.prepare(dir);
    // State left by the previous case would otherwise carry over, since all cases run inside one
    // test.
    GameManager::SetState(GameState::None);
    GameResource::SetInstance(nullptr);  // the shipped catalogue, loaded by the game

    // Declared before the app, so that messages from opening a damaged store are captured as well.
    engine::LogCapture log;
    engine::AppOptions options;
    options.dataDir = dir;
    engine::App app(options);
    auto park = park_test::BuildPark(app.scene(), kPads, kBotPads);
    app.RunFrames(10);

    // Has to come before the log is searched: some lines appear only when an entry is read, as
    // with "TrainingCompleted", which the check itself reads.
    if (c.check) c.check(park.game->gameData);
    EXPECT_TRUE(log.Contains(c.level, c.logLine)) << "no log line with: " << c.logLine;
    // The pad checks below mean something only once the game has started; a failure here also ends
    // the remaining cases.
    ASSERT_TRUE(GameManager::IsState(GameState::Playing));
    const GameData& d = park.game->gameData;
    EXPECT_TRUE(std::isfinite(d.money.Value()));
    EXPECT_GE(d.money.Value(), 0);
    // Every pad that started holds a record of a known type whose level its table serves.
    auto catalogue = GameResource::Instance();
    ASSERT_TRUE(catalogue);
    for (int i = 0; i < kPads; ++i) {
      const auto* pad = park.pads[static_cast<std::size_t>(i)];
      // A pad with a record is initialised exactly once and stays active. One without a record is
      // never initialised and is switched off.
      ASSERT_EQ(pad->calls, i < d.SlotCount() ? 1 : 0) << "pad " << i;
      EXPECT_EQ(pad->sceneObject()->activeSelf(), i < d.SlotCount()) << "pad " << i;
      if (!pad->received) continue;
      auto resource = catalogue->SlotResourceWithType(pad->received->type);
      ASSERT_TRUE(resource) << "pad " << i;
      EXPECT_GE(pad->received->level, 0) << "pad " << i;
      // Valid levels run from 0 to LevelCount() - 1, because the level is an index into the table.
      EXPECT_LT(pad->received->level, resource->LevelCount()) << "pad " << i;
    }
    for (const auto* pad : park.botPads) {
      if (!pad->received) continue;
      EXPECT_TRUE(catalogue->BotResource(pad->received->type));
      EXPECT_GE(pad->received->level, 0);
    }
    // The balance still takes money, and the texts show it.
    park.game->gameData.AddMoney(1);
    // Reads the record back and compares it with the live one, so the added 1 must have been
    // saved. This also has to hold when the store could not be opened.
    EXPECT_EQ(Settings::GameData()->money.Value(), d.money.Value());
    EXPECT_FALSE(d.money.FormattedString().empty());
  }
}

TEST_F(HostileInputTest, ABadCatalogueIsReportedAndTheParkStartsWithoutStations) {
  // Each pair is a catalogue text and the line that must name its fault. The paths in the lines
  // matter: nested faults are reported down to the field and the list index.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"type\": \"GameResource\", \"gameDataBase\": ", "GameResource.json: not valid JSON"},
      {R"({"type": "GameResource", "gameDataBase": {"money": "lots"}})",
       "GameResource.json: field 'gameDataBase': field 'money': expected an amount"},
      {R"({"type": "GameResource", "customerPrefab": "template:templates/visitor.json"})",
       "GameResource.json: field 'customerPrefab': templates/visitor.json: no such file"},
      {R"({"type": "GameResource", "slotResources": [{"type": "FactoryResource", "levelDatas": [{"cost": [1]}]}]})",
       "GameResource.json: field 'slotResources.levelDatas': [0]: field 'cost': expected an amount"},
      {R"({"type": "MachineResource"})", "GameResource.json: the asset is a MachineResource, not of the requested type"},
  };
  const std::string content = dir + "/content";
  for (auto& [text, line] : cases) {
    SCOPED_TRACE(text);
    fs::remove_all(dir);
    fs::create_directories(content);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the app reads it.
    std::ofstream(content + "/" + GameResource::kPath) << text;
    GameManager::SetState(GameState::None);
    GameResource::SetInstance(nullptr);
    engine::LogCapture log;
    engine::AppOptions options;
    options.contentDir = content;
    // The store gets a folder of its own, empty in each case, so the catalogue is the only thing
    // wrong.
    options.dataDir = dir + "/data";
    engine::App app(options);
    auto park = park_test::BuildPark(app.scene(), 2, 1);
    // The long run gives repeated uses of the catalogue a chance to log the fault again, which the
    // count below would show.
    app.RunFrames(120);
    // Every use of the catalogue meets the same fault; the log names it once.
    EXPECT_EQ(std::count_if(log.Entries().begin(), log.Entries().end(),
                            [](const engine::LogEntry& e) { return e.text.find("Wrong resources path") != std::string::npos; }),
              1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[GameResource] Wrong resources path: GameResource.json!"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, line)) << "no log line with: " << line;
    EXPECT_TRUE(GameManager::IsState(GameState::Playing));
    // Without a catalogue there is no default record, so there are no station records and the pads
    // are switched off.
    EXPECT_EQ(park.game->gameData.SlotCount(), 0);
    for (auto* pad : park.pads) EXPECT_FALSE(pad->sceneObject()->activeSelf());
    for (auto* pad : park.botPads) EXPECT_FALSE(pad->sceneObject()->activeSelf());
  }
}

TEST(GameDataRepairTest, ASoundRecordIsLeftAloneAndARepairedOneNeedsNoSecondRepair) {
  auto catalogue = engine::Resources::Load<GameResource>(GameResource::kPath);
  ASSERT_TRUE(catalogue);
  GameData sound = catalogue->gameDataBase;
  // The top level and a negative cost are limits of what is allowed; the repair must neither
  // report nor change them.
  sound.slotDatas[1].level = 10;  // a machine at its top level
  sound.slotDatas[2].cost = -40;  // overpaid: allowed
  EXPECT_TRUE(RepairGameData(sound, *catalogue).empty());
  EXPECT_EQ(sound.slotDatas[1].level, 10);
  EXPECT_EQ(sound.slotDatas[2].cost.Value(), -40);

  GameData bad = catalogue->gameDataBase;
  bad.money = -1;
  bad.slotDatas[0].level = 99;
  bad.slotDatas[3].type = static_cast<SlotData::Type>(4);
  bad.botDatas[0].type = static_cast<BotType>(-2);
  bad.slotDatas[4].type = SlotData::Type::CardFactory;  // on a chip machine's pad
  // Both added entries have further faults, an unknown type here and level 50 below. Being past
  // the default record they are dropped, and those faults add no report.
  bad.botDatas.emplace_back(static_cast<BotType>(5), 1, 10.0);  // past the default record
  bad.slotDatas.emplace_back(SlotData::Type::CardMachine, 50, 10.0);
  // Seven reports: the balance, level 99, station type 4, employee type -2, the card factory on
  // the wrong pad, the surplus employee and the surplus station.
  EXPECT_EQ(RepairGameData(bad, *catalogue).size(), 7u);
  EXPECT_EQ(bad.BotCount(), 4);
  EXPECT_EQ(bad.SlotCount(), 12);
  EXPECT_EQ(bad.slotDatas[4].type, catalogue->gameDataBase.slotDatas[4].type);
  // The repaired values must pass the same checks themselves, or each start would report and save
  // the record again.
  EXPECT_TRUE(RepairGameData(bad, *catalogue).empty());

  // A catalogue without a default record serves no pad; the stored lists are not cut to nothing.
  GameResource empty;
  GameData kept = catalogue->gameDataBase;
  EXPECT_TRUE(RepairGameData(kept, empty).empty());
  EXPECT_EQ(kept.SlotCount(), 12);
}

}  // namespace
}  // namespace park
