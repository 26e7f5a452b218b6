#pragma once
#include "engine/reflect/event.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class Graphic;

// A pressable UI element. A click (down, then up over the same element) runs `onClick` while
// the button is interactable. The pressed state and the tint are for the client to draw: it
// multiplies `targetGraphic`'s colour (the graphic on the same object when unset) by CurrentTint.
class Button : public Component {
  JP_COMPONENT(Button)
 public:
  Event onClick;
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  Ref<Graphic> targetGraphic;

  void Describe(Fields& f) override;

  bool IsPressed() const { return pressed_; }
  Color CurrentTint() const;
  Graphic* TargetGraphic() const;
  // Runs the click as if the player had tapped (when interactable); content may wire it too.
  void Click();

  bool IsInteractiveUi() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;
  void OnDisabled() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

}  // namespace engine
