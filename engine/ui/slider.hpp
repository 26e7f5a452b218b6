#pragma once
#include "engine/reflect/event.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/drag_handler.hpp"

namespace engine {

class RectLayout;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// A value between `minValue` and `maxValue` that the player sets by pressing or dragging along
// the slider's rect. `onValueChanged` runs whenever the value changes (listeners read `value`).
// The fill rect's anchors and the handle's anchors follow the value along the slider's axis.
class Slider : public Component, public DragHandler {
  JP_COMPONENT(Slider)
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  bool interactable = true;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectLayout> fillRect;
  Ref<RectLayout> handleRect;
  Event onValueChanged;

  void Describe(Fields& f) override;

  // Clamped (and rounded with wholeNumbers); not-a-number is refused with a warning.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  bool IsInteractiveUi() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const DragEvent& e) override;
  void OnEnabled() override { UpdateVisuals(); }

 private:
  bool Set(float v, bool notify);
  float Clamp(float v) const;
  void SetFromScreen(const Vec2& screen);
  void UpdateVisuals();
};

}  // namespace engine
