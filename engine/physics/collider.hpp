#pragma once
#include <cstdint>

#include "engine/physics/overlap.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

class Body;
class PhysicsWorld;

// A box, sphere or capsule on its object: a solid collider or, with isTrigger, a zone.
// Centre, size and radius are local to the object (scaled and turned with it) and may change at
// run time. Only an active, enabled collider takes part; switching it off with SetEnabled(false),
// deactivating or destroying its object ends its overlaps at once (the other side gets its exit).
// Types deriving from a collider that override OnEnabled, OnDisabled or OnDestroyed must call
// the base version.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};
  // Navigation: walkable floor, or a footprint that walkers go around.
  bool navWalkable = false;
  bool navObstacle = false;

  virtual ColliderShape shape() const = 0;
  // The shape where the object stands now (world position, rotation and lossy scale).
  WorldShape worldShape() const { return KeptWorldShape(); }
  // World-space axis-aligned box around the shape.
  Bounds bounds() const { return worldShape().bounds; }
  // The point of this collider nearest to `point`; `point` itself when it lies inside.
  Vec3 ClosestPoint(const Vec3& point) const;
  bool Overlaps(const Collider& other) const;
  bool ContainsPoint(const Vec3& point) const { return ClosestPoint(point) == point; }

  // The enabled Body on this object or the nearest parent that has one, or null. Zone callbacks
  // ask it of every collider they meet: the one the physics step found is answered while no
  // transform changed parent and no body came or went since.
  Body* attachedBody() const;
  int layer() const;

  void Describe(Fields& f) override {
    f("isTrigger", isTrigger);
    f("center", center);
    f("navWalkable", navWalkable);
    f("navObstacle", navObstacle);
  }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 protected:
  // The world shape is worked out again only when the object's world pose, the centre or the
  // shape's own sizes (`sizes`) changed: most colliders of a park stand still, and every
  // physics step asks for every shape.
  // `moved(position, shape)` may work out the shape of a root that only moved, into `shape`,
  // returning false where it cannot.
  template <class Make, class Moved>
  const WorldShape& KeptShape(const Vec4& sizes, Make&& make, Moved&& moved) const;
  template <class Make>
  const WorldShape& KeptShape(const Vec4& sizes, Make&& make) const {
    return KeptShape(sizes, make, [](const Vec3&, WorldShape&) { return false; });
  }
  // worldShape() without a copy; the reference holds until the shape is asked for again.
  virtual const WorldShape& KeptWorldShape() const = 0;

 private:
  // Notes what the shape just worked out was made from.
  void KeepShape(const Vec4& sizes) const;
  // attachedBody() by walking the components of the object and its parents.
  Body* FindAttachedBody() const;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;
  mutable WorldShape shape_;
  mutable std::uint64_t shapeVersion_ = 0;  // the transform's PoseVersion when worked out; 0: none
  // A root's world pose is its local pose, which is kept instead: walkers move every step and
  // their matrix is not worked out for the shape.
  mutable bool shapeOfRoot_ = false;
  mutable Vec3 shapePosition_{0};
  mutable Quat shapeRotation_{1, 0, 0, 0};
  mutable Vec3 shapeScale_{1};
  mutable Vec3 shapeCenter_{0};
  mutable Vec4 shapeSizes_{0};
  // Drawn from one series for all colliders each time a shape is worked out, so a copy of the
  // shape known by its stamp is still that collider's shape while the stamps match.
  mutable std::uint64_t shapeStamp_ = 0;
};

class BoxCollider : public Collider {
  JP_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};
  ColliderShape shape() const override { return ColliderShape::Box; }

  void Describe(Fields& f) override {
    Collider::Describe(f);
    f("size", size);
  }

 protected:
  const WorldShape& KeptWorldShape() const override;
};

// The radius scales with the largest axis of the object's lossy scale.
class SphereCollider : public Collider {
  JP_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::Sphere; }

  void Describe(Fields& f) override {
    Collider::Describe(f);
    f("radius", radius);
  }

 protected:
  const WorldShape& KeptWorldShape() const override;
};

// Axis 0 = X, 1 = Y, 2 = Z (any other value is read as Y). `height` is the whole length, caps
// included; the height scales with the scale along the axis, the radius with the larger of the
// other two.
class CapsuleCollider : public Collider {
  JP_COMPONENT(CapsuleCollider)
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  ColliderShape shape() const override { return ColliderShape::Capsule; }

  void Describe(Fields& f) override {
    Collider::Describe(f);
    f("radius", radius);
    f("height", height);
    f("direction", direction);
  }

 protected:
  const WorldShape& KeptWorldShape() const override;

 private:
  // A walker is a root that moves far more often than it turns: while its rotation, scale and
  // sizes stay, its segment is the kept turn of its centre and half-segment moved to where it
  // stands.
  mutable bool segmentKept_ = false;
  mutable Transform::PoseTurn segmentTurn_;
  mutable Vec3 segmentHalf_{0};
  mutable float segmentRadius_ = 0;
};

// Marks an object that moves (characters, items): zone events need a body on one side, and every
// collider on the body's object and its children belongs to it (they never meet each other, and
// a zone counts the body once however many of its colliders are inside).
// A kinematic body is moved only by code. A non-kinematic one is carried by its velocity each
// physics step, and gravity adds to that velocity when useGravity is set; nothing stops it, as
// solids report contacts without pushing back. Switching a body off or destroying it ends its
// overlaps at once, like a collider; derived types overriding its hooks must call the base.
class Body : public Component {
  JP_COMPONENT(Body)
 public:
  bool isKinematic = true;
  bool useGravity = false;
  Vec3 velocity{0, 0, 0};
  void Describe(Fields& f) override {
    f("isKinematic", isKinematic);
    f("useGravity", useGravity);
    f("velocity", velocity);
  }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;
};

}  // namespace engine
