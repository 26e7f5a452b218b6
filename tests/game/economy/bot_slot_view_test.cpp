/*
 * Follows an employee pad from its price to the hired employee: steps of payment lower the cost in
 * the pad's record and the balance together, and the step that clears the cost hires. Pads and
 * starting values are set on the fixture first, then Build makes the park and a frame lets the
 * pads start. Saved hires take another path, appearing at their pads without payment, sound or
 * tutorial progress. The last test calls the upgrade directly to isolate its effect on the
 * tutorial.
 */
#include "game/characters/bot_slot_view.hpp"

#include <gtest/gtest.h>

#include "engine/ui/world_label.hpp"
#include "tests/game/characters/staffed_park.hpp"

namespace park_test {
namespace {

struct BotSlotViewTest : StaffedPark {
  BotSlotViewTest() { withLoader = false; }

  double Balance() const { return game->gameData.money; }
};

TEST_F(BotSlotViewTest, APriceOfFiveIsPaidInStepsOfOneAndThenHires) {
  startMoney = 100;
  park::BotSlotView* pad = AddBotPad(park::BotType::Factory, 1, engine::Vec3(0, 0, 8), 0, 5);
  Build();
  app.RunFrames(1);
  // A tenth of 5 would be 0.5, but the step here is 1, so the price is cleared in five whole
  // payments.
  EXPECT_DOUBLE_EQ(pad->spendValue, 1.0);
  EXPECT_TRUE(pad->buy->activeSelf());
  for (int step = 1; step <= 4; ++step) {
    pad->SpendMoney();
    // The record's cost is what is still owed, not the original price: it runs 4, 3, 2, 1 while
    // the pad stays locked.
    EXPECT_DOUBLE_EQ(pad->botData().cost, 5.0 - step);
    EXPECT_FALSE(pad->botData().Unlocked());
  }
  EXPECT_EQ(pad->Employee(), nullptr);
  pad->SpendMoney();
  EXPECT_EQ(pad->botData().level, 1);
  EXPECT_DOUBLE_EQ(Balance(), 95.0);
  EXPECT_FALSE(pad->buy->activeSelf());
  ASSERT_NE(pad->Employee(), nullptr);
  EXPECT_EQ(upgradeSounds, 1);
  // Hired for good: further steps take nothing and hire nobody else.
  pad->SpendMoney();
  EXPECT_EQ(pad->botData().level, 1);
  EXPECT_DOUBLE_EQ(Balance(), 95.0);
  // The live record is the saved one.
  EXPECT_EQ(&pad->botData(), &game->gameData.botDatas[0]);
}

TEST_F(BotSlotViewTest, AShortBalanceIsTakenWholeAndTheRestStaysOwed) {
  startMoney = 250;
  park::BotSlotView* pad = AddBotPad(park::BotType::Machine, 1, engine::Vec3(0, 0, 8), 0, 1000);
  // The labels are attached before Build so that the pad finds them when it starts and writes its
  // texts.
  auto* title = scene.CreateObject("Title", &pad->transform()->sceneObject()->transform())->AddComponent<engine::WorldLabel>();
  auto* cost = scene.CreateObject("Cost", &pad->transform()->sceneObject()->transform())->AddComponent<engine::WorldLabel>();
  pad->title = title;
  pad->cost = cost;
  Build();
  app.RunFrames(1);
  EXPECT_DOUBLE_EQ(pad->spendValue, 100.0);
  EXPECT_EQ(title->text, "EMPLOYEE");
  EXPECT_EQ(cost->text, "1K");
  // With steps of 100, the balance of 250 pays twice and leaves 50. The third step takes just that
  // 50, so the debt goes 900, 800, 750 and the balance stops at 0, never below.
  const double balances[] = {150, 50, 0};
  const double owed[] = {900, 800, 750};
  for (int step = 0; step < 3; ++step) {
    pad->SpendMoney();
    EXPECT_DOUBLE_EQ(Balance(), balances[step]) << "step " << step;
    EXPECT_DOUBLE_EQ(pad->botData().cost, owed[step]) << "step " << step;
  }
  EXPECT_EQ(cost->text, "750");
  EXPECT_FALSE(pad->botData().Unlocked());
  EXPECT_TRUE(pad->buy->activeSelf());
}

TEST_F(BotSlotViewTest, LoadedHiresAreCreatedAtTheirPadsWithTheNumbersOfEmployeeTwo) {
  // Step 1 is the one that a hire would complete, so a count of zero below means the load itself
  // kept quiet.
  tutorialStep = 1;
  park::BotSlotView* factoryPad = AddBotPad(park::BotType::Factory, 2, engine::Vec3(-4, 0, 8), 1);
  park::BotSlotView* machinePad = AddBotPad(park::BotType::Machine, 2, engine::Vec3(4, 0, 8), 1);
  park::BotSlotView* lockedPad = AddBotPad(park::BotType::Machine, 3, engine::Vec3(8, 0, 8), 0);
  Build();
  app.RunFrames(1);

  auto* factoryBot = EmployeeOf<park::BotFactoryMove>(factoryPad);
  // The pads are for employee 2 at level 1, and it is this pair that selects the carrying numbers
  // checked below.
  ASSERT_NE(factoryBot, nullptr);
  EXPECT_EQ(factoryBot->BoxsNumber, 2);
  EXPECT_EQ(factoryBot->ChipFactorysNumber, 3);
  auto* machineBot = EmployeeOf<park::BotMachineMover>(machinePad);
  ASSERT_NE(machineBot, nullptr);
  EXPECT_EQ(machineBot->ChipFactorysNumber, 3);
  EXPECT_EQ(machineBot->Number, 1);
  EXPECT_EQ(lockedPad->Employee(), nullptr);

  EXPECT_LT(Flat(factoryBot->transform()->position(), factoryPad->transform()->position()), 0.5f);
  ASSERT_EQ(game->BotsFactory.size(), 1u);
  EXPECT_EQ(game->BotsFactory[0].Get(), factoryPad->Employee());
  // Two agents for three pads: the locked one adds none, and the order is that of the pads.
  ASSERT_EQ(game->EmployeAgents.size(), 2u);
  EXPECT_EQ(game->EmployeAgents[0].Get(), factoryBot->agent.Get());
  EXPECT_EQ(game->EmployeAgents[1].Get(), machineBot->agent.Get());
  // Coming back with a loaded game is silent and leaves the tutorial alone.
  EXPECT_EQ(upgradeSounds, 0);
  EXPECT_EQ(tutorialCompletions, 0);
  EXPECT_FALSE(factoryPad->buy->activeSelf());
}

TEST_F(BotSlotViewTest, TheFirstHireCompletesTutorialStepOneOnly) {
  Build();
  app.RunFrames(1);
  struct Case {
    int step;
    int completions;
  };
  // The same hire runs at two tutorial steps, and only step 1 may count it.
  for (const Case c : {Case{1, 1}, Case{2, 0}}) {
    SCOPED_TRACE("tutorial step " + std::to_string(c.step));
    tutorialStep = c.step;
    tutorialCompletions = 0;
    // The cost is already 0 and Upgrade is called directly, so no payment takes part.
    park::BotData record(park::BotType::Machine, 0, 0.0);
    auto* pad = scene.CreateObject("Pad")->AddComponent<park::BotSlotView>();
    pad->Initialize(record);
    pad->Upgrade();
    EXPECT_EQ(tutorialCompletions, c.completions);
    EXPECT_EQ(pad->botData().level, 1);
  }
}

}  // namespace
}  // namespace park_test
