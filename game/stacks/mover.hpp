#pragma once
#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class NavAgent;
}

namespace park {

class Character;
class CharacterAnimation;

// Base of every character's mover: owns the decision of where to walk, through the navigation
// agent on the same object. Other code treats the character as standing still exactly when
// MoveDirection() is the zero vector (squared length below 1e-10).
//
// Subclasses define TypeName/NewInstance with JP_COMPONENT. The per-frame hook runs OnUpdate();
// a subclass that steers in a routine instead overrides OnFrame.
class Mover : public engine::Component {
 public:
  // Current movement vector in world units.
  engine::Vec3 moveDirection{0, 0, 0};
  // Looked up on the same object when it is created.
  engine::Ref<engine::NavAgent> agent;
  engine::Ref<Character> character;
  // Looked up when the object is created unless content already set it.
  engine::Ref<CharacterAnimation> characterAnimation;

  void Describe(engine::Fields& f) override;

  // ---- virtual operations, in this order ----
  virtual void OnUpdate() = 0;
  // True while the agent is not stopped.
  virtual bool IsMoving() const;
  // The creation hook: looks up agent, character and (when unset) characterAnimation.
  void OnWake() override;
  // Gives the agent `position` as destination and clears its stopped flag, when the agent is
  // enabled and on the walkable mesh; otherwise keeps the old destination. `speed` is not used:
  // the agent keeps its own speed.
  virtual void MoveTo(const engine::Vec3& position, float speed);
  // Turning of the autonomous movers: faces the steering target while walking, drifts toward a
  // fixed horizontal direction while standing.
  virtual void Rotation();

  void OnFrame() override { OnUpdate(); }

  // The frame of a mover that walks by itself: unless it is idle (AgentIsIdle with `idleLimit`)
  // it turns as Mover::Rotation does and plays its walk, else it plays its idle. True when idle.
  bool WalkOrIdle(float idleLimit);

  // ---- non-virtual ----
  const engine::Vec3& MoveDirection() const { return moveDirection; }
  void MoveDirection(const engine::Vec3& value) { moveDirection = value; }
  void SetSpeed(float speed);

  // In frames nobody sees, a walker at least this far from its end keeps its movement vector.
  static constexpr float kFreshTurnDistance = 1.0f;
  // Squared length below this counts as the zero vector.
  static constexpr float kStillEpsilon = 1e-10f;
  // Standing still, as stations and pads ask it.
  bool IsStill() const;

  // The guard on a walk started by MoveTo, tested once per frame by the routines' waits while
  // they wait for the mover to arrive or for something that needs it there. A walk that gains
  // less than kProgressStep in kNoProgressSeconds asks for its destination again; after
  // kMaxRetries such asks the mover gives up: it drops the destination (so it stands where it is,
  // arrived), warns once for that destination, and its routine picks its next target. True from
  // then until the next MoveTo.
  static constexpr float kProgressStep = 0.25f;
  static constexpr double kNoProgressSeconds = 3.0;
  static constexpr int kMaxRetries = 3;
  bool WalkGaveUp();
  // What the routines wait for after a MoveTo: the arrival test (a path distance below one unit)
  // passes, or else WalkGaveUp(); the path is asked once for both.
  bool ArrivedOrGaveUp();
  // The last walk was given up (without testing anything).
  bool GaveUpWalk() const { return walk_.gaveUp; }

 private:
  // WalkGaveUp for the agent `a` (this mover's, looked up), with the arrival test already made
  // when `atEnd` is given.
  bool WatchWalk(engine::NavAgent* a, const bool* atEnd);
  // Rotation for an agent known to be enabled and on the mesh; `farBound` is the agent's
  // remainingDistanceAtLeast() when the caller has just read it and laid out no corners since
  // (negative when unknown).
  void TurnAlongPath(engine::NavAgent& a, float farBound = -1);

  struct Walk {
    bool watching = false;  // a walk started and not given up
    bool gaveUp = false;
    engine::Vec3 destination{0};
    engine::Vec3 from{0};  // where it stood when it last gained ground
    double since = 0;      // game time it last gained ground (or asked again)
    int retries = 0;
  };
  Walk walk_;
  bool warnedDestination_ = false;
  engine::Vec3 warnedAt_{0};
};

}  // namespace park
