#include "game/characters/high_school_physic_helper.hpp"

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/physics_world.hpp"

namespace park::HighSchoolPhysicHelper {

namespace {

using engine::Vec3;

constexpr float kMinLength = 1e-5f;
constexpr float kZeroSqr = 1e-10f;
// Draws of a direction before giving up on chance (only a normal of zero fails every time).
constexpr int kMaxDraws = 64;

// The park's gravity setting; the standard value outside a running app.
float GravityY() { return engine::App::HasCurrent() ? engine::App::Current().physics().gravity().y : -kGravity; }

// `v` turned by `degrees` about `axis`; unchanged for a zero axis.
Vec3 Rotate(const Vec3& v, float degrees, const Vec3& axis) {
  if (engine::SqrMagnitude(axis) < kZeroSqr) return v;
  return engine::QuatAngleAxis(degrees, glm::normalize(axis)) * v;
}

Vec3 WithLength(const Vec3& v, float length) {
  const float m = engine::Magnitude(v);
  if (!(m >= kMinLength) || !std::isfinite(length)) return Vec3(0);
  return v / m * length;
}

// A unit direction in the plane of `normal`, uniform in angle; zero for a zero normal.
Vec3 DirectionInPlane(const Vec3& normal) {
  if (engine::SqrMagnitude(normal) < kZeroSqr) return Vec3(0);
  for (int i = 0; i < kMaxDraws; ++i) {
    const Vec3 c = glm::cross(engine::Random::InsideUnitSphere(), normal);
    if (engine::SqrMagnitude(c) >= kZeroSqr) return glm::normalize(c);
  }
  // Every draw lay along the normal: any direction of the plane will do.
  const Vec3 n = glm::normalize(normal);
  const Vec3 helper = std::fabs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  return glm::normalize(glm::cross(helper, n));
}

}  // namespace

Vec3 GetAngleThrow_SkewThrow(const Vec3& position, const Vec3& target, float v, const Vec3& up, bool getLowAnge) {
  const Vec3 d = target - position;
  const float x = std::sqrt(d.x * d.x + d.z * d.z);
  const float h = d.y;
  const float g = kGravity;
  const float v2 = v * v;
  const float disc = v2 * v2 - g * (g * x * x + 2 * h * v2);
  if (disc < 0) return Vec3(0);
  const float root = std::sqrt(disc);
  const float theta = getLowAnge ? std::atan2(v2 - root, g * x) : std::atan2(v2 + root, g * x);
  const Vec3 f(d.x, 0, d.z);
  const Vec3 turned = Rotate(f, theta * 57.29578f, glm::cross(f, up));
  return WithLength(turned, v);
}

Vec3 GetVelocity_SkewThrow(const Vec3& position, const Vec3& target, float angle, const Vec3& up) {
  const Vec3 d = target - position;
  const Vec3 f(d.x, 0, d.z);
  const float x = engine::Magnitude(f);
  const float s = std::sqrt(x * GravityY() / std::sin(-2.0f * angle * engine::kDeg2Rad));
  const Vec3 turned = Rotate(f, angle, glm::cross(f, up));
  return WithLength(turned, s);
}

Vec3 RandomPositionOnPlaneCircle(const Vec3& orgin, float radius, const Vec3& normal) {
  return orgin + DirectionInPlane(normal) * radius;
}

Vec3 RandomPositionInsideOnPlaneCircle(const Vec3& orgin, float radius, const Vec3& normal) {
  const Vec3 dir = DirectionInPlane(normal);
  const float t = engine::Random::Range(0.1f, radius);
  return orgin + dir * t;
}

Vec3 RotationVector(const Vec3& direction, float angle, const Vec3& normal) {
  return WithLength(Rotate(direction, angle, normal), engine::Magnitude(direction));
}

int IndexWithRate(const std::vector<float>& percents, float p) {
  float sum = 0;
  for (std::size_t i = 0; i < percents.size(); ++i) {
    sum += percents[i];
    if (p <= sum) return static_cast<int>(i);
  }
  return -1;
}

int RandomWithRate(const std::vector<float>& percents) { return IndexWithRate(percents, engine::Random::Range(0.0f, 100.0f)); }

}  // namespace park::HighSchoolPhysicHelper
