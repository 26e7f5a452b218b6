/*
 * Checks how the loader fills its pool of visitors from the machines present when the park is
 * built. Each test adds machines, calls Build() and runs two frames before it reads the pool, so
 * the machines have to be in place first. The pool is ordered: five inactive visitors in reserve,
 * then one active visitor for every built machine.
 */
#include "game/characters/game_loader.hpp"

#include <gtest/gtest.h>

#include "game/economy/slot_machine_view.hpp"
#include "tests/game/characters/staffed_park.hpp"

namespace park_test {
namespace {

using GameLoaderTest = StaffedPark;

// Empty references are skipped, so a visitor that has been destroyed is not counted as inactive.
int InactiveCount(const park::GameLoader& loader) {
  int n = 0;
  for (const auto& c : loader.customers)
    if (c && !c->activeSelf()) n++;
  return n;
}

TEST_F(GameLoaderTest, WithoutBuiltMachinesThePoolIsTheInactiveReserve) {
  AddMachine(engine::Vec3(-5, 0, 0), 0);  // a pad whose machine is not bought yet
  Build();
  app.RunFrames(2);
  ASSERT_EQ(loader->customers.size(), 5u);
  EXPECT_EQ(InactiveCount(*loader), 5);
  EXPECT_EQ(served, 0);
  EXPECT_EQ(park::GameLoader::Instance.Get(), loader);
}

TEST_F(GameLoaderTest, ThreeBuiltMachinesAddThreeActiveVisitorsAfterTheReserve) {
  AddMachine(engine::Vec3(-6, 0, 0));
  AddMachine(engine::Vec3(0, 0, 0));
  AddMachine(engine::Vec3(6, 0, 0));
  AddMachine(engine::Vec3(12, 0, 0), 0);
  Build();
  app.RunFrames(2);
  ASSERT_EQ(loader->customers.size(), 8u);
  EXPECT_EQ(loader->ActiveSlots().size(), 3u);
  // The view list also holds the unbought pad, which is why it has four entries while only three
  // slots are active.
  EXPECT_EQ(park::SlotMachineViews().size(), 4u);
  for (std::size_t i = 0; i < loader->customers.size(); ++i) {
    engine::SceneObject* v = loader->customers[i].Get();
    ASSERT_NE(v, nullptr);
    // Holds the order as well as the count: indices 0 to 4 are inactive, 5 to 7 active.
    EXPECT_EQ(v->activeSelf(), i >= 5) << "visitor " << i;
    EXPECT_EQ(v->name, "Customer(Clone)");
    // Made at the start point; the active ones may have set off already.
    EXPECT_LT(Flat(v->transform().position(), customerStart->transform().position()), i < 5 ? 0.01f : 1.0f);
  }
  EXPECT_EQ(served, 3);
}

TEST_F(GameLoaderTest, MissingVisitorTemplateStopsThePoolWithAnError) {
  withVisitorTemplate = false;
  AddMachine(engine::Vec3(0, 0, 0));
  // The capture has to exist before Build(), so that an error logged during start-up is not
  // missed.
  engine::LogCapture log;
  Build();
  app.RunFrames(2);
  EXPECT_TRUE(loader->customers.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no visitor template"));
  EXPECT_EQ(served, 0);
}

}  // namespace
}  // namespace park_test
