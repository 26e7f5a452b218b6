#include "game/characters/mover.hpp"

#include "engine/scene/scene_object.hpp"
#include "game/characters/character.hpp"
#include "game/characters/character_animation.hpp"

namespace park {

void Mover::Describe(engine::Fields& f) {
  f("moveDirection", moveDirection);
  f("characterAnimation", characterAnimation);
}

bool Mover::IsMoving() const { return false; }

void Mover::OnWake() {
  character = GetComponent<Character>();
  if (!characterAnimation) characterAnimation = GetComponent<CharacterAnimation>();
}

void Mover::MoveTo(const engine::Vec3& /*position*/, float /*speed*/) {}

void Mover::Rotation() {}

void Mover::SetSpeed(float /*speed*/) {}

bool Mover::IsStill() const { return engine::SqrMagnitude(moveDirection) < kStillEpsilon; }

}  // namespace park
