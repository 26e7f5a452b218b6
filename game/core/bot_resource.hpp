#pragma once
#include "engine/core/object.hpp"
#include "engine/reflect/fields.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/core/bot_type.hpp"

namespace park {

// The whole employee of one kind (body, mover and stack), as a template.
struct BotResource {
  BotType type = BotType::Machine;
  engine::Ref<engine::SceneObject> model;

  void Describe(engine::Fields& f) {
    f("type", type);
    f("model", model);
  }
};

}  // namespace park
