#pragma once
#include <algorithm>

#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned box in world space. Min and max are fields because the zone solver's sweep
// reads them in its inner loop.
struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};

  static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return Bounds{lo, hi}; }
  static Bounds FromCenterExtents(const Vec3& c, const Vec3& e) { return Bounds{c - e, c + e}; }

  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
  bool Contains(const Vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
};

}  // namespace engine
