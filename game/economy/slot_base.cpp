/*
 * Ties a station body to its pad and leaves applying the level to overrides.
 */
#include "game/economy/slot_base.hpp"

#include "engine/reflect/registry.hpp"
#include "game/economy/slot_view.hpp"

namespace park {

JP_REGISTER_COMPONENT(SlotBase);

void SlotBase::Describe(engine::Fields& f) { f("slotView", slotView); }

void SlotBase::Initialize(SlotView* view) {
  // Set before UpdateInfo, because overrides may read the level through it.
  slotView = view;
  UpdateInfo();
}

void SlotBase::UpdateInfo() {}

}  // namespace park
