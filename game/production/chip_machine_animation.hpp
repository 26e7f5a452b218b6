#pragma once
#include <vector>

#include "engine/core/math.hpp"
#include "game/production/machine_animation.hpp"

namespace engine {
class SceneObject;
}

namespace park {

// Reels that spin one whole turn and a lever that is pulled and springs back.
class ChipMachineAnimation : public MachineAnimation {
  JP_COMPONENT(ChipMachineAnimation)
 public:
  std::vector<engine::Ref<engine::SceneObject>> circles;  // the rotating parts
  engine::Ref<engine::SceneObject> holder;                // the lever
  engine::Vec3 rHolder{0, 0, 0};  // the lever's resting local Euler angles, taken at start

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void Trigger() override;
};

}  // namespace park
