/*
 * Builds box, sphere and capsule shapes in world space and answers whether two of them meet and
 * which point of one is nearest to a given point. ShapesOverlap first rejects pairs by their
 * bounds, then picks a test by type: separating axes for two boxes, the box's own frame for a box
 * and a round shape, and segment distances for the rest. Distances stay squared and are compared
 * with squared radii, so the overlap tests need no square root. The functions share no state; they
 * rely on the unit axes and non-negative sizes that the factories set up.
 */
#include "engine/physics/overlap.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Dot products with the unit axes give the point's coordinates in the box's frame, where the box
// is simply -halfExtents..halfExtents.
Vec3 ToBoxLocal(const WorldShape& box, const Vec3& p) {
  Vec3 d = p - box.center;
  return Vec3(glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2]));
}

float SqrDistanceLocalPointBox(const Vec3& h, const Vec3& p) {
  float sum = 0;
  for (int i = 0; i < 3; ++i) {
    // Only the part beyond the face counts: with a half extent of 1, a coordinate of -3 has an
    // excess of 2 and adds 4. A point inside adds nothing and gets 0.
    float excess = std::abs(p[i]) - h[i];
    if (excess > 0) sum += excess * excess;
  }
  return sum;
}

// Slab test of the local segment a-b against the box [-h, h].
bool LocalSegmentHitsBox(const Vec3& h, const Vec3& a, const Vec3& b) {
  // t0..t1 is the stretch of the segment inside all slabs seen so far; once it is empty the
  // segment misses the box.
  float t0 = 0, t1 = 1;
  Vec3 d = b - a;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: the division below would blow up, and the segment is between
    // them either along its whole length or nowhere.
    if (std::abs(d[i]) < 1e-12f) {
      if (a[i] < -h[i] || a[i] > h[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float ta = (-h[i] - a[i]) * inv;
    float tb = (h[i] - a[i]) * inv;
    // A segment running towards the negative side meets the far face first. From 3 to -3 with h =
    // 1, ta is 0.67 and tb 0.33, so they change places.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
  // Separating axes: three faces of each box and the nine edge-pair cross products.
  // The small epsilon keeps near-parallel edges from producing a false separating axis.
  constexpr float kEps = 1e-6f;
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      absR[i][j] = std::abs(r[i][j]) + kEps;
    }
  Vec3 d = b.center - a.center;
  // The centre offset in a's frame, like r, so all fifteen tests work on plain numbers from here
  // on.
  float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  const Vec3& ea = a.halfExtents;
  const Vec3& eb = b.halfExtents;
  for (int i = 0; i < 3; ++i) {
    // How far b reaches along this face axis of a. The comparison is strict, so boxes that just
    // touch still overlap.
    float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::abs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::abs(proj) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is the cross product of a's edge i and b's edge j. Neither edge has any extent
      // along it, so two terms for each box are enough. It is not normalised, which does no harm
      // as both sides of the comparison carry the same factor.
      float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::abs(proj) > ra + rb) return false;
    }
  }
  return true;
}

// Sphere and capsule as segment plus radius.
void AsSegment(const WorldShape& s, Vec3& a, Vec3& b) {
  if (s.type == ColliderShape::Capsule) {
    a = s.segmentA;
    b = s.segmentB;
  } else {
    a = b = s.center;
  }
}

}  // namespace

WorldShape WorldShape::Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents) {
  WorldShape s;
  s.type = ColliderShape::Box;
  s.center = center;
  // A negative half extent would turn the range -h..h inside out and make the tests fail.
  s.halfExtents = glm::abs(halfExtents);
  s.axes[0] = rotation * Vec3(1, 0, 0);
  s.axes[1] = rotation * Vec3(0, 1, 0);
  s.axes[2] = rotation * Vec3(0, 0, 1);
  Vec3 ext(0);
  // Each axis adds the part of its half extent that points along world axis i: half extents (2, 1,
  // 1) turned 90 degrees about Z give bounds of (1, 2, 1).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ext[i] += std::abs(s.axes[j][i]) * s.halfExtents[j];
  s.bounds = {center - ext, center + ext};
  return s;
}

WorldShape WorldShape::Sphere(const Vec3& center, float radius) {
  WorldShape s;
  s.type = ColliderShape::Sphere;
  s.center = s.segmentA = s.segmentB = center;
  s.radius = std::abs(radius);
  s.bounds = {center - Vec3(s.radius), center + Vec3(s.radius)};
  return s;
}

WorldShape WorldShape::Capsule(const Vec3& a, const Vec3& b, float radius) {
  WorldShape s;
  s.type = ColliderShape::Capsule;
  s.segmentA = a;
  s.segmentB = b;
  s.center = (a + b) * 0.5f;
  s.radius = std::abs(radius);
  s.bounds = {glm::min(a, b) - Vec3(s.radius), glm::max(a, b) + Vec3(s.radius)};
  return s;
}

Vec3 ClosestPointOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // Too short to have a direction: dividing by its length would give garbage, so either end will
  // do.
  if (len2 <= 1e-12f) return a;
  return a + ab * Clamp01(glm::dot(p - a, ab) / len2);
}

