/*
 * Checks a supply point that fills its stack with boxes on a timer and hands them to a character
 * standing in its zone. The fixture wires zone, factory, stack and template together, and the
 * tests then run frames and count boxes. Times are compared with a margin of one and a half
 * frames, since changes only show on frame steps.
 */
#include "game/production/box_factory.hpp"

#include "tests/game/production/production_fixture.hpp"

namespace production_test {
namespace {

struct BoxFactoryTest : ProductionTest {
  park::BoxFactory* supply = nullptr;
  park::SortSlot* stack = nullptr;

  void MakeSupply(int columns) {
    engine::SceneObject* obj = scene.CreateObject("PlaceMachine (Boxs)");
    AddZone(obj);
    supply = obj->AddComponent<park::BoxFactory>();
    stack = MakeStack(obj, columns);
    supply->sortSlot = stack;
    supply->factoryObject = boxTemplate;
  }
};

TEST_F(BoxFactoryTest, FillsEveryColumnOnceAndRefillsATakenBox) {
  MakeSupply(6);
  const double start = Now();
  // The first box comes after the first wait, the others one per period.
  ASSERT_TRUE(app.RunUntil(120, [&] { return stack->ObjectCount() == 1; }));
  EXPECT_NEAR(Now() - start, 0.5, 1.5 / 60);

  // Three seconds, while the five boxes still to come need 2.5 at one per half second.
  app.RunFrames(180);
  EXPECT_EQ(stack->ObjectCount(), 6);
  for (const auto& column : stack->sortManagers) EXPECT_EQ(column->ObjectCount(), 1);
  app.RunFrames(120);
  EXPECT_EQ(AliveNamed("Box(Clone)"), 6) << "a full supply point makes no more boxes";

  // The player walks in with room for one box.
  park::Character* player = MakeCharacter("Player", Vec3(0), 1);
  ASSERT_TRUE(app.RunUntil(60, [&] { return player->sortSlot->ObjectCount() == 1; }));
  EXPECT_EQ(stack->ObjectCount(), 5);
  const double taken = Now();
  ASSERT_TRUE(app.RunUntil(60, [&] { return stack->ObjectCount() == 6; }));
  // Only an upper bound, because the box may be taken at any point of the running period.
  EXPECT_LE(Now() - taken, 0.5 + 1.5 / 60);
  app.RunFrames(60);
  EXPECT_EQ(stack->ObjectCount(), 6);
}

TEST_F(BoxFactoryTest, VisitorsTakeNothing) {
  MakeSupply(2);
  app.RunFrames(90);
  park::Character* visitor = MakeCharacter("Customer(Clone)", Vec3(0));
  app.RunFrames(60);
  EXPECT_EQ(visitor->sortSlot->ObjectCount(), 0);
  EXPECT_EQ(stack->ObjectCount(), 2);
}

TEST_F(BoxFactoryTest, WithoutATemplateItWarnsOnceAndMakesNothing) {
  engine::LogCapture log;
  MakeSupply(3);
  // Cleared before the first frame runs, so no box can have been made from it.
  supply->factoryObject = nullptr;
  app.RunFrames(120);
  EXPECT_EQ(stack->ObjectCount(), 0);
  EXPECT_EQ(Warnings(log, "[BoxFactory]"), 1);
}

}  // namespace
}  // namespace production_test
