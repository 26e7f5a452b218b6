/*
 * Animates a character from its controller's parameters, either as posed primitives or as blended
 * clips of a skinned model. Inputs are read first, then the state is advanced, and both ways of
 * drawing pose from that same state. Head and chest frames come out of each pose, and the
 * component uses them to place its anchor children. The posing functions only read the state, so
 * its motion depends on AdvanceRig alone.
 */
#include "engine/render/character_rig.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animation_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/render/model.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

JP_REGISTER_COMPONENT(CharacterRig);

namespace {
constexpr float kTau = 6.28318530718f;

float Approach(float value, float target, float rate, float dt) {
  // Exponential easing: two steps of dt / 2 end where one step of dt does, so blending does not
  // depend on frame rate. At rate 10 and dt 0.1 it covers about 63% of the gap, and it never
  // overshoots.
  float k = 1.0f - std::exp(-rate * std::max(dt, 0.0f));
  return value + (target - value) * k;
}

Mat4 Translate(Vec3 v) { return glm::translate(Mat4(1), v); }
Mat4 Scale(Vec3 v) { return glm::scale(Mat4(1), v); }
Mat4 RotateX(float degrees) { return glm::rotate(Mat4(1), degrees * kDeg2Rad, Vec3(1, 0, 0)); }
Mat4 RotateZ(float degrees) { return glm::rotate(Mat4(1), degrees * kDeg2Rad, Vec3(0, 0, 1)); }

// The absolute value gives two rises per cycle, one for each step, peaking at 0.05 when phase is
// 0.25 or 0.75 at full walk.
float Bob(const RigState& s) { return std::fabs(std::sin(s.phase * kTau)) * 0.05f * s.walk; }
float Breathe(const RigState& s) { return std::sin(s.time * 2.2f) * 0.008f * (1.0f - s.walk); }

// Torso, head and arms lean together about the hips: forward into the walk, back under a load.
Mat4 UpperBody(const RigState& s) {
  // Positive tips forward: a full walk leans 6 degrees, standing with a load -4, and walking with
  // one 2.
  const float lean = 6.0f * s.walk - 4.0f * s.carry;
  // The rotation applies before the lift, so the body pivots at hip height, 0.8, and not at the
  // feet.
  return Translate({0, 0.8f + Bob(s), 0}) * RotateX(lean);
}
}  // namespace

RigInputs ReadRigInputs(AnimationController* c) {
  RigInputs in;
  if (!c) return in;
  // Consuming the trigger makes one firing start one cheer, so read the inputs once per update and
  // pass them on.
  in.cheer = c->ConsumeTrigger("Cheer");
  in.state = c->GetInteger("State", 1);
  in.idleBlend = std::clamp(c->GetFloat("Idle_Blend", 0.0f), 0.0f, 1.0f);
  in.moveBlend = std::clamp(c->GetFloat("Move_Blend", 0.0f), 0.0f, 1.0f);
  // Tested before the clamp, because std::clamp lets NaN through.
  in.speed = std::isfinite(c->speed) ? std::clamp(c->speed, 0.0f, 10.0f) : 1.0f;
  return in;
}

