/*
 * Keeps the supply stack filled through an endless routine that starts when the component is
 * enabled. Refill wakes every timeGenBox seconds, compares the stack's item count with its number
 * of sortManagers and has GenObject add one box while there are fewer.
 */
#include "game/production/box_factory.hpp"

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(BoxFactory);

void BoxFactory::Describe(engine::Fields& f) {
  PlaceFactory::Describe(f);
  f("factoryObject", factoryObject);
  f("timeGenBox", timeGenBox);
}

// Routines end when the object is switched off; the supply point refills again once it is
// back on.
void BoxFactory::OnEnabled() {
  PlaceFactory::OnEnabled();
  // A second loop beside a running one would double the refill rate, so a new one starts only when
  // none is running.
  if (!refill_ || !scene()->routines().IsRunning(refill_)) refill_ = StartRoutine(Refill());
}

engine::Routine BoxFactory::Refill() {
  for (;;) {
    co_await engine::Seconds(timeGenBox);
    SortSlot* supply = sortSlot.Get();
    // One box per check at most: an empty stack with 4 sortManagers is full after 4 checks, 2
    // seconds at the default period.
    if (supply && supply->ObjectCount() < static_cast<int>(supply->sortManagers.size())) GenObject(1);
  }
}

void BoxFactory::GenObject(std::int32_t count) {
  SortSlot* supply = sortSlot.Get();
  engine::SceneObject* templ = factoryObject.Get();
  if (!supply || !templ) {
    // Refill would otherwise repeat this warning at each check.
    if (!warned_) {
      warned_ = true;
      engine::Log::Warning("[BoxFactory] " + sceneObject()->Path() +
                           (supply ? " has no box template" : " has no stack") + ": no boxes are made");
    }
    return;
  }
  const engine::Transform& at = supply->sceneObject()->transform();
  for (std::int32_t i = 0; i < count; ++i) {
    engine::SceneObject* box = scene()->Instantiate(*templ, at.position(), at.rotation());
    if (!box) return;
    SortObject* item = box->GetComponent<SortObject>();
    if (!item) {
      engine::Log::Error("[BoxFactory] The box template " + templ->name + " is not a stack item");
      scene()->Destroy(box);
      // The new object never reached the stack, so nothing else would remove it from the scene.
      return;
    }
    supply->AddObjectNotEffect(item);
  }
}

}  // namespace park
