// The visitors and employees of the shipped park, loaded as the game loads them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/world_label.hpp"
#include "game/characters/bot_factory_move.hpp"
#include "game/characters/bot_machine_mover.hpp"
#include "game/characters/bot_slot_view.hpp"
#include "game/characters/customer_mover.hpp"
#include "game/characters/game_loader.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/core/settings.hpp"
#include "game/economy/money_effect.hpp"
#include "game/production/chip_factory.hpp"
#include "game/production/chip_machine.hpp"
#include "game/production/upgrade_burst.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/object_max_view.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/place_factory.hpp"

namespace {

// The game state and the resource instance are static, so they outlive a test and are reset both
// before and after it. The destructor body runs before the app member is destroyed, which means
// the resets happen while the engine still exists. Loading is left to Load() so that a test can
// put a saved game in place first.
struct DefaultParkStaffTest : ::testing::Test {
  engine::App app;
  DefaultParkStaffTest() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
  }
  ~DefaultParkStaffTest() override {
    park::GameResource::SetInstance(nullptr);
    park::GameManager::SetState(park::GameState::None);
  }
  // An ASSERT that fails here leaves only this helper and not the calling test, which is why the
  // tests check the loader and game they fetch before using them. The two frames let the scene's
  // objects start before a test looks at them.
  void Load() {
    std::string error;
    ASSERT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
    app.RunFrames(2);
  }
  // Goes from layer names to layer indices and then asks the physics world's layer table, so the
  // result covers the loaded scene's configuration and not particular colliders.
  bool Meet(const char* a, const char* b) {
    engine::PhysicsWorld& physics = app.physics();
    return physics.LayersMeet(physics.LayerFromName(a), physics.LayerFromName(b));
  }
};

TEST_F(DefaultParkStaffTest, AFirstStartHasTheReserveAndEveryEmployeePadForSale) {
  Load();
  park::GameLoader* loader = park::GameLoader::Instance.Get();
  ASSERT_TRUE(loader);
  ASSERT_EQ(loader->customers.size(), 5u);  // no machine bought yet: the reserve only
  for (const auto& v : loader->customers) EXPECT_FALSE(v->activeSelf());

  park::Game* game = park::Game::Instance();
  ASSERT_TRUE(game);
  // Pads and employee entries are matched by index, so equal counts are required before the loop
  // pairs them.
  ASSERT_EQ(game->botSlotViews.size(), game->gameData.botDatas.size());
  for (std::size_t i = 0; i < game->botSlotViews.size(); ++i) {
    SCOPED_TRACE(i);
    park::BotSlotView* pad = game->botSlotViews[i].Get();
    ASSERT_TRUE(pad);
    // Compares addresses, not values: a pad holding an equal copy of the entry would fail, because
    // it would not see later changes to the game's own data.
    EXPECT_EQ(&pad->botData(), &game->gameData.botDatas[i]);
    ASSERT_TRUE(pad->Prefab());
    EXPECT_EQ(pad->title->text, "EMPLOYEE");
    EXPECT_EQ(pad->cost->text, game->gameData.botDatas[i].cost.Round().FormattedString());
    ASSERT_TRUE(pad->buy);
    EXPECT_TRUE(pad->buy->activeSelf());
    // The pad's trigger sits on a layer that the checks at the end of this test keep apart from
    // both visitors and employees, so neither can set off a purchase by walking over it.
    EXPECT_EQ(pad->buy->layer, app.physics().LayerFromName("PlayerZone"));
    auto* trigger = pad->buy->GetComponent<park::MoneyEffect>();
    ASSERT_TRUE(trigger);
    // Exactly one listener must be wired in the content, and its target must be the pad's own
    // object. A second one would react to the same payment, and a wrong target would send it to
    // another pad.
    ASSERT_EQ(trigger->onClick.WiredCount(), 1u);
    EXPECT_EQ(trigger->onClick.wired[0].target.Get(), pad->sceneObject());

    // Employee k's work places exist: a factory employee's supply point k - 1 and factories
    // 2k - 2 and 2k - 1, a machine employee's factory k - 1 with its output.
    const int k = pad->FactoryBotNumber;
    // Employee numbers start at 1 while the arrays start at 0. A number of 0 would turn into index
    // -1 below.
    ASSERT_GE(k, 1);
    // Gives null for an index outside the list, so a bad number in the content shows up as a
    // failed expectation and not as an out-of-range access.
    auto factory = [&](int index) -> park::ChipFactory* {
      if (index < 0 || index >= static_cast<int>(game->chipFactorys.size())) return nullptr;
      return game->chipFactorys[static_cast<std::size_t>(index)].Get();
    };
    if (pad->botData().type == park::BotType::Factory) {
      ASSERT_LT(k - 1, static_cast<int>(game->getBoxPos.size()));
      EXPECT_TRUE(game->getBoxPos[static_cast<std::size_t>(k - 1)]);
      // A factory employee looks after a pair of factories: number 1 has indices 0 and 1, number 2
      // has 2 and 3. Both need a place where the ingredients are dropped off.
      EXPECT_TRUE(factory(2 * k - 2) && factory(2 * k - 2)->getObjectPlace);
      EXPECT_TRUE(factory(2 * k - 1) && factory(2 * k - 1)->getObjectPlace);
    } else {
      EXPECT_TRUE(factory(k - 1) && factory(k - 1)->placeFactory);
    }
  }
  // Visitors reach machines and nothing of the stations; employees reach stations and machines
  // but neither pads nor bins.
  EXPECT_TRUE(Meet("Visitor", "MachineZone"));
  EXPECT_FALSE(Meet("Visitor", "StationZone"));
  EXPECT_FALSE(Meet("Visitor", "PlayerZone"));
  EXPECT_TRUE(Meet("Employee", "StationZone"));
  EXPECT_TRUE(Meet("Employee", "MachineZone"));
  EXPECT_FALSE(Meet("Employee", "PlayerZone"));
}

