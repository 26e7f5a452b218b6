#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/rect.hpp"
#include "engine/reflect/event.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/drag_handler.hpp"

namespace engine {

class RectLayout;

enum class ScrollMovement { Unrestricted = 0, Clamped = 1 };

// A viewport onto a larger content rect that the player drags (with inertia after release).
// Normalized position: x 0 = content's left edge at the viewport's left, 1 = right edge at the
// right; y 0 = bottom, 1 = top. `onValueChanged` runs once in a frame in which the content moved
// or changed size, however that happened (drag, inertia, code writing the content's position or
// size), and at once when code sets the normalized position. The viewport clips what is drawn
// and pressed inside it.
class ScrollArea : public Component, public DragHandler {
  JP_COMPONENT(ScrollArea)
 public:
  Ref<RectLayout> content;
  Ref<RectLayout> viewport;  // this object's rect when unset
  bool horizontal = false;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after one second
  Event onValueChanged;
  Vec2 velocity{0, 0};  // content speed, viewport units per second

  void Describe(Fields& f) override;

  RectLayout* ViewportRect() const;
  Vec2 NormalizedPosition() const;
  void SetNormalizedPosition(const Vec2& p);
  float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  void StopMovement() { velocity = Vec2(0); }
  // Canvas units one wheel notch moves the content.
  float wheelStep = 90;
  // The mouse wheel: `notches` up (y) or right (x) moves the view that way, within the content.
  void Scroll(const Vec2& notches);
  bool IsDragging() const { return dragging_; }
  // In the viewport's local space; the content's bounds grow to the viewport's size around the
  // content's pivot when it is smaller, as clamping and the normalized position see them.
  Rect ContentBounds() const;
  Rect ViewBounds() const;

  bool IsInteractiveUi() const override { return true; }
  void OnBeginDrag(const DragEvent& e) override;
  void OnDrag(const DragEvent& e) override;
  void OnEndDrag(const DragEvent& e) override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateFrame() override;

 private:
  bool SetAxis(int axis, float value);
  void MoveContent(const Vec2& viewDelta);
  Vec2 ClampOffset() const { return ClampOffset(ContentBounds(), ViewBounds()); }
  Vec2 ClampOffset(const Rect& content, const Rect& view) const;
  void SyncLayouts();
  void Remember() { Remember(ContentBounds(), ViewBounds()); }
  void Remember(const Rect& content, const Rect& view);
  bool Changed() const { return Changed(ContentBounds(), ViewBounds()); }
  bool Changed(const Rect& content, const Rect& view) const;
  // What a frame read that moved, sped and changed nothing. While all of it stays the same, bit
  // for bit, the next frame would do just the same, so it is skipped: an open popup in a park
  // played unseen would lay its list out every frame for nothing.
  struct Inputs {
    Ref<RectLayout> content, viewport;
    std::uint64_t contentVersion = 0, viewportVersion = 0;
    std::vector<float> values;
  };
  void ReadInputs(RectLayout& c, RectLayout& v, std::vector<float>& values) const;
  bool SameInputs();
  void KeepInputs();
  mutable Ref<RectLayout> ownRect_;
  Inputs settled_;
  std::vector<float> scratch_;
  bool hasSettled_ = false;
  bool dragging_ = false;
  Vec2 dragStartLocal_{0, 0};
  Vec2 dragStartMin_{0, 0};
  Vec2 prevMin_{0, 0};
  Rect prevContent_, prevView_;
  bool hasPrev_ = false;
};

}  // namespace engine
