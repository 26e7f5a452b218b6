/*
 * Follows a machine pad from purchase to upgrade and checks two results: the changes of the park
 * revenue and the game's list of chip machines. An upgrade reports two changes in order, the old
 * level's revenue as a negative amount and then the new level's. The tests clear `revenue` between
 * phases so that each comparison sees one phase only.
 */
#include "game/economy/slot_machine_view.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "game/economy/pad_fixture.hpp"
#include "game/production/chip_machine.hpp"

namespace station_test {
namespace {

TEST_F(PadTest, MachineRevenueFollowsUnlockAndUpgrades) {
  engine::SceneObject* machine = scene.CreateObject("Machine");
  machine->AddComponent<park::ChipMachine>();
  StartWithPad<park::SlotMachineView>(SlotData(SlotData::Type::ChipMachine, 0, 50), MachineTable(12), 1e6, machine);
  EXPECT_FALSE(machine->activeSelf());
  EXPECT_TRUE(revenue.empty());
  EXPECT_TRUE(game->chipMachines.empty());

  // The record owes 50, so a step is 5 and the tenth one buys level 1.
  for (int i = 0; i < 10; ++i) pad->SpendMoney();
  EXPECT_EQ(data().level, 1);
  EXPECT_TRUE(machine->activeSelf());
  EXPECT_EQ(pad->slotBase.Get(), machine->GetComponent<park::SlotBase>());
  ASSERT_EQ(game->chipMachines.size(), 1u);
  EXPECT_EQ(game->chipMachines[0].Get(), machine->GetComponent<park::ChipMachine>());
  EXPECT_EQ(revenue, (std::vector<double>{100}));

  revenue.clear();
  while (data().level == 1) pad->SpendMoney();
  // The difference is 20, so a listener that sums the changes goes from 100 to 120.
  EXPECT_EQ(revenue, (std::vector<double>{-100, 120}));
  EXPECT_EQ(game->chipMachines.size(), 1u);
}

TEST_F(PadTest, AMachineBoughtBeforeAddsItsRevenueAtStartAndLevelElevenAddsNothing) {
  engine::SceneObject* machine = scene.CreateObject("Machine");
  machine->AddComponent<park::ChipMachine>();
  // Twelve entries make level 11 the top level, so a pad at level 10 still has one upgrade to
  // sell.
  StartWithPad<park::SlotMachineView>(SlotData(SlotData::Type::ChipMachine, 10, 1000), MachineTable(12), 1e6,
                                      machine);
  EXPECT_TRUE(machine->activeSelf());
  EXPECT_EQ(revenue, (std::vector<double>{1000}));
  EXPECT_EQ(game->chipMachines.size(), 1u);
  revenue.clear();
  while (data().level == 10) pad->SpendMoney();
  // Level 10's 1000 is taken off and no second change follows.
  EXPECT_EQ(revenue, (std::vector<double>{-1000}));
}

TEST_F(PadTest, AMachineMadeFromATemplateRegistersItsOwnMachine) {
  // The balance is 0 because the machine is already owned and has to register at the start without
  // a payment. The list must hold the clone's component, not the template's.
  StartWithPad<park::SlotMachineView>(SlotData(SlotData::Type::CardMachine, 1, 500),
                                      MachineTable(3, BodyTemplate<park::ChipMachine>()), 0);
  ASSERT_TRUE(pad->slotBase);
  EXPECT_EQ(pad->slotBase->sceneObject()->name, "ChipMachine(Clone)");
  ASSERT_EQ(game->chipMachines.size(), 1u);
  EXPECT_EQ(game->chipMachines[0].Get(), pad->slotBase->GetComponent<park::ChipMachine>());
}

}  // namespace
}  // namespace station_test
