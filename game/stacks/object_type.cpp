#include "game/stacks/object_type.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/sort_object.hpp"

namespace park {

JP_REGISTER_COMPONENT(ObjectType);

void ObjectType::Describe(engine::Fields& f) { f("ingredientType", ingredientType); }

bool ObjectType::IsOfType(const SortObject* item, IngredientType type) {
  if (!item) return false;
  const ObjectType* mark = item->GetComponent<ObjectType>();
  return mark && mark->ingredientType == type;
}

}  // namespace park
