#include "game/stacks/mover.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/agent_path.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/character_animation.hpp"

namespace park {

void Mover::Describe(engine::Fields& f) {
  f("moveDirection", moveDirection);
  f("characterAnimation", characterAnimation);
}

bool Mover::IsMoving() const {
  engine::NavAgent* a = agent.Get();
  return a && !a->isStopped;
}

void Mover::OnWake() {
  agent = GetComponent<engine::NavAgent>();
  character = GetComponent<Character>();
  if (!characterAnimation) characterAnimation = GetComponent<CharacterAnimation>();
}

void Mover::MoveTo(const engine::Vec3& position, float /*speed*/) {
  engine::NavAgent* a = agent.Get();
  if (!a || !a->isActiveAndEnabled() || !a->isOnNavMesh()) return;
  a->isStopped = false;
  a->SetDestination(position);
  walk_ = Walk{};
  walk_.watching = true;
  walk_.destination = position;
  walk_.from = transform()->position();
  walk_.since = engine::Time::time();
}

void Mover::Rotation() {
  engine::NavAgent* a = agent.Get();
  if (a && a->isActiveAndEnabled() && a->isOnNavMesh()) TurnAlongPath(*a);
}

bool Mover::WalkOrIdle(float idleLimit) {
  CharacterAnimation* anim = characterAnimation.Get();
  engine::NavAgent* a = agent.Get();
  float farBound = -1;
  if (AgentIsIdle(a, idleLimit, &farBound)) {
    if (anim) anim->ActiveIdle();
    return true;
  }
  if (a && a->isActiveAndEnabled() && a->isOnNavMesh()) TurnAlongPath(*a, farBound);
  if (anim) anim->ActiveMove();
  return false;
}

void Mover::TurnAlongPath(engine::NavAgent& a, float farBound) {
  engine::Transform* self = transform();
  // A bound of 0.1 or more decides the standing test without the corners, so nothing between
  // the two reads below would lay them out and change what the path reports.
  const bool far = farBound >= 0.1f;
  if (a.isStopped || (!far && a.remainingDistanceAtLeast() < 0.1f && a.remainingDistance() < 0.1f)) {
    // Standing: drift toward a fixed direction of the spot, so idle characters do not all face
    // the same way.
    const engine::Vec3 p = self->position();
    engine::Vec3 dir(p.z, 0, -p.x);
    const float len = engine::Magnitude(dir);
    dir = len > 1e-5f ? dir / len : engine::Vec3(0);
    const float t = std::clamp(5.0f * engine::Time::deltaTime(), 0.0f, 1.0f);
    self->SetForward(self->forward() + (dir - self->forward()) * t);
    return;
  }
  // Frames nobody sees read only whether a walker moves (IsStill) and, once they are shown
  // again, the last way its body was asked to face. A walker's next corner is the first corner
  // of a path at least 0.1 long, so its movement vector stays non-zero; it is looked up again
  // as the walker nears its end, where it takes the way it faces when it stops.
  if (!engine::App::Drawing() && !IsStill() && (far ? farBound : a.remainingDistanceAtLeast()) >= kFreshTurnDistance)
    return;
  moveDirection = a.steeringTarget() - self->position();
  const engine::Vec3 flat(moveDirection.x, 0, moveDirection.z);
  if (engine::SqrMagnitude(flat) > 0)
    if (CharacterAnimation* anim = characterAnimation.Get()) anim->RotationBody(flat);
}

void Mover::SetSpeed(float speed) {
  if (engine::NavAgent* a = agent.Get()) a->speed = speed;
}

bool Mover::IsStill() const { return engine::SqrMagnitude(moveDirection) < kStillEpsilon; }

bool Mover::WalkGaveUp() { return WatchWalk(agent.Get(), nullptr); }

bool Mover::ArrivedOrGaveUp() {
  engine::NavAgent* a = agent.Get();
  const bool atEnd = AgentHasEndMove(a);
  return atEnd || WatchWalk(a, &atEnd);
}

bool Mover::WatchWalk(engine::NavAgent* a, const bool* atEnd) {
  if (walk_.gaveUp) return true;
  if (!walk_.watching) return false;
  if (!a || !a->isActiveAndEnabled() || !a->isOnNavMesh()) return false;
  const engine::Vec3 here = transform()->position();
  const double now = engine::Time::time();
  // Watched until the next walk: one that arrived can be shoved off its end again.
  if (atEnd ? *atEnd : AgentHasEndMove(a)) {
    walk_.from = here;
    walk_.since = now;
    walk_.retries = 0;
    return false;
  }
  if (engine::Magnitude(here - walk_.from) >= kProgressStep) {
    walk_.from = here;
    walk_.since = now;
    return false;
  }
  if (now - walk_.since < kNoProgressSeconds) return false;
  walk_.since = now;
  if (++walk_.retries <= kMaxRetries) {
    // A fresh request: asking for the same point while a path exists would keep that path.
    a->ResetPath();
    a->isStopped = false;
    a->SetDestination(walk_.destination);
    return false;
  }
  walk_.watching = false;
  walk_.gaveUp = true;
  a->ResetPath();
  if (!warnedDestination_ || engine::Magnitude(warnedAt_ - walk_.destination) > 0.01f) {
    warnedDestination_ = true;
    warnedAt_ = walk_.destination;
    const engine::Vec3& d = walk_.destination;
    engine::Log::Warning("[Mover] '" + sceneObject()->name + "' made no way towards (" + std::to_string(d.x) + ", " +
                         std::to_string(d.y) + ", " + std::to_string(d.z) + ") after " + std::to_string(kMaxRetries) +
                         " fresh paths: it gives that walk up and moves on");
  }
  return true;
}

}  // namespace park
