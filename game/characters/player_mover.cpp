/*
 * Turns a touch drag into walking and turning of the player's navigation agent. OnEnabled starts
 * the control routine, which loops once per frame: it notes a press as the drag anchor and, while
 * the game is Playing, calls MobileMoving and then Rotation. The order matters, because
 * MobileMoving writes the moveDirection that Rotation reads. OnUpdate is a separate joystick path
 * that moves the same agent from its own direction field.
 */
#include "game/characters/player_mover.hpp"

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/game_manager.hpp"
#include "game/stacks/character_animation.hpp"

namespace park {

JP_REGISTER_COMPONENT(PlayerMover);

void PlayerMover::Describe(engine::Fields& f) {
  Mover::Describe(f);
  f("fistPos", fistPos);
  f("touch", touch);
  f("joystick", joystick);
  f("direction", direction);
}

// One control routine at a time: a component that is disabled and enabled again would otherwise
// steer twice per frame.
void PlayerMover::OnEnabled() {
  if (control_) StopRoutine(control_);
  control_ = StartRoutine(OnControlUpdate());
}

void PlayerMover::OnDisabled() {
  if (control_) StopRoutine(control_);
  // The cleared handle keeps the next OnEnabled from stopping a routine that has already been
  // stopped.
  control_ = {};
}

engine::Routine PlayerMover::OnControlUpdate() {
  if (engine::NavAgent* a = agent.Get()) a->SetEnabled(true);
  co_await engine::NextFrame();
  for (;;) {
    const engine::Input& input = engine::App::Current().input();
    // Checked outside the Playing test, so a finger put down before play starts already has an
    // anchor when MobileMoving first runs.
    if (input.WorldPointerPressed()) {
      const engine::Vec2 p = input.pointerPosition();
      fistPos = engine::Vec3(p.x, p.y, 0);
      touch = true;
    }
    if (GameManager::IsState(GameState::Playing)) {
      MobileMoving();
      Rotation();
    }
    co_await engine::NextFrame();
  }
}

void PlayerMover::MobileMoving() {
  engine::NavAgent* a = agent.Get();
  if (!a || !a->isActiveAndEnabled()) return;
  CharacterAnimation* anim = characterAnimation.Get();
  const engine::Input& input = engine::App::Current().input();
  // This early return leaves moveDirection at its last value, which Rotation still reads in the
  // same frame.
  if (input.worldTouchCount() == 0) {
    if (anim) anim->ActiveIdle();
    return;
  }

  engine::Vec3 d(0);
  const engine::Touch& t = input.GetWorldTouch(0);
  const engine::Vec3 finger(t.position.x, t.position.y, 0);
  const bool began = t.phase == engine::TouchPhase::Began;
  if (began) {
    touch = true;
    fistPos = finger;
  }
  if (began || touch) {
    d = finger - fistPos;
    const float sqr = engine::SqrMagnitude(d);
    // With the finger 10 px right of the anchor, 100 exceeds 70 and the anchor moves to 50 px left
    // of the finger. The limit also keeps the square root above zero. d is not recomputed, so this
    // frame still uses the old anchor.
    if (sqr > kAnchorPullSqr) fistPos = finger - kAnchorTrail * d / std::sqrt(sqr);
  }
  // A cancelled touch is not an end: the drag state stays as it was until the next touch.
  if (t.phase == engine::TouchPhase::Ended) {
    touch = false;
    // A zero drag makes moveDirection zero below, so the lift frame goes idle and Rotation has
    // nothing to turn to.
    d = engine::Vec3(0);
  }

  // Screen y becomes world z. A drag of (3, 4) gives (3, 0, 4) with length 5; at speed 2 it
  // becomes (1.2, 0, 1.6), so drag length does not affect pace.
  moveDirection = engine::Vec3(d.x, 0, d.y);
  // The threshold also keeps a zero vector away from normalize.
  if (engine::Magnitude(moveDirection) >= kWalkThreshold) {
    moveDirection = glm::normalize(moveDirection) * a->speed;
    a->Move(moveDirection * engine::Time::deltaTime());
    if (engine::SqrMagnitude(moveDirection) > 0 && anim) anim->ActiveMove();
  } else if (anim) {
    anim->ActiveIdle();
  }
}

void PlayerMover::Rotation() {
  engine::NavAgent* a = agent.Get();
  if (!a || !a->isActiveAndEnabled() || a->isStopped) return;
  const engine::Vec3 flat(moveDirection.x, 0, moveDirection.z);
  // A zero vector has no heading, so the body keeps the way it faces.
  if (engine::SqrMagnitude(flat) == 0) return;
  if (CharacterAnimation* anim = characterAnimation.Get()) anim->RotationBody(flat);
}

void PlayerMover::OnUpdate() {
  engine::NavAgent* a = agent.Get();
  const engine::Vec2 stick = joystick ? joystick->Direction() : engine::Vec2(0);
  direction = engine::Vec3(stick.x, 0, stick.y);
  CharacterAnimation* anim = characterAnimation.Get();
  // Not normalized, unlike the touch path: a stick vector of length 0.5 walks at half the agent's
  // speed.
  if (a && a->isActiveAndEnabled()) a->Move(direction * a->speed * engine::Time::deltaTime());
  if (engine::SqrMagnitude(direction) > 0) {
    if (anim) {
      anim->RotationBody(direction);
      anim->ActiveMove();
    }
  } else if (anim) {
    anim->ActiveIdle();
  }
}

}  // namespace park
