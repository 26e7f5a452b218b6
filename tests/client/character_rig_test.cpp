// The procedural character: walk cycle, standing, carrying, and how it reads its controller.
#include <gtest/gtest.h>

#include <cmath>

#include "client/character_rig.hpp"
#include "engine/anim/animation_controller.hpp"
#include "engine/engine.hpp"

namespace {
using client::AdvanceRig;
using client::RigInputs;
using client::RigState;

// Runs `seconds` of frames at 60 per second and returns the widest leg swing seen.
float Simulate(RigState& s, const RigInputs& in, float seconds) {
  float widest = 0;
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    AdvanceRig(s, in, 1.0f / 60.0f, 1.6f);
    widest = std::max(widest, std::fabs(client::LegSwingDegrees(s)));
  }
  return widest;
}

TEST(CharacterRigTest, WalksWhileStateIsZeroAndStandsStillAtOne) {
  RigState s;
  RigInputs walk{0, 0, 0, 1};
  EXPECT_GT(Simulate(s, walk, 1.0f), 25.0f) << "legs swing while walking";
  RigInputs stand{1, 0, 0, 1};
  Simulate(s, stand, 1.0f);
  EXPECT_LT(s.walk, 0.01f);
  EXPECT_LT(std::fabs(client::LegSwingDegrees(s)), 0.5f) << "standing, the legs come together";
  // The stride settles at its start, so the next walk begins with the feet together.
  EXPECT_LT(std::min(s.phase, 1.0f - s.phase), 0.05f);
  // The controller's speed scales the cadence.
  RigState slow, fast;
  Simulate(slow, RigInputs{0, 0, 0, 0.5f}, 0.25f);
  Simulate(fast, RigInputs{0, 0, 0, 1.0f}, 0.25f);
  EXPECT_NEAR(fast.phase, slow.phase * 2, 0.02f);
}

TEST(CharacterRigTest, CarryPoseFollowsTheBlendOfTheCurrentState) {
  struct Case {
    int state;
    float idleBlend, moveBlend;
    bool armsForward;
  };
  const Case cases[] = {
      {1, 1, 0, true},   // standing, carrying
      {1, 0, 1, false},  // standing reads Idle_Blend only
      {0, 0, 1, true},   // walking, carrying
      {0, 1, 0, false},  // walking reads Move_Blend only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "State " << c.state << " Idle_Blend " << c.idleBlend << " Move_Blend " << c.moveBlend);
    RigState s;
    Simulate(s, RigInputs{c.state, c.idleBlend, c.moveBlend, 1}, 1.0f);
    float arm = client::ArmAngleDegrees(s, true);
    if (c.armsForward) EXPECT_LT(arm, -65.0f);
    else EXPECT_GT(arm, -40.0f);
  }
}

TEST(CharacterRigTest, PoseHasEveryPartAndTheCarryingHandsReachForward) {
  RigState s;
  Simulate(s, RigInputs{1, 1, 1, 1}, 1.0f);
  auto parts = client::PoseRig(s);
  int legs = 0, body = 0, skin = 0, eyes = 0;
  float frontmost = -1;
  for (const auto& p : parts) {
    switch (p.slot) {
      case client::RigSlot::Legs: legs++; break;
      case client::RigSlot::Body: body++; break;
      case client::RigSlot::Skin: skin++; break;
      case client::RigSlot::Eyes: eyes++; break;
    }
    if (p.mesh == engine::PrimitiveMesh::Sphere && p.slot == client::RigSlot::Skin) frontmost = std::max(frontmost, p.local[3].z);
  }
  EXPECT_EQ(legs, 2);
  EXPECT_EQ(body, 3);  // torso and two sleeves
  EXPECT_EQ(skin, 3);  // head and two hands
  EXPECT_EQ(eyes, 2);
  EXPECT_GT(frontmost, 0.45f) << "carrying hands are held out in front (+z)";
}

TEST(CharacterRigTest, ReadsTheControllersParametersAndDefaultsWithoutOne) {
  RigInputs none = client::ReadRigInputs(nullptr);
  EXPECT_EQ(none.state, 1);
  EXPECT_EQ(none.idleBlend, 0);
  engine::App app;
  auto* anim = app.scene().CreateObject("Model")->AddComponent<engine::AnimationController>();
  anim->SetInteger("State", 0);
  anim->SetFloat("Idle_Blend", 1);
  anim->SetFloat("Move_Blend", 7);  // out of range: held to 1
  anim->speed = 2;
  RigInputs in = client::ReadRigInputs(anim);
  EXPECT_EQ(in.state, 0);
  EXPECT_EQ(in.idleBlend, 1);
  EXPECT_EQ(in.moveBlend, 1);
  EXPECT_EQ(in.speed, 2);
}

}  // namespace
