/*
 * Grows a button's object while a pointer holds it and runs its click actions. A pointer press
 * starts a routine that scales the object up frame by frame from the size recorded at start, and
 * release stops the routine and puts that size back at once. Clicks go through Click, which is
 * also exposed as a reflected action.
 */
#include "game/ui/ripple_button.hpp"

#include <algorithm>

#include "engine/app/time.hpp"
#include "engine/scene/transform.hpp"
#include "game/ui/sound_manager.hpp"
#include "engine/reflect/registry.hpp"

namespace park {

void RippleButton::OnStart() { baseScale = transform()->localScale(); }

// Switching the button off and on makes an invoke-once button usable again.
void RippleButton::OnEnabled() { invoked = false; }

engine::Routine RippleButton::Press() {
  float t = 0;
  for (;;) {
    t += static_cast<float>(engine::Time::deltaTime());
    const float k = std::min(t / ZoomOutTime, 1.0f);
    // k rises from 0 to 1 over ZoomOutTime: with activeScale 1.2 and 0.05 s elapsed, k is 0.5 and
    // the scale is 1.1 times the base.
    transform()->SetLocalScale(baseScale + (baseScale * activeScale - baseScale) * k);
    if (t >= ZoomOutTime) co_return;
    co_await engine::NextFrame();
  }
}

void RippleButton::OnPointerDown(const engine::PointerEvent&) {
  if (!interactable) return;
  if (press_) StopRoutine(press_);
  press_ = StartRoutine(Press());
}

void RippleButton::OnPointerUp(const engine::PointerEvent&) {
  if (press_) StopRoutine(press_);
  press_ = {};
  transform()->SetLocalScale(baseScale);
}

void RippleButton::OnPointerClick(const engine::PointerEvent&) { Click(); }

void RippleButton::Click() {
  if (!interactable || (invokeOnce && invoked)) return;
  if (playSoundClick)
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySoundButtonClick();
  // Set before the actions run, so an action that calls Click again on an invoke-once button is
  // turned away.
  invoked = true;
  onClick.Invoke();
}

void RippleButton::Describe(engine::Fields& f) {
  f("invokeOnce", invokeOnce);
  f("activeScale", activeScale);
  f("interactable", interactable);
  f("playSoundClick", playSoundClick);
  f("onClick", onClick);
  f("invoked", invoked);
  f.Action("ResetInvokeState", &RippleButton::ResetInvokeState);
  f.Action("Click", &RippleButton::Click);
}

JP_REGISTER_COMPONENT(RippleButton);

}  // namespace park
