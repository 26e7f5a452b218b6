/*
 * Checks the length of the path left to an agent, and the arrival and idle tests that are built on
 * that length. Each test lays out boxes and agents, then calls FinishSceneSetup() and runs a
 * frame, so that the agents stand on a finished mesh before they are asked for anything. A result
 * of -1 means there is no usable path, and the arrival and idle tests must read that as "no",
 * although it is smaller than their limits.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "game/stacks/agent_path.hpp"
#include "game/stacks/extension_methods.hpp"

namespace park {
namespace {

using engine::Vec3;

struct PathDistanceTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  // A box is either floor to walk on or an obstacle cut out of it, never both, so one flag sets
  // the two navigation fields.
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
  // A path of one corner has no legs, so the sum is 0 and not -1: standing still is a valid path.
  EXPECT_FLOAT_EQ(GetPathRemainingDistance(*agent), 0);  // standing: one corner

  // A straight leg of 3 units.
  engine::NavAgent* free = Agent(Vec3(-6, 0, 6));
  app.Frame();
  ASSERT_TRUE(free->SetDestination(Vec3(-3, 0, 6)));
  // The path may be ready at once or only on a later frame, so -1 is expected only while it is
  // still pending.
  if (free->pathPending()) {
    EXPECT_FLOAT_EQ(GetPathRemainingDistance(*free), -1);
  }
  ASSERT_TRUE(app.RunUntil(60, [&] { return !free->pathPending(); }));
  ASSERT_GE(free->PathCorners().size(), 2u);
  // The agent may already have moved while the path was being found, so the distance it has
  // covered is taken off the 3 units.
  EXPECT_NEAR(GetPathRemainingDistance(*free), 3 - glm::distance(free->transform()->position(), Vec3(-6, 0, 6)), 0.05f);

  // Round the wall: more than the straight line, and the legs add up.
  ASSERT_TRUE(agent->SetDestination(Vec3(3, 0, 0)));
  ASSERT_TRUE(app.RunUntil(60, [&] { return !agent->pathPending(); }));
  const auto& corners = agent->PathCorners();
  // Going round the wall needs at least one corner between start and end.
  ASSERT_GE(corners.size(), 3u);
  float legs = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) legs += glm::distance(corners[i - 1], corners[i]);
  EXPECT_NEAR(GetPathRemainingDistance(*agent), legs, 1e-4);
  // The straight line from x = -3 to x = 3 is 6 units, so a path through the wall would fail here.
  EXPECT_GT(legs, 6.5f);
}

TEST_F(PathDistanceTest, NoUsablePathIsMinusOne) {
  engine::NavAgent* agent = Agent(Vec3(0));  // no floor: off the mesh
  app.FinishSceneSetup();
  app.Frame();
  EXPECT_FLOAT_EQ(GetPathRemainingDistance(*agent), -1);
}

// The movers' arrival and idle tests rule far walkers out on a bound before they lay out the
// corners; every frame of a walk round a wall and onto its end, they must still read what the
// path distance itself gives.
TEST_F(PathDistanceTest, ArrivalAndIdleTestsReadThePathDistanceEveryFrameOfAWalk) {
  Box("Floor", Vec3(0, -0.1f, 0), Vec3(20, 0.2f, 20), true);
  Box("Wall", Vec3(0, 1, 0), Vec3(1, 2, 8), false);
  engine::NavAgent* walker = Agent(Vec3(-4, 0, 1));
  // Set to a value that differs from the limits used below, so the idle test without a limit can
  // be told apart from those with one.
  walker->stoppingDistance = 0.3f;
  app.FinishSceneSetup();
  app.Frame();
  const engine::Ref<engine::NavAgent> ref(walker);
  ASSERT_TRUE(walker->SetDestination(Vec3(4, 0, -1)));
  int near = 0, far = 0;
  // 900 frames are 15 seconds at 60 frames a second, enough for the walk and for a long stand at
  // its end.
  for (int frame = 0; frame < 900; ++frame) {
    app.Frame();
    const float d = GetPathRemainingDistance(*walker);
    (d >= 0 && d < 1 ? near : far)++;
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", path distance " << d);
    // Every comparison also asks for d >= 0, because -1 while a path is pending would otherwise
    // pass as "close".
    EXPECT_EQ(AgentHasEndMove(ref), d >= 0 && d < 1);
    // Without a limit the agent's own stopping distance counts, and reaching it exactly is idle;
    // the limits passed in below are strict.
    EXPECT_EQ(AgentIsIdle(ref), d >= 0 && d <= walker->stoppingDistance);
    EXPECT_EQ(AgentIsIdle(ref, 0.1f), d >= 0 && d < 0.1f);
    // A limit of 5 is crossed in the middle of the walk, which tries the early bound at a distance
    // where a loose estimate would give a wrong answer.
    EXPECT_EQ(AgentIsIdle(ref, 5), d >= 0 && d < 5);
  }
  EXPECT_GT(far, 60);    // it walked
  EXPECT_GT(near, 60);   // and stood at its end
}

TEST_F(PathDistanceTest, AnAgentMissingDisabledOrOffTheMeshIsNeitherArrivedNorIdle) {
  Box("Floor", Vec3(0, -0.1f, 0), Vec3(20, 0.2f, 20), true);
  // The floor reaches from -10 to 10, so this agent is far outside it.
  engine::NavAgent* offMesh = Agent(Vec3(40, 0, 40));
  engine::NavAgent* disabled = Agent(Vec3(2, 0, 2));
  engine::NavAgent* standing = Agent(Vec3(-2, 0, -2));
  app.FinishSceneSetup();
  app.Frame();
  // Disabled only after a frame on the floor, so being switched off is the one thing that sets it
  // apart from the standing agent.
  disabled->SetEnabled(false);
  app.Frame();
  struct Case {
    const char* what;
    engine::Ref<engine::NavAgent> agent;
    bool within;
  };
  const Case cases[] = {
      {"no agent", engine::Ref<engine::NavAgent>(), false},
      {"off the mesh", engine::Ref<engine::NavAgent>(offMesh), false},
      {"disabled", engine::Ref<engine::NavAgent>(disabled), false},
      {"standing on the mesh", engine::Ref<engine::NavAgent>(standing), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AgentHasEndMove(c.agent), c.within);
    // The standing agent has a path distance of 0, which passes every limit. It shows that the
    // other three fail because of their state and not because of the limits.
    EXPECT_EQ(AgentIsIdle(c.agent), c.within);
    EXPECT_EQ(AgentIsIdle(c.agent, 0.1f), c.within);
  }
}

}  // namespace
}  // namespace park
