/*
 * Draws the finished scene image to the screen with the profile's effects. Draw notes the bound
 * framebuffer, runs the bloom chain into its own smaller targets if needed, then gathers the
 * remaining effects into a bit mask and applies them in one fullscreen draw to the noted
 * framebuffer. Composite builds one shader per mask and keeps it for later frames. Colour grading
 * is mostly worked out here on the CPU as a single matrix. Init has to succeed first, as it builds
 * the bloom shaders and the plain composite that Draw falls back on.
 */
#include "client/post_pass.hpp"

#include <algorithm>
#include <cmath>

#include "client/shaders.hpp"
#include "engine/core/log.hpp"

namespace client {
using engine::Vec3;

namespace {
// Rows of the matrices as written in colour-science references; glm stores columns.
glm::mat3 Rows(Vec3 r0, Vec3 r1, Vec3 r2) { return glm::transpose(glm::mat3(r0, r1, r2)); }

// The right-hand matrix applies first: linear sRGB to XYZ, then XYZ to the CAT02 cone response.
// The product is computed once and kept.
const glm::mat3& LinearToLms() {
  static const glm::mat3 m = Rows({0.7328f, 0.4296f, -0.1624f}, {-0.7036f, 1.6975f, 0.0061f}, {0.0030f, 0.0136f, 0.9834f}) *
                             Rows({0.4124f, 0.3576f, 0.1805f}, {0.2126f, 0.7152f, 0.0722f}, {0.0193f, 0.1192f, 0.9505f});
  return m;
}

// Takes a chromaticity to XYZ at luminance 1, then to LMS. For D65, x / y is about 0.950 and the Z
// term about 1.089. y must not be zero.
Vec3 LmsOfWhite(float x, float y) {
  Vec3 xyz(x / y, 1.0f, (1.0f - x - y) / y);
  glm::mat3 cat = Rows({0.7328f, 0.4296f, -0.1624f}, {-0.7036f, 1.6975f, 0.0061f}, {0.0030f, 0.0136f, 0.9834f});
  return cat * xyz;
}

// std::clamp passes NaN through, so settings go through here before they are clamped.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// The neutral tone curve of the composite shader, for its white point.
float HableCurve(float x) {
  // Subtracting E / F makes black stay black: at x = 0 the fraction is D * E / (D * F), which is
  // exactly E / F.
  const float A = 0.2f, B = 0.29f, C = 0.24f, D = 0.272f, E = 0.02f, F = 0.3f;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
}  // namespace

Vec3 WhiteBalanceGains(float temperature, float tint) {
  float t1 = std::clamp(Finite(temperature, 0), -100.0f, 100.0f) / 65.0f;
  float t2 = std::clamp(Finite(tint, 0), -100.0f, 100.0f) / 65.0f;
  // A white point along the daylight locus (temperature) and across it (tint).
  float x = 0.31271f - t1 * (t1 < 0 ? 0.1f : 0.05f);
  // With both settings at 0 this gives y = 0.32902, the D65 value, so all gains come out at 1.
  // Temperature 65 gives t1 = 1 and x = 0.26271, a bluer source white.
  float y = 2.87f * x - 3.0f * x * x - 0.27509507f + t2 * 0.05f;
  Vec3 target = LmsOfWhite(0.31271f, 0.32902f);  // D65
  Vec3 source = LmsOfWhite(x, y);
  // Dividing the D65 response by the source's makes that source white neutral. At temperature 65
  // the short-wave gain is about 0.64, which takes blue out and warms the picture.
  return target / source;
}

glm::mat3 GradingMatrix(const engine::BasicGradingSettings& b, const engine::ChannelMixerSettings& mix) {
  const glm::mat3& toLms = LinearToLms();
  Vec3 gains = WhiteBalanceGains(b.temperature, b.tint);
  // The gains only make sense on cone responses, so colours go to LMS, are scaled there and come
  // back.
  glm::mat3 balance = glm::inverse(toLms) * glm::mat3(gains.x, 0, 0, 0, gains.y, 0, 0, 0, gains.z) * toLms;
  // Exposure counts in stops: +1 doubles the light and -1 halves it.
  float exposure = std::exp2(std::clamp(Finite(b.postExposure, 0), -10.0f, 10.0f));
  glm::mat3 mixer = Rows(mix.red, mix.green, mix.blue);
  // The hue turns about the grey axis.
  float a = Finite(b.hueShift, 0) * engine::kDeg2Rad;
  float c = std::cos(a), s = std::sin(a), k = 1.0f / std::sqrt(3.0f);
  // Rodrigues' rotation about the unit axis (k, k, k): cross is that axis's cross-product matrix,
  // and outer, filled with 1/3, is the axis times its own transpose. Greys lie on the axis and so
  // keep their value.
  glm::mat3 cross = Rows({0, -k, k}, {k, 0, -k}, {-k, k, 0});
  glm::mat3 outer(0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) outer[i][j] = 1.0f / 3.0f;
  glm::mat3 hue = glm::mat3(c) + cross * s + outer * (1.0f - c);
  // Reads from right to left: balance and exposure, then the channel mixer, then the hue turn. The
  // products do not commute, so the order shapes the result.
  return hue * mixer * (balance * exposure);
}

namespace {
// The combined bits are both the key of the shader cache and the input of
// shaders::CompositeFragment, so each needs a bit of its own and a change here must be matched
// there.
enum Effect : std::uint32_t {
  kFxaa = 1u << 0,
  kAberration = 1u << 1,
  kBloom = 1u << 2,
  kVignette = 1u << 3,
  kGrading = 1u << 4,
  kContrast = 1u << 5,
  kAces = 1u << 6,
  kNeutral = 1u << 7,
  kGrain = 1u << 8,
  kGrainColored = 1u << 9,
  kDither = 1u << 10,
};
}  // namespace

bool PostPass::Init(std::string& error) {
  using namespace shaders;
  // The plain composite is built now, so a broken driver shows at start-up.
  return prefilter_.Build(kFullscreenVertex, kBloomPrefilterFragment, error) && down_.Build(kFullscreenVertex, kBloomDownFragment, error) &&
         up_.Build(kFullscreenVertex, kBloomUpFragment, error) && Composite(0, error) != nullptr;
}

// The cache owns the shader it returns. A failed build returns null with the reason in error and
// is not stored, so the next request for that mask tries again.
Shader* PostPass::Composite(std::uint32_t effects, std::string& error) {
  auto it = composites_.find(effects);
  if (it != composites_.end()) return it->second.get();
  const std::string source = shaders::CompositeFragment(effects);
  auto shader = std::make_unique<Shader>();
  if (!shader->Build(shaders::kFullscreenVertex, source.c_str(), error)) return nullptr;
  Shader* s = shader.get();
  composites_.emplace(effects, std::move(shader));
  return s;
}

// Leaves the glow in levels_[0] and the number of levels in usedLevels_. It changes the bound
// framebuffer, which Draw puts back afterwards.
void PostPass::Bloom(const Framebuffer& scene, const engine::BloomSettings& s) {
  // The glow is soft anyway: the chain starts at a quarter of the screen's size, and a wide
  // radius reaches one level further down it.
  const float radius = Finite(s.radius, 4);
  int levels = radius >= 6 ? 3 : 2;
  int w = std::max(scene.width / 4, 1), h = std::max(scene.height / 4, 1);
  usedLevels_ = 0;
  // Stops before a side falls below 2 pixels. A 1080x1920 scene with radius 6 uses 270x480,
  // 135x240 and 67x120; a 7x7 scene gets no level at all, and the caller then skips bloom.
  for (int i = 0; i < levels && w >= 2 && h >= 2; ++i) {
    if (static_cast<int>(levels_.size()) <= i) levels_.push_back(std::make_unique<Framebuffer>());
    levels_[static_cast<std::size_t>(i)]->Resize(w, h, false, GL_RGBA16F);
    usedLevels_++;
    w /= 2;
    h /= 2;
  }
  if (usedLevels_ == 0) return;
  glDisable(GL_BLEND);
  Framebuffer& first = *levels_[0];
  first.Bind();
  prefilter_.Use();
  prefilter_.Set("uSource", 0);
  // uTexel is one pixel of the texture being read, not of the target, here and in the passes
  // below.
  prefilter_.Set("uTexel", engine::Vec2(1.0f / static_cast<float>(scene.width), 1.0f / static_cast<float>(scene.height)));
  prefilter_.Set("uThreshold", std::max(s.thresholdLinear(), 0.0f));
  prefilter_.Set("uKnee", std::clamp(Finite(s.softKnee, 0.5f), 0.0f, 1.0f));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.color());
  triangle_.Draw();
  passes_++;
  down_.Use();
  down_.Set("uSource", 0);
  for (int i = 1; i < usedLevels_; ++i) {
    Framebuffer& src = *levels_[static_cast<std::size_t>(i - 1)];
    levels_[static_cast<std::size_t>(i)]->Bind();
    down_.Set("uTexel", engine::Vec2(1.0f / static_cast<float>(src.width), 1.0f / static_cast<float>(src.height)));
    glBindTexture(GL_TEXTURE_2D, src.color());
    triangle_.Draw();
    passes_++;
  }
  // Back up the chain, each level adding the blurred one below it.
  up_.Use();
  up_.Set("uSource", 0);
  glEnable(GL_BLEND);
  // Plain addition keeps what the downward pass left in each level, so the levels must not be
  // cleared in between.
  glBlendFunc(GL_ONE, GL_ONE);
  // With three levels this adds 2 into 1, then 1 into 0. The order matters, since level 1 has to
  // hold level 2's light before it is passed on.
  for (int i = usedLevels_ - 1; i > 0; --i) {
    Framebuffer& src = *levels_[static_cast<std::size_t>(i)];
    levels_[static_cast<std::size_t>(i - 1)]->Bind();
    up_.Set("uTexel", engine::Vec2(1.0f / static_cast<float>(src.width), 1.0f / static_cast<float>(src.height)));
    glBindTexture(GL_TEXTURE_2D, src.color());
    triangle_.Draw();
    passes_++;
  }
  glDisable(GL_BLEND);
}

void PostPass::Draw(const Framebuffer& scene, int width, int height, const engine::PostProcessProfile* p, float time) {
  passes_ = 0;
  GLint target = 0;
  // Bloom binds its own framebuffers, so the caller's target is remembered here for the final
  // draw.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_FALSE);

  const bool bloom = p && p->bloom.active && Finite(p->bloom.settings.intensity, 0) > 0;
  usedLevels_ = 0;
  if (bloom) Bloom(scene, p->bloom.settings);

  // Which effects this frame draws, and their settings held to sane ranges.
  std::uint32_t fx = 0;
  // A scene too small for even one level leaves no glow texture to read, so the bit stays off.
  if (bloom && usedLevels_ > 0) fx |= kBloom;
  const bool grading = p && p->colorGrading.active;
  if (grading) {
    fx |= kGrading;
    const auto& g = p->colorGrading.settings;
    // A contrast within 0.0001 of 1 changes nothing visible, so the shader variant without it is
    // used.
    if (std::fabs(Finite(g.basic.contrast, 1) - 1.0f) > 1e-4f) fx |= kContrast;
    if (g.tonemapping.tonemapper == engine::Tonemapper::Aces) fx |= kAces;
    if (g.tonemapping.tonemapper == engine::Tonemapper::Neutral) fx |= kNeutral;
  }
  bool vignette = p && p->vignette.active;
  if (vignette && p->vignette.settings.mode == engine::VignetteMode::Masked) {
    // The flag limits the warning to the first frame that asks for this mode.
    if (!warnedMask_) engine::Log::Warning("Post-processing: the masked vignette is not drawn; use the classic mode");
    warnedMask_ = true;
    vignette = false;
  }
  if (vignette) fx |= kVignette;
  if (p && p->grain.active && p->grain.settings.intensity > 0) fx |= kGrain | (p->grain.settings.colored ? kGrainColored : 0u);
  if (p && p->chromaticAberration.active && p->chromaticAberration.settings.intensity > 0) fx |= kAberration;
  if (p && p->dithering.active) fx |= kDither;
  // Either antialiasing method gets the one-pass edge smoothing; there is no temporal one.
  if (p && p->antialiasing.active) fx |= kFxaa;

  std::string error;
  Shader* shader = Composite(fx, error);
  if (!shader) {
    if (!warnedBuild_) engine::Log::Error("Post-processing: cannot build the effects shader (" + error + "); drawing without effects");
    warnedBuild_ = true;
    // Mask 0 was built in Init, so this normally comes from the cache. Clearing fx also skips the
    // uniforms of the effects that are not drawn.
    shader = Composite(0, error);
    fx = 0;
    if (!shader) return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  glViewport(0, 0, width, height);
  glDisable(GL_BLEND);
  Shader& c = *shader;
  c.Use();
  c.Set("uScene", 0);
  c.Set("uBloom", 1);
  c.Set("uResolution", engine::Vec2(static_cast<float>(width), static_cast<float>(height)));
  c.Set("uTime", time);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene.color());
  // From here on a set bit implies that p is not null, because each was set only after that check.
  if (fx & kBloom) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, levels_[0]->color());
    c.Set("uBloomIntensity", std::min(p->bloom.settings.intensity, 20.0f));
  }
  if (fx & kGrading) {
    const auto& g = p->colorGrading.settings;
    c.Set("uColorMatrix", GradingMatrix(g.basic, g.channelMixer));
    c.Set("uContrast", std::clamp(Finite(g.basic.contrast, 1), 0.0f, 4.0f));
    c.Set("uSaturation", std::clamp(Finite(g.basic.saturation, 1), 0.0f, 4.0f));
    // Scales the curve so that the chosen white level comes out as 1. The floor of 0.1 keeps the
    // divisor away from zero, which the curve returns at 0.
    c.Set("uWhiteScale", 1.0f / HableCurve(std::max(Finite(g.tonemapping.neutralWhiteLevel, 5.3f), 0.1f)));
  }
  if (fx & kVignette) {
    const auto& v = p->vignette.settings;
    // Blending happens in linear light, while the setting holds a gamma-encoded colour.
    engine::Color lc = engine::GammaToLinear(v.color);
    c.Set("uVignetteColor", Vec3(lc.r, lc.g, lc.b));
    c.Set("uVignetteCenter", v.center);
    c.Set("uVignetteIntensity", std::clamp(Finite(v.intensity, 0), 0.0f, 3.0f));
    c.Set("uVignetteSmoothness", std::clamp(Finite(v.smoothness, 0.2f), 0.01f, 1.0f));
    c.Set("uVignetteRoundness", std::clamp(Finite(v.roundness, 1), 0.0f, 1.0f));
    // A rounded vignette gets the picture's aspect, 0.5625 for 1080x1920; otherwise 1 lets it
    // stretch with the picture.
    c.Set("uVignetteAspect", v.rounded ? static_cast<float>(width) / static_cast<float>(std::max(height, 1)) : 1.0f);
  }
  if (fx & kGrain) {
    const auto& g = p->grain.settings;
    c.Set("uGrainIntensity", std::clamp(Finite(g.intensity, 0), 0.0f, 1.0f));
    c.Set("uGrainSize", std::clamp(Finite(g.size, 0.3f), 0.3f, 3.0f));
    c.Set("uGrainLuminance", std::clamp(Finite(g.luminanceContribution, 0.8f), 0.0f, 1.0f));
  }
  if (fx & kAberration) {
    float k = std::clamp(Finite(p->chromaticAberration.settings.intensity, 0), 0.0f, 1.0f) * 0.12f;
    c.Set("uAberrationIntensity", k / 0.12f);
    // The shift is |d|^3 k of the picture; below a quarter pixel it is not drawn.
    float quarterPixel = 0.25f / static_cast<float>(std::max(std::min(width, height), 1));
    // Solves |d|^3 * k = quarterPixel for d. At 1080x1920 and full intensity that is the cube root
    // of 0.000231 / 0.12, about 0.124, and its square, about 0.0155, is what gets sent.
    float start = k > 0 ? std::cbrt(quarterPixel / k) : 1.0f;
    c.Set("uAberrationStart", start * start);
  }
  triangle_.Draw();
  passes_++;
  // Later code may bind textures without choosing a unit, and depth writes must be on again for
  // the next depth clear to work. The depth test stays off.
  glActiveTexture(GL_TEXTURE0);
  glDepthMask(GL_TRUE);
}

}  // namespace client
