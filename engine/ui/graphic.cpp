/*
 * Clamps opacity both when it is set and when it is used, and takes the preferred size from the
 * rectangle on the same object.
 */
#include "engine/ui/graphic.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_layout.hpp"

namespace engine {

void Graphic::SetOpacity(float value) { opacity = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

Color Graphic::DrawColor() const {
  Color c = color;
  // The field can be changed without SetOpacity, so it is clamped again; NaN draws fully
  // transparent.
  float o = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 0.0f;
  c.a *= o;
  return c;
}

RectLayout* Graphic::rectLayout() const { return GetComponent<RectLayout>(); }

Vec2 Graphic::PreferredSize() const {
  const RectLayout* r = rectLayout();
  return r ? r->size() : Vec2(0);
}

void Graphic::DescribeGraphic(Fields& f) {
  f("color", color);
  f("opacity", opacity);
  f("raycastTarget", raycastTarget);
}

}  // namespace engine
