#pragma once
#include "engine/reflect/event.hpp"
#include "engine/scene/component.hpp"

namespace park {

// A button that swells while pressed and plays the click sound when it acts.
class RippleButton : public engine::Component {
  JP_COMPONENT(RippleButton)
 public:
  static constexpr float ZoomOutTime = 0.1f;
  static constexpr float ZoomInTime = 0.1f;

  bool invokeOnce = false;
  float activeScale = 1.2f;
  bool interactable = true;
  bool playSoundClick = true;
  engine::Event onClick;
  bool invoked = false;
  engine::Vec3 baseScale{1, 1, 1};

  // Lets an invoke-once button act again.
  void ResetInvokeState() { invoked = false; }
  // What a tap does: nothing when not interactable or already used up; else the click sound,
  // the actions, and the button counts as used.
  void Click();

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnEnabled() override;
  bool IsInteractiveUi() const override { return true; }
  void OnPointerDown(const engine::PointerEvent&) override;
  void OnPointerUp(const engine::PointerEvent&) override;
  void OnPointerClick(const engine::PointerEvent&) override;

 private:
  engine::Routine Press();
  engine::RoutineId press_;
};

}  // namespace park
