#pragma once
#define GLM_ENABLE_EXPERIMENTAL
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

// The sRGB transfer curve. Colours authored in content are gamma-encoded; lighting and
// blending in linear light need them decoded. Alpha is never converted.
float GammaToLinear(float value);
float LinearToGamma(float value);
Color GammaToLinear(const Color& c);
Color LinearToGamma(const Color& c);

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline Quat QuatIdentity() { return Quat(1, 0, 0, 0); }
inline bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Euler angles in degrees, applied Z first, then X, then Y (the usual order of scene editors).
Quat QuatFromEuler(const Vec3& degrees);
Vec3 EulerFromQuat(const Quat& q);
Quat QuatAngleAxis(float degrees, const Vec3& axis);
// Rotation looking along forward with up as the hint; identity for a zero forward.
Quat QuatLookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

inline float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
inline float Magnitude(const Vec3& v) { return glm::length(v); }
// Unit vector, or zero for a (near) zero vector instead of NaN.
Vec3 SafeNormalize(const Vec3& v);

}  // namespace engine
