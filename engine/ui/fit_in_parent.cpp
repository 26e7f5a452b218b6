#include "engine/ui/fit_in_parent.hpp"

#include <algorithm>
#include <cmath>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/rect_layout.hpp"

namespace engine {

// Before the canvases lay out (10000), so the scale is drawn in the frame it is set.
JP_REGISTER_COMPONENT(FitInParent, 9500);

void FitInParent::Describe(Fields& f) {
  f("margin", margin);
  f("maxScale", maxScale);
}

void FitInParent::Fit() {
  RectLayout* self = GetComponent<RectLayout>();
  if (!self || !self->parentLayout()) return;
  const Rect parent = self->parentRect();
  const Vec2 size = self->rect().size();
  if (!(size.x > 0) || !(size.y > 0) || !(parent.width > 0) || !(parent.height > 0)) return;
  // Measured from where the rectangle's centre stands, so one placed off centre fits too: it
  // shrinks about its centre.
  const float room = std::max(0.0f, margin);
  const Vec2 centre = self->RectWithin(parent).center();
  const float halfW = std::min(centre.x - parent.x, parent.xMax() - centre.x) - room;
  const float halfH = std::min(centre.y - parent.y, parent.yMax() - centre.y) - room;
  float scale = std::min({maxScale > 0 ? maxScale : 1.0f, 2 * halfW / size.x, 2 * halfH / size.y});
  if (!std::isfinite(scale) || scale <= 0.01f) scale = 0.01f;
  Transform* t = transform();
  if (t->localScale() != Vec3(scale, scale, 1)) t->SetLocalScale(Vec3(scale, scale, 1));
}

}  // namespace engine
