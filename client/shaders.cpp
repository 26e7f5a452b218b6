/*
 * Holds the GLSL text of the render passes and assembles it into complete sources. Strings that
 * open with a version line compile as they are; the mesh, shadow caster and composite pieces have
 * none, so the functions at the end put the version, the defines and any shared declarations in
 * front. Meshes, the sky and quads drawn with uLinearOutput write square-root encoded light, which
 * the bloom prefilter and the composite decode. The copies of Encode and Decode must therefore
 * change together. Between the bloom passes light travels linear, without that encoding.
 */
#include "client/shaders.hpp"

#include <initializer_list>
#include <iterator>

namespace client::shaders {

// What every mesh program reads: the vertex, and the instance that places it.
const char* const kMeshInputs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUv;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec3 iNormal0;
layout(location = 11) in vec3 iNormal1;
layout(location = 12) in vec3 iNormal2;
layout(location = 13) in vec4 aColor;
// The vertex in its object's own space: the one place that would bend it by a skeleton.
void ObjectSpace(out vec3 position, out vec3 normal) {
  position = aPos;
  normal = aNormal;
}
vec4 WorldPosition(vec3 position) { return mat4(iModel0, iModel1, iModel2, iModel3) * vec4(position, 1.0); }
)";

// Lit per vertex: the shapes are low-poly and flat-coloured, their faces light exactly this
// way, and a software rasteriser then spends little per pixel. Only the shadow is looked up per
// pixel, and only where the light reaches.
// Variants: MESH_TEXTURED (a main texture), MESH_FOG (perspective views fade into the sky),
// MESH_SHADOW (the shadow map darkens the direct light).
const char* const kMeshVertex = R"(
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uRimColor;
uniform vec3 uCameraPos;
uniform vec3 uViewDir;
uniform float uOrthographic;
uniform float uFogStart;
uniform float uFogDensity;
#ifdef MESH_SHADOW
uniform mat4 uShadowMatrix;  // world to the shadow map's texture space
out vec3 vShadow;
#endif
#ifdef MESH_TEXTURED
out vec2 vUv;
out vec3 vAdd;      // highlight-free extras (glow, rim), not tinted by the texture
#endif
out vec4 vAmbient;  // rgb: the surface under ambient light (plus the extras when untextured); a: alpha
out vec4 vDirect;   // rgb: what the light adds where no shadow falls; a: fog
void main() {
  vec3 position, normal;
  ObjectSpace(position, normal);
  vec4 world = WorldPosition(position);
  // The normal matrix comes with the instance, so scaled boxes keep square normals. Both sides
  // of a surface are lit as its front; closed shapes only ever show that one.
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * normal);
  vec3 l = -uLightDir;
  float ndl = max(dot(n, l), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  // Orthographic views look the same way from every point.
  vec3 v = normalize(mix(uCameraPos - world.xyz, -uViewDir, uOrthographic));
  vec3 h = normalize(l + v);
  // A soft highlight: the half-vector term to the 32nd power, by squaring.
  float s = max(dot(n, h), 0.0);
  s *= s; s *= s; s *= s; s *= s; s *= s;
  // Clamped: a dot product a hair above 1 must not turn the rim negative.
  float edge = clamp(1.0 - dot(n, v), 0.0, 1.0);
  // A faint sky rim on everything, the instance's own (iEmission.w) on characters.
  vec3 rim = uAmbientSky * (edge * edge * edge * 0.10) + uRimColor * (edge * edge * edge * iEmission.w);
  vec4 albedo = iColor * aColor;
  vec3 direct = uLightColor * (ndl + s * 0.04 * step(0.0001, ndl));
  vec3 extra = iEmission.rgb + rim * albedo.rgb;
#ifdef MESH_TEXTURED
  vUv = aUv * iUv.xy + iUv.zw;
  vAmbient = vec4(albedo.rgb * ambient, albedo.a);
  vDirect.rgb = albedo.rgb * direct;
  vAdd = extra;
#else
  vAmbient = vec4(albedo.rgb * ambient + extra, albedo.a);
  vDirect.rgb = albedo.rgb * direct;
#endif
#ifdef MESH_SHADOW
  vShadow = (uShadowMatrix * world).xyz;
#endif
#ifdef MESH_FOG
  float d = length(world.xyz - uCameraPos);
  vDirect.a = clamp(1.0 - exp(-max(d - uFogStart, 0.0) * uFogDensity), 0.0, 1.0);
#else
  vDirect.a = 0.0;
#endif
  gl_Position = uViewProj * world;
}
)";

