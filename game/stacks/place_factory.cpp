/*
 * Hands items from a station's stack to characters in its zone and takes finished items into that
 * stack. Each zone-stay step feeds the inherited timer; a completed period leads through
 * CharacterOn to Put, which moves at most one item and may complete a tutorial step. Add fills the
 * same stack from the other side and destroys what arrives once slotMax is reached.
 */
#include "game/stacks/place_factory.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/park_context.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/sort_manager.hpp"
#include "game/stacks/sort_object.hpp"
#include "game/stacks/sort_slot.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

JP_REGISTER_COMPONENT(PlaceFactory);

void PlaceFactory::Describe(engine::Fields& f) {
  f("sortSlot", sortSlot);
  f("timeRate", timeRate);
  f("timeCount", timeCount);
  f("slotMax", slotMax);
}

void PlaceFactory::OnZoneStay(engine::Collider& other) {
  // The timer runs before the other tests, so a period that ends with nothing to hand over is
  // still spent.
  if (!ZoneTimerStep()) return;
  // An empty output has nothing to hand over: the character is not looked up.
  if (!sortSlot || sortSlot->ObjectCount() == 0) return;
  if (Character* character = CharacterOn(other)) Put(character);
}

bool PlaceFactory::IsMax() const { return sortSlot && sortSlot->ObjectCount() >= slotMax; }

bool PlaceFactory::HoldsMachineIngredients(const SortObject& item) {
  const SortManager* column = item.sortManager.Get();
  if (!column || column->sortObjects.empty()) return false;
  const SortObject* bottom = column->sortObjects.front().Get();
  return bottom && bottom->sceneObject()->name.find(kMachineIngredientMark) != std::string::npos;
}

bool PlaceFactory::MayTake(std::string_view characterName, bool machineIngredients) {
  if (characterName == kPlayerName) return true;
  return characterName == (machineIngredients ? kMachineEmployeeName : kFactoryEmployeeName);
}

void PlaceFactory::Put(Character* character) {
  // A full carrier stands in the zone for most of its stay: it refuses any item, so the
  // station's stack is not searched for one.
  if (!character || !sortSlot || !character->CanTake()) return;
  SortObject* item = sortSlot->EndObject();
  if (!item) return;
  // Read before AddObject: the answer comes through the item's sortManager, which joining another
  // column rewrites.
  const bool machineIngredients = HoldsMachineIngredients(*item);
  if (!MayTake(character->sceneObject()->name, machineIngredients)) return;
  if (!character->AddObject(item)) return;
  // Removed only once the character has accepted, so a refused item stays in the station's stack.
  // The search goes by the columns' lists, not by the item's sortManager.
  sortSlot->RemoveObject(item);

  const std::string& station = sceneObject()->name;
  ParkContext* park = ParkContext::Of(*this);
  if (!park) return;
  const int step = park->TrainingQuestNumber();
  if ((machineIngredients && station == kTutorialChipsStation && step == kTutorialChipsStep) ||
      (!machineIngredients && station == kTutorialBoxesStation && step == kTutorialBoxesStep))
    park->TrainingComplete();
}

void PlaceFactory::Add(SortObject* item) {
  if (!item) return;
  if (!sortSlot || IsMax()) {
    if (engine::Scene* s = scene()) s->Destroy(item->sceneObject());
    return;
  }
  sortSlot->AddObject(item);
}

}  // namespace park
