#pragma once
#include <vector>

#include "engine/core/math.hpp"

namespace park {

// Throwing things in the scene and weighted random choices. Angles are degrees.
namespace HighSchoolPhysicHelper {

inline constexpr float kGravity = 9.81f;

// Launch velocity of speed v that hits `target` from `position`; the low or the high arc. Zero
// when the target is out of reach.
engine::Vec3 GetAngleThrow_SkewThrow(const engine::Vec3& position, const engine::Vec3& target, float v,
                                     const engine::Vec3& up, bool getLowAnge);
// Launch velocity at elevation `angle` onto level ground (the target's height is ignored), with
// the physics gravity. Elevations outside (0, 90) give no real speed: the zero vector.
engine::Vec3 GetVelocity_SkewThrow(const engine::Vec3& position, const engine::Vec3& target, float angle,
                                   const engine::Vec3& up);
// A point on the circle of `radius` around `orgin` in the plane of `normal`, uniform in angle.
// A zero normal spans no plane: the centre.
engine::Vec3 RandomPositionOnPlaneCircle(const engine::Vec3& orgin, float radius, const engine::Vec3& normal);
// The same direction, at a distance drawn uniformly in [0.1, radius].
engine::Vec3 RandomPositionInsideOnPlaneCircle(const engine::Vec3& orgin, float radius, const engine::Vec3& normal);
// `direction` turned by `angle` about `normal`, keeping its length.
engine::Vec3 RotationVector(const engine::Vec3& direction, float angle, const engine::Vec3& normal);
// Index picked by percentage weights, or -1 when the draw falls beyond their sum.
int RandomWithRate(const std::vector<float>& percents);
// The same with the draw p in [0, 100] given.
int IndexWithRate(const std::vector<float>& percents, float p);

}  // namespace HighSchoolPhysicHelper

}  // namespace park
