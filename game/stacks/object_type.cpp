#include "game/stacks/object_type.hpp"

#include <typeinfo>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(ObjectType);

void ObjectType::Describe(engine::Fields& f) { f("ingredientType", ingredientType); }

// The class is final, so comparing the exact type finds what a cast would, without the cast's
// walk over the bases of every other component of the item.
bool ObjectType::IsOfType(const SortObject* item, IngredientType type) {
  const engine::SceneObject* object = item ? item->sceneObject() : nullptr;
  if (!object) return false;
  for (const auto& c : object->components()) {
    const engine::Component& component = *c;
    if (component.IsAlive() && typeid(component) == typeid(ObjectType))
      return static_cast<const ObjectType&>(component).ingredientType == type;
  }
  return false;
}

int ObjectType::CountOfType(const SortSlot* stack, IngredientType type) {
  if (!stack) return 0;
  int n = 0;
  for (const auto& column : stack->sortManagers) {
    if (!column) continue;
    for (const auto& item : column->sortObjects)
      if (IsOfType(item.Get(), type)) n++;
  }
  return n;
}

SortObject* ObjectType::EndObjectOfType(const SortSlot* stack, IngredientType type) {
  if (!stack) return nullptr;
  return stack->EndObject([type](const SortObject& item) { return IsOfType(&item, type); });
}

}  // namespace park
