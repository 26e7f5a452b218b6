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
// walk over the bases of every other component of the item. Stations ask many times a frame,
// about the same items: the answer is kept until the item's tree changes.
const ObjectType* ObjectType::MarkOf(const SortObject& item) {
  const engine::SceneObject* object = item.sceneObject();
  if (!object) return nullptr;
  const std::uint64_t version = object->TreeVersion();
  if (item.markKnown_ && item.markVersion_ == version) return item.mark_.Get();
  ObjectType* mark = nullptr;
  for (const auto& c : object->components()) {
    engine::Component* component = c.get();
    if (component->IsAlive() && typeid(*component) == typeid(ObjectType)) {
      mark = static_cast<ObjectType*>(component);
      break;
    }
  }
  item.mark_ = mark;
  item.markVersion_ = version;
  item.markKnown_ = true;
  return mark;
}

bool ObjectType::IsOfType(const SortObject* item, IngredientType type) {
  const ObjectType* mark = item ? MarkOf(*item) : nullptr;
  return mark && mark->ingredientType == type;
}

int ObjectType::CountOfType(const SortSlot* stack, IngredientType type) {
  if (!stack) return 0;
  int n = 0;
  for (const auto& column : stack->sortManagers)
    if (const SortManager* c = column.Get()) n += c->CountOfType(type);
  return n;
}

// Stations ask every few frames whether a visitor or employee carries what they take, and most
// carry none of it: the kept marks rule that out before the highest-first walk.
SortObject* ObjectType::EndObjectOfType(const SortSlot* stack, IngredientType type) {
  if (!stack || CountOfType(stack, type) == 0) return nullptr;
  return stack->EndObject([type](const SortObject& item) { return IsOfType(&item, type); });
}

}  // namespace park