TEST_F(DefaultParkStaffTest, ASavedParkWithBothEmployeesRunsItsMachinesWithoutThePlayer) {
  park::GameResource::SetInstance(nullptr);
  auto catalogue = park::GameResource::Instance();
  ASSERT_TRUE(catalogue);
  // The save starts as a copy of the catalogue's base data, so raising levels here does not touch
  // the base data itself.
  park::GameData saved = catalogue->gameDataBase;
  for (int i = 0; i < 3; ++i) saved.slotDatas[static_cast<std::size_t>(i)].level = 1;  // factory, two machines
  saved.botDatas[0].level = 1;
  saved.botDatas[1].level = 1;
  // Must come before Load(): the pool size and the employees checked below follow from the saved
  // levels in force when the park starts.
  park::Settings::SetGameData(saved);
  Load();

  park::Game* game = park::Game::Instance();
  ASSERT_TRUE(game);
  park::GameLoader* loader = park::GameLoader::Instance.Get();
  ASSERT_TRUE(loader);
  // Five in reserve plus one for each of the two bought machines makes seven.
  ASSERT_EQ(loader->customers.size(), 7u);
  // The template rotation gives the pool at least three different visitor models.
  std::set<std::string> models;
  for (const auto& v : loader->customers) {
    const park::Character* c = v->GetComponent<park::Character>();
    ASSERT_TRUE(c && c->character);
    models.insert(c->character->name);
  }
  EXPECT_GE(models.size(), 3u);

  auto* factoryBot = game->botSlotViews[0]->Employee();
  auto* machineBot = game->botSlotViews[1]->Employee();
  ASSERT_TRUE(factoryBot && machineBot);
  EXPECT_EQ(factoryBot->name, "BotFactory(Clone)");
  EXPECT_EQ(machineBot->name, "BotMachine(Clone)");
  EXPECT_EQ(factoryBot->layer, app.physics().LayerFromName("Employee"));
  // The reserve fills indices 0 to 4, so index 5 is the first visitor added for a machine.
  EXPECT_EQ(loader->customers[5]->layer, app.physics().LayerFromName("Visitor"));

  // Two minutes of nobody at the controls: games end at the machines.
  int games = 0;
  // Remembers for each machine whether it was occupied in the previous frame, which is what lets
  // the loop below notice the moment a visitor leaves.
  std::vector<bool> busy(game->chipMachines.size(), false);
  ASSERT_EQ(busy.size(), 2u);
  // 2 * 60 * 60 is 7200 frames, two minutes at 60 frames a second.
  for (int frame = 0; frame < 2 * 60 * 60; ++frame) {
    app.Frame();
    for (std::size_t i = 0; i < busy.size(); ++i) {
      const bool playing = game->chipMachines[i]->HasCharacter();
      // Counts the change from occupied to free, not the occupied frames, so a long game counts
      // once. A game still running when the loop ends is not counted.
      if (busy[i] && !playing) games++;
      busy[i] = playing;
    }
  }
  EXPECT_GE(games, 3);
}

