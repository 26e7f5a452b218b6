/*
 * When the zone timer reports a period, a character standing still has one item picked by the
 * virtual Get and passed to Throw, which unstacks it and sends it to its end.
 */
#include "game/stacks/destroy_sort_object.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

JP_REGISTER_COMPONENT(DestroySortObject);

void DestroySortObject::Describe(engine::Fields& f) {
  f("timeRate", timeRate);
  f("point", point);
  f("timeCount", timeCount);
}

void DestroySortObject::OnZoneStay(engine::Collider& other) {
  if (!ZoneTimerStep()) return;
  Character* character = CharacterOn(other);
  if (character && IsStandingStill(*character)) Get(character->sortSlot.Get());
}

void DestroySortObject::Get(SortSlot* stack) {
  if (!stack) return;
  Throw(stack, stack->EndObject());
}

void DestroySortObject::Throw(SortSlot* stack, SortObject* item) {
  if (!item) return;
  // Unstacked first, so the next EndObject cannot pick an item already in flight.
  stack->RemoveObject(item);
  if (engine::SceneObject* target = point.Get()) item->MoveToWorldPosition(target, kThrowTime);
  // Scheduled even when point is unset, since the item no longer belongs to a stack.
  if (engine::Scene* s = scene()) s->Destroy(item->sceneObject(), kThrowTime);
}

}  // namespace park