// The light arrives in two parts so that a shadow can dim vDirect and leave vAmbient alone. A
// texture tints both parts but not vAdd; without a texture the vertex stage has already folded
// those extras into vAmbient, which saves a varying. Fog is mixed in before Encode because the
// blend has to happen in linear light. Encode stores white, 1.0, as sqrt(0.25) = 0.5 and 4.0 as
// 1.0; anything brighter is cut off there. Alpha is not encoded.
const char* const kMeshFragment = R"(
in vec4 vAmbient;
in vec4 vDirect;
#ifdef MESH_TEXTURED
in vec2 vUv;
in vec3 vAdd;
uniform sampler2D uTexture;
#endif
#ifdef MESH_SHADOW
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
#endif
#ifdef MESH_FOG
uniform vec3 uFogColor;
#endif
out vec4 oColor;
// The scene target holds linear light up to 4x white as sqrt(c / 4) in 10 bits a channel:
// finer than 8-bit screen colours in the darks, room above white for bloom, and half the
// bytes of a float target for a software rasteriser to move.
vec3 Encode(vec3 c) { return sqrt(clamp(c, 0.0, 4.0) * 0.25); }
vec3 ToLinear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
#ifdef MESH_SHADOW
// One filtered comparison: it blends the answers of the four nearest texels, and the map's
// texels are as wide as the soft edge should be, so the edge fades instead of stepping. More
// taps would cost a software rasteriser dearly on every pixel of the floor. Outside the map
// nothing is shadowed.
float Lit() {
  float s = texture(uShadowMap, vShadow);
  vec3 a = step(vec3(0.0), vShadow) * step(vShadow, vec3(1.0));
  return 1.0 - uShadowStrength * a.x * a.y * a.z * (1.0 - s);
}
#endif
void main() {
  vec3 direct = vDirect.rgb;
#ifdef MESH_SHADOW
  // Faces the light misses are dark already: they need no look-up.
  if (dot(direct, vec3(1.0)) > 0.0) direct *= Lit();
#endif
#ifdef MESH_TEXTURED
  // Pictures are stored with their top row first.
  vec4 t = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
  vec4 c = vec4(ToLinear(t.rgb) * (vAmbient.rgb + direct) + vAdd, vAmbient.a * t.a);
#else
  vec4 c = vec4(vAmbient.rgb + direct, vAmbient.a);
#endif
#ifdef MESH_FOG
  c.rgb = mix(c.rgb, uFogColor, vDirect.a);
#endif
  oColor = vec4(Encode(c.rgb), c.a);
}
)";

// Depth from the light: only where things are matters.
const char* const kShadowCasterVertex = R"(
uniform mat4 uLightViewProj;
void main() {
  vec3 position, normal;
  ObjectSpace(position, normal);
  gl_Position = uLightViewProj * WorldPosition(position);
}
)";

// The body is empty because the rasteriser writes depth by itself and this pass has no colour to
// give. Nothing is discarded, so a textured or translucent mesh casts the shadow of its whole
// shape.
const char* const kShadowCasterFragment = R"(
void main() {}
)";

// Makes one triangle that covers the screen from gl_VertexID alone, so a draw needs three vertices
// and no attributes. Vertices 0, 1 and 2 get p = (0,0), (2,0) and (0,2), which land at (-1,-1),
// (3,-1) and (-1,3). The parts outside the screen are clipped, and in what remains vUv runs from 0
// to 1. A single triangle also has no diagonal seam where two would meet.
const char* const kFullscreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The gradient follows how far above the horizon each pixel looks: pale at the horizon, the
// camera's colour overhead.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
uniform float uOrthographic;
uniform vec3 uViewDir;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
  vDir = mix(far.xyz / far.w - uCameraPos, uViewDir, uOrthographic);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The direction is normalised again per pixel because interpolation between corners does not keep
