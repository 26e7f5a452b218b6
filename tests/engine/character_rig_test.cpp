// The procedural character: walk cycle, standing, carrying, and how it reads its controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animation_controller.hpp"
#include "engine/engine.hpp"
#include "engine/render/character_rig.hpp"

namespace {
using engine::AdvanceRig;
using engine::RigInputs;
using engine::RigState;

// Runs `seconds` of frames at 60 per second and returns the widest leg swing seen.
float Simulate(RigState& s, const RigInputs& in, float seconds) {
  float widest = 0;
  // The frame count is truncated to a whole number, so 0.25 seconds gives 15 steps. The state
  // carries on from wherever the caller left it.
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    AdvanceRig(s, in, 1.0f / 60.0f, 1.6f);
    widest = std::max(widest, std::fabs(engine::LegSwingDegrees(s)));
  }
  return widest;
}

TEST(CharacterRigTest, WalksWhileStateIsZeroAndStandsStillAtOne) {
  RigState s;
  // The values are state, idle blend, move blend and speed, in that order; state 0 walks and 1
  // stands.
  RigInputs walk{0, 0, 0, 1};
  EXPECT_GT(Simulate(s, walk, 1.0f), 25.0f) << "legs swing while walking";
  RigInputs stand{1, 0, 0, 1};
  Simulate(s, stand, 1.0f);
  EXPECT_LT(s.walk, 0.01f);
  EXPECT_LT(std::fabs(engine::LegSwingDegrees(s)), 0.5f) << "standing, the legs come together";
  // The stride settles at its start, so the next walk begins with the feet together.
  EXPECT_LT(std::min(s.phase, 1.0f - s.phase), 0.05f);
  // The controller's speed scales the cadence.
  RigState slow, fast;
  Simulate(slow, RigInputs{0, 0, 0, 0.5f}, 0.25f);
  Simulate(fast, RigInputs{0, 0, 0, 1.0f}, 0.25f);
  // Doubling holds only while neither phase has wrapped past 1, which is why these runs last just
  // a quarter of a second.
  EXPECT_NEAR(fast.phase, slow.phase * 2, 0.02f);
}

TEST(CharacterRigTest, CarryPoseFollowsTheBlendOfTheCurrentState) {
  struct Case {
    int state;
    float idleBlend, moveBlend;
    bool armsForward;
  };
  // Each pair sets one blend to 1 and the other to 0, so reading the wrong one for the state would
  // flip the expected pose.
  const Case cases[] = {
      {1, 1, 0, true},   // standing, carrying
      {1, 0, 1, false},  // standing reads Idle_Blend only
      {0, 0, 1, true},   // walking, carrying
      {0, 1, 0, false},  // walking reads Move_Blend only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "State " << c.state << " Idle_Blend " << c.idleBlend << " Move_Blend " << c.moveBlend);
    RigState s;
    // A fresh state and a full second let the arms settle, so the angle measured is the final pose
    // and not one on the way there.
    Simulate(s, RigInputs{c.state, c.idleBlend, c.moveBlend, 1}, 1.0f);
    float arm = engine::ArmAngleDegrees(s, true);
    // More negative angles are further forward. The gap between -65 and -40 means an arm stuck
    // halfway fails either way.
    if (c.armsForward) EXPECT_LT(arm, -65.0f);
    else EXPECT_GT(arm, -40.0f);
  }
}

TEST(CharacterRigTest, PoseHasEveryPartAndTheCarryingHandsReachForward) {
  RigState s;
  Simulate(s, RigInputs{1, 1, 1, 1}, 1.0f);
  auto parts = engine::PoseRig(s);
  int legs = 0, body = 0, skin = 0, eyes = 0;
  float frontmost = -1;
  for (const auto& p : parts) {
    switch (p.slot) {
      case engine::RigSlot::Legs: legs++; break;
      case engine::RigSlot::Body: body++; break;
      case engine::RigSlot::Skin: skin++; break;
      case engine::RigSlot::Eyes: eyes++; break;
    }
    // Column 3 of a part's matrix is its translation, so this keeps the largest forward offset
    // among the skin spheres.
    if (p.mesh == engine::PrimitiveMesh::Sphere && p.slot == engine::RigSlot::Skin) frontmost = std::max(frontmost, p.local[3].z);
  }
  EXPECT_EQ(legs, 2);
  EXPECT_EQ(body, 3);  // torso and two sleeves
  EXPECT_EQ(skin, 3);  // head and two hands
  EXPECT_EQ(eyes, 2);
  EXPECT_GT(frontmost, 0.45f) << "carrying hands are held out in front (+z)";
}

