#pragma once
#include "engine/core/math.hpp"
#include "engine/routine/routine.hpp"
#include "game/stacks/mover.hpp"

namespace engine {
class Joystick;
}

namespace park {

// Touch steering of the player: a drag measured from an anchor that trails the finger gives the
// walking direction, and the agent walks at full speed along it. Steering runs in a control
// routine while the game is Playing; the per-frame hook of a mover stays empty.
class PlayerMover : public Mover {
  JP_COMPONENT(PlayerMover)
 public:
  // The touch anchor in screen pixels; z is always 0.
  engine::Vec3 fistPos{0, 0, 0};
  // From the frame a touch begins until the frame it ends.
  bool touch = false;
  // Read only by OnUpdate, which nothing calls during play.
  engine::Ref<engine::Joystick> joystick;
  // Last joystick direction, written only by OnUpdate.
  engine::Vec3 direction{0, 0, 0};

  // A drag longer than this (squared, in pixels) pulls the anchor after the finger.
  static constexpr float kAnchorPullSqr = 70.0f;
  // How far behind the finger a pulled anchor stays.
  static constexpr float kAnchorTrail = 50.0f;
  // Shorter drags do not walk.
  static constexpr float kWalkThreshold = 0.1f;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override {}

  void OnUpdate() override;
  // One frame of touch steering.
  void MobileMoving();
  // The player's own turning: toward moveDirection while the agent walks.
  void Rotation() override;

 private:
  engine::Routine OnControlUpdate();
  engine::RoutineId control_;
};

}  // namespace park