// its length. Its y is then the sine of the angle above the horizon. The blend reaches uTop at
// 0.55, about 33 degrees up, and is halfway at 0.275; at or below the horizon smoothstep returns
// 0, which leaves plain uHorizon. Both colours go straight into Encode, so they have to be given
// in linear light.
const char* const kSkyFragment = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 oColor;
// The scene target holds linear light up to 4x white as sqrt(c / 4) in 10 bits a channel:
// finer than 8-bit screen colours in the darks, room above white for bloom, and half the
// bytes of a float target for a software rasteriser to move.
vec3 Encode(vec3 c) { return sqrt(clamp(c, 0.0, 4.0) * 0.25); }
void main() {
  float up = normalize(vDir).y;
  oColor = vec4(Encode(mix(uHorizon, uTop, smoothstep(0.0, 0.55, up))), 1.0);
}
)";

const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec2 aParams;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec2 vParams;
void main() {
  vUv = aUv;
  vColor = aColor;
  vOutline = aOutline;
  vParams = aParams;
  gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// Mode 0 draws the picture times the colour; mode 1 is distance-field text with an optional
// outline (params.y: the outline's width in distance units).
const char* const kQuadFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec2 vParams;
uniform sampler2D uImage;
uniform sampler2D uAtlas;
uniform int uLinearOutput;  // 1: drawing into the scene target (see Encode)
out vec4 oColor;
// The scene target holds linear light up to 4x white as sqrt(c / 4) in 10 bits a channel:
// finer than 8-bit screen colours in the darks, room above white for bloom, and half the
// bytes of a float target for a software rasteriser to move.
vec3 Encode(vec3 c) { return sqrt(clamp(c, 0.0, 4.0) * 0.25); }
vec3 ToLinear(vec3 c) { return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c)); }
void main() {
  vec4 c;
  if (vParams.x < 0.5) {
    c = texture(uImage, vUv) * vColor;
  } else {
    float d = texture(uAtlas, vUv).r;
    float w = max(fwidth(d) * 0.75, 0.004);
    // Small text spans several field texels a pixel: one look-up there misses a thin stroke
    // (the bar of an "e"), so the fill averages four looks across the pixel.
    vec2 qx = dFdx(vUv) * 0.25, qy = dFdy(vUv) * 0.25;
    float fill = 0.25 * (smoothstep(0.5 - w, 0.5 + w, texture(uAtlas, vUv - qx - qy).r) +
                         smoothstep(0.5 - w, 0.5 + w, texture(uAtlas, vUv + qx - qy).r) +
                         smoothstep(0.5 - w, 0.5 + w, texture(uAtlas, vUv - qx + qy).r) +
                         smoothstep(0.5 - w, 0.5 + w, texture(uAtlas, vUv + qx + qy).r));
    if (vParams.y > 0.0) {
      float edge = 0.5 - vParams.y;
      float o = smoothstep(edge - w, edge + w, d);
      c.rgb = mix(vOutline.rgb, vColor.rgb, fill);
      c.a = mix(vOutline.a * o, vColor.a, fill);
    } else {
      c = vec4(vColor.rgb, vColor.a * fill);
    }
  }
  if (c.a <= 0.002) discard;
  if (uLinearOutput == 1) c.rgb = Encode(ToLinear(c.rgb));
  oColor = c;
}
)";

const char* const kBloomPrefilterFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
uniform float uKnee;
out vec4 oColor;
vec3 Decode(vec3 e) { return e * e * 4.0; }
void main() {
  vec3 c = Decode(texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb);
  c += Decode(texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb);
  c += Decode(texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb);
  c += Decode(texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb);
  c *= 0.25;
  float bright = max(c.r, max(c.g, c.b));
  float knee = uThreshold * uKnee + 1e-5;
  float soft = clamp(bright - uThreshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee);
  float contribution = max(soft, bright - uThreshold) / max(bright, 1e-5);
  oColor = vec4(c * contribution, 1.0);
}
)";

// Averages four samples, each one uTexel away diagonally. The weights add up to 1, so an evenly
// lit area keeps its brightness however often the pass is repeated. There is no Decode here
// because the prefilter has already written linear light; decoding a second time would square it.
const char* const kBloomDownFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 oColor;
void main() {
  vec3 c = texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb;
  c += texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb;
  c += texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb;
  c += texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb;
  oColor = vec4(c * 0.25, 1.0);
}
)";

