#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/gl.hpp"
#include "engine/render/post_process_profile.hpp"

namespace client {

// The colour transform of basic grading and the channel mixer, in linear light: white balance
// (temperature, tint), post exposure, the mixer and the hue shift folded into one matrix.
glm::mat3 GradingMatrix(const engine::BasicGradingSettings& basic, const engine::ChannelMixerSettings& mixer);
// Per-cone (LMS) gains that move the white point by `temperature` and `tint` (-100..100).
engine::Vec3 WhiteBalanceGains(float temperature, float tint);

// Turns the linear scene into the picture on screen with the effects of the camera's profile
// it supports: colour grading (temperature, tint, saturation, contrast, post exposure, hue
// shift, channel mixer, tonemapping), bloom, the classic vignette, grain, chromatic aberration,
// dithering and antialiasing (one-pass edge smoothing). Without a profile the scene is only
// encoded for the screen.
class PostPass {
 public:
  bool Init(std::string& error);
  // Reads `scene` and draws into the framebuffer bound by the caller, `width` x `height`.
  void Draw(const Framebuffer& scene, int width, int height, const engine::PostProcessProfile* profile, float time);
  int passes() const { return passes_; }

 private:
  void Bloom(const Framebuffer& scene, const engine::BloomSettings& s);
  // The composite shader for a set of effects (bits of FX_ defines), built on first use.
  Shader* Composite(std::uint32_t effects, std::string& error);
  Shader prefilter_, down_, up_;
  std::map<std::uint32_t, std::unique_ptr<Shader>> composites_;
  bool warnedBuild_ = false;
  FullscreenTriangle triangle_;
  std::vector<std::unique_ptr<Framebuffer>> levels_;
  int usedLevels_ = 0;
  int passes_ = 0;
  bool warnedMask_ = false;
};

}  // namespace client
