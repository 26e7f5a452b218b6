/*
 * Moves items one at a time between two stacks: the zone callback checks the timer and the
 * capacity, then the virtual Get makes the transfer, so a subclass can change which item is taken.
 */
#include "game/stacks/get_object_place.hpp"

#include "engine/reflect/registry.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

JP_REGISTER_COMPONENT(GetObjectPlace);

void GetObjectPlace::Describe(engine::Fields& f) {
  f("sortSlot", sortSlot);
  f("slotMax", slotMax);
  f("timeRate", timeRate);
  f("timeCount", timeCount);
}

void GetObjectPlace::OnZoneStay(engine::Collider& other) {
  if (!ZoneTimerStep()) return;
  // A full intake takes nothing, whoever stands in it: the character is not looked up.
  if (!sortSlot || IsMax()) return;
  if (Character* character = CharacterOn(other)) Get(character->sortSlot.Get());
}

// False without a stack, so callers test sortSlot separately.
bool GetObjectPlace::IsMax() const { return sortSlot && sortSlot->ObjectCount() >= slotMax; }

void GetObjectPlace::Get(SortSlot* stack) {
  if (!stack || !sortSlot || IsMax()) return;
  SortObject* item = stack->EndObject();
  if (!item) return;
  // Leaves the old stack before joining the new one, so both never list it at once.
  stack->RemoveObject(item);
  sortSlot->AddObject(item);
}

}  // namespace park
