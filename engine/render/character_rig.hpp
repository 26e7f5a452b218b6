#pragma once
#include <vector>

#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class AnimationController;

// What the rig reads from an animation controller each frame.
struct RigInputs {
  int state = 1;          // "State": 0 walking, 1 standing
  float idleBlend = 0;    // "Idle_Blend": carrying while standing
  float moveBlend = 0;    // "Move_Blend": carrying while walking
  float speed = 1;        // the controller's playback speed
};

// The rig's motion between frames: where the stride is and how far each pose has blended in.
struct RigState {
  float phase = 0;   // 0..1 along one stride cycle (two steps)
  float walk = 0;    // 0 standing .. 1 walking
  float carry = 0;   // 0 arms down .. 1 arms forward
  float time = 0;    // seconds, for the idle breathing
  bool started = false;
};

enum class RigSlot { Body = 0, Skin = 1, Legs = 2, Eyes = 3 };

// One primitive of the posed character, in the rig's space (feet on y = 0, facing +z, about
// 1.75 units tall at scale 1).
struct RigPart {
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Mat4 local{1};
  RigSlot slot = RigSlot::Body;
};

RigInputs ReadRigInputs(const AnimationController* controller);
// Moves the state on by `dt` seconds of game time toward what the inputs ask for.
void AdvanceRig(RigState& state, const RigInputs& inputs, float dt, float strideRate);
// The parts of the character in the pose of `state`.
std::vector<RigPart> PoseRig(const RigState& state);
// Where things that ride on the body sit in the pose of `state`, in the rig's space (no
// scale): the centre of the head, and the point between the shoulders.
Mat4 RigHeadFrame(const RigState& state);
Mat4 RigChestFrame(const RigState& state);
// Swing of the leg on the +x side in degrees (positive: backwards); the other leg swings the
// other way.
float LegSwingDegrees(const RigState& state);
// Angle of an arm about its shoulder in degrees (negative: forward).
float ArmAngleDegrees(const RigState& state, bool positiveSide);

// A character drawn by the client from primitives (body, head, arms, legs), animated by the
// AnimationController on its object or a parent: a walk cycle while "State" is 0, standing
// while it is 1, arms forward to carry from "Idle_Blend" and "Move_Blend". The body faces the
// object's rotation. Objects with an AnimationController but no renderer of their own get a
// rig with these defaults as well.
class CharacterRig : public Component {
  JP_COMPONENT(CharacterRig)
 public:
  Color bodyColor{0.26f, 0.55f, 0.93f, 1};
  Color skinColor{0.98f, 0.80f, 0.66f, 1};
  Color legColor{0.22f, 0.25f, 0.36f, 1};
  Color eyeColor{0.12f, 0.12f, 0.16f, 1};
  float scale = 1.0f;
  // Full stride cycles per second while walking at controller speed 1.
  float strideRate = 1.6f;
  bool castShadow = true;
  // Children of this object that content hangs things on (hats under the head, a bow tie on
  // the chest): each takes the place and turn of its part of the body, and the rig's scale,
  // whenever the rig is posed. Either may be empty.
  Ref<Transform> head;
  Ref<Transform> chest;

  void Describe(Fields& f) override {
    f("bodyColor", bodyColor);
    f("skinColor", skinColor);
    f("legColor", legColor);
    f("eyeColor", eyeColor);
    f("scale", scale);
    f("strideRate", strideRate);
    f("castShadow", castShadow);
    f("head", head);
    f("chest", chest);
  }
  // Headless runs never pose the rig, so the anchors start out on the standing body.
  void OnWake() override;

  // The scale the rig is drawn at: `scale`, or 1 when that is not a positive number.
  float DrawScale() const;
  // Moves `head` and `chest` onto the body in the pose of `rigState`. An anchor that is not a
  // child of this object stays where it is.
  void PlaceAnchors() const;

  // Runtime pose (not content).
  RigState rigState;
};

}  // namespace engine
