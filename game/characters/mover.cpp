/*
 * Shared walking base over a navigation agent: OnWake caches the components, MoveTo hands the
 * agent a destination, and Rotation turns the figure according to whether the agent is walking or
 * standing.
 */
#include "game/characters/mover.hpp"

#include <algorithm>

#include "engine/app/time.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/characters/character.hpp"
#include "game/characters/character_animation.hpp"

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
  // A reference that is already set wins over the lookup.
  if (!characterAnimation) characterAnimation = GetComponent<CharacterAnimation>();
}

void Mover::MoveTo(const engine::Vec3& position, float /*speed*/) {
  engine::NavAgent* a = agent.Get();
  // Without an enabled agent on the mesh the request is dropped, and the stop flag stays as it
  // was.
  if (!a || !a->isActiveAndEnabled() || !a->isOnNavMesh()) return;
  // Clears an earlier stop, which IsMoving and Rotation both read.
  a->isStopped = false;
  a->SetDestination(position);
}

void Mover::Rotation() {
  engine::NavAgent* a = agent.Get();
  if (!a || !a->isActiveAndEnabled() || !a->isOnNavMesh()) return;
  engine::Transform* self = transform();
  if (a->isStopped || a->remainingDistance() < 0.1f) {
    // Standing: drift toward a fixed direction of the spot, so idle characters do not all face
    // the same way.
    const engine::Vec3 p = self->position();
    // The position turned a quarter about the vertical axis: (3, 0, 4) gives (4, 0, -3), then
    // (0.8, 0, -0.6) at unit length.
    engine::Vec3 dir(p.z, 0, -p.x);
    const float len = engine::Magnitude(dir);
    dir = len > 1e-5f ? dir / len : engine::Vec3(0);
    const float t = std::clamp(5.0f * engine::Time::deltaTime(), 0.0f, 1.0f);
    self->SetForward(self->forward() + (dir - self->forward()) * t);
    return;
  }
  moveDirection = a->steeringTarget() - self->position();
  const engine::Vec3 flat(moveDirection.x, 0, moveDirection.z);
  // Height is left out so slopes don't tilt the body; a target straight above or below keeps the
  // current facing.
  if (engine::SqrMagnitude(flat) > 0)
    if (CharacterAnimation* anim = characterAnimation.Get()) anim->RotationBody(flat);
}

void Mover::SetSpeed(float speed) {
  if (engine::NavAgent* a = agent.Get()) a->speed = speed;
}

bool Mover::IsStill() const { return engine::SqrMagnitude(moveDirection) < kStillEpsilon; }

}  // namespace park