// Blurs with a 3x3 tent: weight 4 in the middle, 2 on the four sides and 1 on the four corners.
// That makes 4 + 8 + 4 = 16, hence the division, which keeps the total light unchanged. The shader
// reads only uSource, so adding the result to another level is up to the blend state of the draw.
// uTexel sets how wide the tent spreads.
const char* const kBloomUpFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 oColor;
void main() {
  vec3 c = texture(uSource, vUv).rgb * 4.0;
  c += texture(uSource, vUv + uTexel * vec2(-1.0, 0.0)).rgb * 2.0;
  c += texture(uSource, vUv + uTexel * vec2(1.0, 0.0)).rgb * 2.0;
  c += texture(uSource, vUv + uTexel * vec2(0.0, -1.0)).rgb * 2.0;
  c += texture(uSource, vUv + uTexel * vec2(0.0, 1.0)).rgb * 2.0;
  c += texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb;
  c += texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb;
  c += texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb;
  c += texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb;
  oColor = vec4(c / 16.0, 1.0);
}
)";

// The scene arrives in linear light; the colour matrix folds white balance, exposure, the
// channel mixer and the hue shift into one multiply. Compiled once per set of effects in use
// (the renderer prepends the FX_ defines): a software rasteriser pays for every instruction a
// shader has, taken or not.
const char* const kCompositeFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform vec2 uResolution;
uniform float uTime;
uniform float uBloomIntensity;
uniform mat3 uColorMatrix;
uniform float uContrast;
uniform float uSaturation;
uniform float uWhiteScale;  // 1 / Hable(white level)
uniform vec3 uVignetteColor;
uniform vec2 uVignetteCenter;
uniform float uVignetteIntensity;
uniform float uVignetteSmoothness;
uniform float uVignetteRoundness;
uniform float uVignetteAspect;
uniform float uGrainIntensity;
uniform float uGrainSize;
uniform float uGrainLuminance;
uniform float uAberrationIntensity;
uniform float uAberrationStart;
out vec4 oColor;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);
vec3 Decode(vec3 e) { return e * e * 4.0; }
float Hash(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
vec3 Hable(vec3 x) {
  const float A = 0.2, B = 0.29, C = 0.24, D = 0.272, E = 0.02, F = 0.3;
  return ((x * (A * x + C * B) + D * E) / (x * (A * x + B) + D * F)) - E / F;
}
// The screen's curve from square roots, within a tenth of a level of the exact one: a software
// rasteriser pays for pow() per channel and pixel several times over.
vec3 ToSrgb(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
  return clamp(0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c, 0.0, 1.0);
}

#ifdef FX_FXAA
// Edge smoothing in one pass: where the brightness changes sharply, blend along the edge. It
// works on the stored square roots, which are close to how bright things look. `m` gets the
// pixel's own stored value.
float EdgeLuma(vec3 e) { return dot(e, kLuma); }
vec3 SmoothEdges(vec2 uv, out vec3 m) {
  vec2 px = 1.0 / uResolution;
  m = texture(uScene, uv).rgb;
  float lNW = EdgeLuma(texture(uScene, uv + vec2(-1.0, -1.0) * px).rgb);
  float lNE = EdgeLuma(texture(uScene, uv + vec2(1.0, -1.0) * px).rgb);
  float lSW = EdgeLuma(texture(uScene, uv + vec2(-1.0, 1.0) * px).rgb);
  float lSE = EdgeLuma(texture(uScene, uv + vec2(1.0, 1.0) * px).rgb);
  float lM = EdgeLuma(m);
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  // Most pixels are no edge: whole blocks of them leave here.
  if (lMax - lMin < max(0.04, lMax * 0.12)) return m;
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * px;
  vec3 a = 0.5 * (texture(uScene, uv - dir / 6.0).rgb + texture(uScene, uv + dir / 6.0).rgb);
  vec3 b = 0.5 * a + 0.25 * (texture(uScene, uv - dir * 0.5).rgb + texture(uScene, uv + dir * 0.5).rgb);
  float lb = EdgeLuma(b);
  return (lb < lMin || lb > lMax) ? a : b;
}
#endif

void main() {
  vec3 centre;
#ifdef FX_FXAA
  vec3 c = Decode(SmoothEdges(vUv, centre));
  centre = Decode(centre);
#else
  // The picture is the scene's size: each pixel reads its own texel, unfiltered.
  vec3 c = Decode(texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb);
  centre = c;
#endif
#ifdef FX_ABERRATION
  // Grows toward the edges of the picture, as a lens does; the middle stays clean (and costs
  // nothing where the shift would be under a quarter of a pixel). Added as a change to the
  // smoothed colour, so smoothing and shifting do not fight at edges.
  vec2 ca = vUv - 0.5;
  if (dot(ca, ca) > uAberrationStart) {
    vec2 off = ca * dot(ca, ca) * uAberrationIntensity * 0.12;
    c.r += Decode(texture(uScene, vUv - off).rgb).r - centre.r;
    c.b += Decode(texture(uScene, vUv + off).rgb).b - centre.b;
  }
#endif
#ifdef FX_BLOOM
  c += texture(uBloom, vUv).rgb * uBloomIntensity;
#endif
#ifdef FX_VIGNETTE
  // Distance from the centre: round, or squarer as roundness drops; the falloff's curve grows
  // softer with smoothness.
  vec2 vd = abs(vUv - uVignetteCenter) * uVignetteIntensity * 2.0;
  vd.x *= uVignetteAspect;
  float r = mix(max(vd.x, vd.y), length(vd), uVignetteRoundness);
  float vf = clamp(1.0 - r * r, 0.0, 1.0);
  vf = mix(vf * vf, vf * vf * (3.0 - 2.0 * vf), uVignetteSmoothness);
  c *= mix(uVignetteColor, vec3(1.0), vf);
#endif
#ifdef FX_GRADING
  c = uColorMatrix * max(c, vec3(0.0));
  float l = dot(c, kLuma);
  c = max(vec3(l) + (c - vec3(l)) * uSaturation, vec3(0.0));
#endif
#ifdef FX_ACES
  c *= 0.6;
  c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
#endif
#ifdef FX_NEUTRAL
  c = Hable(c * 2.0) * uWhiteScale;
#endif
  vec3 s = ToSrgb(c);
#ifdef FX_CONTRAST
  // Contrast pivots on middle grey (18% light, 0.46 on screen), in screen values.
  s = clamp((s - 0.4613) * uContrast + 0.4613, 0.0, 1.0);
#endif
#ifdef FX_GRAIN
  // Film grain: one random value per grain cell, new every frame.
  vec2 gp = floor(gl_FragCoord.xy / max(uGrainSize * 1.5, 1.0)) + vec2(fract(uTime * 7.31) * 311.0, fract(uTime * 3.17) * 173.0);
#ifdef FX_GRAIN_COLORED
  vec3 n = vec3(Hash(gp), Hash(gp + 71.3), Hash(gp + 143.9));
#else
  vec3 n = vec3(Hash(gp));
#endif
  float weight = mix(1.0, 1.0 - dot(s, kLuma), uGrainLuminance);
  s += (n - 0.5) * uGrainIntensity * 0.35 * weight;
#endif
#ifdef FX_DITHER
  float t = Hash(gl_FragCoord.xy + fract(uTime) * 97.0) + Hash(gl_FragCoord.yx * 1.37 + 11.0) - 1.0;
  s += t / 255.0;
#endif
  oColor = vec4(clamp(s, 0.0, 1.0), 1.0);
}
)";

