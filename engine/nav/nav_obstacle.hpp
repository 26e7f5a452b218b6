#pragma once
#include "engine/scene/component.hpp"

namespace engine {

class NavWorld;

// A box footprint that walkers go around while its object is active (a station body, the cover
// of a closed area). The box is local to the object (its rotation about the vertical and its
// scale apply) and follows the object when it moves or grows.
class NavObstacle : public Component {
  JP_COMPONENT(NavObstacle)
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};

  void Describe(Fields& f) override {
    f("center", center);
    f("size", size);
  }
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class NavWorld;
  NavWorld* world_ = nullptr;  // set while enabled; the world outlives every scene component
};

}  // namespace engine
