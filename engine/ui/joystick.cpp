/*
 * Converts a touch into a direction of length at most 1 and moves the handle to match. A press
 * fixes origin_, and that press and later drags go through Follow to SetDirection, the one place
 * that writes direction_.
 */
#include "engine/ui/joystick.hpp"

#include <cmath>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_layout.hpp"

namespace engine {

JP_REGISTER_COMPONENT(Joystick);

void Joystick::Describe(Fields& f) {
  f("handleRange", handleRange);
  f("deadZone", deadZone);
  f("floating", floating);
  f("handle", handle);
}

void Joystick::SetDirection(const Vec2& d) {
  Vec2 v = std::isfinite(d.x) && std::isfinite(d.y) ? d : Vec2(0);
  float len = glm::length(v);
  if (len > 1) v /= len;
  // Tested on the length before scaling: (3, 4) has length 5 and becomes (0.6, 0.8).
  if (len < deadZone) v = Vec2(0);
  direction_ = v;
  if (RectLayout* h = handle.Get()) {
    const RectLayout* self = GetComponent<RectLayout>();
    Vec2 half = self ? self->size() * 0.5f : Vec2(0);
    Vec2 centre = self ? self->rect().center() : Vec2(0);
    // The handle is anchored at the stick's centre.
    h->SetAnchoredPosition(origin_ - centre + direction_ * half * handleRange);
  }
}

void Joystick::Follow(const Vec2& screen) {
  const RectLayout* r = GetComponent<RectLayout>();
  Vec2 local;
  if (!r || !r->ScreenPointToLocal(screen, local)) return;
  Vec2 reach = r->size() * 0.5f * handleRange;
  // A zero or NaN reach would make the division below meaningless, so the direction stays as it
  // was.
  if (!(reach.x > 0) || !(reach.y > 0)) return;
  SetDirection((local - origin_) / reach);
}

void Joystick::OnPointerDown(const PointerEvent& e) {
  const RectLayout* r = GetComponent<RectLayout>();
  Vec2 local(0);
  origin_ = r ? r->rect().center() : Vec2(0);
  if (floating && r && r->ScreenPointToLocal(e.position, local)) origin_ = local;
  // With `floating` the finger is at the origin, so the press itself gives zero.
  Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEvent&) { SetDirection(Vec2(0)); }
void Joystick::OnDrag(const DragEvent& e) { Follow(e.position); }
void Joystick::OnEndDrag(const DragEvent&) { SetDirection(Vec2(0)); }

}  // namespace engine
