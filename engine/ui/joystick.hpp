#pragma once
#include "engine/scene/component.hpp"
#include "engine/ui/drag_handler.hpp"

namespace engine {

class RectLayout;

// An on-screen stick. Direction() is zero until something drives it: a finger pressed on the
// stick's rect (the offset from the rect's centre, or from where the finger went down with
// `floating`, over `handleRange` times the rect's half size, at most length 1), or code through
// SetDirection. Lifting the finger returns it to zero. The handle rect follows the direction.
class Joystick : public Component, public DragHandler {
  JP_COMPONENT(Joystick)
 public:
  float handleRange = 1;  // how far the handle travels, in half sizes of the rect
  float deadZone = 0;     // directions shorter than this read as zero
  bool floating = false;
  Ref<RectLayout> handle;

  void Describe(Fields& f) override;

  Vec2 Direction() const { return direction_; }
  float Horizontal() const { return direction_.x; }
  float Vertical() const { return direction_.y; }
  void SetDirection(const Vec2& d);

  bool IsInteractiveUi() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDrag(const DragEvent& e) override;
  void OnEndDrag(const DragEvent& e) override;
  void OnDisabled() override { SetDirection(Vec2(0)); }

 private:
  void Follow(const Vec2& screen);
  Vec2 direction_{0, 0};
  Vec2 origin_{0, 0};  // local
};

}  // namespace engine
