#pragma once
#include <vector>

#include "game/production/machine_animation.hpp"

namespace engine {
class SceneObject;
}

namespace park {

// A factory at work: a press that stamps down and springs back up, and gears that turn a step,
// once for every item made. Only drawn frames play it: nothing the game reads moves.
class FactoryAnimation : public MachineAnimation {
  JP_COMPONENT(FactoryAnimation)
 public:
  engine::Ref<engine::SceneObject> press;               // moves down along its local y and back
  std::vector<engine::Ref<engine::SceneObject>> gears;  // turn about their local z
  float stroke = 0.14f;  // how far the press goes down, metres
  float pressY = 0.0f;   // the press's resting local height, taken at start

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void Trigger() override;
};

}  // namespace park
