#pragma once
#include <memory>

#include "engine/render/post_process_profile.hpp"
#include "engine/scene/component.hpp"

namespace park {

class PostProcessVolume;

// Sits on the camera: renders with a working copy of the camera's profile, blended towards the
// look of the volume the camera stands in; leaving the volume restores the base look at once.
class PostProcessVolumeReceiver : public engine::Component {
  JP_COMPONENT(PostProcessVolumeReceiver)
 public:
  std::shared_ptr<engine::PostProcessProfile> _profileOriginal;
  std::shared_ptr<engine::PostProcessProfile> _profileCopy;

  // The last blended values of each effect.
  engine::AntialiasingSettings antialiasing{};
  engine::AmbientOcclusionSettings ambientOcclusion{};
  engine::ScreenSpaceReflectionSettings screenSpaceReflection{};
  engine::DepthOfFieldSettings depthOfField{};
  engine::MotionBlurSettings motionBlur{};
  engine::EyeAdaptationSettings eyeAdaptation{};
  engine::BloomSettings bloom{};
  engine::ColorGradingSettings colorGrading{};
  engine::UserLutSettings userLut{};
  engine::ChromaticAberrationSettings chromaticAberration{};
  engine::GrainSettings grain{};
  engine::VignetteSettings vignette{};
  engine::DitheringSettings dithering{};

  // False after the start-up found no profile on the camera.
  bool Ready() const { return _profileCopy != nullptr; }

  void SetValues(const PostProcessVolume& volume, float factor);
  void ResetValues();

  void OnStart() override;
};

}  // namespace park
