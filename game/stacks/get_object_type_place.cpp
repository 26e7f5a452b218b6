/*
 * Replaces the base's transfer with one that filters by kind and adds a sound; the timer and zone
 * checks stay inherited.
 */
#include "game/stacks/get_object_type_place.hpp"

#include <vector>

#include "engine/reflect/registry.hpp"
#include "engine/scene/transform.hpp"
#include "game/core/park_context.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(GetObjectTypePlace);

void GetObjectTypePlace::Describe(engine::Fields& f) {
  GetObjectPlace::Describe(f);
  f("type", type);
}

void GetObjectTypePlace::Get(SortSlot* stack) {
  if (!stack || !sortSlot || sortSlot->ObjectCount() >= slotMax) return;
  // Looked up before anything moves: without a match the stack stays untouched and no sound plays.
  SortObject* item = ObjectType::EndObjectOfType(stack, type);
  if (!item) return;
  stack->RemoveObject(item);
  sortSlot->AddObject(item);
  // Without a park context the hand-over still stands, only silently.
  if (ParkContext* park = ParkContext::Of(*this)) park->PlayGetObject(transform()->position());
}

}  // namespace park
