#pragma once
#include <memory>

#include "engine/render/post_process_profile.hpp"
#include "engine/scene/component.hpp"
#include "game/effects/volume_shape.hpp"

namespace engine {
class BoxCollider;
class SphereCollider;
}  // namespace engine

namespace park {

// A box- or sphere-shaped zone with its own look: a camera carrying a receiver blends towards
// the volume's effect records by how deep it stands, 0 at the outer boundary, 1 inside the core.
class PostProcessVolume : public engine::Component {
  JP_COMPONENT(PostProcessVolume)
 public:
  engine::Ref<engine::SphereCollider> _sphereCollider;
  engine::Ref<engine::BoxCollider> _boxCollider;
  VolumeShape ShapeOfVolume = VolumeShape::BOX;
  float OuterSphereRadius = 1.0f;
  float InnerSphereRadius = 0.5f;
  engine::Vec3 OuterBoxSize{1, 1, 1};
  engine::Vec3 _outerBoxSize{1, 1, 1};
  float OuterBoxSizeMultiplier = 1.0f;
  float _outerBoxSizeMultiplier = 1.0f;
  engine::Vec3 InnerBoxSize{0.5f, 0.5f, 0.5f};
  engine::Vec3 _innerBoxSize{0.5f, 0.5f, 0.5f};
  float InnerBoxSizeMultiplier = 1.0f;
  float _innerBoxSizeMultiplier = 1.0f;

  engine::AntialiasingEffect antialiasing;
  engine::AmbientOcclusionEffect ambientOcclusion;
  engine::ScreenSpaceReflectionEffect screenSpaceReflection;
  engine::DepthOfFieldEffect depthOfField;
  engine::MotionBlurEffect motionBlur;
  engine::EyeAdaptationEffect eyeAdaptation;
  engine::BloomEffect bloom;
  engine::ColorGradingEffect colorGrading;
  engine::UserLutEffect userLut;
  engine::ChromaticAberrationEffect chromaticAberration;
  engine::GrainEffect grain;
  engine::VignetteEffect vignette;
  engine::DitheringEffect dithering;

  std::shared_ptr<engine::PostProcessProfile> _ResetProfile;
  bool _hasJustStarted = true;

  // The blend factor at a world position, in [0, 1].
  float GradientPercentage(const engine::Vec3& position) const;
  // Copies the reset profile's records into the volume's; logs "No ProfileEntered" without one.
  void ResetValues();

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnZoneStay(engine::Collider& other) override;
  void OnZoneExit(engine::Collider& other) override;

 private:
  void ApplyShape();
};

}  // namespace park
