#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "game/stacks/extension_methods.hpp"

namespace park {
namespace {

using engine::Vec3;

struct PathDistanceTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  void Box(const char* name, Vec3 center, Vec3 size, bool walkable) {
    auto* o = scene.CreateObject(name);
    o->transform().SetPosition(center);
    auto* b = o->AddComponent<engine::BoxCollider>();
    b->size = size;
    b->navWalkable = walkable;
    b->navObstacle = !walkable;
  }
  engine::NavAgent* Agent(Vec3 at) {
    auto* o = scene.CreateObject("Walker");
    o->transform().SetPosition(at);
    return o->AddComponent<engine::NavAgent>();
  }
};

TEST_F(PathDistanceTest, SumsTheLegsOfTheCurrentPath) {
  Box("Floor", Vec3(0, -0.1f, 0), Vec3(20, 0.2f, 20), true);
  Box("Wall", Vec3(0, 1, 0), Vec3(1, 2, 8), false);
  engine::NavAgent* agent = Agent(Vec3(-3, 0, 0));
  app.FinishSceneSetup();
  app.Frame();
  EXPECT_FLOAT_EQ(GetPathRemainingDistance(*agent), 0);  // standing: one corner

  // A straight leg of 3 units.
  engine::NavAgent* free = Agent(Vec3(-6, 0, 6));
  app.Frame();
  ASSERT_TRUE(free->SetDestination(Vec3(-3, 0, 6)));
  if (free->pathPending()) {
    EXPECT_FLOAT_EQ(GetPathRemainingDistance(*free), -1);
  }
  ASSERT_TRUE(app.RunUntil(60, [&] { return !free->pathPending(); }));
  ASSERT_GE(free->PathCorners().size(), 2u);
  EXPECT_NEAR(GetPathRemainingDistance(*free), 3 - glm::distance(free->transform()->position(), Vec3(-6, 0, 6)), 0.05f);

  // Round the wall: more than the straight line, and the legs add up.
  ASSERT_TRUE(agent->SetDestination(Vec3(3, 0, 0)));
  ASSERT_TRUE(app.RunUntil(60, [&] { return !agent->pathPending(); }));
  const auto& corners = agent->PathCorners();
  ASSERT_GE(corners.size(), 3u);
  float legs = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) legs += glm::distance(corners[i - 1], corners[i]);
  EXPECT_NEAR(GetPathRemainingDistance(*agent), legs, 1e-4);
  EXPECT_GT(legs, 6.5f);
}

TEST_F(PathDistanceTest, NoUsablePathIsMinusOne) {
  engine::NavAgent* agent = Agent(Vec3(0));  // no floor: off the mesh
  app.FinishSceneSetup();
  app.Frame();
  EXPECT_FLOAT_EQ(GetPathRemainingDistance(*agent), -1);
}

}  // namespace
}  // namespace park
