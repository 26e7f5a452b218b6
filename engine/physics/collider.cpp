/*
 * Turns box, sphere and capsule colliders into world-space shapes for physics, and enters them and
 * bodies in the physics world while they are enabled. Shape queries go through KeptShape, which
 * returns the cached shape while pose, centre and sizes hold, and otherwise has the collider's own
 * lambda make a new one and KeepShape record its inputs. The cache fields are written from const
 * methods, so asking for a shape can change the collider's state.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/app.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

namespace {

// World-space pose of a collider. PlacementOf gives a scale without negative parts, so mirrored
// objects still get positive extents.
struct Placement {
  Vec3 center;
  Quat rotation;
  Vec3 scale;
};

// A collider without an object (detached, in a test) sits at the origin, unscaled.
// `turn`, where given, is the root's PoseTurnOf(c.center).
Placement PlacementOf(const Collider& c, const Transform::PoseTurn* turn = nullptr) {
  const Transform* t = c.transform();
  if (!t) return {c.center, QuatIdentity(), Vec3(1)};
  // A root's world rotation and scale are its local ones.
  if (!t->parent())
    return {turn ? t->TransformPointFromPose(c.center, *turn) : t->TransformPointFromPose(c.center), t->localRotation(),
            glm::abs(t->localScale())};
  return {t->TransformPoint(c.center), t->rotation(), glm::abs(t->lossyScale())};
}

}  // namespace

// ---- Collider --------------------------------------------------------------------------------

Body* Collider::attachedBody() const {
  // Two levels of pointer tell two cases apart: a null `kept` means the world holds no answer and
  // the parents are searched, while a kept null body is an answer in itself.
  if (world_)
    if (Body* const* kept = world_->KeptBody(slot_)) return *kept;
  return FindAttachedBody();
}

// Searches from the collider's own object up to the root, so the nearest live, enabled Body wins;
// null when there is none.
Body* Collider::FindAttachedBody() const {
  for (const Transform* t = transform(); t; t = t->parent())
    for (auto& comp : t->sceneObject()->components())
      if (comp->IsAlive() && comp->enabled())
        if (auto* body = dynamic_cast<Body*>(comp.get())) return body;
  return nullptr;
}

int Collider::layer() const { return sceneObject() ? sceneObject()->layer : 0; }

Vec3 Collider::ClosestPoint(const Vec3& point) const { return ClosestPointOnShape(worldShape(), point); }

bool Collider::Overlaps(const Collider& other) const { return ShapesOverlap(worldShape(), other.worldShape()); }

void Collider::OnEnabled() {
  if (!world_) App::Current().physics().AddCollider(*this);
}

void Collider::OnDisabled() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::OnDestroyed() {
  if (world_) world_->RemoveCollider(*this);
}

namespace {
// Shared by all colliders, so no two kept shapes get the same stamp; the first one given out is 1.
std::uint64_t g_shapeStamps = 0;

template <class A, class B>
bool SameBits(const A& a, const B& b) {
  // Bitwise comparison: an unchanged NaN counts as equal and does not force a rebuild, while 0 and
  // -0 count as different.
  static_assert(sizeof(A) == sizeof(B));
  return std::memcmp(&a, &b, sizeof(A)) == 0;
}
}  // namespace

// Inlined into each shape's KeptWorldShape: every physics step asks every collider.
template <class Make, class Moved>
[[gnu::always_inline]] inline const WorldShape& Collider::KeptShape(const Vec4& sizes, Make&& make,
                                                                    Moved&& moved) const {
  const Transform* t = transform();
  if (t && SameBits(center, shapeCenter_) && SameBits(sizes, shapeSizes_)) {
    // Every pose write above or on the object moves the version, so the pose is the one the
    // shape was made from: no field of it needs comparing.
    if (t->PoseVersion() == shapeVersion_) return shape_;
    // The version moved, but a root with the same rotation and scale can only have been shifted,
    // which may be cheaper to handle than a rebuild.
    if (!t->parent() && shapeOfRoot_ && SameBits(t->localRotation(), shapeRotation_) &&
               SameBits(t->localScale(), shapeScale_)) {
      // The shape is untouched here, so its stamp stays as well.
      if (SameBits(t->localPosition(), shapePosition_)) return shape_;
      // `moved` may decline by returning false; the shape is then made from scratch below.
      if (moved(t->localPosition(), shape_)) {
        KeepShape(sizes);
        return shape_;
      }
    }
  }
  shape_ = make();
  KeepShape(sizes);
  return shape_;
}

void Collider::KeepShape(const Vec4& sizes) const {
  const Transform* t = transform();
  shapeStamp_ = ++g_shapeStamps;
  shapeVersion_ = t ? t->PoseVersion() : 0;
  shapeOfRoot_ = t && !t->parent();
  // The three pose fields are meaningful only while shapeOfRoot_ is true, and KeptShape checks
  // that flag before comparing them.
  if (shapeOfRoot_) {
    shapePosition_ = t->localPosition();
    shapeRotation_ = t->localRotation();
    shapeScale_ = t->localScale();
  }
  shapeCenter_ = center;
  shapeSizes_ = sizes;
}

const WorldShape& BoxCollider::KeptWorldShape() const {
  return KeptShape(Vec4(size, 0), [this] {
    Placement p = PlacementOf(*this);
    // Half extents: size (2, 4, 1) under scale (1, -0.5, 3) gives (1, 1, 1.5).
    return WorldShape::Box(p.center, p.rotation, glm::abs(size * p.scale) * 0.5f);
  });
}

const WorldShape& SphereCollider::KeptWorldShape() const {
  return KeptShape(Vec4(radius, 0, 0, 0), [this] {
    Placement p = PlacementOf(*this);
    // A sphere can't stretch, so the largest axis scale counts: radius 0.5 under scale (1, 2, 3)
    // gives 1.5.
    float s = std::max({p.scale.x, p.scale.y, p.scale.z});
    return WorldShape::Sphere(p.center, std::abs(radius) * s);
  });
}

const WorldShape& CapsuleCollider::KeptWorldShape() const {
  const Vec4 sizes(radius, height, static_cast<float>(direction), 0);
  const Transform* t = transform();
  const auto moved = [this](const Vec3& position, WorldShape& shape) {
    Vec3 mid;
    // Without a kept segment the half vector and radius belong to no current root pose, so the
    // shortcut is refused.
    if (!segmentKept_ || !Transform::PoseMove(segmentTurn_, position, mid)) return false;
    shape = WorldShape::Capsule(mid - segmentHalf_, mid + segmentHalf_, segmentRadius_);
    return true;
  };
  return KeptShape(sizes, [this, t] {
    // A root's segment is kept by its turn, which placing its centre needs as well.
    segmentKept_ = t && !t->parent();
    if (segmentKept_) segmentTurn_ = t->PoseTurnOf(center);
    Placement p = PlacementOf(*this, segmentKept_ ? &segmentTurn_ : nullptr);
    // A direction outside 0 to 2 falls back to the y axis.
    int axis = direction >= 0 && direction <= 2 ? direction : 1;
    float across = std::max(p.scale[(axis + 1) % 3], p.scale[(axis + 2) % 3]);
    float r = std::abs(radius) * across;
    // The height includes both caps: height 2 and radius 0.5, unscaled, leave a half segment of
    // 0.5. A height below twice the radius clamps to 0, which makes the capsule a sphere.
    float half = std::max(0.0f, std::abs(height) * p.scale[axis] * 0.5f - r);
    Vec3 localAxis(0);
    localAxis[axis] = 1;
    Vec3 dir = p.rotation * localAxis;
    if (segmentKept_) {
      segmentHalf_ = dir * half;
      segmentRadius_ = r;
    }
    return WorldShape::Capsule(p.center - dir * half, p.center + dir * half, r);
  }, moved);
}

// ---- Body ------------------------------------------------------------------------------------

void Body::OnEnabled() {
  // A set world_ means the body is already registered, so enabling it again adds nothing.
  if (!world_) App::Current().physics().AddBody(*this);
}

void Body::OnDisabled() {
  if (world_) world_->RemoveBody(*this);
}

void Body::OnDestroyed() {
  if (world_) world_->RemoveBody(*this);
}

JP_REGISTER_COMPONENT(BoxCollider);
JP_REGISTER_COMPONENT(SphereCollider);
JP_REGISTER_COMPONENT(CapsuleCollider);
JP_REGISTER_COMPONENT(Body);

}  // namespace engine
