// The stations, pads and HUD of the shipped park, loaded as the game loads them.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/world_label.hpp"
#include "game/core/game.hpp"
#include "game/core/game_manager.hpp"
#include "game/core/game_resource.hpp"
#include "game/economy/money_effect.hpp"
#include "game/economy/slot_factory_view.hpp"
#include "game/economy/slot_machine_view.hpp"
#include "game/stacks/destroy_sort_object.hpp"
#include "game/stacks/text_effect.hpp"
#include "game/stacks/trash_animation.hpp"

namespace {

// Loads the shipped scene for each test. The game state and the catalogue are static and would
// carry over from one test to the next, so they are reset before the load and again afterwards.
struct DefaultParkStationsTest : ::testing::Test {
  engine::App app;
  DefaultParkStationsTest() {
    park::GameManager::SetState(park::GameState::None);
    park::GameResource::SetInstance(nullptr);
    std::string error;
    EXPECT_TRUE(app.LoadScene("scenes/park.scene.json", &error)) << error;
    // Gives the loaded objects their first frames, so that the pads have their records and texts
    // before a test reads them.
    app.RunFrames(2);
  }
  ~DefaultParkStationsTest() override {
    park::GameResource::SetInstance(nullptr);
    park::GameManager::SetState(park::GameState::None);
  }
};

TEST_F(DefaultParkStationsTest, TheFirstPadsHoldTheirRecordsAndPayThroughTheirTriggers) {
  park::Game* game = park::Game::Instance();
  ASSERT_TRUE(game);
  // Pads and records are matched by index, so a pad added to the scene without a record, or the
  // reverse, would shift or break the pairs.
  ASSERT_EQ(game->slotViews.size(), game->gameData.slotDatas.size());
  ASSERT_GE(game->slotViews.size(), 3u);
  const char* kinds[] = {"SlotFactoryView", "SlotMachineView", "SlotMachineView"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    park::SlotView* pad = game->slotViews[i].Get();
    ASSERT_TRUE(pad);
    EXPECT_STREQ(pad->TypeName(), kinds[i]);
    // Compares addresses, not values: the pad must work on the game's own record, or payments
    // would go to a copy that is never saved.
    EXPECT_EQ(&pad->slotData(), &game->gameData.slotDatas[i]);
    EXPECT_TRUE(pad->slotResource());
    EXPECT_EQ(pad->title->text, "UNLOCK");
    // Both icons must be wired before either is read; a missing one stops the test here.
    ASSERT_TRUE(pad->unlockIcon && pad->upgradeIcon);
    EXPECT_TRUE(pad->unlockIcon->activeInHierarchy());
    EXPECT_FALSE(pad->upgradeIcon->activeSelf());
    // The label shows the rounded, shortened price, so the expected text is made from the record
    // and stays right when prices change.
    EXPECT_EQ(pad->cost->text, game->gameData.slotDatas[i].cost.Round().FormattedString());
    ASSERT_TRUE(pad->upgrade);
    EXPECT_TRUE(pad->upgrade->activeSelf());
    EXPECT_EQ(pad->upgrade->layer, app.physics().LayerFromName("PlayerZone"));
    auto* trigger = pad->upgrade->GetComponent<park::MoneyEffect>();
    ASSERT_TRUE(trigger);
    ASSERT_EQ(trigger->onClick.WiredCount(), 1u);
    // The trigger's one wired call must lead back to its own pad, otherwise standing on one pad
    // would pay for another.
    EXPECT_EQ(trigger->onClick.wired[0].target.Get(), pad->sceneObject());
  }

  // One bill of the first pad's trigger pays one tenth of its price.
  park::SlotView* first = game->slotViews[0].Get();
  // Both amounts are read before the call because it changes both. For a price of 50, the balance
  // drops by 5 and 45 stays owed.
  const double before = game->gameData.money.Value();
  const double owed = first->Cost().Value();
  first->upgrade->GetComponent<park::MoneyEffect>()->onClick.Invoke();
  EXPECT_EQ(game->gameData.money.Value(), before - owed / 10);
  EXPECT_EQ(first->Cost().Value(), owed - owed / 10);
}

TEST_F(DefaultParkStationsTest, TrashBinAndPadsAreReachedByThePlayerOnly) {
  engine::Scene& scene = app.scene();
  engine::SceneObject* bin = scene.Find("TrashBin");
  ASSERT_TRUE(bin);
  EXPECT_TRUE(bin->GetComponent<park::DestroySortObject>()->point);
  EXPECT_TRUE(bin->GetComponent<park::TrashAnimation>()->ani);
  engine::PhysicsWorld& physics = app.physics();
  const int zone = physics.LayerFromName("PlayerZone");
  EXPECT_EQ(bin->layer, zone);
  // The zone layer must meet the player and none of the three others, so that employees, visitors
  // and loose items cannot set off pads or the bin.
  EXPECT_TRUE(physics.LayersMeet(zone, physics.LayerFromName("Player")));
  for (const char* other : {"Employee", "Visitor", "Item"})
    EXPECT_FALSE(physics.LayersMeet(zone, physics.LayerFromName(other))) << other;
}

TEST_F(DefaultParkStationsTest, TheHudCountsTheBalanceAndFloatingTextsAreInTheCatalogue) {
  engine::SceneObject* counter = app.scene().FindByPath("HUD/MoneyCounter/Value");
  ASSERT_TRUE(counter);
  park::Game* game = park::Game::Instance();
  ASSERT_TRUE(game);
  EXPECT_EQ(counter->GetComponent<engine::Label>()->text, "200");
  game->gameData.AddMoney(23);
  // No frame runs after the money is added, so the counter has to follow the change itself: 200 +
  // 23 = 223.
  EXPECT_EQ(counter->GetComponent<engine::Label>()->text, "223");

  auto catalogue = park::GameResource::Instance();
  ASSERT_TRUE(catalogue && catalogue->textEffect);
  // Looks at the catalogue's template without making a copy; its text reference must already be
  // set there for the copies to have one.
  auto* text = catalogue->textEffect->GetComponent<park::TextEffect>();
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->text);
}

}  // namespace
