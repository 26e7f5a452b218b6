// The shipped park's areas, tutorial, statistics, calendar, quest board and park manager, loaded
// as the game loads them.
#include <gtest/gtest.h>

#include <string>

#include "engine/nav/nav_world.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/core/park_context.hpp"
#include "game/economy/slot_view.hpp"
#include "game/meta/daily_quest.hpp"
#include "game/meta/daily_quests_data.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/meta/location.hpp"
#include "game/meta/location_manager.hpp"
#include "game/meta/park_manager.hpp"
#include "game/meta/state_manager.hpp"
#include "game/meta/training.hpp"
#include "game/meta/training_data.hpp"
#include "tests/game/meta/meta_fixture.hpp"

namespace meta_test {
namespace {

// Runs the shipped scene in place of the fixture's small manager frame. The preference folder is
// still the test's own, so Quit followed by StartDefaultPark is a restart that finds its earlier
// progress.
struct DefaultParkMetaTest : MetaTest {
  void StartDefaultPark() {
    // The old run is destroyed before the statics are reset and a new App is made, so two runs
    // never exist side by side on one preference folder.
    app.reset();
    ResetProcess();
    app = std::make_unique<engine::App>(engine::AppOptions{"", dir.string(), 1});
    std::string error;
    // A failed ASSERT leaves only this helper, not the test that called it. The error text and the
    // line of the failure show that the load was the cause.
    ASSERT_TRUE(app->LoadScene("scenes/park.scene.json", &error)) << error;
    app->RunFrames(2);
    game = park::Game::Instance();
    ASSERT_TRUE(game);
  }
  engine::SceneObject* Obj(const std::string& path) {
    engine::SceneObject* o = scene().FindByPath(path);
    // Reports the path that was not found, which a bare null pointer in the calling test would not
    // tell.
    EXPECT_TRUE(o) << path;
    return o;
  }
};

TEST_F(DefaultParkMetaTest, BootOrder) {
  StartDefaultPark();
  // A smaller number runs earlier. Only the relation between two types is checked, so the numbers
  // themselves may change as long as the order holds.
  auto order = [](const char* type) { return engine::TypeRegistry::ExecutionOrder(type); };
  EXPECT_LT(order("GameManager"), order("EveryDayManager"));
  // IsNewDay has to be settled before the calendar asks whether to move to its next slot.
  EXPECT_LT(order("EveryDayManager"), order("DailyRewardsManager"));
  EXPECT_LT(order("EveryDayManager"), order("DailyQuestsManager"));
  EXPECT_LT(order("DailyQuestsManager"), order("GameLoader"));
  EXPECT_LT(order("StateManager"), order("GameLoader"));
  EXPECT_LT(order("Game"), order("ParkManager"));
  EXPECT_LT(order("LocationManager"), order("PlayerPositionSaver"));
  EXPECT_LT(order("LocationManager"), order("RedLinesManager"));
}

TEST_F(DefaultParkMetaTest, FirstStartGreetsWithTheTutorialAndTheCalendar) {
  StartDefaultPark();
  park::Training* training = park::Training::Instance();
  ASSERT_TRUE(training);
  ASSERT_TRUE(training->TrainingData);
  // Texts and target points are matched by index, so a step added to one list must be added to the
  // other.
  EXPECT_EQ(training->TrainingData->TrainingQuestDatas.size(), training->_points.size());
  EXPECT_TRUE(Obj("Tutorial/Step0")->activeSelf());
  EXPECT_FALSE(Obj("Tutorial/Step1")->activeSelf());
  EXPECT_TRUE(Obj("MetaHUD/TutorialBubble")->activeSelf());
  EXPECT_EQ(training->_descriptionText->text, training->TrainingData->TrainingQuestDatas[0].Description);

  park::DailyRewardsManager* rewards = park::DailyRewardsManager::Instance();
  ASSERT_TRUE(rewards);
  EXPECT_EQ(rewards->_rewards.size(), 7u);
  EXPECT_TRUE(Obj("MetaHUD/DailyRewardsPopup")->activeSelf());
  EXPECT_TRUE(Obj("MetaHUD/DailyRewardsPopup/Panel/Body/Content/Day0/Focus")->activeSelf());
  // Index 6 is the seventh day. Checking the last label shows that the list of widgets reaches the
  // end of the rewards.
  EXPECT_EQ(rewards->_bonusText[6]->text, std::to_string(rewards->_rewards[6]));

  park::DailyQuestsManager* board = park::DailyQuestsManager::Instance();
  ASSERT_TRUE(board);
  // A fatal check, because the lines below read entries by position.
  ASSERT_GE(board->EntryCount(), park::DailyQuestsData::kMinEntries);
  EXPECT_EQ(board->Quest(0)->ID, 0);
  EXPECT_EQ(board->Quest(1)->ID, 1);
  // An entry's place on the board is not its ID: the third entry carries ID 5. Code that needs a
  // certain quest must not take one for the other.
  EXPECT_EQ(board->Quest(2)->ID, 5);
  board->OpenPopup();
  EXPECT_EQ(board->Quest(1)->QuestNameText->text, board->DailyQuestsData->QuestDatas[1].QuestName);
  // No quest has been completed in a fresh park, so there is nothing to claim yet.
  EXPECT_FALSE(board->_buttonClaim->interactable);

  park::StateManager* stats = park::StateManager::Instance();
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->_parkRevenueText->text, "0/min");
  EXPECT_FALSE(Obj("MetaHUD/ParkManagerPopup")->activeSelf());
}

TEST_F(DefaultParkMetaTest, BuyingTheThirdPadOpensAreaOneForGood) {
  StartDefaultPark();
  engine::SceneObject* cover = Obj("Area1/Cover");
  EXPECT_TRUE(cover->activeSelf());
  EXPECT_FALSE(app->nav().IsRegionOpen("Area1"));
  EXPECT_TRUE(Obj("RedLines/Set0")->activeSelf());
  EXPECT_FALSE(Obj("RedLines/Set1")->activeSelf());

  // Index 2 is the third pad. It also carries the Location component, which ties its purchase to
  // the opening of an area.
  park::SlotView* pad = game->slotViews[2].Get();
  ASSERT_TRUE(pad);
  ASSERT_TRUE(pad->GetComponent<park::Location>());
  // Upgrade is called directly, so the player neither walks to the pad nor waits on it, and every
  // effect below must be in place before another frame runs.
  pad->Upgrade();
  EXPECT_FALSE(cover->activeSelf());
  // Hiding the cover is only what the player sees. Navigation has its own state for the region,
  // and both have to change together.
  EXPECT_TRUE(app->nav().IsRegionOpen("Area1"));
  EXPECT_FALSE(Obj("RedLines/Set0")->activeSelf());
  EXPECT_TRUE(Obj("RedLines/Set1")->activeSelf());
  park::LocationManager* areas = park::LocationManager::Instance();
  // Roads and ground get different materials when an area opens, so one object of each kind is
  // checked.
  EXPECT_EQ(Obj("Area1/road_1")->GetComponent<engine::MeshRenderer>()->sharedMaterial(), areas->RoadOpenLocationMaterial);
  EXPECT_EQ(Obj("Area1/Ground")->GetComponent<engine::MeshRenderer>()->sharedMaterial(), areas->OpenLocationMaterial);
  // The same purchase also reaches the quest board, where it counts as one action for the first
  // entry.
  EXPECT_EQ(park::DailyQuestsManager::Instance()->Quest(0)->AlreadyActionCount(), 1);
  EXPECT_EQ(park::StateManager::Instance()->_parkRevenueText->text, "100/min");

  Quit();
  // The new run loads the scene file again, in which the area is closed. That it is open now must
  // come from the saved progress.
  StartDefaultPark();
  EXPECT_FALSE(Obj("Area1/Cover")->activeSelf());
  EXPECT_TRUE(app->nav().IsRegionOpen("Area1"));
  EXPECT_TRUE(Obj("RedLines/Set1")->activeSelf());
  EXPECT_EQ(park::StateManager::Instance()->_parkRevenueText->text, "100/min");
}

TEST_F(DefaultParkMetaTest, TheParkManagerPopupGivesATimedBoostOrSellsThePermanentOne) {
  StartDefaultPark();
  park::ParkManager* manager = park::ParkManager::Instance();
  ASSERT_TRUE(manager);
  EXPECT_GT(manager->parkManagerPrice, 0);
  // Nothing is done with the result: the lookup itself fails the test if the button is not in the
  // scene.
  Obj("MetaHUD/QuestsButton");
  Obj("MetaHUD/ManagerButton")->GetComponent<engine::Button>()->Click();
  EXPECT_TRUE(Obj("MetaHUD/ParkManagerPopup")->activeSelf());
  engine::Button* buy = Obj("MetaHUD/ParkManagerPopup/Panel/Body/Content/Buy")->GetComponent<engine::Button>();
  buy->Click();  // the starting balance is far below the price
  EXPECT_FALSE(manager->Purchased());
  engine::Button* watch = manager->watchVideoAdsButton.Get();
  // One click grants the boost, closes the popup and disables the button, all without a frame in
  // between.
  watch->Click();
  EXPECT_EQ(manager->TemporalBoostCount(), 1);
  EXPECT_FALSE(Obj("MetaHUD/ParkManagerPopup")->activeSelf());
  EXPECT_FALSE(watch->interactable);
  // The second click meets a disabled button, so the count stays at 1 and boosts cannot be piled
  // up this way.
  watch->Click();
  EXPECT_EQ(manager->TemporalBoostCount(), 1);
}

// A new player's first minutes: until the tutorial is complete only the pad it points at takes
// money, so the starting money cannot end in a pad that leaves the park without income; the first
// day's reward, claimed while the park earns nothing, waits and is paid once the first machine
// opens.
TEST_F(DefaultParkMetaTest, TheFirstMinutesCannotTrapANewPlayer) {
  StartDefaultPark();
  park::Training* training = park::Training::Instance();
  park::DailyRewardsManager* rewards = park::DailyRewardsManager::Instance();
  ASSERT_TRUE(training && rewards);
  // Each step has its own entry in _stepPads. That list decides which pad may take money, so it
  // has to be as long as the list of points.
  ASSERT_EQ(training->_stepPads.size(), training->_points.size());
  engine::SceneObject* player = scene().Find("Player");
  ASSERT_TRUE(player);
  // Puts the player on the pad without walking and runs 300 frames, long enough for a pad that
  // accepts money to be paid in full.
  auto standOn = [&](const char* pad) {
    player->transform().SetPosition(Obj(pad)->transform().position());
    app->RunFrames(300);
  };
  const double start = Money();

  // The park has no income yet, so the claim is accepted but the balance does not move.
  rewards->GetReward();
  EXPECT_EQ(Money(), start);
  EXPECT_EQ(rewards->WaitingAmount(), rewards->_rewards[0]);
  EXPECT_TRUE(Obj("MetaHUD/DailyRewardsPopup/Panel/Body/Content/Waiting")->activeSelf());
  EXPECT_EQ(Obj("MetaHUD/RewardPopup/Panel/Body/Content/Note")->GetComponent<engine::Label>()->text,
            park::DailyRewardsManager::kWaitingNote);

  standOn("EmployeePad1");  // the machine employee's pad, more than the starting money
  EXPECT_EQ(Money(), start);
  standOn("Pad1");  // the machine's pad: its step comes later
  EXPECT_EQ(Money(), start);
  standOn("Pad0");
  // This pad is the one the first step points at, so here the money is taken and the tutorial
  // moves on.
  EXPECT_EQ(game->gameData.slotDatas[0].level, 1);
  EXPECT_EQ(training->questNumber, 1);
  standOn("EmployeePad0");
  EXPECT_EQ(game->gameData.botDatas[0].level, 1);
  // At least 2, not exactly 2, because further steps may complete during the 300 frames spent on
  // the pad.
  EXPECT_GE(training->questNumber, 2);
  const double beforeMachine = Money();
  // The price is read before the purchase, since the pad's data changes once its level rises.
  const double machinePrice = game->gameData.slotDatas[1].cost.Value();
  // The carrying steps, as the stations report them.
  while (training->questNumber < 4) park::ParkContext::Of(app->scene()).TrainingComplete();
  // The first pad, the first employee and the carrying steps bring the park no income, so the
  // reward is still waiting.
  EXPECT_EQ(rewards->WaitingAmount(), rewards->_rewards[0]);
  standOn("Pad1");
  EXPECT_EQ(game->gameData.slotDatas[1].level, 1);
  EXPECT_EQ(rewards->WaitingAmount(), 0);
  // Standing on the pad does two things in one go: the machine's price leaves the balance, and its
  // first income releases the waiting reward. The exact sum also shows that the reward is paid
  // only once.
  EXPECT_EQ(Money(), beforeMachine - machinePrice + rewards->_rewards[0]);
}

}  // namespace
}  // namespace meta_test
