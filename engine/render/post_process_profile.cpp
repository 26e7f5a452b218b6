/*
 * Copies a profile for independent editing and compares two profiles by their effect records.
 */
#include "engine/render/post_process_profile.hpp"

#include "engine/reflect/registry.hpp"

namespace engine {

JP_REGISTER_ASSET(PostProcessProfile);

std::shared_ptr<PostProcessProfile> PostProcessProfile::Clone() const {
  // Every record holds plain values (textures by name), so a member-wise copy is deep.
  auto copy = std::make_shared<PostProcessProfile>(*this);
  // The copy is a separate object, so it does not keep the path that names the source's file.
  copy->path.clear();
  return copy;
}

// This list is kept by hand: a new effect must be added here, or changes to it go unnoticed.
bool PostProcessProfile::SameLook(const PostProcessProfile& o) const {
  return antialiasing == o.antialiasing && ambientOcclusion == o.ambientOcclusion &&
         screenSpaceReflection == o.screenSpaceReflection && depthOfField == o.depthOfField &&
         motionBlur == o.motionBlur && eyeAdaptation == o.eyeAdaptation && bloom == o.bloom &&
         colorGrading == o.colorGrading && userLut == o.userLut && chromaticAberration == o.chromaticAberration &&
         grain == o.grain && vignette == o.vignette && dithering == o.dithering;
}

}  // namespace engine
