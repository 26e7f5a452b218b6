#pragma once
#include <vector>

#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "game/stacks/mover.hpp"

namespace engine {
class SceneObject;
}

namespace park {

class ChipMachine;
class SlotMachineView;

// A visitor: walks to a built machine that nobody plays, waits there until the machine has been
// supplied, pays by letting the machine move its bills to the money pile, walks home, vanishes
// for a second and comes back as a fresh visitor with new money, for as long as the game runs.
class CustomerMover : public Mover {
  JP_COMPONENT(CustomerMover)
 public:
  // Turning toward the play point on arrival.
  static constexpr float kFaceMachineTime = 0.2f;
  // Time away between two visits.
  static constexpr double kAwayTime = 1.0;
  // Draws of SetRandomMove before it gives up on a mesh where no pair of vertices qualifies.
  static constexpr int kRandomMoveDraws = 64;

  // Home: where the visitor stood when its routine started; every visit ends here.
  engine::Vec3 firstPos{0, 0, 0};
  // The machine of the current or last visit; null before the first visit.
  engine::Ref<ChipMachine> chipMachine;
  // The visible part hidden between two visits.
  engine::Ref<engine::SceneObject> _body;

  void Describe(engine::Fields& f) override;
  void OnStart() override;

  // Per-frame step: turn and walk while moving; stand, facing the last machine's play point,
  // while idle.
  void OnUpdate() override;
  // Arrived: 0 <= path distance < 1.
  bool HasEndMove() const;
  // Standing: 0 <= path distance <= the agent's stopping distance.
  bool IsIdle() const;
  // A random machine pad whose machine is built and free; null when there is none. Every call
  // draws anew.
  SlotMachineView* ActiveSlot() const;

  // Sets the agent's stopped flag.
  void Stopping();
  // Walks to a random point of the walkable mesh (see RandomMeshPoint); stays when none is found.
  void SetRandomMove();
  // A point between two random vertices of the mesh's triangulation whose whole-number x and z
  // parts both differ; false after kRandomMoveDraws draws without such a pair.
  static bool RandomMeshPoint(const std::vector<engine::Vec3>& vertices, const std::vector<int>& indices,
                              engine::Vec3& out);

 private:
  // The visitor routine: look for a free machine, play, pay, go home, come back. Never ends.
  engine::Routine Visit();
  engine::RoutineId visit_;
};

}  // namespace park
