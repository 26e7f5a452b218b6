/*
 * Fills a character's stack with copies of a bill template when the component starts. OnStart
 * settles which character is meant before calling Gen, which checks everything it needs and then
 * makes and stacks the bills one by one. Each further call of Gen adds another `count` bills.
 */
#include "game/production/gen_money.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(GenMoney);

void GenMoney::Describe(engine::Fields& f) {
  f("moneyPrefab", moneyPrefab);
  f("count", count);
  f("character", character);
}

void GenMoney::OnStart() {
  // A character that is already set wins over the lookup.
  if (!character) character = GetComponent<Character>();
  Gen();
}

void GenMoney::Gen() {
  Character* owner = character.Get();
  engine::SceneObject* prefab = moneyPrefab.Get();
  engine::Scene* s = scene();
  if (!owner || !owner->sortSlot || !prefab || !s) {
    engine::Log::Warning("[GenMoney] " + sceneObject()->Path() + " has no character stack or bill template");
    return;
  }
  SortSlot* stack = owner->sortSlot.Get();
  const engine::Vec3 at = owner->transform()->position();
  for (std::int32_t i = 0; i < count; ++i) {
    engine::SceneObject* bill = s->Instantiate(*prefab, at, engine::QuatIdentity());
    SortObject* item = bill ? bill->GetComponent<SortObject>() : nullptr;
    if (!item) {
      engine::Log::Error("[GenMoney] The bill template " + prefab->name + " is not a stack item");
      // The copy is already in the scene, so it is removed before giving up; further copies of the
      // same template would fail alike.
      if (bill) s->Destroy(bill);
      return;
    }
    stack->AddObjectNotEffect(item);
  }
}

}  // namespace park
