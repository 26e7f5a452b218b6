#pragma once
#include <cstdint>

#include "engine/core/object.hpp"
#include "engine/reflect/fields.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

// A character body by kind.
struct CharacterData {
  enum class Type : std::int32_t { Player = 0, Customer = 1, Bot = 2 };

  Type type = Type::Player;
  engine::Ref<engine::SceneObject> model;  // template of the body

  void Describe(engine::Fields& f) {
    f("type", type);
    f("model", model);
  }
};

}  // namespace park
