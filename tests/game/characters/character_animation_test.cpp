#include "game/stacks/character_animation.hpp"

#include <gtest/gtest.h>

#include "engine/anim/animation_controller.hpp"
#include "engine/engine.hpp"

namespace park {
namespace {

using engine::Vec3;

float YawOf(const engine::Transform& t) {
  const Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * engine::kRad2Deg;
}

// A character whose body part turns.
struct TurningCharacter : ::testing::Test {
  engine::App app;
  engine::SceneObject* obj = app.scene().CreateObject("Character");
  engine::SceneObject* body = app.scene().CreateObject("Body", &obj->transform());
  CharacterAnimation* anim = obj->AddComponent<CharacterAnimation>();
  void SetUp() override { anim->body = &body->transform(); }
};

TEST_F(TurningCharacter, RotationBodyTurnsByItsFraction) {

  anim->RotationBody(Vec3(1, 0, 0));  // default 50: at once
  EXPECT_NEAR(YawOf(body->transform()), 90, 1e-3);

  anim->SetRotationSpeed(0.5f);
  anim->RotationBody(Vec3(0, 0, 1));
  EXPECT_NEAR(YawOf(body->transform()), 45, 1e-2);
  anim->RotationBody(Vec3(0, 0, 1));
  EXPECT_NEAR(YawOf(body->transform()), 22.5f, 0.5f);

  anim->SetRotationSpeed(0);
  anim->RotationBody(Vec3(-1, 0, 0));
  EXPECT_NEAR(YawOf(body->transform()), 22.5f, 0.5f);
}

// The turn asked for last wins, whatever turned the body or its character in between; a
// frame nobody sees keeps it for the next drawn frame, also for a body asked nothing then.
TEST_F(TurningCharacter, RotationBodyFollowsChangesAndWaitsForADrawnFrame) {
  app.Frame();

  anim->RotationBody(Vec3(1, 0, 0));
  anim->RotationBody(Vec3(1, 0, 0));
  EXPECT_NEAR(YawOf(body->transform()), 90, 1e-3);
  body->transform().SetLocalRotation(engine::QuatIdentity());
  anim->RotationBody(Vec3(1, 0, 0));
  EXPECT_NEAR(YawOf(body->transform()), 90, 1e-3);
  obj->transform().SetEulerAngles(Vec3(0, 90, 0));
  anim->RotationBody(Vec3(1, 0, 0));
  EXPECT_NEAR(YawOf(body->transform()), 90, 1e-3);

  app.drawing = false;
  anim->RotationBody(Vec3(0, 0, -1));
  app.Frame();
  EXPECT_NEAR(YawOf(body->transform()), 90, 1e-3);
  app.drawing = true;
  app.Frame();
  EXPECT_NEAR(std::fabs(YawOf(body->transform())), 180, 1e-3);
}

TEST(CharacterAnimationTest, ParametersWithAndWithoutController) {
  engine::App app;
  auto* obj = app.scene().CreateObject("Character");
  auto* anim = obj->AddComponent<CharacterAnimation>();
  // Without a controller every call is harmless.
  anim->ActiveMove();
  anim->SetTrigger("Jump");
  anim->RotationBody(Vec3(1, 0, 0));
  EXPECT_EQ(anim->GetInt("State"), -1);

  auto* controller = app.scene().CreateObject("Model", &obj->transform())->AddComponent<engine::AnimationController>();
  anim->SetAnimator(controller);
  anim->ActiveMove();
  EXPECT_EQ(anim->GetInt("State"), 0);
  anim->ActiveIdle();
  EXPECT_EQ(controller->GetInteger("State"), 1);
  // Only the picture reads the state: a frame nobody sees leaves it to the next drawn one.
  app.drawing = false;
  anim->ActiveMove();
  EXPECT_EQ(controller->GetInteger("State"), 1);
  app.drawing = true;
  anim->ActiveMove();
  EXPECT_EQ(controller->GetInteger("State"), 0);
  anim->SetBlendIdle(1);
  anim->SetBlendMove(0.5f);
  anim->SetBool("IsWalk", true);
  anim->SetTrigger("Hit");
  EXPECT_FLOAT_EQ(controller->GetFloat("Idle_Blend"), 1);
  EXPECT_FLOAT_EQ(controller->GetFloat("Move_Blend"), 0.5f);
  EXPECT_TRUE(controller->GetBool("IsWalk"));
  EXPECT_TRUE(controller->IsTriggerSet("Hit"));
}

}  // namespace
}  // namespace park