void AdvanceRig(RigState& s, const RigInputs& in, float dt, float strideRate) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  // After a long stall the pose moves on by at most a quarter of a second.
  dt = std::min(dt, 0.25f);
  const float walkTarget = in.state == 0 ? 1.0f : 0.0f;
  if (!s.started) {
    // A character appears already in its pose rather than blending in from nothing.
    s.started = true;
    s.walk = walkTarget;
    s.carry = in.state == 0 ? in.moveBlend : in.idleBlend;
  }
  s.walk = Approach(s.walk, walkTarget, 10.0f, dt * in.speed);
  // Uses the walk value just updated, so the load blends along with the gait: idleBlend 0,
  // moveBlend 1 and walk 0.5 give a target of 0.5.
  float carryTarget = in.idleBlend + (in.moveBlend - in.idleBlend) * s.walk;
  s.carry = Approach(s.carry, carryTarget, 12.0f, dt * in.speed);
  float rate = std::isfinite(strideRate) ? std::clamp(strideRate, 0.0f, 10.0f) : 1.6f;
  // A new trigger during a cheer restarts its clock, while the blend weight carries on from where
  // it is, so nothing jumps.
  if (in.cheer) s.cheerTime = 0;
  if (s.cheerTime >= 0) s.cheerTime += dt * in.speed;
  if (s.cheerTime >= kCheerSeconds) s.cheerTime = -1;
  // In quickly, and out over the last fifth so the figure lands back in its pose.
  const bool cheering = s.cheerTime >= 0 && s.cheerTime < kCheerSeconds * 0.8f;
  s.cheer = Approach(s.cheer, cheering ? 1.0f : 0.0f, 14.0f, dt * in.speed);
  // fmod keeps the stride within one cycle: phase 0.95 plus 0.1 s at rate 1.6 is 1.11, which wraps
  // to 0.11. Once walking has faded out, the phase eases to the nearer end of the cycle, where the
  // leg swing is zero.
  if (s.walk > 0.01f) s.phase = std::fmod(s.phase + dt * rate * in.speed, 1.0f);
  else s.phase = Approach(s.phase, s.phase < 0.5f ? 0.0f : 1.0f, 6.0f, dt);  // settle the feet
  s.time += dt;
}

float LegSwingDegrees(const RigState& s) { return std::sin(s.phase * kTau) * 32.0f * s.walk; }

float ArmAngleDegrees(const RigState& s, bool positiveSide) {
  // Each arm swings with the leg of the other side.
  float swing = LegSwingDegrees(s) * 0.8f * (positiveSide ? -1.0f : 1.0f);
  // A carried load holds the arms 78 degrees forward, with a 3 degree sway twice per stride that
  // vanishes when standing.
  float carry = -78.0f + std::sin(s.phase * kTau * 2.0f) * 3.0f * s.walk;
  // carry 0 leaves the pure swing and 1 the pure hold; standing with carry 0.5 gives -39 degrees.
  return swing + (carry - swing) * s.carry;
}

// At rest the head's centre is 0.8 + 0.86 = 1.66 above the ground.
Mat4 RigHeadFrame(const RigState& s) { return UpperBody(s) * Translate({0, 0.86f + Breathe(s), 0.01f}); }

Mat4 RigChestFrame(const RigState& s) { return UpperBody(s) * Translate({0, 0.6f, 0}); }

std::vector<RigPart> PoseRig(const RigState& s) {
  std::vector<RigPart> parts;
  parts.reserve(11);
  const float bob = Bob(s);
  const float breathe = Breathe(s);
  const float legSwing = LegSwingDegrees(s);

  // Legs hang from the hips, capsules 0.78 long.
  for (int side = 0; side < 2; ++side) {
    float x = side == 0 ? 0.12f : -0.12f;
    float swing = side == 0 ? legSwing : -legSwing;
    // Read right to left: size the capsule, drop it by half its length so its top is at the pivot,
    // swing it, then lift it to the hip. Swinging before the drop would turn it about its middle.
    Mat4 m = Translate({x, 0.8f + bob, 0}) * RotateX(swing) * Translate({0, -0.39f, 0}) * Scale({0.2f, 0.39f, 0.21f});
    parts.push_back({PrimitiveMesh::Capsule, m, RigSlot::Legs});
  }
  const Mat4 upper = UpperBody(s);
  parts.push_back({PrimitiveMesh::Capsule, upper * Translate({0, 0.34f, 0}) * Scale({0.48f, 0.34f + breathe, 0.34f}), RigSlot::Body});
  const Mat4 head = RigHeadFrame(s);
  parts.push_back({PrimitiveMesh::Sphere, head * Scale(Vec3(0.42f)), RigSlot::Skin});
  for (int side = 0; side < 2; ++side) {
    float x = side == 0 ? 0.085f : -0.085f;
    parts.push_back({PrimitiveMesh::Sphere, head * Translate({x, 0.03f, 0.18f}) * Scale({0.075f, 0.09f, 0.05f}), RigSlot::Eyes});
  }
  // Arms (sleeves) from the shoulders with a hand at the end; carrying brings them forward and
  // a little in.
  const Mat4 shoulders = RigChestFrame(s);
  for (int side = 0; side < 2; ++side) {
    float sign = side == 0 ? 1.0f : -1.0f;  // side 0 is +x, the character's right
    float angle = ArmAngleDegrees(s, side == 0);
    // Arms splay 4 degrees outwards when empty and turn 6 degrees inwards at full carry; the sign
    // mirrors this for the other side.
    float spread = sign * (4.0f - 10.0f * s.carry);
    Mat4 shoulder = shoulders * Translate({sign * 0.31f, 0, 0}) * RotateZ(spread) * RotateX(angle);
    parts.push_back({PrimitiveMesh::Capsule, shoulder * Translate({0, -0.27f, 0}) * Scale({0.15f, 0.27f, 0.15f}), RigSlot::Body});
    parts.push_back({PrimitiveMesh::Sphere, shoulder * Translate({0, -0.58f, 0}) * Scale(Vec3(0.14f)), RigSlot::Skin});
  }
  return parts;
}

