#pragma once
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class AnimationController;
class Transform;
}  // namespace engine

namespace park {

// The bridge between a character and its model's animation controller, and the turning of the
// visible body toward the walking direction. Every call is harmless without a controller.
class CharacterAnimation : public engine::Component {
  JP_COMPONENT(CharacterAnimation)
 public:
  // The part of the model that turns toward the walking direction.
  engine::Ref<engine::Transform> body;
  // Fraction of the way RotationBody turns per call, clamped to 0..1: above 1 it faces the new
  // direction at once.
  float rotationSpeed = 50;
  // Set by Character from the model it creates; may be absent.
  engine::Ref<engine::AnimationController> animator;

  void Describe(engine::Fields& f) override;

  void SetAnimator(engine::AnimationController* controller);
  void SetBool(std::string_view name, bool value);
  void SetInt(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  // -1 without a controller.
  int GetInt(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void SetRotationSpeed(float speed);
  // Turns the body part of the way toward `direction`. On frames nobody sees only the last
  // direction asked for is kept, and the body turns to it on the next drawn frame: nothing of
  // the game reads the body's turn, only the picture does.
  void RotationBody(const engine::Vec3& direction);
  void OnLateFrame() override;

  // "State" 0: walking; set in drawn frames only.
  virtual void ActiveMove();
  // "State" 1: standing; set in drawn frames only.
  virtual void ActiveIdle();
  void SetBlendIdle(float value);
  void SetBlendMove(float value);

 private:
  // What the last turn started from and ended at: a character standing or walking straight
  // asks for the same turn every frame, and one that would write what is already there is
  // skipped without working it out again.
  struct Turn {
    engine::Vec3 direction{0};
    engine::Quat parent{1, 0, 0, 0};
    engine::Quat local{1, 0, 0, 0};
    engine::Quat result{1, 0, 0, 0};
    float speed = 0;
    const engine::Transform* body = nullptr;
    const engine::Transform* parentTransform = nullptr;
  };
  Turn lastTurn_;
  engine::Vec3 pendingDirection_{0};
  bool turnPending_ = false;

  void TurnBody(engine::Transform* b, const engine::Vec3& direction);
};

}  // namespace park
