#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_pose.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class AnimationController;
class Model;
struct ModelData;

// What the rig reads from an animation controller each frame.
struct RigInputs {
  int state = 1;          // "State": 0 walking, 1 standing
  float idleBlend = 0;    // "Idle_Blend": carrying while standing
  float moveBlend = 0;    // "Move_Blend": carrying while walking
  float speed = 1;        // the controller's playback speed
  bool cheer = false;     // "Cheer" was fired since the last update
};

// The rig's motion between frames: where the stride is and how far each pose has blended in.
struct RigState {
  float phase = 0;   // 0..1 along one stride cycle (two steps)
  float walk = 0;    // 0 standing .. 1 walking
  float carry = 0;   // 0 arms down .. 1 arms forward
  float time = 0;    // seconds, for the idle breathing
  float cheer = 0;   // 0 .. 1 how far the cheer has blended in
  float cheerTime = -1;  // seconds into the cheer; below 0 when not cheering
  bool started = false;
};

// The clips of a skinned character model, by their names in the file.
enum class FigureClip { Idle = 0, Walk = 1, CarryIdle = 2, CarryWalk = 3, Cheer = 4 };
inline constexpr int kFigureClipCount = 5;
inline constexpr std::array<const char*, kFigureClipCount> kFigureClipNames = {"Idle", "Walk", "CarryIdle", "CarryWalk",
                                                                                "Cheer"};
// How long one cheer lasts, in seconds of game time at controller speed 1.
inline constexpr float kCheerSeconds = 1.0f;

// Each clip's share of the pose of `state` (they sum to one): standing or walking, empty-handed
// or carrying, mixed by how far each has blended in, with a cheer over all of them.
std::array<float, kFigureClipCount> FigureClipWeights(const RigState& state);

// What the rig needs of a character model: the skinned mesh, its skin, the five clips and the
// joints that hats and bow ties ride on.
struct FigureRig {
  int meshNode = -1;
  int skin = -1;
  std::array<int, kFigureClipCount> clips{};
  int headJoint = -1;   // in the skin's joint list
  int chestJoint = -1;
};
// Finds it; false with the reason when the model lacks a skinned mesh, a clip, or the joints
// "Head" and "Spine".
bool FindFigureRig(const ModelData& model, FigureRig& rig, std::string& error);

// The figure's joints in the pose of `state`, and the frames of the head and the chest in the
// figure's space (as RigHeadFrame and RigChestFrame give them for the primitive rig).
struct FigurePose {
  std::vector<NodePose> nodes, scratch;
  std::vector<Mat4> worlds, joints;
  Mat4 head{1}, chest{1};
};
void PoseFigure(const ModelData& model, const FigureRig& rig, const RigState& state, FigurePose& out);

enum class RigSlot { Body = 0, Skin = 1, Legs = 2, Eyes = 3 };

// One primitive of the posed character, in the rig's space (feet on y = 0, facing +z, about
// 1.75 units tall at scale 1).
struct RigPart {
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Mat4 local{1};
  RigSlot slot = RigSlot::Body;
};

// Takes a fired "Cheer" trigger off the controller.
RigInputs ReadRigInputs(AnimationController* controller);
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
  // A skinned figure with the clips "Idle", "Walk", "CarryIdle", "CarryWalk" and "Cheer"; its
  // materials "Body", "Skin", "Legs" and "Eyes" take the colours above. Without one, or when it
  // cannot be read, the character is drawn from primitives.
  std::shared_ptr<Model> model;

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
    f("model", model);
  }
  // Headless runs never pose the rig, so the anchors start out on the standing body.
  void OnWake() override;

  // The scale the rig is drawn at: `scale`, or 1 when that is not a positive number.
  float DrawScale() const;
  // Moves `head` and `chest` onto the body in the pose of `rigState`. An anchor that is not a
  // child of this object stays where it is.
  void PlaceAnchors() const;
  // The same with the head and chest frames of a posed figure (in the rig's space, no scale).
  void PlaceAnchors(const Mat4& headFrame, const Mat4& chestFrame) const;

  // Runtime pose (not content).
  RigState rigState;
};

}  // namespace engine
