#pragma once
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class SceneObject;
}

namespace park {

// On a visitor model: shows one of its hat variants, chosen at random when the model first
// wakes. A model without hats shows none.
class RandomHat : public engine::Component {
  JP_COMPONENT(RandomHat)
 public:
  std::vector<engine::Ref<engine::SceneObject>> hats;

  void Describe(engine::Fields& f) override;
  void OnWake() override;

  // Hides every hat, then shows one at random; returns its index, -1 when there are none.
  int Choose();
};

}  // namespace park
