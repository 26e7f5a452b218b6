/*
 * Keeps image-effect settings as plain value records that the field system visits by name. A
 * profile describes its effects, each effect describes its switch and settings, and colour grading
 * goes one or two levels deeper, so content nests just as the structs do. Equality is built from
 * the bottom up in the same way, and the profile's SameLook rests on it. A new setting needs a
 * line in its struct's Describe, while the defaulted comparison picks it up by itself.
 */
#pragma once
// The camera's image effects as data: thirteen effect records, each with its on switch and its
// settings. The client's post-processing pass draws the ones it supports; volumes blend between
// profiles. Textures are named by their content path ("" for none).
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/asset.hpp"
#include "engine/tween/easing_curve.hpp"

namespace engine {

// Pairs a settings record with its switch. Settings must be default-constructible, have a Describe
// and be comparable with ==. The switch starts off, so a fresh profile turns no effect on.
template <class Settings>
struct PostProcessEffect {
  bool active = false;
  Settings settings;
  // Gives each effect the same shape in content: an "active" flag beside a nested "settings"
  // object.
  void Describe(Fields& f) {
    f("active", active);
    f("settings", settings);
  }
  // Compares the switch and every setting, so two effects that are both off still differ when
  // their settings do. Floats must match exactly, and a NaN makes a record unequal even to its own
  // copy.
  friend bool operator==(const PostProcessEffect&, const PostProcessEffect&) = default;
};

// ---- antialiasing --------------------------------------------------------------------------

enum class AntialiasingMethod { FastApproximate = 0, Temporal = 1 };
enum class FastApproximatePreset { ExtremePerformance = 0, Performance = 1, Default = 2, Quality = 3, ExtremeQuality = 4 };

// The values of both methods sit side by side and method picks between them. Changing the method
// leaves the other one's values alone, so switching back finds them as they were.
struct AntialiasingSettings {
  AntialiasingMethod method = AntialiasingMethod::FastApproximate;
  // Fast approximate method.
  FastApproximatePreset preset = FastApproximatePreset::Default;
  // Temporal method.
  float jitterSpread = 0.75f;
  float sharpen = 0.3f;
  float stationaryBlending = 0.95f;
  float motionBlending = 0.85f;
  void Describe(Fields& f) {
    f("method", method);
    f("preset", preset);
    f("jitterSpread", jitterSpread);
    f("sharpen", sharpen);
    f("stationaryBlending", stationaryBlending);
    f("motionBlending", motionBlending);
  }
  friend bool operator==(const AntialiasingSettings&, const AntialiasingSettings&) = default;
};

// ---- ambient occlusion ---------------------------------------------------------------------

enum class AmbientOcclusionSamples { Lowest = 3, Low = 6, Medium = 10, High = 16 };

// Plain values with no links between them: changing one switch here does not adjust another, and
// intensity and radius are stored as given.
struct AmbientOcclusionSettings {
  float intensity = 1.0f;
  float radius = 0.3f;
  // The enumerators carry the counts themselves, so Medium converts to 10. Zero is not one of
  // them, which makes this explicit default necessary.
  AmbientOcclusionSamples sampleCount = AmbientOcclusionSamples::Medium;
  bool downsampling = true;
  bool forwardCompatibility = false;
  bool highPrecision = false;
  bool ambientOnly = true;
  void Describe(Fields& f) {
    f("intensity", intensity);
    f("radius", radius);
    f("sampleCount", sampleCount);
    f("downsampling", downsampling);
    f("forwardCompatibility", forwardCompatibility);
    f("highPrecision", highPrecision);
    f("ambientOnly", ambientOnly);
  }
  friend bool operator==(const AmbientOcclusionSettings&, const AmbientOcclusionSettings&) = default;
};

// ---- screen-space reflection ---------------------------------------------------------------

enum class ReflectionBlendType { PhysicallyBased = 0, Additive = 1 };
// The numbers run from best to worst, the reverse of FastApproximatePreset, so a larger value here
// means lower quality. Code that compares or steps through the values must allow for that.
enum class ReflectionQuality { High = 0, Default = 1, Low = 2 };

// maxDistance and fadeDistance both start at 100 but are independent; shortening one does not move
// the other.
struct ScreenSpaceReflectionSettings {
  ReflectionBlendType blendType = ReflectionBlendType::PhysicallyBased;
  ReflectionQuality reflectionQuality = ReflectionQuality::Default;
  float maxDistance = 100.0f;
  int iterationCount = 256;
  int stepSize = 3;
  float widthModifier = 0.5f;
  float reflectionBlur = 1.0f;
  bool reflectBackFaces = false;
  float reflectionMultiplier = 1.0f;
  float fadeDistance = 100.0f;
  float fresnelFade = 1.0f;
  float fresnelFadePower = 1.0f;
  float screenEdgeMaskIntensity = 0.03f;
  void Describe(Fields& f) {
    f("blendType", blendType);
    f("reflectionQuality", reflectionQuality);
    f("maxDistance", maxDistance);
    f("iterationCount", iterationCount);
    f("stepSize", stepSize);
    f("widthModifier", widthModifier);
    f("reflectionBlur", reflectionBlur);
    f("reflectBackFaces", reflectBackFaces);
    f("reflectionMultiplier", reflectionMultiplier);
    f("fadeDistance", fadeDistance);
    f("fresnelFade", fresnelFade);
    f("fresnelFadePower", fresnelFadePower);
    f("screenEdgeMaskIntensity", screenEdgeMaskIntensity);
  }
  friend bool operator==(const ScreenSpaceReflectionSettings&, const ScreenSpaceReflectionSettings&) = default;
};

// ---- depth of field ------------------------------------------------------------------------

enum class DepthOfFieldKernel { Small = 0, Medium = 1, Large = 2, VeryLarge = 3 };

// useCameraFov and focalLength are stored separately: turning the switch on does not overwrite the
// focal length, which is still there when it is turned off again.
struct DepthOfFieldSettings {
  float focusDistance = 10.0f;
  float aperture = 5.6f;
  float focalLength = 50.0f;
  bool useCameraFov = false;
  DepthOfFieldKernel kernelSize = DepthOfFieldKernel::Medium;
  void Describe(Fields& f) {
    f("focusDistance", focusDistance);
    f("aperture", aperture);
    f("focalLength", focalLength);
    f("useCameraFov", useCameraFov);
    f("kernelSize", kernelSize);
  }
  friend bool operator==(const DepthOfFieldSettings&, const DepthOfFieldSettings&) = default;
};

// ---- motion blur ---------------------------------------------------------------------------

struct MotionBlurSettings {
  // In degrees, as for a film camera's rotary shutter, where 360 is open for the whole frame; 270
  // is three quarters of it.
  float shutterAngle = 270.0f;
  int sampleCount = 10;
  float frameBlending = 0.0f;
  void Describe(Fields& f) {
    f("shutterAngle", shutterAngle);
    f("sampleCount", sampleCount);
    f("frameBlending", frameBlending);
  }
  friend bool operator==(const MotionBlurSettings&, const MotionBlurSettings&) = default;
};

// ---- eye adaptation ------------------------------------------------------------------------

enum class EyeAdaptationType { Progressive = 0, Fixed = 1 };

// The paired fields are meant as low and high ends, and nothing here swaps or orders them:
// lowPercent belongs below highPercent, minLuminance below maxLuminance and logMin below logMax.
struct EyeAdaptationSettings {
  // Percentages on a 0..100 scale, not shares of one: 45 and 95 by default.
  float lowPercent = 45.0f;
  float highPercent = 95.0f;
  // A plain luminance cannot be below zero, so the default of -5 marks this as a value on a
  // logarithmic scale. The default pair, -5 to 1, lies inside the -8 to 4 of logMin and logMax.
  float minLuminance = -5.0f;
  float maxLuminance = 1.0f;
  float keyValue = 0.25f;
  bool dynamicKeyValue = true;
  EyeAdaptationType adaptationType = EyeAdaptationType::Progressive;
  // The two directions have rates of their own; by default up is twice as fast as down.
  float speedUp = 2.0f;
  float speedDown = 1.0f;
  int logMin = -8;
  int logMax = 4;
  void Describe(Fields& f) {
    f("lowPercent", lowPercent);
    f("highPercent", highPercent);
    f("minLuminance", minLuminance);
    f("maxLuminance", maxLuminance);
    f("keyValue", keyValue);
    f("dynamicKeyValue", dynamicKeyValue);
    f("adaptationType", adaptationType);
    f("speedUp", speedUp);
    f("speedDown", speedDown);
    f("logMin", logMin);
    f("logMax", logMax);
  }
  friend bool operator==(const EyeAdaptationSettings&, const EyeAdaptationSettings&) = default;
};

// ---- bloom ---------------------------------------------------------------------------------

struct BloomSettings {
  float intensity = 0.5f;
  // Brightness where bloom starts, gamma-encoded like the colours designers pick.
  float threshold = 1.1f;
  float softKnee = 0.5f;
  float radius = 4.0f;
  bool antiFlicker = false;
  std::string lensDirtTexture;
  float lensDirtIntensity = 3.0f;

