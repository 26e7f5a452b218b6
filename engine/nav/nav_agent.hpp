#pragma once
#include <cstdint>
#include <vector>

#include "engine/nav/nav_mesh.hpp"
#include "engine/scene/component.hpp"

struct dtCrowdAgent;

namespace engine {

class NavWorld;

// Walks its object over the scene's walkable mesh, in a crowd that keeps agents apart.
// The object's position is the agent's feet. Writing the object's position (Transform) warps the
// agent there.
//
// Path reporting: the corners of the whole path start at the agent's own position; an agent
// without a destination reports that one corner (remaining distance 0, not pending). While a new
// path is being computed (`pathPending`) the previous path is reported. A path whose corners
// cannot be found is never reported as a line to its end: its status reads Invalid and the agent
// plans again from where it stands, as it does when it gains no ground for a while; after a few
// such plans in a row the path fails.
//
// Arrival: the agent stops when it is within `stoppingDistance` of the end of its path, or
// (with a small stopping distance) when it is close enough to step onto the end. When another
// agent occupies the end, it stops once it is within max(stoppingDistance, 1) (or touches the
// standing agent on it) and makes no more progress; it then counts as arrived where it stands
// (one corner, remaining distance 0).
class NavAgent : public Component {
  JP_COMPONENT(NavAgent)
 public:
  float speed = 3.5f;           // units per second
  float acceleration = 8.0f;    // units per second squared
  float angularSpeed = 120.0f;  // degrees per second the object turns towards its motion
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  // Lower is more important. A standing agent is shoved aside only by more important agents (and
  // parts from equals that stand too); walkers of its own importance or less stop against it.
  int priority = 50;
  // Keeps its path but does not move while set.
  bool isStopped = false;
  bool updateRotation = true;

  // Asks for a path to `target`; a target off the mesh leads to the nearest point on it (a
  // partial path). False (and nothing changes) when the agent is off the mesh or disabled, or the
  // target is not a finite point.
  bool SetDestination(const Vec3& target);
  // The point the agent walks to (on the mesh); its own position without a destination.
  Vec3 destination() const;
  bool hasDestination() const { return hasDestination_; }
  bool isOnNavMesh() const;
  bool pathPending() const;
  NavPathStatus pathStatus() const;
  // Length of the path still to walk (the sum of its corners' legs).
  float remainingDistance() const;
  // A length that remainingDistance() is sure to reach (0 when nothing better is known), found
  // without laying out the path's corners: a test for being near the end can rule out an agent
  // that is still far away at little cost.
  float remainingDistanceAtLeast() const {
    // Mostly asked again before anything moved: the answer kept is given without a call.
    if (worldStamp_) {
      const std::uint64_t stamp = *worldStamp_;
      if (cornersStamp_ == stamp) return cornersLength_;
      if (atLeastStamp_ == stamp) return atLeast_;
    }
    return FreshRemainingAtLeast();
  }
  // The next corner of the path (the agent's position when it has none).
  Vec3 steeringTarget() const;
  const std::vector<Vec3>& PathCorners() const;
  Vec3 velocity() const;
  // Moves the agent directly by `offset` (horizontal) along the surface; it stops at the mesh's
  // edge and never leaves it.
  void Move(const Vec3& offset);
  // Puts the agent at `position` (on the nearest mesh point close to it) and drops its path.
  // False when no mesh is near: the agent is then off the mesh.
  bool Warp(const Vec3& position);
  // Drops the destination; the agent stands where it is.
  void ResetPath();

  void Describe(Fields& f) override {
    f("speed", speed);
    f("acceleration", acceleration);
    f("angularSpeed", angularSpeed);
    f("stoppingDistance", stoppingDistance);
    f("radius", radius);
    f("height", height);
    f("priority", priority);
    f("isStopped", isStopped);
    f("updateRotation", updateRotation);
  }
  void OnWake() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnPositionWritten() override;

 private:
  friend class NavWorld;
  enum class Phase { Idle, Pending, Moving, Arrived, Failed };

  NavWorld* world_ = nullptr;  // set while enabled; the world outlives every scene component
  const std::uint64_t* worldStamp_ = nullptr;  // the world's stamp of its cached answers, set with world_
  float FreshRemainingAtLeast() const;
  int crowdIndex_ = -1;
  // Its record in the crowd, found once when it joins: the crowd's records never move, and the
  // agent is asked for it many times a frame.
  dtCrowdAgent* crowdAgent_ = nullptr;
  Phase phase_ = Phase::Idle;
  Phase phaseBeforeRequest_ = Phase::Idle;
  bool walking_ = false;  // follows a path (while a new one is pending, the old one)
  bool hasDestination_ = false;
  Vec3 requested_{0};  // what the caller asked for
  Vec3 target_{0};     // nearest point on the mesh to it
  std::uint32_t targetRef_ = 0;
  bool targetOffMesh_ = false;
  bool unreachable_ = false;  // the path ends short of the target
  NavPathStatus status_ = NavPathStatus::Complete;
  Vec3 arrivalEnd_{0};           // end of the path when the agent arrived
  bool arrivedInPlace_ = false;  // arrived where it stands (end occupied)
  float bestRemaining_ = 0;
  float stallTime_ = 0;
  // Progress while walking: where it stood when it last gained ground, and the time since.
  Vec3 progressFrom_{0};
  float progressTime_ = 0;
  bool steerFailed_ = false;  // the last look at the next corners found none
  int replans_ = 0;           // plans in a row whose corners could not be found
  bool warnedOffMesh_ = false;
  bool movedDirectly_ = false;  // Move() this frame
  // The next few corners it steers by, refreshed when due rather than every frame.
  float steerCorners_[12] = {};
  unsigned char steerFlags_[4] = {};
  int steerCount_ = 0;
  float steerAge_ = 0;
  bool steerStale_ = true;
  float toEnd_ = 3.4e38f;  // distance to the end of the path once it is among those corners
  // The last rotation the agent turned from, its forward direction and its heading in degrees.
  bool facingKnown_ = false, facingYawKnown_ = false;
  Quat facingSeen_{1, 0, 0, 0};
  Vec3 facingDir_{0};
  float facingYaw_ = 0;
  // Last parameters given to the crowd.
  float appliedSpeed_ = -1, appliedAccel_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
  unsigned char appliedFlags_ = 0;
  float appliedFrom_[4] = {};  // radius, height, speed and acceleration they were worked out from
  // Corners of the whole path, cached until anything moves or the mesh changes.
  mutable std::vector<Vec3> corners_;
  mutable float cornersLength_ = 0;
  mutable std::uint64_t cornersStamp_ = ~0ull;
  mutable bool cornersFailed_ = false;  // the path's corners could not be found
  // What the corners were last laid out from while the agent stood.
  mutable bool standingKnown_ = false, standingBack_ = false;
  mutable Vec3 standingPos_{0}, standingEnd_{0};
  mutable float atLeast_ = 0;  // remainingDistanceAtLeast(), kept as long as the corners would be
  mutable std::uint64_t atLeastStamp_ = ~0ull;
};

}  // namespace engine
