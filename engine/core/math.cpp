/*
 * Converts between Euler angles in degrees, quaternions and direction vectors, and between gamma
 * and linear colour. Vectors pass through SafeNormalize before they become a rotation, so a zero
 * axis or forward ends as the identity. The two Euler functions share one axis order and must
 * change together.
 */
#include "engine/core/math.hpp"

#include <cmath>

namespace engine {

Quat QuatFromEuler(const Vec3& d) {
  Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

// Brings an angle into [0, 360): -90 gives 270, and a value within rounding of 360 becomes 0.
static float WrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 359.9999f) a = 0;
  return a;
}

Vec3 EulerFromQuat(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // Inverse of Y * X * Z.
  Mat4 m = glm::mat4_cast(q);
  // m[col][row]
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin gives NaN.
  sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x at 90 or 270, y and z turn about the same axis, so y takes the whole turn: (90, 30,
    // 10) comes back as (90, 20, 0).
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(WrapDegrees(x * kRad2Deg), WrapDegrees(y * kRad2Deg), WrapDegrees(z * kRad2Deg));
}

Quat QuatAngleAxis(float degrees, const Vec3& axis) {
  Vec3 a = SafeNormalize(axis);
  if (SqrMagnitude(a) == 0) return QuatIdentity();
  return glm::angleAxis(degrees * kDeg2Rad, a);
}

Vec3 SafeNormalize(const Vec3& v) {
  float len = glm::length(v);
  // The negated test also catches a NaN length.
  if (!(len > 1e-5f) || !std::isfinite(len)) return Vec3(0);
  return v / len;
}

Quat QuatLookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = SafeNormalize(forward);
  if (SqrMagnitude(f) == 0) return QuatIdentity();
  Vec3 u = SafeNormalize(up);
  Vec3 r = glm::cross(u, f);
  if (SqrMagnitude(r) < 1e-10f) {
    // Forward parallel to up: pick any perpendicular right.
    r = glm::cross(std::fabs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), f);
  }
  r = SafeNormalize(r);
  // Recomputed because the up hint need not be perpendicular to forward.
  u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float GammaToLinear(float v) {
  if (v <= 0.04045f) return v / 12.92f;
  return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float LinearToGamma(float v) {
  if (v <= 0.0031308f) return v * 12.92f;
  return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

Color GammaToLinear(const Color& c) { return Color{GammaToLinear(c.r), GammaToLinear(c.g), GammaToLinear(c.b), c.a}; }
Color LinearToGamma(const Color& c) { return Color{LinearToGamma(c.r), LinearToGamma(c.g), LinearToGamma(c.b), c.a}; }

}  // namespace engine