// Chips and cards both have a machine employee: some employee pad's factory makes each.
TEST_F(DefaultParkStaffTest, MachineEmployeesFetchChipsAndCards) {
  // No save is prepared, so the employees need not be bought: the pads' numbers and the factories'
  // prefabs are enough to tell what each would fetch.
  Load();
  park::Game* game = park::Game::Instance();
  ASSERT_TRUE(game);
  std::set<park::IngredientType> fetched;
  for (const auto& ref : game->botSlotViews) {
    park::BotSlotView* pad = ref.Get();
    // Factory employees number their work places differently, so only machine employees are read
    // with the k - 1 rule.
    if (!pad || pad->botData().type != park::BotType::Machine) continue;
    const int index = pad->FactoryBotNumber - 1;
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int>(game->chipFactorys.size()));
    park::ChipFactory* factory = game->chipFactorys[static_cast<std::size_t>(index)].Get();
    ASSERT_TRUE(factory && factory->chipPrefab);
    const auto* kind = factory->chipPrefab->GetComponent<park::ObjectType>();
    ASSERT_TRUE(kind);
    fetched.insert(kind->ingredientType);
  }
  EXPECT_TRUE(fetched.count(park::IngredientType::Chip));
  EXPECT_TRUE(fetched.count(park::IngredientType::Card));
}

// "MAX" over every character that carries, and a burst where a station is bought or upgraded.
TEST_F(DefaultParkStaffTest, FullStacksShowMaxAndPurchasesHaveAnEffect) {
  Load();
  auto catalogue = park::GameResource::Instance();
  ASSERT_TRUE(catalogue);
  std::vector<engine::SceneObject*> carriers;
  // These are the catalogue's models, not employees in the scene, so the check holds for any
  // employee made from them later.
  for (const park::BotResource& bot : catalogue->botDatas) carriers.push_back(bot.model.Get());
  carriers.push_back(app.scene().FindWithTag("Player"));
  // Two employee models and the player. A player that was not found would still be counted here as
  // a null entry, and the loop's first assertion catches it.
  ASSERT_EQ(carriers.size(), 3u);
  for (engine::SceneObject* carrier : carriers) {
    ASSERT_TRUE(carrier);
    SCOPED_TRACE(carrier->name);
    auto* view = carrier->GetComponent<park::ObjectMaxView>();
    ASSERT_TRUE(view);
    // The label must watch the character on its own object, otherwise it would report another
    // carrier's stack as full.
    EXPECT_EQ(view->character.Get(), carrier->GetComponent<park::Character>());
    EXPECT_TRUE(view->text);
  }

  engine::SceneObject* effect = catalogue->upgradeEffect.Get();
  ASSERT_TRUE(effect);
  EXPECT_TRUE(effect->GetComponent<park::UpgradeBurst>());
  EXPECT_GE(effect->transform().childCount(), 6);
}

}  // namespace
