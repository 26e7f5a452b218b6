#pragma once
// The parts game tests build small parks from, made the way the park's templates make them.
#include <string>

#include "engine/engine.hpp"
#include "engine/physics/collider.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park_parts {

// A stack of `columns` side by side, 0.5 apart, under `parent` (in the world when null).
inline park::SortSlot* MakeStack(engine::Scene& scene, engine::Transform* parent, int columns = 1,
                                 const std::string& name = "Stack") {
  engine::SceneObject* root = scene.CreateObject(name, parent);
  auto* slot = root->AddComponent<park::SortSlot>();
  for (int i = 0; i < columns; ++i) {
    engine::SceneObject* column = scene.CreateObject("Column" + std::to_string(i), &root->transform());
    column->transform().SetLocalPosition(engine::Vec3(0.5f * static_cast<float>(i), 0, 0));
    slot->sortManagers.emplace_back(column->AddComponent<park::SortManager>());
  }
  return slot;
}

// A character at `at`: a body with a standing capsule that the zones see, and an empty carried
// stack of one column holding up to `capacity` items.
inline park::Character* MakeCharacter(engine::Scene& scene, const std::string& name, engine::Vec3 at,
                                      int capacity = 30) {
  engine::SceneObject* obj = scene.CreateObject(name);
  obj->transform().SetPosition(at);
  obj->AddComponent<engine::Body>();
  auto* capsule = obj->AddComponent<engine::CapsuleCollider>();
  capsule->radius = 0.3f;
  capsule->height = 1.8f;
  capsule->center = engine::Vec3(0, 0.9f, 0);
  auto* character = obj->AddComponent<park::Character>();
  character->sortSlot = MakeStack(scene, &obj->transform());
  character->objectCountMax = capacity;
  return character;
}

}  // namespace park_parts
