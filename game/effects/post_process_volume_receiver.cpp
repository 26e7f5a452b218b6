/*
 * Blends a camera's post-processing between its own profile and the settings of a volume. OnStart
 * swaps the stack's profile for a clone, so that blending writes to the clone and the original
 * stays the fixed starting point; it also makes sure the object has a body and a trigger collider
 * for zones to notice. SetValues, called by a volume, fills one lasting record per effect and
 * copies it over the clone's settings; ResetValues copies the original back. Both do nothing until
 * OnStart has found a profile.
 */
#include "game/effects/post_process_volume_receiver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/reflect/json.hpp"
#include "engine/render/post_process_stack.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/effects/post_process_volume.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

namespace {

// Writes references and assets as null, so the round trip in Zeroed carries plain values only and
// drops textures.
class NoSave : public engine::SaveContext {
 public:
  engine::Json RefToJson(const engine::Object*) override { return nullptr; }
  engine::Json AssetToJson(const engine::Asset*) override { return nullptr; }
};

// The counterpart for loading: resolving a reference or an asset reports an error rather than
// reaching into the scene or the asset store.
class NoLoad : public engine::LoadContext {
 public:
  // Dropped, since the records have no links to fill in later.
  void Defer(std::function<bool(engine::LoadContext&, std::string&)>) override {}
  engine::SceneObject* ResolvePath(const std::string&, std::string& err) override {
    err = "no references in effect settings";
    return nullptr;
  }
  std::shared_ptr<engine::Asset> LoadAsset(const std::string&, std::string& err) override {
    err = "no assets in effect settings";
    return nullptr;
  }
  std::shared_ptr<engine::Asset> MakeInlineAsset(const engine::Json&, std::string& err) override {
    err = "no assets in effect settings";
    return nullptr;
  }
};

// Clears values in place but keeps keys and types, so the result still loads into the same record:
// {"a": 0.5, "b": [1, 2]} becomes {"a": 0.0, "b": [0, 0]}.
void ZeroJson(engine::Json& j) {
  if (j.is_object()) {
    for (auto& [key, value] : j.items()) ZeroJson(value);
  } else if (j.is_array()) {
    // Vectors and colours keep their length; lists of records (curve keys) become empty.
    if (!j.empty() && j.front().is_object()) j = engine::Json::array();
    else
      for (auto& v : j) ZeroJson(v);
  } else if (j.is_boolean()) {
    j = false;
  } else if (j.is_number_float()) {
    // Tested before is_number, which is true for floats as well; the other way round a float would
    // turn into an integer.
    j = 0.0;
  } else if (j.is_number()) {
    j = 0;
  } else if (j.is_string()) {
    j = "";
  }
}

// A settings record with every value zero, every switch off and no textures: what the receiver's
// records hold before the first blend.
template <class S>
S Zeroed() {
  // Saves the record, clears the JSON and loads it back through the same Describe, so a newly
  // described field is cleared without a change here. A field that Describe leaves out keeps its
  // default.
  S s{};
  NoSave save;
  engine::Json j;
  engine::detail::SaveDescribed([&](engine::Fields& f) { s.Describe(f); }, j, save);
  ZeroJson(j);
  NoLoad load;
  std::string err;
  // A failed load is only logged; the record is returned in whatever state the load left it.
  if (!engine::detail::LoadDescribed([&](engine::Fields& f) { s.Describe(f); }, j, load, err))
    engine::Log::Error("PostProcessVolumeReceiver: cannot clear an effect record: " + err);
  return s;
}

// In the blends below, a is the camera's profile and b the volume, so t = 0 gives the profile's
// value: 1 to 3 at 0.25 is 1.5.
float Lerp(float a, float b, float t) { return a + t * (b - a); }
engine::Vec2 Lerp(const engine::Vec2& a, const engine::Vec2& b, float t) { return a + t * (b - a); }
engine::Vec3 Lerp(const engine::Vec3& a, const engine::Vec3& b, float t) { return a + t * (b - a); }
// Goes through the float overload channel by channel, alpha included.
engine::Color Lerp(const engine::Color& a, const engine::Color& b, float t) {
  return engine::Color{Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
// Integers blend as floats and are truncated towards zero.
int LerpInt(int a, int b, float t) {
  // From 4 to 7 at 0.5 is 5.5, which becomes 5; from -8 to -5 it is -6.5, which becomes -6. The
  // volume's whole number is therefore reached only at the very end of the blend.
  const float v = Lerp(static_cast<float>(a), static_cast<float>(b), t);
  return static_cast<int>(std::trunc(v));
}

}  // namespace

// The records are cleared before the profile check, so they are defined even when the method
// returns early.
void PostProcessVolumeReceiver::OnStart() {
  antialiasing = Zeroed<engine::AntialiasingSettings>();
  ambientOcclusion = Zeroed<engine::AmbientOcclusionSettings>();
  screenSpaceReflection = Zeroed<engine::ScreenSpaceReflectionSettings>();
  depthOfField = Zeroed<engine::DepthOfFieldSettings>();
  motionBlur = Zeroed<engine::MotionBlurSettings>();
  eyeAdaptation = Zeroed<engine::EyeAdaptationSettings>();
  bloom = Zeroed<engine::BloomSettings>();
  userLut = Zeroed<engine::UserLutSettings>();
  chromaticAberration = Zeroed<engine::ChromaticAberrationSettings>();
  grain = Zeroed<engine::GrainSettings>();
  vignette = Zeroed<engine::VignetteSettings>();

  engine::PostProcessStack* stack = GetComponent<engine::PostProcessStack>();
  // Returning here leaves both profile pointers empty, which is what SetValues and ResetValues
  // test, and adds neither body nor collider.
  if (!stack || !stack->profile) {
    engine::Log::Error("No Post ProcessingProfile added to camera!");
    return;
  }
  // The original has to be kept before the stack is switched to the clone. Blending straight into
  // it would change the profile for its other users, and each blend would start from the result of
  // the last.
  _profileOriginal = stack->profile;
  _profileCopy = _profileOriginal->Clone();
  stack->profile = _profileCopy;
  // Unlike the others, this record starts from the profile's values: the blend writes only the
  // colour wheels of the volume's mode, and the remaining wheels keep what is set here.
  colorGrading = _profileCopy->colorGrading.settings;

  // Volumes look for the receiver through a collider's body, so without one on this object they
  // would never find it.
  engine::Body* body = GetComponent<engine::Body>();
  if (!body) body = sceneObject()->AddComponent<engine::Body>();
  body->isKinematic = false;
  // A body that is not kinematic would fall under gravity and take the camera with it.
  body->useGravity = false;
  engine::Collider* shape = GetComponent<engine::Collider>();
  if (!shape) {
    auto* sphere = sceneObject()->AddComponent<engine::SphereCollider>();
    // Kept small so that zone entry and exit happen close to the camera's position, from which the
    // depth is measured.
    sphere->radius = 0.1f;
    shape = sphere;
  }
  // Applies to a collider that was already there as well: as a trigger it does not push or block
  // anything.
  shape->isTrigger = true;
}

// Numbers move with the factor, while switches, modes and other choices jump to the volume's value
// at once, even at factor 0. Each call starts from the original profile, so repeated calls with
// the same factor do not drift.
void PostProcessVolumeReceiver::SetValues(const PostProcessVolume& volume, float factor) {
  if (!_profileCopy || !_profileOriginal) return;
  // clamp would let NaN through and spread it into every blended number, so it is replaced by 0.
  const float f = std::isfinite(factor) ? std::clamp(factor, 0.0f, 1.0f) : 0.0f;
  engine::PostProcessProfile& out = *_profileCopy;
  const engine::PostProcessProfile& base = *_profileOriginal;

  // Each effect: off when the volume's is off; else the volume's settings, then the record's
  // blend written over them as a whole.
  auto apply = [](auto& target, const auto& from, auto& record, auto&& blend) {
    // An effect that is off in the volume goes off at any factor, without a fade. Its settings and
    // its record stay as they were.
    if (!from.active) {
      target.active = false;
      return;
    }
    target.active = true;
    target.settings = from.settings;
    // The volume's settings survive only when blend returns false. Otherwise the whole record
    // replaces them, so a field that a blend does not write comes from the record: its starting
    // value or that of an earlier blend, not the volume's. A newly added setting therefore needs a
    // line in its blend.
    if (blend(record)) target.settings = record;
  };

  apply(out.antialiasing, volume.antialiasing, antialiasing, [&](engine::AntialiasingSettings& r) {
    const auto& v = volume.antialiasing.settings;
    const auto& b = base.antialiasing.settings;
    // Only the fields of the volume's method are written; those of the other method keep what the
    // record held.
    if (v.method == engine::AntialiasingMethod::Temporal) {
      r.method = v.method;
      r.jitterSpread = Lerp(b.jitterSpread, v.jitterSpread, f);
      r.sharpen = Lerp(b.sharpen, v.sharpen, f);
      r.stationaryBlending = Lerp(b.stationaryBlending, v.stationaryBlending, f);
      r.motionBlending = Lerp(b.motionBlending, v.motionBlending, f);
      return true;
    }
    if (v.method == engine::AntialiasingMethod::FastApproximate) {
      r.method = v.method;
      // A preset is a choice, not an amount, so it is taken over whole.
      r.preset = v.preset;
      return true;
    }
    return false;  // a method this blend does not know keeps the volume's settings as they are
  });

  apply(out.ambientOcclusion, volume.ambientOcclusion, ambientOcclusion, [&](engine::AmbientOcclusionSettings& r) {
    const auto& v = volume.ambientOcclusion.settings;
    const auto& b = base.ambientOcclusion.settings;
    r.intensity = Lerp(b.intensity, v.intensity, f);
    r.radius = Lerp(b.radius, v.radius, f);
    // The sample count is copied, not blended, so it changes in one jump on entering the volume.
    r.sampleCount = v.sampleCount;
    r.downsampling = v.downsampling;
    r.forwardCompatibility = v.forwardCompatibility;
    r.highPrecision = v.highPrecision;
    r.ambientOnly = v.ambientOnly;
    return true;
  });

  apply(out.screenSpaceReflection, volume.screenSpaceReflection, screenSpaceReflection,
        [&](engine::ScreenSpaceReflectionSettings& r) {
          const auto& v = volume.screenSpaceReflection.settings;
          const auto& b = base.screenSpaceReflection.settings;
          r.blendType = v.blendType;
          r.reflectionQuality = v.reflectionQuality;
          r.maxDistance = Lerp(b.maxDistance, v.maxDistance, f);
          // Whole numbers go through LerpInt and move in steps: 100 to 200 at 0.255 gives 125.
          r.iterationCount = LerpInt(b.iterationCount, v.iterationCount, f);
          r.stepSize = LerpInt(b.stepSize, v.stepSize, f);
          r.widthModifier = Lerp(b.widthModifier, v.widthModifier, f);
          r.reflectionBlur = Lerp(b.reflectionBlur, v.reflectionBlur, f);
          r.reflectBackFaces = v.reflectBackFaces;
          r.reflectionMultiplier = Lerp(b.reflectionMultiplier, v.reflectionMultiplier, f);
          r.fadeDistance = Lerp(b.fadeDistance, v.fadeDistance, f);
          r.fresnelFade = Lerp(b.fresnelFade, v.fresnelFade, f);
          r.fresnelFadePower = Lerp(b.fresnelFadePower, v.fresnelFadePower, f);
          r.screenEdgeMaskIntensity = Lerp(b.screenEdgeMaskIntensity, v.screenEdgeMaskIntensity, f);
          return true;
        });

  apply(out.depthOfField, volume.depthOfField, depthOfField, [&](engine::DepthOfFieldSettings& r) {
    const auto& v = volume.depthOfField.settings;
    const auto& b = base.depthOfField.settings;
    // The three lens values blend; the field-of-view switch and the kernel size come from the
    // volume at once.
    r.focusDistance = Lerp(b.focusDistance, v.focusDistance, f);
    r.aperture = Lerp(b.aperture, v.aperture, f);
    r.focalLength = Lerp(b.focalLength, v.focalLength, f);
    r.useCameraFov = v.useCameraFov;
    r.kernelSize = v.kernelSize;
    return true;
  });

  apply(out.motionBlur, volume.motionBlur, motionBlur, [&](engine::MotionBlurSettings& r) {
    const auto& v = volume.motionBlur.settings;
    const auto& b = base.motionBlur.settings;
    r.shutterAngle = Lerp(b.shutterAngle, v.shutterAngle, f);
    // From 10 to 16 at 0.25 is 11.5, which becomes 11.
    r.sampleCount = LerpInt(b.sampleCount, v.sampleCount, f);
    r.frameBlending = Lerp(b.frameBlending, v.frameBlending, f);
    return true;
  });

  apply(out.eyeAdaptation, volume.eyeAdaptation, eyeAdaptation, [&](engine::EyeAdaptationSettings& r) {
    const auto& v = volume.eyeAdaptation.settings;
    const auto& b = base.eyeAdaptation.settings;
    r.lowPercent = Lerp(b.lowPercent, v.lowPercent, f);
    r.highPercent = Lerp(b.highPercent, v.highPercent, f);
    r.minLuminance = Lerp(b.minLuminance, v.minLuminance, f);
    r.maxLuminance = Lerp(b.maxLuminance, v.maxLuminance, f);
    r.keyValue = Lerp(b.keyValue, v.keyValue, f);
    r.dynamicKeyValue = v.dynamicKeyValue;
    r.adaptationType = v.adaptationType;
    r.speedUp = Lerp(b.speedUp, v.speedUp, f);
    r.speedDown = Lerp(b.speedDown, v.speedDown, f);
    // These bounds may be negative, and truncation then rounds up: -8 to -4 at 0.3 is -6.8, which
    // becomes -6.
    r.logMin = LerpInt(b.logMin, v.logMin, f);
    r.logMax = LerpInt(b.logMax, v.logMax, f);
    return true;
  });

  apply(out.bloom, volume.bloom, bloom, [&](engine::BloomSettings& r) {
    const auto& v = volume.bloom.settings;
    const auto& b = base.bloom.settings;
    r.intensity = Lerp(b.intensity, v.intensity, f);
    r.threshold = Lerp(b.threshold, v.threshold, f);
    // Brightness thresholds blend in linear light, where they act.
    r.SetThresholdLinear(Lerp(b.thresholdLinear(), v.thresholdLinear(), f));
    r.softKnee = Lerp(b.softKnee, v.softKnee, f);
    r.radius = Lerp(b.radius, v.radius, f);
    r.antiFlicker = v.antiFlicker;
    // A texture cannot be blended by a factor, so the profile's stays and only its intensity moves
    // towards the volume's. A dirt texture set on the volume is not used.
    r.lensDirtTexture = b.lensDirtTexture;
    r.lensDirtIntensity = Lerp(b.lensDirtIntensity, v.lensDirtIntensity, f);
    return true;
  });

  apply(out.colorGrading, volume.colorGrading, colorGrading, [&](engine::ColorGradingSettings& r) {
    const auto& v = volume.colorGrading.settings;
    const auto& b = base.colorGrading.settings;
    // The tonemapper switches at once while its neutral parameters blend, whichever tonemapper is
    // chosen.
    r.tonemapping.tonemapper = v.tonemapping.tonemapper;
    r.tonemapping.neutralBlackIn = Lerp(b.tonemapping.neutralBlackIn, v.tonemapping.neutralBlackIn, f);
    r.tonemapping.neutralWhiteIn = Lerp(b.tonemapping.neutralWhiteIn, v.tonemapping.neutralWhiteIn, f);
    r.tonemapping.neutralBlackOut = Lerp(b.tonemapping.neutralBlackOut, v.tonemapping.neutralBlackOut, f);
    r.tonemapping.neutralWhiteOut = Lerp(b.tonemapping.neutralWhiteOut, v.tonemapping.neutralWhiteOut, f);
    r.tonemapping.neutralWhiteLevel = Lerp(b.tonemapping.neutralWhiteLevel, v.tonemapping.neutralWhiteLevel, f);
    r.tonemapping.neutralWhiteClip = Lerp(b.tonemapping.neutralWhiteClip, v.tonemapping.neutralWhiteClip, f);
    r.basic.temperature = Lerp(b.basic.temperature, v.basic.temperature, f);
    r.basic.tint = Lerp(b.basic.tint, v.basic.tint, f);
    r.basic.hueShift = Lerp(b.basic.hueShift, v.basic.hueShift, f);
    r.basic.saturation = Lerp(b.basic.saturation, v.basic.saturation, f);
    r.basic.contrast = Lerp(b.basic.contrast, v.basic.contrast, f);
    r.basic.postExposure = Lerp(b.basic.postExposure, v.basic.postExposure, f);
    r.channelMixer.red = Lerp(b.channelMixer.red, v.channelMixer.red, f);
    r.channelMixer.green = Lerp(b.channelMixer.green, v.channelMixer.green, f);
    r.channelMixer.blue = Lerp(b.channelMixer.blue, v.channelMixer.blue, f);
    r.channelMixer.currentEditingChannel = v.channelMixer.currentEditingChannel;
    r.colorWheels.mode = v.colorWheels.mode;
    // Only the wheels of the volume's mode blend. The others keep the values from OnStart or from
    // an earlier blend in their mode.
    if (v.colorWheels.mode == engine::ColorWheelMode::Log) {
      r.colorWheels.slope = Lerp(b.colorWheels.slope, v.colorWheels.slope, f);
      r.colorWheels.power = Lerp(b.colorWheels.power, v.colorWheels.power, f);
      r.colorWheels.offset = Lerp(b.colorWheels.offset, v.colorWheels.offset, f);
    } else if (v.colorWheels.mode == engine::ColorWheelMode::Linear) {
      r.colorWheels.lift = Lerp(b.colorWheels.lift, v.colorWheels.lift, f);
      r.colorWheels.gamma = Lerp(b.colorWheels.gamma, v.colorWheels.gamma, f);
      r.colorWheels.gain = Lerp(b.colorWheels.gain, v.colorWheels.gain, f);
    }
    // Curves are not blended: the profile's stay in force, and those set on the volume have no
    // effect.
    r.curves = b.curves;
    return true;
  });

  apply(out.userLut, volume.userLut, userLut, [&](engine::UserLutSettings& r) {
    // The profile's table stays and only its contribution blends, so a table set on the volume is
    // not shown.
    r.lut = base.userLut.settings.lut;
    r.contribution = Lerp(base.userLut.settings.contribution, volume.userLut.settings.contribution, f);
    return true;
  });

  apply(out.chromaticAberration, volume.chromaticAberration, chromaticAberration,
        [&](engine::ChromaticAberrationSettings& r) {
          // Here the volume's texture is taken, unlike the lens dirt and the lookup table; it
          // appears at once and the intensity carries the fade.
          r.spectralTexture = volume.chromaticAberration.settings.spectralTexture;
          r.intensity = Lerp(base.chromaticAberration.settings.intensity, volume.chromaticAberration.settings.intensity, f);
          return true;
        });

  apply(out.grain, volume.grain, grain, [&](engine::GrainSettings& r) {
    const auto& v = volume.grain.settings;
    const auto& b = base.grain.settings;
    // The colour switch follows the volume at once; the three amounts blend.
    r.colored = v.colored;
    r.intensity = Lerp(b.intensity, v.intensity, f);
    r.luminanceContribution = Lerp(b.luminanceContribution, v.luminanceContribution, f);
    r.size = Lerp(b.size, v.size, f);
    return true;
  });

  apply(out.vignette, volume.vignette, vignette, [&](engine::VignetteSettings& r) {
    const auto& v = volume.vignette.settings;
    const auto& b = base.vignette.settings;
    r.mode = v.mode;
    // The colour blends in every mode; the fields after it are written only for the mode that uses
    // them.
    r.color = Lerp(b.color, v.color, f);
    if (v.mode == engine::VignetteMode::Classic) {
      r.center = Lerp(b.center, v.center, f);
      r.intensity = Lerp(b.intensity, v.intensity, f);
      r.smoothness = Lerp(b.smoothness, v.smoothness, f);
      r.roundness = Lerp(b.roundness, v.roundness, f);
      r.rounded = v.rounded;
    } else if (v.mode == engine::VignetteMode::Masked) {
      r.opacity = Lerp(b.opacity, v.opacity, f);
    }
    return true;
  });

  // Dithering has no settings: it follows the volume's switch.
  out.dithering.active = volume.dithering.active;
}

// Goes back to the original profile in one step, without a fade. The records are not cleared, so
// fields that the next blend leaves out still hold their last values.
void PostProcessVolumeReceiver::ResetValues() {
  if (!_profileCopy || !_profileOriginal) return;
  engine::PostProcessProfile& out = *_profileCopy;
  const engine::PostProcessProfile& base = *_profileOriginal;
  auto restore = [](auto& target, const auto& from) {
    target.active = from.active;
    // An effect that is off in the original keeps the volume's settings in the clone; they do not
    // show, and SetValues overwrites them before it is used again.
    if (from.active) target.settings = from.settings;
  };
  restore(out.antialiasing, base.antialiasing);
  restore(out.ambientOcclusion, base.ambientOcclusion);
  restore(out.screenSpaceReflection, base.screenSpaceReflection);
  restore(out.depthOfField, base.depthOfField);
  restore(out.motionBlur, base.motionBlur);
  restore(out.eyeAdaptation, base.eyeAdaptation);
  restore(out.bloom, base.bloom);
  restore(out.colorGrading, base.colorGrading);
  restore(out.userLut, base.userLut);
  restore(out.chromaticAberration, base.chromaticAberration);
  restore(out.grain, base.grain);
  restore(out.vignette, base.vignette);
  restore(out.dithering, base.dithering);
}

JP_REGISTER_COMPONENT(PostProcessVolumeReceiver);

}  // namespace park
