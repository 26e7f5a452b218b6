/*
 * Pays on pads in steps and checks the amounts, labels, icons and reports that follow. A step is a
 * tenth of the cost at the beginning of the purchase, rounded, and the last step takes no more
 * than what is still owed. Reaching zero raises the level, and the pad then owes the table entry
 * whose index is the new level. Tests call SpendMoney directly, except the last one, where a
 * character standing in a trigger causes the calls.
 */
#include "game/economy/slot_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/money_effect.hpp"
#include "game/economy/pad_fixture.hpp"
#include "game/economy/slot_factory_view.hpp"
#include "game/economy/slot_machine_view.hpp"

namespace station_test {
namespace {

TEST_F(PadTest, AThousandIsPaidInTenStepsThenTheNextLevelCostsTheTableAmount) {
  StartWithPad<park::SlotFactoryView>(SlotData(SlotData::Type::ChipFactory, 0, 1000),
                                      FactoryTable({1000, 2000.4, 9000}, BodyTemplate<park::SlotBase>()), 5000);
  // Compares addresses: the pad works on the game's own record, so a payment needs no copying
  // back.
  EXPECT_EQ(&data(), &record().slotDatas[0]);
  EXPECT_EQ(pad->title->text, "UNLOCK");
  EXPECT_EQ(CostText(), "1K");
  // The pad shows the station it opens, then the upgrade it sells.
  EXPECT_TRUE(pad->unlockIcon->activeSelf());
  EXPECT_FALSE(pad->upgradeIcon->activeSelf());
  // Nine steps of 100 leave 100 owed; neither the level nor the body may appear before the last
  // one.
  for (int i = 1; i < 10; ++i) {
    pad->SpendMoney();
    EXPECT_EQ(data().cost.Value(), 1000 - 100.0 * i);
    EXPECT_EQ(money(), 5000 - 100.0 * i);
  }
  EXPECT_EQ(data().level, 0);
  EXPECT_FALSE(pad->slotBase);
  // The tenth step brings the cost to zero. Level 1 then takes levelDatas[1].cost, 2000.4, as
  // 2000.
  pad->SpendMoney();
  EXPECT_EQ(data().level, 1);
  EXPECT_EQ(data().cost.Value(), 2000);  // the table's cost, rounded
  EXPECT_EQ(money(), 4000);
  EXPECT_EQ(pad->title->text, "LEVEL 1");
  EXPECT_FALSE(pad->unlockIcon->activeSelf());
  EXPECT_TRUE(pad->upgradeIcon->activeSelf());
  ASSERT_TRUE(pad->slotBase);
  EXPECT_EQ(pad->slotBase->slotView.Get(), pad);
  EXPECT_EQ(pad->slotBase->transform()->parent(), pad->transform());
  EXPECT_TRUE(revenue.empty());  // factories add nothing to the park revenue
}

TEST_F(PadTest, AHundredAndFiveIsPaidInStepsOfTenThenTheRemainder) {
  StartWithPad<park::SlotFactoryView>(SlotData(SlotData::Type::ChipFactory, 0, 105),
                                      FactoryTable({105, 300, 900}, BodyTemplate<park::SlotBase>()), 1000);
  EXPECT_DOUBLE_EQ(pad->Price, 10.5);
  EXPECT_EQ(pad->SpendValue().Value(), 10);  // half to even
  // Ten steps of 10 pay 100 and leave 5. The eleventh step takes just those 5, so the balance ends
  // at 1000 - 105 = 895.
  for (int i = 0; i < 10; ++i) pad->SpendMoney();
  EXPECT_EQ(data().cost.Value(), 5);
  EXPECT_EQ(data().level, 0);
  pad->SpendMoney();
  EXPECT_EQ(money(), 895);
  EXPECT_EQ(data().level, 1);
}

TEST_F(PadTest, AShortBalanceIsTakenWholeOnlyAfterTheTutorial) {
  // The balance of 30 is below one step of 100. With the tutorial completed the 30 are taken and
  // 970 stay owed; before that the step does nothing.
  StartWithPad<park::SlotFactoryView>(SlotData(SlotData::Type::ChipFactory, 0, 1000),
                                      FactoryTable({1000, 2000}, BodyTemplate<park::SlotBase>()), 30);
  struct Case {
    bool tutorialCompleted;
    double moneyAfter;
    double costAfter;
    std::string costLabel;
  };
  const Case cases[] = {{true, 0, 970, "970"}, {false, 30, 1000, "unchanged"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tutorialCompleted);
    engine::Connection tutorial = park::ParkContext::Of(scene).trainingCompleted.Connect([&] { return c.tutorialCompleted; });
    // The first case spends the money, so both amounts are put back for each case. The marker text
    // shows whether the step rewrote the label at all.
    record().money = 30.0;
    data().cost = 1000.0;
    pad->cost->SetText("unchanged");
    pad->SpendMoney();
    EXPECT_EQ(money(), c.moneyAfter);
    EXPECT_EQ(data().cost.Value(), c.costAfter);
    EXPECT_EQ(CostText(), c.costLabel);
  }
}

TEST_F(PadTest, EveryPurchaseIsDividedIntoSpendCountStepsOfItsOwnCost) {
  // Level n owes entry n, so the three purchases cost 100, 5000 and 200000. The fourth entry gives
  // level 3 something to owe after the last of them.
  StartWithPad<park::SlotFactoryView>(SlotData(SlotData::Type::ChipFactory, 0, 100),
                                      FactoryTable({100, 5000, 200000, 1}, BodyTemplate<park::SlotBase>()), 1e9);
  for (const double owed : {100.0, 5000.0, 200000.0}) {
    SCOPED_TRACE(owed);
    const int level = data().level;
    EXPECT_EQ(data().cost.Value(), owed);
    EXPECT_DOUBLE_EQ(pad->Price, owed / 10);
    int steps = 0;
    // The limit of 100 ends the loop if the level never changes, so a failure shows as a wrong
    // count and not as a hang.
    while (data().level == level && steps < 100) {
      pad->SpendMoney();
      steps++;
    }
    EXPECT_EQ(steps, 10);
  }
}

TEST_F(PadTest, APadOwingNothingAtStartTakesTheTableCostAndCanBePaid) {
  // A step taken from a cost of 0 would be 0 and the pad could never be paid. The start puts in
  // the table's 100 instead, giving steps of 10.
  StartWithPad<park::SlotMachineView>(SlotData(SlotData::Type::CardMachine, 0, 0), MachineTable(3), 1000);
  EXPECT_EQ(data().cost.Value(), 100);  // levelDatas[0].cost
  EXPECT_DOUBLE_EQ(pad->Price, 10);
  EXPECT_EQ(CostText(), "100");
  for (int i = 0; i < 9; ++i) pad->SpendMoney();
  EXPECT_EQ(data().cost.Value(), 10);
}

TEST_F(PadTest, ALevelBeyondItsTableCountsAsTheTopLevelAndWarnsOnce) {
  struct Case {
    int level;
    int tableEntries;
  };
  // A table of n entries has the top level n - 1. Level 2 of 3 is therefore exactly the top and
  // gives no warning, 3 and 7 lie beyond it, and an empty table leaves no valid level and a top
  // cost of 0.
  for (const Case& c : {Case{7, 3}, Case{3, 3}, Case{2, 3}, Case{1, 0}}) {
    SCOPED_TRACE(std::to_string(c.level) + " of " + std::to_string(c.tableEntries));
    engine::LogCapture log;
    // This pad is not listed with the game and gets no record from it; the test fills the pad's
    // own data and only the two objects it checks.
    auto* obj = scene.CreateObject("LonePad");
    auto* lone = obj->AddComponent<park::SlotMachineView>();
    lone->_slotResource = MachineTable(c.tableEntries);
    lone->slotData().level = c.level;
    lone->slotData().cost = 0.0;
    lone->upgrade = scene.CreateObject("Upgrade", &obj->transform());
    lone->levelMax = scene.CreateObject("LevelMax", &obj->transform());

    EXPECT_TRUE(lone->IsMaxLevel());
    const double top = c.tableEntries > 0 ? 100.0 * c.tableEntries : 0;
    EXPECT_EQ(lone->CostMax().Value(), top);
    lone->UpdateInfo();
    EXPECT_EQ(lone->slotData().cost.Value(), top);
    EXPECT_FALSE(lone->upgrade->activeSelf());
    EXPECT_TRUE(lone->levelMax->activeSelf());
    const bool beyond = c.level >= c.tableEntries;
    // IsMaxLevel, CostMax and UpdateInfo all ran on the same level, yet the warning may appear
    // just once.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), beyond ? 1u : 0u);
  }
}

TEST_F(PadTest, AMachineBodyWithoutAMachineIsReportedAndSkipped) {
  // The capture starts before the pad does, because the error is logged during the game start.
  engine::LogCapture log;
  StartWithPad<park::SlotMachineView>(SlotData(SlotData::Type::ChipMachine, 2, 500),
                                      MachineTable(3, BodyTemplate<park::SlotBase>()), 0);
  ASSERT_TRUE(pad->slotBase);
  // Only the registration is skipped: the body stays and the pad still shows its level.
  EXPECT_TRUE(game->chipMachines.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no ChipMachine"));
  EXPECT_EQ(pad->title->text, "LEVEL 2");
}

TEST_F(PadTest, UnlockReportsToTheTutorialAndTheArea) {
  int completions = 0;
  std::vector<std::string> opened;
  park::ParkContext& park = park::ParkContext::Of(scene);
  engine::Connection step = park.trainingQuestNumber.Connect([] { return 0; });
  engine::Connection completed = park.trainingComplete.Connect([&] { completions++; });
  engine::Connection areas = park.openLocation.Connect([&](engine::SceneObject& o) { opened.push_back(o.name); });
  // A cost of 10 means steps of 1, so the 20 calls below buy level 1 and then level 2, the top of
  // a table with three entries.
  StartWithPad<park::SlotFactoryView>(SlotData(SlotData::Type::ChipFactory, 0, 10),
                                      FactoryTable({10, 10, 10}, BodyTemplate<park::SlotBase>()), 100);
  for (int i = 0; i < 20; ++i) pad->SpendMoney();
  EXPECT_EQ(data().level, 2);
  EXPECT_EQ(completions, 1);  // only the unlock reports
  EXPECT_EQ(opened, (std::vector<std::string>{"Pad"}));
  EXPECT_FALSE(pad->upgrade->activeSelf());  // the top level
  EXPECT_TRUE(pad->levelMax->activeSelf());
  EXPECT_EQ(pad->title->text, "LEVEL 2");
}

TEST_F(PadTest, StandingOnThePadPaysThroughTheWiredSpendTrigger) {
  StartWithPad<park::SlotFactoryView>(SlotData(SlotData::Type::ChipFactory, 0, 1000),
                                      FactoryTable({1000, 2000, 3000}, BodyTemplate<park::SlotBase>()), 5000);
  auto* zone = pad->upgrade->AddComponent<engine::BoxCollider>();
  zone->isTrigger = true;
  zone->size = engine::Vec3(3, 3, 3);
  auto* effect = pad->upgrade->AddComponent<park::MoneyEffect>();
  // The target method is given as text, so renaming SpendMoney on the pad breaks this wiring
  // without a compile error.
  effect->onClick.wired.push_back({engine::Ref<engine::SceneObject>(pad->sceneObject()), "", "SpendMoney", nullptr});

  // The character is created at the origin, inside the zone, so payment begins without any
  // walking.
  MakeCharacter("Player", engine::Vec3(0));
  ASSERT_TRUE(app.RunUntil(120, [&] { return data().level == 1; }));
  EXPECT_EQ(money(), 4000);
  // The purchase stops the trigger: the player steps off and on again to go on paying.
  app.RunFrames(60);
  EXPECT_EQ(effect->SpendCount(), 0u);
  EXPECT_EQ(data().cost.Value(), 2000);
}

}  // namespace
}  // namespace station_test
