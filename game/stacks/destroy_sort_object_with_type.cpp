/*
 * Changes only which item is picked: the timer, the standing-still test and the throw are
 * inherited.
 */
#include "game/stacks/destroy_sort_object_with_type.hpp"

#include <vector>

#include "engine/reflect/registry.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(DestroySortObjectWithType);

void DestroySortObjectWithType::Describe(engine::Fields& f) {
  DestroySortObject::Describe(f);
  f("type", type);
}

void DestroySortObjectWithType::Get(SortSlot* stack) {
  if (!stack) return;
  // With no item of the kind the lookup gives null, which Throw ignores.
  Throw(stack, ObjectType::EndObjectOfType(stack, type));
}

}  // namespace park