std::array<float, kFigureClipCount> FigureClipWeights(const RigState& s) {
  // Non-finite blends count as 0, so one bad value cannot spread through the weights into every
  // joint.
  const float walk = std::clamp(std::isfinite(s.walk) ? s.walk : 0.0f, 0.0f, 1.0f);
  const float carry = std::clamp(std::isfinite(s.carry) ? s.carry : 0.0f, 0.0f, 1.0f);
  const float cheer = std::clamp(std::isfinite(s.cheer) ? s.cheer : 0.0f, 0.0f, 1.0f);
  const float rest = 1.0f - cheer;
  std::array<float, kFigureClipCount> w{};
  // The four products split what the cheer leaves over. With walk 1, carry 0.25 and cheer 0.2,
  // Walk gets 0.6, CarryWalk 0.2 and Cheer 0.2, while both idle clips get 0.
  w[static_cast<int>(FigureClip::Idle)] = rest * (1 - walk) * (1 - carry);
  w[static_cast<int>(FigureClip::Walk)] = rest * walk * (1 - carry);
  w[static_cast<int>(FigureClip::CarryIdle)] = rest * (1 - walk) * carry;
  w[static_cast<int>(FigureClip::CarryWalk)] = rest * walk * carry;
  w[static_cast<int>(FigureClip::Cheer)] = cheer;
  return w;
}

bool FindFigureRig(const ModelData& model, FigureRig& rig, std::string& error) {
  // Clears results of an earlier search. A failed search may still leave some fields filled, so
  // use the rig only when this returns true.
  rig = FigureRig{};
  for (std::size_t i = 0; i < model.nodes.size() && rig.meshNode < 0; ++i)
    if (model.nodes[i].mesh >= 0 && model.nodes[i].skin >= 0) rig.meshNode = static_cast<int>(i);
  if (rig.meshNode < 0) {
    error = "it has no skinned mesh";
    return false;
  }
  rig.skin = model.nodes[static_cast<std::size_t>(rig.meshNode)].skin;
  for (int c = 0; c < kFigureClipCount; ++c) {
    rig.clips[static_cast<std::size_t>(c)] = model.FindAnimation(kFigureClipNames[static_cast<std::size_t>(c)]);
    if (rig.clips[static_cast<std::size_t>(c)] < 0) {
      error = std::string("it has no clip \"") + kFigureClipNames[static_cast<std::size_t>(c)] + "\"";
      return false;
    }
  }
  // The mesh node's skin index and the skin's joint indices are used as they are, so they must be
  // valid for this model.
  const ModelSkin& skin = model.skins[static_cast<std::size_t>(rig.skin)];
  for (std::size_t j = 0; j < skin.joints.size(); ++j) {
    const std::string& name = model.nodes[static_cast<std::size_t>(skin.joints[j])].name;
    // Stores the position in the skin's joint list, not the node index, because PoseFigure looks
    // it up in the joint matrices. If names repeat, the last match wins.
    if (name == "Head") rig.headJoint = static_cast<int>(j);
    if (name == "Spine") rig.chestJoint = static_cast<int>(j);
  }
  if (rig.headJoint < 0 || rig.chestJoint < 0) {
    error = "its skin has no joint \"Head\" or \"Spine\"";
    return false;
  }
  return true;
}

