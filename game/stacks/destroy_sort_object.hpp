#pragma once
#include "engine/scene/component.hpp"
#include "game/stacks/zone_timer.hpp"

namespace engine {
class SceneObject;
}

namespace park {

class SortObject;
class SortSlot;

// A trash bin: while a character stands still in the zone it throws the character's top item
// onto `point`, one per period, and destroys it when it lands. Walking through loses nothing.
class DestroySortObject : public engine::Component, public ZoneTimer {
  JP_COMPONENT(DestroySortObject)
 public:
  // Flight time of a thrown item; it is destroyed when the flight ends.
  static constexpr float kThrowTime = 0.3f;

  // Where thrown items fly to (the bin's opening).
  engine::Ref<engine::SceneObject> point;

  void Describe(engine::Fields& f) override;
  void OnZoneStay(engine::Collider& other) override;

  // One throw from the character's stack.
  virtual void Get(SortSlot* stack);

 protected:
  void Throw(SortSlot* stack, SortObject* item);
};

}  // namespace park