// Finds s and t in 0..1, the places of the nearest points along the first and second segment. A
// segment of almost no length is treated as a point, as dividing by its squared length would fail.
float SqrDistanceSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  constexpr float kTiny = 1e-12f;
  float s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) return glm::dot(r, r);
  if (a <= kTiny) {
    t = Clamp01(f / e);
  } else {
    float c = glm::dot(d1, r);
    if (e <= kTiny) {
      s = Clamp01(-c / a);
    } else {
      float b = glm::dot(d1, d2);
      float denom = a * e - b * b;
      // Parallel segments: any s works as a start, the clamps below find the nearest pair.
      s = denom > 1e-7f * a * e ? Clamp01((b * f - c * e) / denom) : 0.0f;
      // The best t for the chosen s. If it falls off the second segment it is held at that end,
      // and s is worked out again for the end point, since the old s belonged to another t.
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Clamp01((b - c) / a);
      }
    }
  }
  Vec3 diff = (p1 + d1 * s) - (p2 + d2 * t);
  return glm::dot(diff, diff);
}

float SqrDistancePointBox(const WorldShape& box, const Vec3& p) {
  return SqrDistanceLocalPointBox(box.halfExtents, ToBoxLocal(box, p));
}

float SqrDistanceSegmentBox(const WorldShape& box, const Vec3& a, const Vec3& b) {
  const Vec3& h = box.halfExtents;
  Vec3 la = ToBoxLocal(box, a), lb = ToBoxLocal(box, b);
  // Needed before the edge search: a segment passing through two faces may be far from every edge
  // and would get a distance above 0.
  if (LocalSegmentHitsBox(h, la, lb)) return 0;
  // Apart: the nearest pair lies at an endpoint of the segment or on one of the box's edges.
  float best = std::min(SqrDistanceLocalPointBox(h, la), SqrDistanceLocalPointBox(h, lb));
  for (int axis = 0; axis < 3; ++axis) {
    // The two signs pick the four edges parallel to this axis, so the three rounds cover all
    // twelve.
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (int su = -1; su <= 1; su += 2)
      for (int sv = -1; sv <= 1; sv += 2) {
        Vec3 e0(0), e1(0);
        e0[axis] = -h[axis];
        e1[axis] = h[axis];
        e0[u] = e1[u] = static_cast<float>(su) * h[u];
        e0[v] = e1[v] = static_cast<float>(sv) * h[v];
        best = std::min(best, SqrDistanceSegmentSegment(la, lb, e0, e1));
      }
  }
  return best;
}

namespace {
// Whether the segment comes within `radius` of the box; cheaper than the distance when the
// answer is plain from the box grown by the radius or from the segment's ends.
bool SegmentNearBox(const WorldShape& box, const Vec3& a, const Vec3& b, float radius) {
  const Vec3& h = box.halfExtents;
  Vec3 la = ToBoxLocal(box, a), lb = ToBoxLocal(box, b);
  // The grown box holds every point within the radius, so a miss settles it. A hit does not: its
  // corners stick out further than the radius, hence the exact distance at the end.
  if (!LocalSegmentHitsBox(h + Vec3(radius), la, lb)) return false;
  float r2 = radius * radius;
  if (SqrDistanceLocalPointBox(h, la) <= r2 || SqrDistanceLocalPointBox(h, lb) <= r2) return true;
  return SqrDistanceSegmentBox(box, a, b) <= r2;
}
}  // namespace

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (!a.bounds.Intersects(b.bounds)) return false;
  bool boxA = a.type == ColliderShape::Box, boxB = b.type == ColliderShape::Box;
  if (boxA && boxB) return BoxesOverlap(a, b);
  if (boxA || boxB) {
    const WorldShape& box = boxA ? a : b;
    const WorldShape& round = boxA ? b : a;
    float r2 = round.radius * round.radius;
    if (round.type == ColliderShape::Sphere) return SqrDistancePointBox(box, round.center) <= r2;
    return SegmentNearBox(box, round.segmentA, round.segmentB, round.radius);
  }
  float reach = a.radius + b.radius;
  if (a.type == ColliderShape::Sphere && b.type == ColliderShape::Sphere) {
    Vec3 d = a.center - b.center;
    return glm::dot(d, d) <= reach * reach;
  }
  Vec3 a0, a1, b0, b1;
  AsSegment(a, a0, a1);
  AsSegment(b, b0, b1);
  return SqrDistanceSegmentSegment(a0, a1, b0, b1) <= reach * reach;
}

Vec3 ClosestPointOnShape(const WorldShape& s, const Vec3& p) {
  if (s.type == ColliderShape::Box) {
    Vec3 local = ToBoxLocal(s, p);
    Vec3 clamped = glm::clamp(local, -s.halfExtents, s.halfExtents);
    // Handing back p itself, not a point rebuilt from local coordinates, avoids rounding, so
    // callers can compare the result with p to see whether it was inside.
    if (clamped == local) return p;
    return s.center + s.axes[0] * clamped.x + s.axes[1] * clamped.y + s.axes[2] * clamped.z;
  }
  Vec3 core = s.type == ColliderShape::Capsule ? ClosestPointOnSegment(s.segmentA, s.segmentB, p) : s.center;
  Vec3 d = p - core;
  float len2 = glm::dot(d, d);
  // This also catches a point exactly on the core, so the division below has a length above zero.
  if (len2 <= s.radius * s.radius) return p;
  return core + d * (s.radius / std::sqrt(len2));
}

}  // namespace engine
