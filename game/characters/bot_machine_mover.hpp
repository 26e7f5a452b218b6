#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/routine.hpp"
#include "game/core/ingredient_type.hpp"
#include "game/core/machine_resource.hpp"
#include "game/stacks/mover.hpp"

namespace park {

class ChipMachine;
class PlaceFactory;
class SlotMachineView;

// A machine employee: watches for machines whose current game still needs chips or cards,
// fetches at one fixed factory output, walks to a machine in need, and then hands out whatever
// it still carries to other machines that need it. The stations hand the items over; the
// employee only decides where to stand and for how long.
class BotMachineMover : public Mover {
  JP_COMPONENT(BotMachineMover)
 public:
  using IngredientData = MachineResource::IngredientData;

  // Longest pause between two rounds.
  static constexpr float kMaxPause = 2.0f;

  // Index in Game.chipFactorys of the factory at whose output it fetches; also the text of its
  // error message.
  std::int32_t Number = 0;
  // Set by the pad together with Number; the behaviour does not depend on it.
  std::int32_t ChipFactorysNumber = 1;

  void Describe(engine::Fields& f) override;
  void OnStart() override;

  // Arrived: 0 <= path distance < 1.
  bool HasEndMove() const;
  // Standing: 0 <= path distance <= the agent's stopping distance.
  bool IsIdle() const;
  // Per-frame step: turn and walk while moving, stand while idle.
  void OnUpdate() override;

  // ---- queries, recomputed on every read ----
  // For each machine pad in that order, its station as a machine (null without one).
  std::vector<ChipMachine*> ChipMachines() const;
  // A random machine in need (it exists and its requirement list is not empty); null when none
  // is. Every read draws anew.
  ChipMachine* ChipMachineEmpty() const;
  // The same, among machines in need with a requirement of `type`.
  ChipMachine* ChipMachineEmptyWithType(IngredientType type) const;
  // Carried items marked with `type`.
  int IngredientCount(IngredientType type) const;
  // The output of factory Number, whatever `type` is; null for a missing factory or output, or a
  // Number outside Game.chipFactorys (the latter logged once per employee).
  PlaceFactory* IngredientTarget(IngredientType type);

  // Where it stands to serve a machine: the open spot of the machine's zone nearest its intake
  // point, in front of the body.
  static engine::Vec3 ServingSpot(const ChipMachine& machine);

  // Hands out what it carries to the machines that need it, type by type (Box, Chip, Card),
  // starting over after each delivery; ends when nothing it carries is needed by any machine.
  engine::Routine InventoryHandle();

 private:
  // The work routine: pause, wait for a need, fetch, deliver, hand out leftovers. Never ends.
  engine::Routine Work();
  engine::RoutineId work_;
  bool warnedFactory_ = false;
};

}  // namespace park
