#include "game/characters/bot_machine_mover.hpp"

#include <gtest/gtest.h>

#include "tests/game/characters/staffed_park.hpp"

namespace park_test {
namespace {

struct BotMachineMoverTest : StaffedPark {
  BotMachineMoverTest() { withLoader = false; }

  park::BotMachineMover* bot = nullptr;
  park::PlaceFactory* output = nullptr;

  // One chip factory (its output the employee's pick-up), two machines, machine employee 1.
  void BuildPark(int employeeNumber = 1) {
    FactorySpot& f = AddFactory(engine::Vec3(-10, 0, -6));
    AddMachine(engine::Vec3(4, 0, 0));
    AddMachine(engine::Vec3(10, 0, 0));
    park::BotSlotView* pad = AddBotPad(park::BotType::Machine, employeeNumber, engine::Vec3(0, 0, 8), 1);
    Build();
    app.RunFrames(2);
    bot = EmployeeOf<park::BotMachineMover>(pad);
    ASSERT_NE(bot, nullptr);
    output = f.factory->placeFactory.Get();
  }

  void StockOutput(int chips) {
    for (int i = 0; i < chips; ++i)
      output->sortSlot->AddObjectNotEffect(MakeItem("templates/production/chip.json", output->transform()->position()));
  }

  // A visitor claiming the machine: the machine posts its game's requirements.
  park::Character* Claim(park::ChipMachine* m) {
    engine::SceneObject* o = scene.CreateObject("Visitor");
    o->SetActive(false);
    auto* visitor = o->AddComponent<park::Character>();
    m->AddCharacter(visitor);
    return visitor;
  }

  int Outstanding(park::ChipMachine* m) const {
    int n = 0;
    for (const auto& need : m->IngredientDatas()) n += need->count;
    return n;
  }

