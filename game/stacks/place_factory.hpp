#pragma once
#include <cstdint>
#include <string_view>

#include "engine/scene/component.hpp"
#include "game/stacks/zone_timer.hpp"

namespace park {

class Character;
class SortObject;
class SortSlot;

// An output: while a character stays in the zone it hands the station's top item to the
// character, one per period, up to the character's capacity. Only the player and the employee
// kind that works this stage may take: outputs of chip-named items serve machine employees,
// other outputs factory employees. A factory's chip or card output and the box supply point are
// outputs.
class PlaceFactory : public engine::Component, public ZoneTimer {
  JP_COMPONENT(PlaceFactory)
 public:
  // Names that decide who may take (object names are content).
  static constexpr std::string_view kPlayerName = "Player";
  static constexpr std::string_view kMachineEmployeeName = "BotMachine(Clone)";
  static constexpr std::string_view kFactoryEmployeeName = "BotFactory(Clone)";
  // An output whose column starts with an item of this name holds machine ingredients.
  static constexpr std::string_view kMachineIngredientMark = "Chip";
  // Stations whose hand-overs complete a tutorial step.
  static constexpr std::string_view kTutorialChipsStation = "PlaceMachine (Chips)";
  static constexpr std::string_view kTutorialBoxesStation = "PlaceMachine (Boxs)";
  static constexpr int kTutorialChipsStep = 3;
  static constexpr int kTutorialBoxesStep = 2;

  // The station's own stack.
  engine::Ref<SortSlot> sortSlot;
  // Capacity of the station's stack; a factory sets it from its level.
  std::int32_t slotMax = 50;

  void Describe(engine::Fields& f) override;
  void OnZoneStay(engine::Collider& other) override;

  // The station's stack holds at least slotMax items.
  bool IsMax() const;
  // One hand-over to the character.
  void Put(Character* character);
  // A finished item lands here; on a full output it is destroyed instead.
  void Add(SortObject* item);

  // Whether the item's column holds machine ingredients (its bottom item's name has "Chip").
  static bool HoldsMachineIngredients(const SortObject& item);
  // Whether a character of that object name may take from an output of that stage.
  static bool MayTake(std::string_view characterName, bool machineIngredients);
};

}  // namespace park
