#pragma once
// GLSL 3.30 sources of every pass.

namespace client::shaders {

// Lit meshes, drawn instanced (MeshInstance attributes).
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kFullscreenVertex;
// The sky behind everything: a soft gradient up from the horizon.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Blob shadows: soft discs that darken what is under them.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Pictures, solid rectangles and distance-field text, in screen or world space.
extern const char* const kQuadVertex;
extern const char* const kQuadFragment;
// Post-processing: bloom chain and the final composite.
extern const char* const kBloomPrefilterFragment;
extern const char* const kBloomDownFragment;
extern const char* const kBloomUpFragment;
extern const char* const kCompositeFragment;

}  // namespace client::shaders
