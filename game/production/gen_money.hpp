#pragma once
#include <cstdint>

#include "engine/scene/component.hpp"

namespace engine {
class SceneObject;
}

namespace park {

class Character;

// A visitor's wallet: fills the character's stack with money bills, placed at once. A machine
// writes their value when it takes them.
class GenMoney : public engine::Component {
  JP_COMPONENT(GenMoney)
 public:
  // The bill template: a stack item with a money value.
  engine::Ref<engine::SceneObject> moneyPrefab;
  // Bills per wallet.
  std::int32_t count = 6;
  // Whose stack receives the bills; the character on the same object when unset.
  engine::Ref<Character> character;

  void Describe(engine::Fields& f) override;
  void OnStart() override;

  void Gen();
};

}  // namespace park