TEST(CharacterRigTest, ReadsTheControllersParametersAndDefaultsWithoutOne) {
  // With no controller the rig falls back to standing with empty hands.
  RigInputs none = engine::ReadRigInputs(nullptr);
  EXPECT_EQ(none.state, 1);
  EXPECT_EQ(none.idleBlend, 0);
  engine::App app;
  auto* anim = app.scene().CreateObject("Model")->AddComponent<engine::AnimationController>();
  anim->SetInteger("State", 0);
  anim->SetFloat("Idle_Blend", 1);
  anim->SetFloat("Move_Blend", 7);  // out of range: held to 1
  anim->speed = 2;
  RigInputs in = engine::ReadRigInputs(anim);
  EXPECT_EQ(in.state, 0);
  EXPECT_EQ(in.idleBlend, 1);
  EXPECT_EQ(in.moveBlend, 1);
  EXPECT_EQ(in.speed, 2);
}

TEST(CharacterRigTest, AnchorsStayOnTheHeadAndChestThroughTheWalkAtTheRigsScale) {
  engine::App app;
  engine::SceneObject* model = app.scene().CreateObject("Model");
  // Moving and turning the model makes an anchor placed without the model's transform miss its
  // mark.
  model->transform().SetPosition({3, 0, -2});
  model->transform().SetEulerAngles({0, 40, 0});
  auto* rig = model->AddComponent<engine::CharacterRig>();
  rig->scale = 0.9f;
  engine::Transform* head = &app.scene().CreateObject("Head", &model->transform())->transform();
  engine::Transform* chest = &app.scene().CreateObject("Chest", &model->transform())->transform();
  // An anchor elsewhere in the scene cannot follow this body's space and is left alone.
  engine::Transform* stray = &app.scene().CreateObject("Stray")->transform();
  stray->SetPosition({9, 9, 9});
  rig->head = head;
  rig->chest = chest;

  // The scale applies first and the model's transform second, so a part at height 1 in the rig
  // sits at 0.9 in the model before it is moved and turned.
  const engine::Mat4 rigSpace = model->transform().localToWorld() * glm::scale(engine::Mat4(1), engine::Vec3(0.9f));
  // Walking, walking while carrying, then standing while carrying. The rig's state is not reset
  // between them, so the changes from one pose to the next are checked as well.
  const RigInputs inputs[] = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  for (const RigInputs& in : inputs) {
    SCOPED_TRACE(testing::Message() << "State " << in.state << " Move_Blend " << in.moveBlend << " Idle_Blend " << in.idleBlend);
    RigState& s = rig->rigState;
    for (int frame = 0; frame < 40; ++frame) {
      // The state must advance before the anchors are placed, and the pose is then taken from that
      // same state; any other order would compare anchors and parts from different frames.
      AdvanceRig(s, in, 1.0f / 60.0f, 1.6f);
      rig->PlaceAnchors();
      const auto parts = engine::PoseRig(s);
      auto first = [&](engine::RigSlot slot) {
        // The result is dereferenced without comparing it to the end, so the pose must contain a
        // part for each slot asked for.
        return *std::find_if(parts.begin(), parts.end(), [&](const engine::RigPart& p) { return p.slot == slot; });
      };
      // The first skin part is the head, the first body part the torso.
      const engine::Vec3 headCentre(rigSpace * first(engine::RigSlot::Skin).local[3]);
      ASSERT_LT(glm::length(head->position() - headCentre), 1e-4f) << "frame " << frame;
      // Column 1 is the part's up axis. Normalizing removes the part's size and the rig's scale,
      // leaving a pure direction to compare with the anchor's.
      const engine::Vec3 torsoUp = glm::normalize(engine::Vec3(rigSpace * first(engine::RigSlot::Body).local[1]));
      ASSERT_LT(glm::length(chest->up() - torsoUp), 1e-4f) << "the chest leans with the torso, frame " << frame;
    }
    EXPECT_NEAR(head->lossyScale().x, 0.9f, 1e-5f);
  }
  // The loop checks only the chest's direction, so this confirms that it was also lifted off the
  // model's origin, where it was created.
  EXPECT_GT(chest->localPosition().y, 0.5f);
  rig->head = stray;
  rig->PlaceAnchors();
  // Exact equality is right here, because a position that is never written can't pick up rounding
  // error.
  EXPECT_EQ(stray->position(), engine::Vec3(9, 9, 9));
}

}  // namespace