namespace {
// Appended piece by piece: GCC 12 misreads `std::string + const char*` chains here.
std::string Join(std::initializer_list<const char*> parts) {
  // The parts become the text in the order given, so the version line has to be the first of them.
  // Each part is read up to its terminating zero and must not be null.
  std::string out;
  for (const char* p : parts) out.append(p);
  return out;
}

// Builds the head of a mesh shader. GLSL demands that the version directive come before anything
// but comments and white space, and the defines must precede the #ifdef lines that test them, so
// this text goes in front of everything else. Variant 5, for example, is 1 + 4 and switches on
// MESH_TEXTURED and MESH_SHADOW. Bits beyond the three tested here have no effect.
std::string MeshDefines(int variant) {
  std::string d = kDesktopVersion;
  if (variant & kMeshTextured) d.append("#define MESH_TEXTURED 1\n");
  if (variant & kMeshFog) d.append("#define MESH_FOG 1\n");
  if (variant & kMeshShadow) d.append("#define MESH_SHADOW 1\n");
  return d;
}
}  // namespace

// The shared inputs go between the defines and the body because kMeshVertex calls ObjectSpace and
// WorldPosition, and GLSL needs a function declared before its use.
std::string MeshVertex(int variant) { return MeshDefines(variant).append(kMeshInputs).append(kMeshVertex); }
// Must be linked with a MeshVertex of the same variant. The defines decide which varyings exist on
// each side, and a fragment stage that reads vShadow or vUv fails to link when the vertex stage
// does not declare it. kMeshInputs is left out, since its attributes belong to the vertex stage.
std::string MeshFragment(int variant) { return MeshDefines(variant).append(kMeshFragment); }
// Uses the same ObjectSpace and WorldPosition as the visible meshes, so a change to how vertices
// are bent or placed reaches the shadows too. Without that, shadows would drift away from the
// objects that cast them.
std::string ShadowCasterVertex() { return Join({kDesktopVersion, kMeshInputs, kShadowCasterVertex}); }
std::string ShadowCasterFragment() { return Join({kDesktopVersion, kShadowCasterFragment}); }