  // Use this, not threshold, when comparing with linear light, because the stored field stays
  // gamma-encoded.
  float thresholdLinear() const { return GammaToLinear(threshold); }
  // Takes linear light and stores it encoded. Going there and back can change the last bits of the
  // float, and since equality is exact, the profile may then no longer count as having the same
  // look.
  void SetThresholdLinear(float linear) { threshold = LinearToGamma(linear); }

  void Describe(Fields& f) {
    f("intensity", intensity);
    f("threshold", threshold);
    f("softKnee", softKnee);
    f("radius", radius);
    f("antiFlicker", antiFlicker);
    f("lensDirtTexture", lensDirtTexture);
    f("lensDirtIntensity", lensDirtIntensity);
  }
  friend bool operator==(const BloomSettings&, const BloomSettings&) = default;
};

// ---- colour grading ------------------------------------------------------------------------

enum class Tonemapper { None = 0, Aces = 1, Neutral = 2 };
enum class ColorWheelMode { Linear = 0, Log = 1 };

// The neutral values stay stored whichever tonemapper is chosen, so choosing another one and
// coming back keeps them. They take part in the comparison even while None or Aces is selected.
struct TonemappingSettings {
  Tonemapper tonemapper = Tonemapper::Neutral;
  float neutralBlackIn = 0.02f;
  float neutralWhiteIn = 10.0f;
  float neutralBlackOut = 0.0f;
  float neutralWhiteOut = 10.0f;
  float neutralWhiteLevel = 5.3f;
  float neutralWhiteClip = 10.0f;
  void Describe(Fields& f) {
    f("tonemapper", tonemapper);
    f("neutralBlackIn", neutralBlackIn);
    f("neutralWhiteIn", neutralWhiteIn);
    f("neutralBlackOut", neutralBlackOut);
    f("neutralWhiteOut", neutralWhiteOut);
    f("neutralWhiteLevel", neutralWhiteLevel);
    f("neutralWhiteClip", neutralWhiteClip);
  }
  friend bool operator==(const TonemappingSettings&, const TonemappingSettings&) = default;
};

// The defaults are the neutral settings: 0 for the shifts, and 1 for saturation and contrast,
// which act as factors. Zeroing the whole record would therefore not reset it; a saturation of 0
// means grey.
struct BasicGradingSettings {
  float postExposure = 0.0f;
  float temperature = 0.0f;
  float tint = 0.0f;
  float hueShift = 0.0f;
  float saturation = 1.0f;
  float contrast = 1.0f;
  void Describe(Fields& f) {
    f("postExposure", postExposure);
    f("temperature", temperature);
    f("tint", tint);
    f("hueShift", hueShift);
    f("saturation", saturation);
    f("contrast", contrast);
  }
  friend bool operator==(const BasicGradingSettings&, const BasicGradingSettings&) = default;
};

// Each output channel as a weighted sum of the input red, green and blue.
struct ChannelMixerSettings {
  // The three rows default to the identity, so each channel passes through unchanged. With red set
  // to (0.5, 0.5, 0), an input of (0.2, 0.6, 0.1) gives a red output of 0.1 + 0.3 = 0.4.
  Vec3 red{1, 0, 0};
  Vec3 green{0, 1, 0};
  Vec3 blue{0, 0, 1};
  // Not a weight, yet described and compared like one, so two mixers with equal weights but
  // different values here are unequal.
  int currentEditingChannel = 0;
  void Describe(Fields& f) {
    f("red", red);
    f("green", green);
    f("blue", blue);
    f("currentEditingChannel", currentEditingChannel);
  }
  friend bool operator==(const ChannelMixerSettings&, const ChannelMixerSettings&) = default;
};

// Wheel colours carry their strength in alpha.
struct ColorWheelsSettings {
  ColorWheelMode mode = ColorWheelMode::Log;
  // As alpha is the strength, an all-zero colour means no effect. An opaque default such as white
  // would start the wheel at full strength.
  Color slope{0, 0, 0, 0};
  Color power{0, 0, 0, 0};
  Color offset{0, 0, 0, 0};
  Color lift{0, 0, 0, 0};
  Color gamma{0, 0, 0, 0};
  Color gain{0, 0, 0, 0};
  void Describe(Fields& f) {
    f("mode", mode);
    f("slope", slope);
    f("power", power);
    f("offset", offset);
    f("lift", lift);
    f("gamma", gamma);
    f("gain", gain);
  }
  friend bool operator==(const ColorWheelsSettings&, const ColorWheelsSettings&) = default;
};

// Grading curves use the same keyframes as easing curves.
using GradingCurveKey = EasingKey;

// A keyframed curve over `range`; without keys it reads `zeroValue` everywhere. Looping curves
// (hue) wrap around their range.
struct GradingCurve {
  // Identity and Flat fill this struct by position, as keys, zeroValue, loop, range. Reordering or
  // inserting members here means changing both of them too.
  std::vector<GradingCurveKey> keys;
  float zeroValue = 0.0f;
  bool loop = false;
  Vec2 range{0, 1};
  void Describe(Fields& f) {
    f("keys", keys);
    f("zeroValue", zeroValue);
    f("loop", loop);
    f("range", range);
  }
  // Compares the stored data, not the shape: two curves that trace the same line through different
  // keys are unequal.
  friend bool operator==(const GradingCurve&, const GradingCurve&) = default;
  // A straight line from (0, 0) to (1, 1), which gives back its input: 0.25 stays 0.25. As it has
  // keys, its zeroValue is not read.
  static GradingCurve Identity() { return GradingCurve{{{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.0f, false, Vec2(0, 1)}; }
  // Has no keys and so reads 0.5 over the whole range, the middle of 0..1, which leaves equal room
  // to raise or lower the result. The argument only decides whether the curve wraps.
  static GradingCurve Flat(bool loops) { return GradingCurve{{}, 0.5f, loops, Vec2(0, 1)}; }
};

// The defaults fall into two kinds. The first four curves map a value to a new value, so they
// start as the identity; the other four start flat at 0.5, and an identity there would vary the
// result along the input.
struct GradingCurvesSettings {
  GradingCurve master = GradingCurve::Identity();
  GradingCurve red = GradingCurve::Identity();
  GradingCurve green = GradingCurve::Identity();
  GradingCurve blue = GradingCurve::Identity();
  // Hue is a circle on which 0 and 1 are the same colour, so the two curves read by hue wrap
  // around.
  GradingCurve hueVsHue = GradingCurve::Flat(true);
  GradingCurve hueVsSat = GradingCurve::Flat(true);
  // Saturation and luminance have real ends, so these two do not wrap; otherwise the darkest input
  // would be blended with the brightest.
  GradingCurve satVsSat = GradingCurve::Flat(false);
  GradingCurve lumVsSat = GradingCurve::Flat(false);
  void Describe(Fields& f) {
    f("master", master);
    f("red", red);
    f("green", green);
    f("blue", blue);
    f("hueVsHue", hueVsHue);
    f("hueVsSat", hueVsSat);
    f("satVsSat", satVsSat);
    f("lumVsSat", lumVsSat);
  }
  friend bool operator==(const GradingCurvesSettings&, const GradingCurvesSettings&) = default;
};

// The effect's single switch covers all five parts. None has a switch of its own, so a part is
// left out by giving it neutral values. A default record still selects the Neutral tonemapper, so
// turning grading on is not the same as changing nothing.
struct ColorGradingSettings {
  TonemappingSettings tonemapping;
  BasicGradingSettings basic;
  ChannelMixerSettings channelMixer;
  ColorWheelsSettings colorWheels;
  GradingCurvesSettings curves;
  void Describe(Fields& f) {
    f("tonemapping", tonemapping);
    f("basic", basic);
    f("channelMixer", channelMixer);
    f("colorWheels", colorWheels);
    f("curves", curves);
  }
  friend bool operator==(const ColorGradingSettings&, const ColorGradingSettings&) = default;
};

// ---- user lookup texture, chromatic aberration, grain, vignette, dithering -----------------

struct UserLutSettings {
  // A content path held as text, not a texture handle. Copying the record shares no texture, and
  // comparing it compares names, not pixels.
  std::string lut;
  float contribution = 1.0f;
  void Describe(Fields& f) {
    f("lut", lut);
    f("contribution", contribution);
  }
  friend bool operator==(const UserLutSettings&, const UserLutSettings&) = default;
};

struct ChromaticAberrationSettings {
  std::string spectralTexture;
  float intensity = 0.1f;
  void Describe(Fields& f) {
    f("spectralTexture", spectralTexture);
    f("intensity", intensity);
  }
  friend bool operator==(const ChromaticAberrationSettings&, const ChromaticAberrationSettings&) = default;
};

struct GrainSettings {
  bool colored = true;
  float intensity = 0.5f;
  float size = 0.3f;
  float luminanceContribution = 0.8f;
  void Describe(Fields& f) {
    f("colored", colored);
    f("intensity", intensity);
    f("size", size);
    f("luminanceContribution", luminanceContribution);
  }
  friend bool operator==(const GrainSettings&, const GrainSettings&) = default;
};

enum class VignetteMode { Classic = 0, Masked = 1 };

// Holds the values of both modes at once, while mode and color stand apart from either group.
// Switching modes loses nothing, but the unused group still counts when two records are compared.
struct VignetteSettings {
  VignetteMode mode = VignetteMode::Classic;
  Color color{0, 0, 0, 1};
  // Classic mode.
  Vec2 center{0.5f, 0.5f};
  float intensity = 0.45f;
  float smoothness = 0.2f;
  float roundness = 1.0f;
  bool rounded = false;
  // Masked mode.
  std::string mask;
  float opacity = 1.0f;
  void Describe(Fields& f) {
    f("mode", mode);
    f("color", color);
    f("center", center);
    f("intensity", intensity);
    f("smoothness", smoothness);
    f("roundness", roundness);
    f("rounded", rounded);
    f("mask", mask);
    f("opacity", opacity);
  }
  friend bool operator==(const VignetteSettings&, const VignetteSettings&) = default;
};

// Dithering has nothing to set; it is only on or off.
struct DitheringSettings {
  // Empty but required: PostProcessEffect passes its settings to the field visitor whatever the
  // type, so each settings record needs a Describe.
  void Describe(Fields&) {}
  // With no members this is always true, so two dithering effects differ only by their switch.
  friend bool operator==(const DitheringSettings&, const DitheringSettings&) = default;
};

using AntialiasingEffect = PostProcessEffect<AntialiasingSettings>;
using AmbientOcclusionEffect = PostProcessEffect<AmbientOcclusionSettings>;
using ScreenSpaceReflectionEffect = PostProcessEffect<ScreenSpaceReflectionSettings>;
using DepthOfFieldEffect = PostProcessEffect<DepthOfFieldSettings>;
using MotionBlurEffect = PostProcessEffect<MotionBlurSettings>;
using EyeAdaptationEffect = PostProcessEffect<EyeAdaptationSettings>;
using BloomEffect = PostProcessEffect<BloomSettings>;
using ColorGradingEffect = PostProcessEffect<ColorGradingSettings>;
using UserLutEffect = PostProcessEffect<UserLutSettings>;
using ChromaticAberrationEffect = PostProcessEffect<ChromaticAberrationSettings>;
using GrainEffect = PostProcessEffect<GrainSettings>;
using VignetteEffect = PostProcessEffect<VignetteSettings>;
using DitheringEffect = PostProcessEffect<DitheringSettings>;

// ---- the profile ---------------------------------------------------------------------------

class PostProcessProfile : public Asset {
  JP_ASSET(PostProcessProfile)
 public:
  // The records are held by value, so each profile owns its settings outright. Adding an effect
  // takes three steps: a member here, a line in Describe and a term in SameLook.
  AntialiasingEffect antialiasing;
  AmbientOcclusionEffect ambientOcclusion;
  ScreenSpaceReflectionEffect screenSpaceReflection;
  DepthOfFieldEffect depthOfField;
  MotionBlurEffect motionBlur;
  EyeAdaptationEffect eyeAdaptation;
  BloomEffect bloom;
  ColorGradingEffect colorGrading;
  UserLutEffect userLut;
  ChromaticAberrationEffect chromaticAberration;
  GrainEffect grain;
  VignetteEffect vignette;
  DitheringEffect dithering;

  // A copy that shares nothing with this one; changing it never changes the original.
  std::shared_ptr<PostProcessProfile> Clone() const;
  // Every effect record equal (switches and settings); names and paths are not compared.
  bool SameLook(const PostProcessProfile& other) const;

  // These strings are the keys used in content, so renaming one cuts it off from files already
  // written with the old name, even if the member keeps its own.
  void Describe(Fields& f) override {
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
  }
};

}  // namespace engine
