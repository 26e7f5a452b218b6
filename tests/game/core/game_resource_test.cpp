/*
 * Checks how a catalogue answers lookups, random picks and level tables, and how long a loaded
 * catalogue stays held. The early tests fill plain local records by hand and need no running
 * engine. The last one goes through the static instances, which outlive a single test, so it
 * clears them at both ends to keep state from passing between tests.
 */
#include "game/core/game_resource.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "game/core/factory_resource.hpp"
#include "game/core/machine_resource.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/daily_rewards.hpp"

using namespace park;

namespace {

TEST(GameResourceTest, LookupsGiveTheFirstEntryOfAKindOrNull) {
  GameResource r;
  auto first = std::make_shared<FactoryResource>();
  first->type = SlotData::Type::CardFactory;
  auto second = std::make_shared<FactoryResource>();
  second->type = SlotData::Type::CardFactory;
  // The null entry in front shows that the lookup steps over empty places instead of reading their
  // type. The two factories share a type, so comparing pointers proves which one came back.
  r.slotResources = {nullptr, first, second};
  r.characterDatas = {{CharacterData::Type::Bot, {}}, {CharacterData::Type::Customer, {}}, {CharacterData::Type::Bot, {}}};
  r.botDatas = {{BotType::Factory, {}}, {BotType::Factory, {}}};
  EXPECT_EQ(r.SlotResourceWithType(SlotData::Type::CardFactory), first);
  EXPECT_EQ(r.SlotResourceWithType(SlotData::Type::ChipMachine), nullptr);
  EXPECT_EQ(r.CharacterData(CharacterData::Type::Bot), &r.characterDatas[0]);
  EXPECT_EQ(r.CharacterData(CharacterData::Type::Player), nullptr);
  EXPECT_EQ(r.BotResource(BotType::Factory), &r.botDatas[0]);
  EXPECT_EQ(r.BotResource(BotType::Machine), nullptr);
}

TEST(GameResourceTest, RandomCharacterCoversTheListAndEmptyGivesNull) {
  GameResource r;
  EXPECT_EQ(r.RandomCharacter(), nullptr);
  r.characterDatas.resize(3);
  bool seen[3] = {};
  // With an even draw, the chance that one of three entries is missed in 200 picks is about 3 *
  // (2/3)^200, so this loop does not fail by luck.
  for (int i = 0; i < 200; ++i) {
    const CharacterData* c = r.RandomCharacter();
    ASSERT_NE(c, nullptr);
    // Subtracting the start of the vector turns the pointer into an index. This holds because
    // RandomCharacter returns an address inside characterDatas, not a copy.
    seen[c - r.characterDatas.data()] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(GameResourceTest, LevelTablesAndIngredients) {
  MachineResource m;
  m.levelDatas.resize(3);
  EXPECT_EQ(m.LevelCount(), 3);
  EXPECT_TRUE(m.levelDatas[0].ingredientDatas.empty());
  EXPECT_EQ(m.levelDatas[0].bonus.Value(), 0);
  MachineResource::IngredientData chips(IngredientType::Chip, 4);
  MachineResource::IngredientData copy = chips.Clone();
  EXPECT_EQ(copy.ingredientType, IngredientType::Chip);
  EXPECT_EQ(copy.count, 4);
  FactoryResource f;
  f.levelDatas.resize(2);
  EXPECT_EQ(f.levelDatas[1].ingredientCount, 0);
  EXPECT_EQ(f.levelDatas[1].cost.Value(), 0);
}

// An app clears the resource cache when it shuts down, destroying the templates the loaded
// catalogue names; the next app in the same process (another simulation, a tool) must load its
// own catalogue and initialise its own calendar against its own store.
TEST(GameResourceTest, EachAppLoadsItsOwnCataloguesAndOnesSetInCodeStay) {
  GameResource::SetInstance(nullptr);
  DailyRewards::SetInstance(nullptr);
  // The App dies at the end of each pass, so the second pass starts after a shutdown has cleared
  // the cache and must load everything again.
  for (int run = 0; run < 2; ++run) {
    engine::App app;
    std::shared_ptr<GameResource> catalogue = GameResource::Instance();
    ASSERT_NE(catalogue, nullptr) << "app " << run;
    EXPECT_NE(catalogue->customerPrefab.Get(), nullptr) << "app " << run << " sees a destroyed visitor template";
    EXPECT_NE(catalogue->textEffect.Get(), nullptr) << "app " << run;
    ASSERT_NE(DailyRewards::Instance(), nullptr);
    EXPECT_TRUE(PrefStore::HasKey(DailyRewards::kFirstDayKey)) << "app " << run << " calendar never saw its store";
  }
  // A catalogue set by hand has to survive ClearCache, unlike a loaded one, which is replaced for
  // the next app.
  auto mine = std::make_shared<GameResource>();
  GameResource::SetInstance(mine);
  engine::Resources::ClearCache();
  EXPECT_EQ(GameResource::Instance(), mine);
  GameResource::SetInstance(nullptr);
  DailyRewards::SetInstance(nullptr);
}

}  // namespace
