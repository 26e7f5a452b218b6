#pragma once
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Transform;
}

namespace park {

// The bin's lid: it opens when any body enters the bin's zone and closes when any body leaves
// (the first to leave closes it; nobody counts who is still inside).
class TrashAnimation : public engine::Component {
  JP_COMPONENT(TrashAnimation)
 public:
  static constexpr float kMoveTime = 0.3f;

  // The lid.
  engine::Ref<engine::Transform> ani;
  // The lid's local position while the bin is entered.
  engine::Vec3 target{0, 0, 0};
  // The lid's local position when the component starts.
  engine::Vec3 firstPos{0, 0, 0};

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnZoneEnter(engine::Collider& other) override;
  void OnZoneExit(engine::Collider& other) override;
};

}  // namespace park
