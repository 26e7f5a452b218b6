/*
 * Keeps a bounded number and mirrors it onto a fill rect and a handle rect. Presses and drags
 * become a 0 to 1 fraction, then a value, and end in Set just as calls from code do. A direct
 * write to the value field skips Set, so it neither redraws nor notifies.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_layout.hpp"

namespace engine {

JP_REGISTER_COMPONENT(Slider);

void Slider::Describe(Fields& f) {
  f("minValue", minValue);
  f("maxValue", maxValue);
  f("value", value);
  f("wholeNumbers", wholeNumbers);
  f("interactable", interactable);
  f("direction", direction);
  f("fillRect", fillRect);
  f("handleRect", handleRect);
  f("onValueChanged", onValueChanged);
  f.Action("SetValue", &Slider::SetValue);
}

float Slider::Clamp(float v) const {
  // std::clamp needs lo <= hi, so the ends are sorted first; minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

bool Slider::Set(float v, bool notify) {
  if (!std::isfinite(v)) {
    Log::Warning("Slider: refused a value that is not a number");
    return false;
  }
  v = Clamp(v);
  // Compared after clamping and rounding: with wholeNumbers and value 3, setting 3.2 gives 3 again
  // and no event runs.
  if (v == value) return false;
  value = v;
  // Runs before the event, so listeners find the anchors already moved.
  UpdateVisuals();
  if (notify) onValueChanged.Invoke();
  return true;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
  if (minValue == maxValue) return 0;
  // Works for a reversed range too: from 10 to 0, value 7.5 gives -2.5 / -10 = 0.25.
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
  if (!std::isfinite(t)) return;
  SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetFromScreen(const Vec2& screen) {
  // Blocks the pointer only; SetValue from code still works.
  if (!interactable) return;
  const RectLayout* r = GetComponent<RectLayout>();
  Vec2 local;
  if (!r || !r->ScreenPointToLocal(screen, local)) return;
  Rect rc = r->rect();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  float len = vertical ? rc.height : rc.width;
  if (!(len > 0)) return;
  float t = vertical ? (local.y - rc.yMin()) / len : (local.x - rc.xMin()) / len;
  // On a RightToLeft slider 200 wide, a press 50 from the left gives 0.25, flipped to 0.75.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromScreen(e.position); }
void Slider::OnDrag(const DragEvent& e) { SetFromScreen(e.position); }

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  int axis = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom ? 1 : 0;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  if (RectLayout* fill = fillRect.Get()) {
    // The fill stays pinned to its starting end: t = 0.25 spans 0 to 0.25, or 0.75 to 1 when
    // reversed.
    fill->anchorMin[axis] = reversed ? 1 - t : 0;
    fill->anchorMax[axis] = reversed ? 1 : t;
    fill->Apply();
  }
  if (RectLayout* handle = handleRect.Get()) {
    float p = reversed ? 1 - t : t;
    handle->anchorMin[axis] = p;
    handle->anchorMax[axis] = p;
    handle->Apply();
  }
}

}  // namespace engine