// Builds the composite for one set of effects. The order they run in is fixed by the shader text,
// not by the bits: aberration, bloom, vignette, grading and the tone curves work on linear light,
// then contrast, grain and dither on screen values after ToSrgb. FX_GRAIN_COLORED changes nothing
// unless FX_GRAIN is set as well, and with both FX_ACES and FX_NEUTRAL the two curves run one
// after the other. A uniform that only a switched-off effect reads may have no location in the
// program; OpenGL reports -1 for it and ignores values set there.
std::string CompositeFragment(std::uint32_t effects) {
  std::string source = kDesktopVersion;
  // A name's position in the table is its bit, so effects = 5 (bits 0 and 2) defines FX_FXAA and
  // FX_BLOOM. Moving a name changes the meaning of existing masks; adding one at the end does not.
  // Bits past the end of the table are ignored.
  for (std::size_t i = 0; i < std::size(kCompositeEffects); ++i)
    if (effects & (1u << i)) source.append("#define ").append(kCompositeEffects[i]).append(" 1\n");
  return source.append(kCompositeFragment);
}

std::string ForGlslEs(const std::string& desktop) {
  const std::string version = kDesktopVersion;
  // Only the first version.size() characters are compared. Shorter or empty text simply counts as
  // different instead of throwing, and text already converted no longer matches, so converting
  // twice does no harm.
  if (desktop.compare(0, version.size(), version) != 0) return desktop;
  // GLSL ES gives fragment shaders no default precision for float, and none in either stage for
  // sampler2DShadow, so without these lines the shaders would not compile. They stand right after
  // the version because a precision holds only for what follows it. The cut removes the version
  // line with its line break, and the new header ends with one of its own.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
         "precision highp sampler2DShadow;\n" +
         desktop.substr(version.size());
}

// Gives each vertex source with the fragment source it links with, 16 pairs in all: 8 mesh
// variants, the shadow caster, sky, quads, three bloom passes and two composites. A new pass has
// to be added here by hand, while a new composite effect is picked up from the table.
std::vector<Program> AllPrograms() {
  std::vector<Program> all;
  // Counting from 0 to 7 goes through every combination of the three variant bits. A fourth bit
  // would need kMeshVariants raised to 16, or the combinations that use it would be left out.
  for (int v = 0; v < kMeshVariants; ++v) all.push_back({"mesh variant " + std::to_string(v), MeshVertex(v), MeshFragment(v)});
  all.push_back({"shadow caster", ShadowCasterVertex(), ShadowCasterFragment()});
  all.push_back({"sky", kSkyVertex, kSkyFragment});
  all.push_back({"quads", kQuadVertex, kQuadFragment});
  all.push_back({"bloom prefilter", kFullscreenVertex, kBloomPrefilterFragment});
  all.push_back({"bloom down", kFullscreenVertex, kBloomDownFragment});
  all.push_back({"bloom up", kFullscreenVertex, kBloomUpFragment});
  // With no effects the composite still decodes the scene and converts it to screen values, so
  // this is the smallest form of the pass.
  all.push_back({"composite", kFullscreenVertex, CompositeFragment(0)});
  // One less than the bit past the last name sets every effect bit: 11 names give 2048 - 1 = 2047.
  // The shift limits the table to fewer than 32 names.
  all.push_back({"composite, every effect", kFullscreenVertex, CompositeFragment((1u << std::size(kCompositeEffects)) - 1)});
  return all;
}

}  // namespace client::shaders
