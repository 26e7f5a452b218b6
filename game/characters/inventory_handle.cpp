// The machine employee's hand-out of leftovers, BotMachineMover.InventoryHandle.
#include "game/characters/inventory_handle.hpp"

#include "engine/scene/scene_object.hpp"
#include "game/characters/bot_machine_mover.hpp"
#include "game/production/chip_machine.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

engine::Routine BotMachineMover::InventoryHandle() {
  const Character* self = character.Get();
  if (!self || !self->sortSlot || self->sortSlot->ObjectCount() == 0) co_return;

  for (IngredientType type : kInventoryOrder) {
    if (IngredientCount(type) == 0 || !ChipMachineEmptyWithType(type)) continue;
    engine::Ref<ChipMachine> machine = ChipMachineEmptyWithType(type);
    if (!machine || machine->IngredientDatas().empty()) continue;
    MoveTo(ServingSpot(*machine), 0);
    // The machine's list is read anew at every test: a new game replaces it. The condition owns
    // its Ref, so it waits in a named awaiter (see engine::Until).
    engine::Until handedOver([this, machine, type] {
      const ChipMachine* m = machine.Get();
      if (WalkGaveUp() || IngredientCount(type) == 0 || !m || m->IngredientDatas().empty()) return true;
      for (const auto& need : m->IngredientDatas())
        if (need && need->ingredientType == type) return false;
      return true;
    });
    co_await handedOver;
    if (GaveUpWalk()) co_return;  // it could not get there: the work routine picks anew
    // Starting over from the first type keeps delivering until nothing carried is needed.
    co_await InventoryHandle();
  }
}

}  // namespace park
