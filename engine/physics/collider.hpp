#pragma once
#include "engine/scene/component.hpp"

namespace engine {

class Body;

enum class ColliderShape { Box = 0, Sphere = 1, Capsule = 2 };

// A box, sphere or capsule on its object: a solid collider or, with isTrigger, a zone.
// Centre, size and radius are local to the object and may change at run time.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};
  // Navigation: walkable floor, or a footprint that walkers go around.
  bool navWalkable = false;
  bool navObstacle = false;

  virtual ColliderShape shape() const = 0;
  // The Body on this object or the nearest parent, or null.
  Body* attachedBody() const;

  void Describe(Fields& f) override {
    f("isTrigger", isTrigger);
    f("center", center);
    f("navWalkable", navWalkable);
    f("navObstacle", navObstacle);
  }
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
};

class SphereCollider : public Collider {
  JP_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;
  ColliderShape shape() const override { return ColliderShape::Sphere; }
  void Describe(Fields& f) override {
    Collider::Describe(f);
    f("radius", radius);
  }
};

// Axis 0 = X, 1 = Y, 2 = Z.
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
};

// Marks an object that moves (characters, items): zone events need a body on one side.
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
};

}  // namespace engine
