#pragma once
#include <cstdint>

#include "engine/routine/routine.hpp"
#include "game/stacks/mover.hpp"

namespace park {

class ChipFactory;

// A factory employee: fetches boxes at its supply point and carries them to the box intakes of
// its two factories, alternating between them, back to the supply point whenever it has no box
// left. The stations hand the boxes over; the employee only decides where to stand.
class BotFactoryMove : public Mover {
  JP_COMPONENT(BotFactoryMove)
 public:
  // 1-based number of its supply point: it fetches at Game.getBoxPos[BoxsNumber - 1].
  std::int32_t BoxsNumber = 1;
  // The higher of its two factory indices in Game.chipFactorys; the pair is (this - 1, this).
  std::int32_t ChipFactorysNumber = 1;
  // Which factory of the pair comes next: true = the lower index.
  bool _chip = true;

  void Describe(engine::Fields& f) override;
  void OnStart() override;

  // The index of the next target factory; flips _chip.
  int GetChipFactory();
  // Carried items marked as boxes.
  int BoxCount() const;
  // Arrived: 0 <= path distance < 1.
  bool HasEndMove() const;
  // Standing: 0 <= path distance < 0.1.
  bool IsIdle() const;
  // Per-frame step: turn and walk while moving, stand while idle.
  void OnUpdate() override;

  // Game.chipFactorys[index], or null for a missing entry or an index outside the list (the
  // latter logged once per employee).
  ChipFactory* FactoryAt(int index);
  // Where it fetches boxes; false for a missing point or a number outside Game.getBoxPos (the
  // latter logged once per employee).
  bool SupplyPoint(engine::Vec3& out);

 private:
  // The work routine: supply point, one factory, the other, ... Never ends.
  engine::Routine Work();
  engine::RoutineId work_;
  bool warnedFactory_ = false;
  bool warnedSupply_ = false;
};

}  // namespace park
