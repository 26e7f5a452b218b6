/*
 * Defines a zone and tells a receiver inside it how strongly the zone's effect settings apply.
 * OnWake shapes the colliders once. While a body stays in the zone, OnZoneStay works out the depth
 * of its position with GradientPercentage and hands it, with the volume itself, to the receiver on
 * that body; OnZoneExit tells the receiver to go back to its own profile. The volume only supplies
 * settings, and the blending is left to the receiver.
 */
#include "game/effects/post_process_volume.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/effects/post_process_volume_receiver.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

namespace {

// How far along the way from the core's edge to the outer edge a distance lies, in [0, 1]. A
// volume whose core is as large as its outer shape has no way between them: inside is 0,
// outside 1.
float Along(float distance, float inner, float outer) {
  const float span = outer - inner;
  // Written as a negation so that a NaN span also ends here and is not used as a divisor.
  if (!(span > 0)) return distance <= inner ? 0.0f : 1.0f;
  return std::clamp((distance - inner) / span, 0.0f, 1.0f);
}

}  // namespace

void PostProcessVolume::OnWake() {
  ApplyShape();
}

void PostProcessVolume::ApplyShape() {
  // The gradient is measured in world units, so a scaled object would give colliders that do not
  // match it. This clears only the local scale; a scaled parent still counts.
  transform()->SetLocalScale(engine::Vec3(1, 1, 1));
  _outerBoxSize = OuterBoxSize * OuterBoxSizeMultiplier;
  _outerBoxSizeMultiplier = OuterBoxSizeMultiplier;
  _innerBoxSize = InnerBoxSize;
  _innerBoxSizeMultiplier = InnerBoxSizeMultiplier;
  // Both colliders may be present, but only the one matching ShapeOfVolume is enabled, so the
  // other shape raises no zone events.
  if (engine::SphereCollider* sphere = _sphereCollider.Get()) {
    sphere->isTrigger = true;
    sphere->radius = OuterSphereRadius;
    sphere->SetEnabled(ShapeOfVolume == VolumeShape::SPHERE);
  }
  if (engine::BoxCollider* box = _boxCollider.Get()) {
    box->isTrigger = true;
    box->size = _outerBoxSize;
    box->SetEnabled(ShapeOfVolume == VolumeShape::BOX);
  }
  _hasJustStarted = false;
}

float PostProcessVolume::GradientPercentage(const engine::Vec3& position) const {
  const engine::Vec3 d = transform()->position() - position;
  float factor = 0;
  switch (ShapeOfVolume) {
    case VolumeShape::SPHERE: {
      const engine::SphereCollider* sphere = _sphereCollider.Get();
      // The collider's radius is preferred so that the blend reaches 0 where the zone itself ends.
      // With radius 1, core 0.5 and a distance of 0.75, Along gives 0.5 and the factor is 0.5.
      const float outer = sphere ? sphere->radius : OuterSphereRadius;
      factor = 1.0f - Along(glm::length(d), InnerSphereRadius, outer);
      break;
    }
    case VolumeShape::BOX: {
      const engine::BoxCollider* box = _boxCollider.Get();
      const engine::Vec3 outer = box ? box->size : OuterBoxSize * OuterBoxSizeMultiplier;
      // Turns the offset into the box's own axes, so that a rotated box is measured along its
      // sides. The sign does not matter, as fabs follows.
      const engine::Vec3 local = glm::inverse(transform()->rotation()) * d;
      // The axis nearest to its outer side decides. Sizes are full widths, hence the halves: with
      // outer 1 and inner 0.5, an offset of 0.375 on one axis gives (0.375 - 0.25) / 0.25 = 0.5,
      // whatever smaller shares the others have.
      float t = 0;
      for (int axis = 0; axis < 3; ++axis)
        t = std::max(t, Along(std::fabs(local[axis]), InnerBoxSize[axis] * 0.5f, outer[axis] * 0.5f));
      factor = 1.0f - t;
      break;
    }
    default:
      return 0;
  }
  // A NaN distance to a sphere gets this far, and clamp would pass it on; it counts as outside.
  if (!std::isfinite(factor)) return 0;
  return std::clamp(factor, 0.0f, 1.0f);
}

// Replaces whole effect records, switches included. Without a profile the volume keeps the records
// it has.
void PostProcessVolume::ResetValues() {
  const engine::PostProcessProfile* profile = _ResetProfile.get();
  if (!profile) {
    engine::Log::Error("No ProfileEntered");
    return;
  }
  antialiasing = profile->antialiasing;
  ambientOcclusion = profile->ambientOcclusion;
  screenSpaceReflection = profile->screenSpaceReflection;
  depthOfField = profile->depthOfField;
  motionBlur = profile->motionBlur;
  eyeAdaptation = profile->eyeAdaptation;
  bloom = profile->bloom;
  colorGrading = profile->colorGrading;
  userLut = profile->userLut;
  chromaticAberration = profile->chromaticAberration;
  grain = profile->grain;
  vignette = profile->vignette;
  dithering = profile->dithering;
}

// The receiver is looked for on the collider's body, so a collider without a body is ignored.
// Depth is taken at the body's position, not the collider's. In overlapping volumes the blends do
// not add up: the last call wins.
void PostProcessVolume::OnZoneStay(engine::Collider& other) {
  engine::Body* body = other.attachedBody();
  if (!body) return;
  if (auto* receiver = body->sceneObject()->GetComponent<PostProcessVolumeReceiver>())
    receiver->SetValues(*this, GradientPercentage(body->transform()->position()));
}

void PostProcessVolume::OnZoneExit(engine::Collider& other) {
  engine::Body* body = other.attachedBody();
  if (!body) return;
  if (auto* receiver = body->sceneObject()->GetComponent<PostProcessVolumeReceiver>()) receiver->ResetValues();
}

// _outerBoxSize, _innerBoxSize and their multipliers are listed, but OnWake assigns them anew from
// the fields without the underscore, so a value loaded into them does not last.
void PostProcessVolume::Describe(engine::Fields& f) {
  f("_sphereCollider", _sphereCollider);
  f("_boxCollider", _boxCollider);
  f("ShapeOfVolume", ShapeOfVolume);
  f("OuterSphereRadius", OuterSphereRadius);
  f("InnerSphereRadius", InnerSphereRadius);
  f("OuterBoxSize", OuterBoxSize);
  f("_outerBoxSize", _outerBoxSize);
  f("OuterBoxSizeMultiplier", OuterBoxSizeMultiplier);
  f("_outerBoxSizeMultiplier", _outerBoxSizeMultiplier);
  f("InnerBoxSize", InnerBoxSize);
  f("_innerBoxSize", _innerBoxSize);
  f("InnerBoxSizeMultiplier", InnerBoxSizeMultiplier);
  f("_innerBoxSizeMultiplier", _innerBoxSizeMultiplier);
  f("antialiasing", antialiasing);
  f("ambientOcclusion", ambientOcclusion);
  f("screenSpaceReflection", screenSpaceReflection);
  f("depthOfField", depthOfField);
  f("motionBlur", motionBlur);
  f("eyeAdaptation", eyeAdaptation);
  f("bloom", bloom);
  f("colorGrading", colorGrading);
  f("userLut", userLut);
  f("chromaticAberration", chromaticAberration);
  f("grain", grain);
  f("vignette", vignette);
  f("dithering", dithering);
  f("_ResetProfile", _ResetProfile);
  f("_hasJustStarted", _hasJustStarted);
  f.Action("ResetValues", &PostProcessVolume::ResetValues);
}

JP_REGISTER_COMPONENT(PostProcessVolume);

}  // namespace park