  bool NearOutput() const { return Flat(bot->transform()->position(), output->transform()->position()) < 1.5f; }
};

TEST_F(BotMachineMoverTest, StandsStillWhileNoMachineNeedsAnything) {
  BuildPark();
  EXPECT_EQ(bot->sceneObject()->name, "BotMachine(Clone)");
  EXPECT_EQ(bot->Number, 0);
  const engine::Vec3 start = bot->transform()->position();
  app.RunFrames(300);
  EXPECT_LT(Flat(bot->transform()->position(), start), 0.1f);
  EXPECT_TRUE(bot->IsIdle());
  EXPECT_EQ(bot->ChipMachineEmpty(), nullptr);
}

TEST_F(BotMachineMoverTest, FetchesAtItsOutputForTheFirstRequirementAndDeliversIt) {
  chipsPerGame = 2;
  BuildPark();
  StockOutput(12);
  park::ChipMachine* m = machines[0].machine;
  Claim(m);
  bool fetched = false;
  int carriedLeaving = 0;
  ASSERT_TRUE(RunUntil(60 * 30, [&] {
    if (NearOutput()) {
      fetched = true;
      carriedLeaving = bot->IngredientCount(park::IngredientType::Chip);
    }
    return m->IsDone();
  }));
  EXPECT_TRUE(fetched);
  EXPECT_GE(carriedLeaving, chipsPerGame);
  EXPECT_LE(carriedLeaving, bot->character->objectCountMax);
  EXPECT_LT(output->sortSlot->ObjectCount(), 12);
}

TEST_F(BotMachineMoverTest, CarriedItemsGoStraightToTheMachineAndLeftoversToAnotherMachineInNeed) {
  chipsPerGame = 3;
  BuildPark();
  GiveChips(bot->character.Get(), 5);
  park::ChipMachine* first = machines[0].machine;
  park::ChipMachine* second = machines[1].machine;
  Claim(first);
  bool visitedOutput = false;
  auto watch = [&] { visitedOutput = visitedOutput || NearOutput(); };
  // A second machine starts needing chips while the first one is being served.
  ASSERT_TRUE(RunUntil(60 * 30, [&] {
    watch();
    return Outstanding(first) < 3;
  }));
  Claim(second);
  ASSERT_TRUE(RunUntil(60 * 30, [&] {
    watch();
    return bot->IngredientCount(park::IngredientType::Chip) == 0;
  }));
  EXPECT_FALSE(visitedOutput);
  EXPECT_TRUE(first->IsDone());
  EXPECT_EQ(Outstanding(second), 1);  // the two left over, of three
}

TEST_F(BotMachineMoverTest, LeftoversThatNoMachineNeedsStayWithTheEmployee) {
  chipsPerGame = 3;
  BuildPark();
  GiveChips(bot->character.Get(), 5);
  park::ChipMachine* m = machines[1].machine;
  Claim(m);
  bool visitedOutput = false;
  ASSERT_TRUE(RunUntil(60 * 30, [&] {
    visitedOutput = visitedOutput || NearOutput();
    return m->IsDone();
  }));
  app.RunFrames(300);
  EXPECT_FALSE(visitedOutput);
  EXPECT_EQ(bot->IngredientCount(park::IngredientType::Chip), 2);
  EXPECT_TRUE(bot->IsIdle());
}

// A card machine whose cards nobody brings must not hold an employee that carries chips: game
// after game, the chip machine gets its chips.
TEST_F(BotMachineMoverTest, AnEmployeeWithChipsIsNeverHeldAtACardMachine) {
  // A game takes a full load, so no leftovers serve the next game where the employee stands.
  chipsPerGame = 10;
  FactorySpot& f = AddFactory(engine::Vec3(-10, 0, -6));
  park::ChipMachine* chips = AddMachine(engine::Vec3(4, 0, 0)).machine;
  // Far from the way between the output and the chip machine: passing by would hand chips over.
  MachineSpot& cardSpot = AddMachine(engine::Vec3(-8, 0, 12), 1, true);
  park::ChipMachine* cards = cardSpot.machine;
  park::BotSlotView* pad = AddBotPad(park::BotType::Machine, 1, engine::Vec3(0, 0, 8), 1);
  Build();
  app.RunFrames(2);
  bot = EmployeeOf<park::BotMachineMover>(pad);
  ASSERT_NE(bot, nullptr);
  ASSERT_EQ(bot->character->objectCountMax, chipsPerGame);
  output = f.factory->placeFactory.Get();
  ASSERT_EQ(cardSpot.pad->SlotBaseOf(), cards) << "the employee finds the card machine through its pad";
  Claim(cards);
  ASSERT_EQ(cards->IngredientDatas().front()->ingredientType, park::IngredientType::Card);
  for (int game = 0; game < 12; ++game) {
    SCOPED_TRACE(game);
    if (output->sortSlot->ObjectCount() < 20) StockOutput(20);
    park::Character* visitor = Claim(chips);
    ASSERT_TRUE(RunUntil(60 * 40, [&] { return chips->IsDone(); }));
    chips->RemoveCharacter(visitor);
    app.RunFrames(2);
  }
  EXPECT_FALSE(cards->IsDone());
}

// An employee that cannot get anywhere asks for its way again a few times, then gives the walk
// up with one warning and picks its next target instead of waiting for good.
TEST_F(BotMachineMoverTest, AWalkThatGainsNoGroundIsAskedAgainThenGivenUpWithOneWarning) {
  BuildPark();
  GiveChips(bot->character.Get(), 2);
  bot->agent->speed = 0;  // held where it stands
  engine::LogCapture log;
  Claim(machines[1].machine);
  bool gaveUp = false;
  int givenUp = 0;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    app.Frame();
    if (bot->GaveUpWalk() && !gaveUp) givenUp++;
    gaveUp = bot->GaveUpWalk();
  }
  // Each try waits out the no-progress time: a few give-ups a minute, each followed by a fresh
  // choice of machine.
  EXPECT_GE(givenUp, 2);
  int warnings = 0;
  for (const engine::LogEntry& e : log.Entries())
    if (e.level == engine::LogLevel::Warning && e.text.find("[Mover]") != std::string::npos) warnings++;
  EXPECT_EQ(warnings, 1);
}

TEST_F(BotMachineMoverTest, ANumberOutsideTheFactoriesIsLoggedOnceAndNeverSpins) {
  engine::LogCapture log;
  BuildPark(3);  // fetches at factory 2 of one
  EXPECT_EQ(bot->Number, 2);
  EXPECT_EQ(bot->ChipFactorysNumber, 5);
  Claim(machines[0].machine);
  app.RunFrames(60 * 10);
  int errors = 0;
  for (const engine::LogEntry& e : log.Entries())
    if (e.level == engine::LogLevel::Error && e.text.find("Game.chipFactorys") != std::string::npos) errors++;
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(log.Contains("waits in one frame"));
  EXPECT_FALSE(machines[0].machine->IsDone());
}

}  // namespace
}  // namespace park_test
