#include "game/stacks/mover.hpp"

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/nav/nav_agent.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/character_animation.hpp"

namespace park {
namespace {

using engine::Vec3;

// The smallest autonomous mover: walks where it is sent and turns with the base rules.
class WalkingMover : public Mover {
  JP_COMPONENT(WalkingMover)
 public:
  int updates = 0;
  void OnUpdate() override {
    ++updates;
    Rotation();
  }
};

struct MoverTest : ::testing::Test {
  engine::App app;
  engine::Scene& scene = app.scene();
  WalkingMover* mover = nullptr;
  engine::Transform* body = nullptr;

  void SetUp() override {
    auto* floor = scene.CreateObject("Floor");
    floor->transform().SetPosition(Vec3(0, -0.1f, 0));
    auto* box = floor->AddComponent<engine::BoxCollider>();
    box->size = Vec3(30, 0.2f, 30);
    box->navWalkable = true;
    scene.BeginBuild();
    auto* obj = scene.CreateObject("Walker");
    obj->transform().SetPosition(Vec3(2, 0, 0));
    obj->AddComponent<engine::NavAgent>()->updateRotation = false;
    body = &scene.CreateObject("Body", &obj->transform())->transform();
    obj->AddComponent<CharacterAnimation>()->body = body;
    obj->AddComponent<Character>();
    mover = obj->AddComponent<WalkingMover>();
    scene.EndBuild();
    app.FinishSceneSetup();
  }
};

TEST_F(MoverTest, LooksUpItsPartsAndWalksWhereItIsSent) {
  EXPECT_TRUE(mover->agent);
  EXPECT_TRUE(mover->character);
  EXPECT_TRUE(mover->characterAnimation);
  app.Frame();
  EXPECT_EQ(mover->updates, 1);  // the per-frame hook runs the mover's own step

  mover->agent->isStopped = true;
  EXPECT_FALSE(mover->IsMoving());
  mover->MoveTo(Vec3(2, 0, 8), 0);
  EXPECT_TRUE(mover->IsMoving());
  mover->SetSpeed(4);
  EXPECT_FLOAT_EQ(mover->agent->speed, 4);
  ASSERT_TRUE(app.RunUntil(30, [&] { return mover->agent->remainingDistance() > 0.1f && !mover->IsStill(); }));
  // While walking it faces its steering target: straight along +z here.
  EXPECT_GT(mover->MoveDirection().z, 0);
  EXPECT_NEAR(body->forward().z, 1, 1e-3);
  ASSERT_TRUE(app.RunUntil(600, [&] { return mover->agent->remainingDistance() < 0.1f; }));
  EXPECT_NEAR(mover->transform()->position().z, 8, 0.3f);
}

// Frames nobody sees: a walker still counts as moving, keeps the way it faced while far from its
// end and takes the way to its end as it nears it.
TEST_F(MoverTest, UnseenWalkerLooksAtItsPathOnlyNearItsEnd) {
  app.Frame();
  app.drawing = false;
  mover->MoveTo(Vec3(2, 0, 12), 0);
  ASSERT_TRUE(app.RunUntil(30, [&] { return !mover->IsStill(); }));
  const Vec3 along = mover->MoveDirection();
  EXPECT_GT(along.z, 0);
  const Vec3 here = mover->transform()->position();
  mover->MoveTo(Vec3(12, 0, here.z), 0);
  app.RunFrames(10);
  EXPECT_EQ(mover->MoveDirection(), along);
  ASSERT_TRUE(app.RunUntil(600, [&] { return mover->agent->remainingDistance() < 0.8f; }));
  ASSERT_GT(mover->agent->remainingDistance(), 0.1f);
  const Vec3 toEnd = glm::normalize(mover->MoveDirection());
  EXPECT_GT(toEnd.x, 0.99f);
  EXPECT_FALSE(mover->IsStill());
  app.drawing = true;
}

TEST_F(MoverTest, DisabledOrOffMeshAgentKeepsItsDestination) {
  app.Frame();
  mover->agent->SetEnabled(false);
  mover->MoveTo(Vec3(2, 0, 8), 0);
  mover->agent->SetEnabled(true);
  app.RunFrames(30);
  EXPECT_NEAR(mover->transform()->position().z, 0, 1e-3);
}

TEST_F(MoverTest, StandingMoverDriftsTowardItsSpotsDirection) {
  app.Frame();
  mover->transform()->SetEulerAngles(Vec3(0, 90, 0));  // facing +x
  const Vec3 before = mover->transform()->forward();
  // At (2, 0, 0) the direction is (p.z, 0, -p.x) normalised: -z. One step moves the forward axis
  // a fraction 5 x dt of the way there, and leaves moveDirection alone.
  mover->MoveDirection(Vec3(1, 0, 0));
  mover->Rotation();
  const float t = 5.0f / 60.0f;
  const Vec3 expected = glm::normalize(before + (Vec3(0, 0, -1) - before) * t);
  EXPECT_NEAR(glm::distance(mover->transform()->forward(), expected), 0, 1e-4);
  EXPECT_EQ(mover->MoveDirection(), Vec3(1, 0, 0));
  app.RunFrames(120);
  EXPECT_NEAR(mover->transform()->forward().z, -1, 1e-3);
}

}  // namespace
}  // namespace park
