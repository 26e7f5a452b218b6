#pragma once
// GLSL 3.30 sources of every pass, written in what GLSL ES 3.00 shares with it so the browser
// build compiles the same text.
#include <cstdint>
#include <string>
#include <vector>

namespace client::shaders {

inline constexpr const char* kDesktopVersion = "#version 330 core\n";

// Lit meshes, drawn instanced (MeshInstance attributes), in their variants.
enum MeshVariant : int { kMeshTextured = 1, kMeshFog = 2, kMeshShadow = 4, kMeshVariants = 8 };
std::string MeshVertex(int variant);
std::string MeshFragment(int variant);
// Depth from the light into the shadow map, for the same instances.
std::string ShadowCasterVertex();
std::string ShadowCasterFragment();
extern const char* const kFullscreenVertex;
// The sky behind everything: a soft gradient up from the horizon.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Pictures, solid rectangles and distance-field text, in screen or world space.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
// Post-processing: bloom chain and the final composite.
extern const char* const kBloomPrefilterFragment;
extern const char* const kBloomDownFragment;
extern const char* const kBloomUpFragment;
extern const char* const kCompositeFragment;
// The composite's effects, bit i switching on the define kCompositeEffects[i].
inline constexpr const char* kCompositeEffects[] = {"FX_FXAA",  "FX_ABERRATION", "FX_BLOOM", "FX_VIGNETTE",      "FX_GRADING", "FX_CONTRAST",
                                                    "FX_ACES",  "FX_NEUTRAL",    "FX_GRAIN", "FX_GRAIN_COLORED", "FX_DITHER"};
std::string CompositeFragment(std::uint32_t effects);

// A desktop program's text as GLSL ES 3.00 (WebGL 2): the version line swapped and the
// precisions ES asks for given. Text without the desktop version line comes back as it was.
std::string ForGlslEs(const std::string& desktop);

struct Program {
  std::string name, vertex, fragment;
};
// Every program the client builds, every variant once (the composite with none and with all of
// its effects), in desktop text.
std::vector<Program> AllPrograms();

}  // namespace client::shaders