void PoseFigure(const ModelData& model, const FigureRig& rig, const RigState& state, FigurePose& out) {
  const auto weights = FigureClipWeights(state);
  std::array<ClipSample, kFigureClipCount> samples{};
  for (int c = 0; c < kFigureClipCount; ++c) {
    const int a = rig.clips[static_cast<std::size_t>(c)];
    const float duration = a >= 0 && static_cast<std::size_t>(a) < model.animations.size()
                               ? model.animations[static_cast<std::size_t>(a)].duration
                               : 0.0f;
    float t = state.time;
    // Both walks follow the stride, so feet stay in step while the arms blend to carry.
    if (c == static_cast<int>(FigureClip::Walk) || c == static_cast<int>(FigureClip::CarryWalk)) t = state.phase * duration;
    // The clamp turns the -1 of no cheer into the clip's start, and holds the end of a clip
    // shorter than the cheer.
    if (c == static_cast<int>(FigureClip::Cheer)) t = std::clamp(state.cheerTime, 0.0f, duration);
    samples[static_cast<std::size_t>(c)] = ClipSample{a, t, weights[static_cast<std::size_t>(c)]};
  }
  // These steps must keep their order: blended local poses give node worlds, which in turn give
  // the joint matrices.
  BlendClips(model, samples, out.nodes, out.scratch);
  NodeWorlds(model, out.nodes, out.worlds);
  JointMatrices(model, rig.skin, out.worlds, out.joints);
  // The joints carry the rest-pose frames of the primitive rig along, so content placed on one
  // sits on the other.
  const RigState rest;
  auto joint = [&](int j) {
    // A missing joint yields the identity, which leaves its frame at the rest position.
    return j >= 0 && static_cast<std::size_t>(j) < out.joints.size() ? out.joints[static_cast<std::size_t>(j)] : Mat4(1);
  };
  out.head = joint(rig.headJoint) * RigHeadFrame(rest);
  out.chest = joint(rig.chestJoint) * RigChestFrame(rest);
}

// The finite test is needed as well, since infinity is also greater than 0.
float CharacterRig::DrawScale() const { return std::isfinite(scale) && scale > 0 ? scale : 1.0f; }

void CharacterRig::OnWake() {
  const Transform* self = transform();
  for (const Ref<Transform>* anchor : {&head, &chest}) {
    const Transform* t = anchor->Get();
    if (t && t->parent() != self)
      Log::Warning("CharacterRig on '" + sceneObject()->name + "': anchor '" + t->sceneObject()->name +
                   "' is not a child of the rig's object and does not follow the body");
  }
  // Places the anchors once from the initial state, before any update has advanced it.
  PlaceAnchors();
}

void CharacterRig::PlaceAnchors() const { PlaceAnchors(RigHeadFrame(rigState), RigChestFrame(rigState)); }

void CharacterRig::PlaceAnchors(const Mat4& headFrame, const Mat4& chestFrame) const {
  const Transform* self = transform();
  const float s = DrawScale();
  auto place = [&](Transform* anchor, const Mat4& frame) {
    // Local coordinates are relative to the parent, so a frame in rig space fits only a direct
    // child.
    if (!anchor || anchor->parent() != self) return;
    // Frames carry no scale, so the offset is multiplied here: at scale 2 the resting head's
    // height of 1.66 becomes 3.32.
    anchor->SetLocalPosition(Vec3(frame[3]) * s);
    // The frame's upper 3x3 must be a rotation without scale for this conversion; normalising
    // removes rounding drift.
    anchor->SetLocalRotation(glm::normalize(glm::quat_cast(glm::mat3(frame))));
    anchor->SetLocalScale(Vec3(s));
  };
  place(head.Get(), headFrame);
  place(chest.Get(), chestFrame);
}

}  // namespace engine
