#pragma once
#include <algorithm>

#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned box by centre and half-size.
struct Bounds {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool Contains(const Vec3& p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  void Encapsulate(const Vec3& p) { *this = FromMinMax(glm::min(min(), p), glm::max(max(), p)); }
};

}  // namespace engine
