#pragma once
// Exact overlap tests between the three collider shapes placed in the world. Touching counts as
// overlapping, so a body resting exactly on a zone's edge is inside it.
#include "engine/core/bounds.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class ColliderShape { Box = 0, Sphere = 1, Capsule = 2 };

// A shape in world space. Boxes carry their orientation as three unit axes; capsules are the
// set of points within `radius` of the segment A-B (a sphere when A equals B).
struct WorldShape {
  ColliderShape type = ColliderShape::Sphere;
  Vec3 center{0, 0, 0};
  Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  Vec3 halfExtents{0, 0, 0};
  float radius = 0;
  Vec3 segmentA{0, 0, 0};
  Vec3 segmentB{0, 0, 0};
  Bounds bounds;

  static WorldShape Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents);
  static WorldShape Sphere(const Vec3& center, float radius);
  static WorldShape Capsule(const Vec3& a, const Vec3& b, float radius);
};

bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
// The point of the shape nearest to `p`; `p` itself when it lies inside.
Vec3 ClosestPointOnShape(const WorldShape& shape, const Vec3& p);

// Building blocks, exposed for tests and for game code that measures distances.
Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p);
float SqrDistanceSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2);
float SqrDistancePointBox(const WorldShape& box, const Vec3& p);
float SqrDistanceSegmentBox(const WorldShape& box, const Vec3& a, const Vec3& b);

}  // namespace engine
