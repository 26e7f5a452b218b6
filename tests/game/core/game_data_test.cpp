/*
 * Exercises the game record in two layers. The StoredFormTest cases write GameData to JSON text
 * and read it back without a running game. The SaveTest cases start a game with BuildPark, change
 * its live record and then read Settings again to see what was stored. The catalogue has to be set
 * before BuildPark, because the start takes the default record from it. Listener joins the two
 * sides by noting what each event carried and what the save held at that moment.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/core/event_dispatcher.hpp"
#include "game/core/json_writer.hpp"
#include "game/core/park_context.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/settings.hpp"
#include "park_fixture.hpp"

using namespace park;
using park_test::BuildPark;
using park_test::CoreTest;
using park_test::MakeCatalogue;

namespace {

std::string Write(const GameData& data) {
  std::string text;
  JsonWriter w(text);
  data.WriteJson(w);
  return text;
}

// Comparing bit patterns tells -0.0 from 0.0, which compare equal as doubles, so a lost sign shows
// up.
std::int64_t Bits(double d) { return std::bit_cast<std::int64_t>(d); }

// Collects what reaches OnCoinChanged and UPGRADE, and what was saved when it arrived.
class Listener : public engine::Component {
  JP_COMPONENT(Listener)
 public:
  std::vector<double> balances;
  std::vector<std::int32_t> savedLevels;
  // The cast needs the payload to be exactly a SecuredDouble; with another type inside,
  // std::any_cast throws std::bad_any_cast.
  void OnCoin(const std::any& payload) { balances.push_back(std::any_cast<SecuredDouble>(payload).Value()); }
  void OnUpgrade() {
    // Reads the stored record instead of the live one, so the level noted proves that the save
    // came before the event. -1 stands for no save or a save without stations, and no real level
    // in these tests takes that value.
    auto saved = Settings::GameData();
    savedLevels.push_back(saved && !saved->slotDatas.empty() ? saved->slotDatas[0].level : -1);
  }
  void OnEnabled() override {
    EventDispatcher::Instance().AddListener(EventKey::OnCoinChanged, this, &Listener::OnCoin);
    EventDispatcher::Instance().AddListener(EventKey::UPGRADE, this, &Listener::OnUpgrade);
  }
  // Mirrors OnEnabled: the same key, object and method are named again to take each registration
  // back.
  void OnDisabled() override {
    EventDispatcher::Instance().RemoveListener(EventKey::OnCoinChanged, this, &Listener::OnCoin);
    EventDispatcher::Instance().RemoveListener(EventKey::UPGRADE, this, &Listener::OnUpgrade);
  }
};

TEST(StoredFormTest, WritesCompactJsonInTheRecordsOrder) {
  GameData d;
  d.money = SecuredDouble(5, 0.0);
  d.botDatas.emplace_back(BotType::Factory, 2, SecuredDouble(7, 0.0));
  d.slotDatas.emplace_back(SlotData::Type::CardMachine, 1, SecuredDouble(9, 0.0));
  // Amount 0 masks to its key's pattern; 5, 7, 9 read as the smallest subnormals.
  const std::string text = Write(d);
  // The smallest subnormal is about 4.94e-324. Pattern 5 is five of them, 2.47e-323, and is
  // written with just enough digits to read back the same, hence 2.5e-323; 7 and 9 work out
  // likewise.
  EXPECT_EQ(text,
            "{\"money\":{\"key\":5,\"masked\":2.5e-323},\"botDatas\":[{\"type\":1,\"level\":2,\"cost\":{\"key\":7,"
            "\"masked\":3.5e-323}}],\"slotDatas\":[{\"type\":3,\"level\":1,\"cost\":{\"key\":9,\"masked\":4.4e-323}}]}");
  const engine::Json j = engine::Json::parse(text);
  std::vector<std::string> order;
  for (auto& [k, v] : j.items()) order.push_back(k);
  // This order is not alphabetical, so a parser that sorted its members would fail here.
  EXPECT_EQ(order, (std::vector<std::string>{"money", "botDatas", "slotDatas"}));
  order.clear();
  for (auto& [k, v] : j["slotDatas"][0].items()) order.push_back(k);
  EXPECT_EQ(order, (std::vector<std::string>{"type", "level", "cost"}));
}

TEST(StoredFormTest, AmountsAndKeysReadBackBitForBit) {
  // The list favours edges of the format: both zeros, subnormals, the largest finite value, and
  // 9007199254740993, which lies between two doubles and is already rounded to 9007199254740992 by
  // the literal.
  const double values[] = {0.0, -0.0, 1.0, -1.0, 2.5, 0.1, 1e300, -1e300, 4.9e-324, 1e-310,
                           std::numeric_limits<double>::max(), 9007199254740993.0, 18446744073709551616.0,
                           123456789.987654321, 1e22, -5e-324};
  const std::int64_t keys[] = {SecuredDouble::kInitialKey, 0, 1, -1, std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<std::int64_t>::min(), 0x7FF0000000000001};
  for (std::int64_t key : keys)
    for (double v : values) {
      SecuredDouble a(key, v);
      // JSON has no number for infinity or NaN, so such a pattern cannot make the trip. Key -1
      // with amount 0.0 is one: all bits are set, which is a NaN.
      if (!std::isfinite(a.masked)) continue;  // such keys are never the class key
      GameData d;
      d.money = a;
      d.slotDatas.emplace_back(SlotData::Type::ChipFactory, 3, a);
      const engine::Json j = engine::Json::parse(Write(d));
      GameData back;
      std::vector<std::string> problems;
      // Stops the test on failure, because the checks below index slotDatas[0].
      ASSERT_TRUE(back.ReadJson(j, "", problems));
      EXPECT_TRUE(problems.empty());
      EXPECT_EQ(back.money.key, key);
      EXPECT_EQ(Bits(back.money.masked), Bits(a.masked)) << v << " key " << key;
      EXPECT_EQ(Bits(back.money.Value()), Bits(v)) << v << " key " << key;
      EXPECT_EQ(Bits(back.slotDatas[0].cost.Value()), Bits(v));
    }
}

TEST(StoredFormTest, MissingAndWrongMembersKeepANewRecordsValues) {
  struct Case {
    const char* text;
    int bots, slots;
    double money;
    std::size_t problems;
  };
  // 1.5e-323 is the subnormal with bit pattern 3, the same as the key, so it unmasks to zero.
  const std::string money = "{\"key\":3,\"masked\":" + std::string("1.5e-323") + "}";  // amount 0
  const Case cases[] = {
      {"{}", 0, 0, 0, 0},
      {"{\"slotDatas\":[{\"type\":2,\"level\":4}]}", 0, 1, 0, 0},  // no "botDatas": no employees
      {"{\"money\":5,\"slotDatas\":[{}]}", 0, 1, 0, 1},              // a plain number is not the stored form
      {"{\"money\":{\"key\":1.5,\"masked\":0.0}}", 0, 0, 0, 1},
      {"{\"money\":{\"key\":3}}", 0, 0, 0, 1},
      {"{\"money\":{\"key\":9223372036854775808,\"masked\":0.0}}", 0, 0, 0, 1},
      {"{\"botDatas\":{},\"slotDatas\":[7,{\"level\":\"x\"}]}", 0, 2, 0, 3},
      {"{\"slotDatas\":[{\"level\":2147483648}],\"extra\":true}", 0, 1, 0, 2},  // "extra" is named, and dropped
  };
  // ReadJson returns true for each of these texts: a wrong member is only listed in problems and
  // the rest is still read. A bad array entry keeps its place, so [7,{"level":"x"}] gives two
  // stations and two problems, and the "botDatas" object adds the third.
  for (const Case& c : cases) {
    GameData d;
    std::vector<std::string> problems;
    ASSERT_TRUE(d.ReadJson(engine::Json::parse(c.text), "", problems)) << c.text;
    EXPECT_EQ(d.BotCount(), c.bots) << c.text;
    EXPECT_EQ(d.SlotCount(), c.slots) << c.text;
    EXPECT_EQ(d.money.Value(), c.money) << c.text;
    EXPECT_EQ(problems.size(), c.problems) << c.text;
  }
  GameData d;
  std::vector<std::string> problems;
  // One bad member does not spoil its neighbours: the type before it is taken, the level keeps a
  // new record's 0, and the problem is named by its path from the top of the record.
  d.ReadJson(engine::Json::parse("{\"slotDatas\":[{\"type\":3,\"level\":\"x\",\"cost\":" + money + "}]}"), "", problems);
  ASSERT_EQ(d.SlotCount(), 1);
  EXPECT_EQ(d.slotDatas[0].type, SlotData::Type::CardMachine);
  EXPECT_EQ(d.slotDatas[0].level, 0);
  EXPECT_EQ(problems, (std::vector<std::string>{"slotDatas[0].level"}));
  // A masked pattern that unmasks to a NaN is refused: a balance must be a finite number.
  EXPECT_FALSE(SecuredDouble().ReadJson(engine::Json::parse("{\"key\":9221120237041090560,\"masked\":0.0}")));
}

struct SaveTest : CoreTest {};

TEST_F(SaveTest, FirstStartStoresTheDefaultRecordAndReadsItBack) {
  auto catalogue = MakeCatalogue(12, 4, 300);
  GameResource::SetInstance(catalogue);
  // Makes sure that the entry found after BuildPark was written by this start.
  EXPECT_FALSE(PrefStore::HasKey(Settings::GAME_DATA));
  auto park = BuildPark(scene);
  Game* game = park.game;
  ASSERT_TRUE(PrefStore::HasKey(Settings::GAME_DATA));
  EXPECT_EQ(game->gameData.SlotCount(), 12);
  EXPECT_EQ(game->gameData.BotCount(), 4);
  EXPECT_EQ(game->gameData.money.Value(), 300);
  EXPECT_EQ(game->gameData.slotDatas[3].cost.Value(), 400);
  // The live record is its own object: changing it leaves the catalogue's default alone.
  game->gameData.slotDatas[0].level = 9;
  EXPECT_EQ(catalogue->gameDataBase.slotDatas[0].level, 1);
  // Assigning the field stores nothing, so the saved copy still has level 1. Changes made through
  // the record's own methods, such as Upgrade, are the ones that get saved.
  EXPECT_EQ(Settings::GameData()->slotDatas[0].level, 1);
}

TEST_F(SaveTest, AnEmptyEntryCountsAsMissing) {
  GameResource::SetInstance(MakeCatalogue(2, 1));
  // The key now exists with no text. Reading it gives no record, and the start then writes the
  // default over it.
  PrefStore::SetString(Settings::GAME_DATA, "");
  EXPECT_FALSE(Settings::GameData().has_value());
  auto park = BuildPark(scene);
  EXPECT_EQ(park.game->gameData.SlotCount(), 2);
  EXPECT_FALSE(PrefStore::GetString(Settings::GAME_DATA).empty());
}

TEST_F(SaveTest, AStoredRecordWinsOverTheDefault) {
  GameResource::SetInstance(MakeCatalogue(2, 1));
  GameData saved;
  saved.money = 42;
  // One station and no employees, against two stations and one employee in the catalogue, so both
  // lists have something to fill in. Filling goes by position: index 0 stays as stored and index 1
  // comes from the default.
  saved.slotDatas.emplace_back(SlotData::Type::ChipFactory, 3, 10.0);
  Settings::SetGameData(saved);
  auto park = BuildPark(scene);
  EXPECT_EQ(park.game->gameData.money.Value(), 42);
  // The stored station stands; the pads it has no record for take the default record's.
  ASSERT_EQ(park.game->gameData.SlotCount(), 2);
  EXPECT_EQ(park.game->gameData.slotDatas[0].level, 3);
  EXPECT_EQ(park.game->gameData.slotDatas[1].type, SlotData::Type::CardFactory);
  EXPECT_EQ(park.game->gameData.BotCount(), 1);
}

TEST_F(SaveTest, UnreadableEntryIsBackedUpAndTheGameStartsFromTheDefault) {
  GameResource::SetInstance(MakeCatalogue(3, 1));
  // The first text breaks off and cannot be parsed; the other four are valid JSON but not objects.
  // Both kinds must end the same way.
  for (const char* bad : {"{\"money\":", "[1,2]", "null", "42", "\"text\""}) {
    // Also removes the backup of the previous pass, so the text found below belongs to this one.
    PrefStore::DeleteAll();
    PrefStore::SetString(Settings::GAME_DATA, bad);
    engine::LogCapture log;
    auto record = Settings::GameData();
    EXPECT_FALSE(record.has_value()) << bad;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GAME_DATA")) << bad;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the default game record")) << bad;
    EXPECT_FALSE(PrefStore::HasKey(Settings::GAME_DATA));
    // The text survives under a key that carries the time.
    std::string backupKey;
    // The key contains the time and cannot be known beforehand, so it is cut out of the log
    // message, from the backup prefix up to the closing quote.
    for (const auto& e : log.Entries()) {
      auto at = e.text.find(PrefStore::BackupPrefix(Settings::GAME_DATA));
      if (at != std::string::npos) backupKey = e.text.substr(at, e.text.find('"', at) - at);
    }
    // Compares only the length, 33 characters, since the time differs from run to run. If no
    // message named a backup the key is empty, and the test stops here.
    ASSERT_EQ(backupKey.size(), std::string("GAME_DATA_BACKUP_20260101T000000Z").size()) << backupKey;
    EXPECT_EQ(PrefStore::GetString(backupKey), bad);
  }
  auto park = BuildPark(scene);
  EXPECT_EQ(park.game->gameData.SlotCount(), 3);
}

TEST_F(SaveTest, MoneyChangesAnnounceThenSave) {
  GameResource::SetInstance(MakeCatalogue(1, 0, 100));
  auto park = BuildPark(scene);
  // Added after the park is built, so its lists hold only what the calls below announce.
  auto* listener = scene.CreateObject("Listener")->AddComponent<Listener>();
  GameData& data = park.game->gameData;

  data.AddMoney(50);
  EXPECT_EQ(listener->balances, (std::vector<double>{150}));
  EXPECT_EQ(Settings::GameData()->money.Value(), 150);

  EXPECT_TRUE(data.SpentCoin(150));  // exactly the balance
  EXPECT_EQ(data.money.Value(), 0);
  EXPECT_EQ(Settings::GameData()->money.Value(), 0);
  EXPECT_FALSE(data.SpentCoin(1));  // one more than the balance: nothing happens
  // The refused payment announced nothing: still two entries, for 100 + 50 = 150 and 150 - 150 =
  // 0.
  EXPECT_EQ(listener->balances, (std::vector<double>{150, 0}));

  data.SpendCoin(25);  // unchecked
  EXPECT_EQ(data.money.Value(), -25);
  EXPECT_EQ(Settings::GameData()->money.Value(), -25);
  EXPECT_EQ(listener->balances.size(), 3u);
}

TEST_F(SaveTest, NonFiniteBalancesAreRefused) {
  GameResource::SetInstance(MakeCatalogue(1, 0, 100));
  auto park = BuildPark(scene);
  auto* listener = scene.CreateObject("Listener")->AddComponent<Listener>();
  GameData& data = park.game->gameData;
  const double inf = std::numeric_limits<double>::infinity();
  engine::LogCapture log;
  data.AddMoney(inf);
  data.AddMoney(std::numeric_limits<double>::quiet_NaN());
  // Accepted: 100 is far below the spacing of doubles at this size, so the sum rounds to the
  // largest finite value. Only a second addition overflows.
  data.AddMoney(std::numeric_limits<double>::max());
  data.AddMoney(std::numeric_limits<double>::max());  // overflows to infinity
  data.SpendCoin(-inf);
  EXPECT_FALSE(data.SpentCoin(-inf));
  EXPECT_FALSE(data.SpentCoin(std::numeric_limits<double>::quiet_NaN()));
  // Six calls are refused but five errors are expected, so one refusal adds no error of its own.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 5u);
  EXPECT_EQ(data.money.Value(), 100 + std::numeric_limits<double>::max());
  // Only the accepted addition was announced; a refused change must leave balance, listeners and
  // save as they were.
  EXPECT_EQ(listener->balances.size(), 1u);
  EXPECT_EQ(Settings::GameData()->money.Value(), data.money.Value());
}

TEST_F(SaveTest, UpgradeAnnouncesAfterTheSave) {
  GameResource::SetInstance(MakeCatalogue(1, 1));
  auto park = BuildPark(scene);
  auto* listener = scene.CreateObject("Listener")->AddComponent<Listener>();
  std::vector<std::int32_t> quests;
  // Declared after quests, so it is destroyed first and the vector that the lambda refers to
  // outlives it.
  engine::Connection heard =
      ParkContext::Of(scene).levelRaised.Connect([&](std::int32_t level) { quests.push_back(level); });
  SlotData& slot = park.game->gameData.slotDatas[0];
  slot.Upgrade();
  slot.Upgrade();
  EXPECT_EQ(listener->savedLevels, (std::vector<std::int32_t>{2, 3}));  // started at level 1
  EXPECT_EQ(quests, (std::vector<std::int32_t>{2, 3}));
  park.game->gameData.botDatas[0].Upgrade();
  // An employee's upgrade raises the same event. The listener notes station 0's level again, so
  // only the number of entries matters here.
  EXPECT_EQ(listener->savedLevels.size(), 3u);
  EXPECT_EQ(Settings::GameData()->botDatas[0].level, 1);
}

TEST_F(SaveTest, SpendCostOnlyWhileSomethingIsOwed) {
  GameResource::SetInstance(MakeCatalogue(2, 1));
  auto park = BuildPark(scene);
  SlotData& owing = park.game->gameData.slotDatas[1];  // cost 200
  owing.SpendCost(250);
  EXPECT_EQ(owing.cost.Value(), -50);  // unchecked, may go below zero
  EXPECT_EQ(Settings::GameData()->slotDatas[1].cost.Value(), -50);
  // With the entry gone, a save by the next call would be visible as the key coming back.
  PrefStore::DeleteKey(Settings::GAME_DATA);
  owing.SpendCost(10);  // nothing owed: no change, no save
  EXPECT_EQ(owing.cost.Value(), -50);
  EXPECT_FALSE(PrefStore::HasKey(Settings::GAME_DATA));
  park.game->gameData.botDatas[0].SpendCost(100);
  // Employees follow the same rule: 500 - 100 = 400. The save writes the whole record, which
  // brings the deleted entry back.
  EXPECT_EQ(Settings::GameData()->botDatas[0].cost.Value(), 400);
}

TEST_F(SaveTest, RecordsKnowTheirPlaceAndStayPutWhenEmployeesAreAdded) {
  GameResource::SetInstance(MakeCatalogue(3, 2));
  auto park = BuildPark(scene);
  GameData& data = park.game->gameData;
  // Pads keep pointers to records, so adding employees must not move those already there. A
  // container that relocates its elements when it grows would break this.
  BotData* first = &data.botDatas[0];
  EXPECT_EQ(data.slotDatas[2].Index(), 2);
  EXPECT_EQ(data.botDatas[1].Index(), 1);
  // A record outside a game's lists has no place, which reads as -1.
  EXPECT_EQ(SlotData().Index(), -1);
  for (int i = 0; i < 100; ++i) data.AddPerson(BotData(BotType::Factory));
  EXPECT_EQ(first, &data.botDatas[0]);
  // The catalogue's 2 plus the 100 added, read from the save: AddPerson stores the record too.
  EXPECT_EQ(Settings::GameData()->BotCount(), 102);
  EXPECT_TRUE(data.slotDatas[0].Unlocked());
  EXPECT_FALSE(data.slotDatas[1].Unlocked());
}

TEST_F(SaveTest, PrefStoreFlagsAndLevels) {
  PrefStore::SetInt("flag", 2);
  EXPECT_FALSE(PrefStore::GetBool("flag", true));  // only 1 is true
  PrefStore::SetBool("flag", true);
  EXPECT_EQ(PrefStore::GetInt("flag"), 1);
  EXPECT_TRUE(PrefStore::GetBool("missing", true));
  EXPECT_FALSE(PrefStore::GetBool("missing", false));
  Settings::SetLevelMax(5);
  Settings::SetCurrentLevel(3);
  EXPECT_EQ(Settings::LevelMax(), 5);
  // Going past the highest level raises it as well, from 5 to 8, while the earlier step to 3 left
  // it at 5.
  Settings::SetCurrentLevel(8);
  EXPECT_EQ(Settings::CurrentLevel(), 8);
  EXPECT_EQ(Settings::LevelMax(), 8);
}

}  // namespace
