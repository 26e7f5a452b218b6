#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class WorldLabel;
}

namespace park {

class Character;

// "MAX" over a character whose stack is full.
class ObjectMaxView : public engine::Component {
  JP_COMPONENT(ObjectMaxView)
 public:
  static constexpr const char* kMaxText = "MAX";

  engine::Ref<Character> character;
  engine::Ref<engine::WorldLabel> text;

  void Describe(engine::Fields& f) override;
  void OnFrame() override;
};

}  // namespace park
