#include "game/stacks/character_animation.hpp"

#include <algorithm>
#include <cstring>

#include "engine/anim/animation_controller.hpp"
#include "engine/app/app.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/transform.hpp"

namespace park {

JP_REGISTER_COMPONENT(CharacterAnimation);

void CharacterAnimation::Describe(engine::Fields& f) {
  f("body", body);
  f("rotationSpeed", rotationSpeed);
  f("animator", animator);
}

void CharacterAnimation::SetAnimator(engine::AnimationController* controller) { animator = controller; }

void CharacterAnimation::SetBool(std::string_view name, bool value) {
  if (auto* a = animator.Get()) a->SetBool(name, value);
}

void CharacterAnimation::SetInt(std::string_view name, int value) {
  if (auto* a = animator.Get()) a->SetInteger(name, value);
}

void CharacterAnimation::SetFloat(std::string_view name, float value) {
  if (auto* a = animator.Get()) a->SetFloat(name, value);
}

int CharacterAnimation::GetInt(std::string_view name) const {
  if (auto* a = animator.Get()) return a->GetInteger(name);
  return -1;
}

void CharacterAnimation::SetTrigger(std::string_view name) {
  if (auto* a = animator.Get()) a->SetTrigger(name);
}

void CharacterAnimation::SetRotationSpeed(float speed) { rotationSpeed = speed; }

void CharacterAnimation::RotationBody(const engine::Vec3& direction) {
  engine::Transform* b = body.Get();
  if (!b) return;
  if (engine::SqrMagnitude(direction) < 1e-10f) return;
  if (!engine::App::Drawing()) {
    pendingDirection_ = direction;
    turnPending_ = true;
    return;
  }
  turnPending_ = false;
  TurnBody(b, direction);
}

void CharacterAnimation::OnLateFrame() {
  if (!turnPending_ || !engine::App::Drawing()) return;
  turnPending_ = false;
  if (engine::Transform* b = body.Get()) TurnBody(b, pendingDirection_);
}

void CharacterAnimation::TurnBody(engine::Transform* b, const engine::Vec3& direction) {
  // The turn is worked out from the direction, the speed, the body's local rotation and its
  // parent's rotation alone; the same inputs that ended where they started change nothing.
  Turn turn;
  turn.direction = direction;
  turn.speed = rotationSpeed;
  turn.body = b;
  turn.parentTransform = b->parent();
  if (turn.parentTransform) turn.parent = turn.parentTransform->rotation();
  turn.local = b->localRotation();
  const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  if (same(turn.direction, lastTurn_.direction) && same(turn.speed, lastTurn_.speed) && turn.body == lastTurn_.body &&
      turn.parentTransform == lastTurn_.parentTransform && same(turn.parent, lastTurn_.parent) &&
      same(turn.local, lastTurn_.local) && same(lastTurn_.result, turn.local))
    return;
  const engine::Quat from = b->rotation();
  engine::Quat look = engine::QuatLookRotation(direction, engine::Vec3(0, 1, 0));
  // q and -q are the same turn; blending toward the nearer one takes the short way round.
  if (glm::dot(from, look) < 0) look = -look;
  const float t = std::clamp(rotationSpeed, 0.0f, 1.0f);
  b->SetRotation(glm::normalize(glm::lerp(from, look, t)));
  turn.result = b->localRotation();
  lastTurn_ = turn;
}

// The state feeds the rig's picture only, and every mover sets it each frame: frames nobody sees
// leave it to the next drawn one.
void CharacterAnimation::ActiveMove() {
  if (engine::App::Drawing()) SetInt("State", 0);
}
void CharacterAnimation::ActiveIdle() {
  if (engine::App::Drawing()) SetInt("State", 1);
}
void CharacterAnimation::SetBlendIdle(float value) { SetFloat("Idle_Blend", value); }
void CharacterAnimation::SetBlendMove(float value) { SetFloat("Move_Blend", value); }

}  // namespace park
