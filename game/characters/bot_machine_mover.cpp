/*
 * Runs a machine employee as an endless coroutine: pause, wait until some machine lists a
 * requirement, fetch that kind at one factory output, deliver it, then hand out leftovers through
 * InventoryHandle. The machine queries are rebuilt and shuffled on each call, so two calls may
 * name different machines; Work therefore keeps its first pick and that requirement for the whole
 * turn. A walk given up or an absent target sends the turn back to its start, where RoutineTurn
 * decides whether a frame must pass first.
 */
#include "game/characters/bot_machine_mover.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/characters/inventory_handle.hpp"
#include "game/characters/routine_turn.hpp"
#include "game/core/game.hpp"
#include "game/economy/slot_machine_view.hpp"
#include "game/production/chip_factory.hpp"
#include "game/production/chip_machine.hpp"
#include "game/stacks/agent_path.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/character_animation.hpp"
#include "game/stacks/extension_methods.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/place_factory.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(BotMachineMover);

namespace {

// Accepts null, so the entries of ChipMachines() can be tested directly.
bool InNeed(const ChipMachine* machine) { return machine && !machine->IngredientDatas().empty(); }

bool NeedsType(const ChipMachine* machine, IngredientType type) {
  if (!machine) return false;
  for (const auto& need : machine->IngredientDatas())
    if (need && need->ingredientType == type) return true;
  return false;
}

}  // namespace

void BotMachineMover::Describe(engine::Fields& f) {
  Mover::Describe(f);
  f("Number", Number);
  f("ChipFactorysNumber", ChipFactorysNumber);
}

void BotMachineMover::OnStart() { work_ = StartRoutine(Work()); }

bool BotMachineMover::HasEndMove() const { return AgentHasEndMove(agent); }

bool BotMachineMover::IsIdle() const { return AgentIsIdle(agent); }

void BotMachineMover::OnUpdate() { WalkOrIdle(-1); }

std::vector<ChipMachine*> BotMachineMover::ChipMachines() const {
  std::vector<ChipMachine*> out;
  // A station of another kind, or none, gives null and still takes its place in the list, so users
  // of the list must test each entry.
  for (SlotMachineView* pad : SlotMachineViews()) out.push_back(dynamic_cast<ChipMachine*>(pad->SlotBaseOf()));
  return out;
}

ChipMachine* BotMachineMover::ChipMachineEmpty() const {
  std::vector<ChipMachine*> machines = ChipMachines();
  // Taking the first match of a shuffled list spreads the employees over the machines in need
  // instead of sending them all to the earliest pad.
  Shuffle(machines);
  for (ChipMachine* machine : machines)
    if (InNeed(machine)) return machine;
  return nullptr;
}

ChipMachine* BotMachineMover::ChipMachineEmptyWithType(IngredientType type) const {
  std::vector<ChipMachine*> machines = ChipMachines();
  Shuffle(machines);
  for (ChipMachine* machine : machines)
    if (InNeed(machine) && NeedsType(machine, type)) return machine;
  return nullptr;
}

engine::Vec3 BotMachineMover::ServingSpot(const ChipMachine& machine) {
  // The machine's own position stands in when no intake point is set.
  const engine::Transform* intake = machine.point ? machine.point.Get() : machine.transform();
  return ApproachPoint(StationZone(machine.sceneObject()), intake->position());
}

int BotMachineMover::IngredientCount(IngredientType type) const {
  const Character* self = character.Get();
  if (!self || !self->sortSlot) return 0;
  return ObjectType::CountOfType(self->sortSlot.Get(), type);
}

PlaceFactory* BotMachineMover::IngredientTarget(IngredientType /*type*/) {
  Game* game = Game::Instance();
  if (!game) return nullptr;
  // Number is used as a 0-based index without conversion: with three factories, 0 to 2 are valid.
  if (Number < 0 || Number >= static_cast<std::int32_t>(game->chipFactorys.size())) {
    if (!warnedFactory_) {
      warnedFactory_ = true;
      engine::Log::Error("[BotMachineMover] Machine employee fetches at factory " + std::to_string(Number) +
                         ", but Game.chipFactorys has " + std::to_string(game->chipFactorys.size()) +
                         " entries: it cannot fetch");
    }
    return nullptr;
  }
  ChipFactory* factory = game->chipFactorys[static_cast<std::size_t>(Number)].Get();
  return factory ? factory->placeFactory.Get() : nullptr;
}

