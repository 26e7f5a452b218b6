/*
 * Prices a machine pad from its resource's level table, and picks the machine pads out of the
 * game's list of all pads.
 */
#include "game/economy/slot_machine_view.hpp"

#include "engine/reflect/registry.hpp"
#include "game/core/game.hpp"
#include "game/core/machine_resource.hpp"

namespace park {

JP_REGISTER_COMPONENT(SlotMachineView);

std::vector<SlotMachineView*> SlotMachineViews() {
  std::vector<SlotMachineView*> out;
  Game* game = Game::Instance();
  if (!game) return out;
  // The cast gives null both for an empty reference and for another kind of pad, so either is
  // skipped. The result holds plain pointers that do not keep the pads alive.
  for (const auto& view : game->slotViews)
    if (auto* pad = dynamic_cast<SlotMachineView*>(view.Get())) out.push_back(pad);
  return out;
}

MachineResource* SlotMachineView::Resource() const { return dynamic_cast<MachineResource*>(slotResource()); }

SecuredDouble SlotMachineView::CostMax() {
  MachineResource* resource = Resource();
  const int index = LevelIndex(resource ? resource->levelDatas.size() : 0);
  // Index -1 also covers a missing resource, which is passed on as a table of 0 entries.
  if (index < 0) return SecuredDouble(0.0);
  return resource->levelDatas[static_cast<std::size_t>(index)].cost.Round();
}

bool SlotMachineView::IsMaxLevel() {
  MachineResource* resource = Resource();
  const int count = resource ? static_cast<int>(resource->levelDatas.size()) : 0;
  // With 10 entries level 9 is the top; without a table every level from 0 up is.
  return slotData().level >= count - 1;
}

}  // namespace park
