/*
 * Prices a factory pad from its resource's level table: the current level picks the entry, and its
 * rounded cost is the price of the next purchase.
 */
#include "game/economy/slot_factory_view.hpp"

#include "engine/reflect/registry.hpp"
#include "game/core/factory_resource.hpp"

namespace park {

JP_REGISTER_COMPONENT(SlotFactoryView);

FactoryResource* SlotFactoryView::Resource() const { return dynamic_cast<FactoryResource*>(slotResource()); }

SecuredDouble SlotFactoryView::CostMax() {
  FactoryResource* resource = Resource();
  const int index = LevelIndex(resource ? resource->levelDatas.size() : 0);
  // A missing resource counts as an empty table, so past this line resource is not null.
  if (index < 0) return SecuredDouble(0.0);
  return resource->levelDatas[static_cast<std::size_t>(index)].cost.Round();
}

bool SlotFactoryView::IsMaxLevel() {
  FactoryResource* resource = Resource();
  const int count = resource ? static_cast<int>(resource->levelDatas.size()) : 0;
  // With 5 entries level 4 is the top; with none, count - 1 is -1 and level 0 is already the top.
  return slotData().level >= count - 1;
}

}  // namespace park
