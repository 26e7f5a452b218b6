/*
 * Turns pointer events into a pressed flag and a click event, and derives the tint to draw from
 * that flag and `interactable`.
 */
#include "engine/ui/button.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

JP_REGISTER_COMPONENT(Button);

void Button::Describe(Fields& f) {
  f("onClick", onClick);
  f("interactable", interactable);
  f("normalColor", normalColor);
  f("pressedColor", pressedColor);
  f("disabledColor", disabledColor);
  f("targetGraphic", targetGraphic);
  f.Action("Click", &Button::Click);
}

Color Button::CurrentTint() const {
  // Tested before the pressed flag, so a button disabled while held shows disabledColor at once.
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

Graphic* Button::TargetGraphic() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Button::Click() {
  if (!interactable) return;
  onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent&) {
  // A press that lands while not interactable is not remembered if the button becomes interactable
  // mid-press.
  if (interactable) pressed_ = true;
}

void Button::OnPointerUp(const PointerEvent&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEvent&) { Click(); }

}  // namespace engine