engine::Routine BotMachineMover::Work() {
  co_await engine::NextFrame();
  const auto arrived = [this] { return ArrivedOrGaveUp(); };

  for (RoutineTurn turn;;) {
    // The pause may draw 0 and a missing factory passes every wait: a turn then costs a frame.
    if (turn.MustWait()) co_await engine::NextFrame();
    turn.Mark();

    co_await engine::Seconds(engine::Random::Range(0.0f, kMaxPause));
    co_await engine::Until(arrived);
    co_await engine::Until([this] { return ChipMachineEmpty() != nullptr; });

    // A new draw, so this may be another machine than the one that ended the wait, and null has to
    // be tested again.
    ChipMachine* first = ChipMachineEmpty();
    if (!first) {
      engine::Log::Error(std::to_string(Number));
      continue;
    }
    // The requirement is shared with the machine: its count falls as the machine takes items.
    const std::shared_ptr<IngredientData> need = first->IngredientDatas().front();
    if (!need) continue;
    const IngredientType type = need->ingredientType;
    // Waits follow, during which the machine may disappear; the Ref is resolved again at each
    // later use.
    engine::Ref<ChipMachine> firstRef(first);

    // Decided once per turn, from what is carried now: with 3 needed, carrying 1 starts a trip,
    // while carrying 3 goes straight on to delivery.
    const bool fetch = IngredientCount(type) < need->count;
    if (fetch) {
      PlaceFactory* output = IngredientTarget(type);
      if (!output) continue;  // a missing factory: nothing to fetch from
      MoveTo(ApproachPoint(StationZone(output->sceneObject()), output->transform()->position()), 0);
    }
    // Conditions that own what they capture wait in named awaiters (see engine::Until).
    engine::Until loaded([this, need, type, fetch] {
      // Both counts are read afresh on each test. With 4 needed and 2 carried the wait goes on,
      // but it ends if the machine's count falls to 2 meanwhile. A full load ends it too, since a
      // requirement may exceed what the employee can carry.
      const int carried = IngredientCount(type);
      return (carried >= need->count && carried >= 1) || (character && character->IsObjectMax()) ||
             (fetch && WalkGaveUp());
    });
    co_await loaded;
    if (fetch && GaveUpWalk()) continue;

    // Only a machine that needs what it carries is worth the walk, the machine of the requirement
    // first: one that needs another kind would hold it there for good.
    IngredientType bring = type;
    ChipMachine* target = nullptr;
    if (IngredientCount(type) > 0 && NeedsType(firstRef.Get(), type)) target = firstRef.Get();
    // Entered only when the first machine no longer needs the fetched kind or none of it is
    // carried. The loop stops at the first carried kind that some machine needs, leaving `bring`
    // on that kind for the delivery test below.
    for (std::size_t i = 0; !target && i < kInventoryOrder.size(); ++i) {
      bring = kInventoryOrder[i];
      if (IngredientCount(bring) > 0) target = ChipMachineEmptyWithType(bring);
    }
    // Nothing carried is needed anywhere: the load is kept and a new turn begins.
    if (!target) continue;
    engine::Ref<ChipMachine> targetRef(target);
    MoveTo(ServingSpot(*target), 0);
    engine::Until delivered([this, need, type, bring, targetRef, firstRef] {
      if (WalkGaveUp()) return true;
      // For the requirement picked at the start, the shared count tells when it is met. For
      // another machine or kind no such record is held, so the need is looked up again on each
      // test.
      if (targetRef.Get() == firstRef.Get() && bring == type) return need->count == 0 || IngredientCount(type) == 0;
      return IngredientCount(bring) == 0 || !NeedsType(targetRef.Get(), bring);
    });
    co_await delivered;
    if (GaveUpWalk()) continue;

    // Leftovers are handed out before the next requirement is picked.
    co_await InventoryHandle();
  }
}

}  // namespace park
