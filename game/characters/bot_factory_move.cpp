/*
 * Drives an employee with one endless coroutine that picks destinations, while the per-frame
 * update does the walking and standing. Each turn takes the next factory of the pair, fetches at
 * the supply point if no box is carried, waits until one is held, then walks to the factory's
 * intake. Waits for a walk also end when it is given up, so an unreachable place costs a turn and
 * not the routine.
 */
#include "game/characters/bot_factory_move.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/characters/routine_turn.hpp"
#include "game/core/game.hpp"
#include "game/production/chip_factory.hpp"
#include "game/stacks/agent_path.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/character_animation.hpp"
#include "game/stacks/get_object_place.hpp"
#include "game/stacks/object_type.hpp"
#include "game/stacks/sort_slot.hpp"

namespace park {

JP_REGISTER_COMPONENT(BotFactoryMove);

namespace {
constexpr float kIdleDistance = 0.1f;
}

void BotFactoryMove::Describe(engine::Fields& f) {
  Mover::Describe(f);
  f("BoxsNumber", BoxsNumber);
  f("ChipFactorysNumber", ChipFactorysNumber);
  f("_chip", _chip);
}

void BotFactoryMove::OnStart() { work_ = StartRoutine(Work()); }

int BotFactoryMove::GetChipFactory() {
  // With ChipFactorysNumber 3 and _chip true, successive calls give 2, 3, 2. The flip happens even
  // when the trip is skipped later, so a missing factory does not keep the other from its turn.
  const int index = _chip ? ChipFactorysNumber - 1 : ChipFactorysNumber;
  _chip = !_chip;
  return index;
}

int BotFactoryMove::BoxCount() const {
  const Character* self = character.Get();
  if (!self || !self->sortSlot) return 0;
  return ObjectType::CountOfType(self->sortSlot.Get(), IngredientType::Box);
}

bool BotFactoryMove::HasEndMove() const { return AgentHasEndMove(agent); }

bool BotFactoryMove::IsIdle() const { return AgentIsIdle(agent, kIdleDistance); }

void BotFactoryMove::OnUpdate() { WalkOrIdle(kIdleDistance); }

ChipFactory* BotFactoryMove::FactoryAt(int index) {
  Game* game = Game::Instance();
  if (!game) return nullptr;
  if (index < 0 || index >= static_cast<int>(game->chipFactorys.size())) {
    if (!warnedFactory_) {
      warnedFactory_ = true;
      engine::Log::Error("[BotFactoryMove] Factory employee " + std::to_string(BoxsNumber) + " serves factory " +
                         std::to_string(index) + ", but Game.chipFactorys has " +
                         std::to_string(game->chipFactorys.size()) + " entries: that trip is skipped");
    }
    return nullptr;
  }
  return game->chipFactorys[static_cast<std::size_t>(index)].Get();
}

bool BotFactoryMove::SupplyPoint(engine::Vec3& out) {
  Game* game = Game::Instance();
  if (!game) return false;
  // The number is 1-based and the list 0-based: number 1 reads entry 0, and number 0 becomes -1,
  // which the range check rejects.
  const int index = BoxsNumber - 1;
  if (index < 0 || index >= static_cast<int>(game->getBoxPos.size())) {
    if (!warnedSupply_) {
      warnedSupply_ = true;
      engine::Log::Error("[BotFactoryMove] Factory employee " + std::to_string(BoxsNumber) +
                         " fetches at supply point " + std::to_string(index) + ", but Game.getBoxPos has " +
                         std::to_string(game->getBoxPos.size()) + " entries: it cannot fetch boxes");
    }
    return false;
  }
  const engine::Transform* point = game->getBoxPos[static_cast<std::size_t>(index)].Get();
  if (!point) return false;
  out = point->position();
  return true;
}

engine::Routine BotFactoryMove::Work() {
  // Whatever value the field held, the routine begins with the lower index.
  _chip = true;
  co_await engine::NextFrame();
  const auto arrived = [this] { return ArrivedOrGaveUp(); };

  for (RoutineTurn turn;;) {
    // A trip to a missing factory passes every wait at once; it then costs a frame, not a spin.
    if (turn.MustWait()) co_await engine::NextFrame();
    turn.Mark();

    co_await engine::Until(arrived);
    // Held as a Ref because waits follow: the factory is resolved again after them and may be gone
    // by then.
    engine::Ref<ChipFactory> target = FactoryAt(GetChipFactory());
    const bool fetch = BoxCount() == 0;
    if (fetch) {
      engine::Vec3 supply;
      // Without a supply point there are no boxes to wait for: the trip is a missing factory.
      if (!SupplyPoint(supply)) continue;
      MoveTo(supply, 0);
    }
    // Passes at once when boxes were already carried. Without a box, only giving up the walk to
    // the supply point ends it.
    co_await engine::Until([this, fetch] { return BoxCount() > 0 || (fetch && WalkGaveUp()); });
    if (fetch && GaveUpWalk()) continue;
    ChipFactory* factory = target.Get();
    if (!factory) continue;
    // A factory without an intake place is approached at its own object instead.
    engine::SceneObject* intake = factory->getObjectPlace ? factory->getObjectPlace->sceneObject() : factory->sceneObject();
    MoveTo(ApproachPoint(StationZone(intake), intake->transform().position()), 0);
    co_await engine::Until(arrived);
  }
}

}  // namespace park
