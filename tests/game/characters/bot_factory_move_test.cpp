/*
 * Steps whole small parks frame by frame and watches where one employee carries its boxes. Each
 * test adds the supply point, the factories and the employee pad first and then calls Build; the
 * employee is looked up from its pad only after frames have run. The first test turns the agent's
 * destinations into place numbers and checks their order, while the other two cover a missing
 * factory and an employee whose numbers match nothing in the park.
 */
#include "game/characters/bot_factory_move.hpp"

#include <gtest/gtest.h>

#include "game/stacks/get_object_place.hpp"
#include "tests/game/characters/staffed_park.hpp"

namespace park_test {
namespace {

struct BotFactoryMoveTest : StaffedPark {
  BotFactoryMoveTest() { withLoader = false; }

  // Which place a destination stands for: 0 the supply point, 1 + i factory i's intake, -1 none.
  int PlaceOf(const engine::Vec3& destination) const {
    // The supply point is tested first, so it wins if an intake is also in range. Entry 0 is read
    // without a check, so the park needs a supply point before this is called.
    if (Flat(destination, game->getBoxPos[0]->position()) < 2.0f) return 0;
    for (std::size_t i = 0; i < factories.size(); ++i)
      if (Flat(destination, factories[i].factory->getObjectPlace->transform()->position()) < 1.5f)
        return 1 + static_cast<int>(i);
    return -1;
  }
};

TEST_F(BotFactoryMoveTest, AlternatesBetweenItsFactoriesAndFetchesOnlyWhenItHasNoBox) {
  AddSupply(engine::Vec3(-12, 0, 10));
  AddFactory(engine::Vec3(-8, 0, -6));
  AddFactory(engine::Vec3(8, 0, -6));
  park::BotSlotView* pad = AddBotPad(park::BotType::Factory, 1, engine::Vec3(0, 0, 8), 1);
  Build();
  app.RunFrames(1);
  park::BotFactoryMove* bot = EmployeeOf<park::BotFactoryMove>(pad);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->sceneObject()->name, "BotFactory(Clone)");

  // Every change of destination, with the boxes carried when the employee chose it.
  struct Trip {
    int place;
    int boxes;
  };
  std::vector<Trip> trips;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    app.Frame();
    if (!bot->agent->hasDestination()) continue;
    const int place = PlaceOf(bot->agent->destination());
    // Only a change of place adds a trip, so many frames towards one place count once, with the
    // boxes held on the first of them.
    if (trips.empty() || trips.back().place != place) trips.push_back({place, bot->BoxCount()});
  }
  // The size must be asserted before front() is read, which needs a non-empty list.
  ASSERT_GE(trips.size(), 6u);
  EXPECT_EQ(trips.front().place, 0);
  int lastFactory = 0, direct = 0;
  for (std::size_t i = 0; i < trips.size(); ++i) {
    const Trip& t = trips[i];
    ASSERT_NE(t.place, -1) << "trip " << i;
    if (t.place == 0) {
      EXPECT_EQ(t.boxes, 0) << "trip " << i << ": to the supply point with boxes";
      continue;
    }
    // Factories 1, 2, 1, 2, ... whatever the supply trips between them.
    EXPECT_NE(t.place, lastFactory) << "trip " << i;
    // Zero means no factory seen yet. For places 0, 1, 2, 0, 1 lastFactory goes 0, 1, 2, 2, 1, and
    // only the step from 1 to 2 counts as direct.
    if (lastFactory == 0) {
      EXPECT_EQ(t.place, 1);
    }
    lastFactory = t.place;
    if (i > 0 && trips[i - 1].place != 0) {
      direct++;
      EXPECT_GT(t.boxes, 0) << "trip " << i;
    }
  }
  EXPECT_GT(direct, 0) << "never went from one factory straight to the other";
  for (const FactorySpot& f : factories) {
    // Boxes reached both intakes: the factories took them in and made chips.
    EXPECT_GT(f.factory->placeFactory->sortSlot->ObjectCount() + f.factory->getObjectPlace->sortSlot->ObjectCount(), 0);
  }
}

TEST_F(BotFactoryMoveTest, AMissingFactoryCostsOneFrameAndTheOtherStillGetsBoxes) {
  AddSupply(engine::Vec3(-12, 0, 10));
  FactorySpot& only = AddFactory(engine::Vec3(-8, 0, -6));
  AddMissingFactory();
  park::BotSlotView* pad = AddBotPad(park::BotType::Factory, 1, engine::Vec3(0, 0, 8), 1);
  // Capturing starts before Build so that messages logged during it are included.
  engine::LogCapture log;
  Build();
  ASSERT_TRUE(RunUntil(60 * 40, [&] { return only.factory->placeFactory->sortSlot->ObjectCount() > 0; }));
  EXPECT_NE(EmployeeOf<park::BotFactoryMove>(pad), nullptr);
  EXPECT_FALSE(log.Contains("waits in one frame"));
}

TEST_F(BotFactoryMoveTest, NumbersOutsideTheListsAreLoggedOnceAndTheEmployeeWaitsWithoutSpinning) {
  AddSupply(engine::Vec3(-12, 0, 10));
  AddFactory(engine::Vec3(-8, 0, -6));
  AddFactory(engine::Vec3(8, 0, -6));
  // Employee 2 would serve supply point 1 and factories 2 and 3: none of them exists.
  park::BotSlotView* pad = AddBotPad(park::BotType::Factory, 2, engine::Vec3(0, 0, 8), 1);
  engine::LogCapture log;
  Build();
  app.RunFrames(600);
  park::BotFactoryMove* bot = EmployeeOf<park::BotFactoryMove>(pad);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->BoxsNumber, 2);
  EXPECT_EQ(bot->ChipFactorysNumber, 3);
  int factoryErrors = 0, supplyErrors = 0;
  // Entries are counted because both a missing error and a repeated one must fail the test.
  for (const engine::LogEntry& e : log.Entries()) {
    if (e.level != engine::LogLevel::Error) continue;
    if (e.text.find("Game.chipFactorys") != std::string::npos) factoryErrors++;
    if (e.text.find("Game.getBoxPos") != std::string::npos) supplyErrors++;
  }
  // One error covers both absent factories.
  EXPECT_EQ(factoryErrors, 1);
  EXPECT_EQ(supplyErrors, 1);
  EXPECT_FALSE(log.Contains("waits in one frame"));
  EXPECT_FALSE(bot->agent->hasDestination());
  EXPECT_EQ(bot->BoxCount(), 0);
}

}  // namespace
}  // namespace park_test
