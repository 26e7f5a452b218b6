#pragma once
#include <cstdint>

#include "engine/scene/component.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

class SortSlot;

// An intake: while a character stays in the zone it takes the character's top item into the
// station's stack, one per period, up to the station's capacity. A factory's box input is one.
class GetObjectPlace : public engine::Component, public ZoneTimer {
  JP_COMPONENT(GetObjectPlace)
 public:
  // The station's own stack.
  engine::Ref<SortSlot> sortSlot;
  // Capacity of the station's stack; a factory sets it from its level.
  std::int32_t slotMax = 50;

  void Describe(engine::Fields& f) override;
  void OnZoneStay(engine::Collider& other) override;

  // The station's stack holds at least slotMax items.
  bool IsMax() const;
  // One hand-over from the character's stack; nothing while the station's stack is full (the
  // zone does not call it then).
  virtual void Get(SortSlot* stack);
};

}  // namespace park
