#pragma once
#include <array>
#include <vector>

#include "engine/core/rect.hpp"
#include "engine/scene/component.hpp"

namespace engine {

class Canvas;
class Graphic;
class LayoutGroup;
class LayoutElement;
class ContentSizeFitter;

enum class LayoutAxis { Horizontal = 0, Vertical = 1 };

// A layout rectangle inside its parent's rectangle. The anchors are fractions of the parent's
// rectangle (equal anchors pin a point, different ones stretch); the pivot is the fraction of
// this rectangle that sits at the anchor reference point plus `anchoredPosition`; `sizeDelta`
// is the size beyond the anchors' span (the plain size when the anchors meet).
//
// Layout space: x right, y up, canvas units. A rectangle's local space has its origin at its
// pivot, and its object's Transform is placed there, so rotation, scale and position tweens of
// UI elements work through the Transform. Writing the Transform's position from code is taken
// over into `anchoredPosition` at the next layout pass, unless `anchoredPosition` itself changed.
// Under a screen canvas world space is screen pixels.
class RectLayout : public Component {
  JP_COMPONENT(RectLayout)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  void Describe(Fields& f) override;

  // This rectangle in its own local space.
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // The parent's rectangle in the parent's local space; a zero rect at the origin for a root.
  Rect parentRect() const;
  RectLayout* parentLayout() const;
  // Lower-left, upper-left, upper-right, lower-right.
  std::array<Vec3, 4> WorldCorners() const;
  // The axis-aligned bounds of the world corners projected to the screen.
  Rect ScreenRect() const;

  void SetAnchoredPosition(const Vec2& p);
  void SetSizeDelta(const Vec2& s);
  // Keeps the anchors and makes the rectangle `size` long on `axis`.
  void SetSizeWithCurrentAnchors(LayoutAxis axis, float size);

  // The nearest canvas (this object's or a parent's), and the outermost one.
  Canvas* canvas() const;
  Canvas* rootCanvas() const;

  // A screen point in this rectangle's local space: under a screen canvas directly, under a
  // world canvas through the canvas's camera onto this rectangle's plane. False when the point
  // cannot reach the plane (no camera, a plane seen edge-on or behind the camera).
  bool ScreenPointToLocal(const Vec2& screen, Vec2& local) const;
  bool ContainsScreenPoint(const Vec2& screen) const;
  // The same when the caller already knows the root canvas (null: screen space).
  bool ScreenPointToLocal(const Vec2& screen, Vec2& local, const Canvas* root) const;
  bool ContainsScreenPoint(const Vec2& screen, const Canvas* root) const;

  // Places the Transform from the layout (the layout pass calls it top-down every frame; code
  // that needs world positions at once may call it).
  void Apply();
  // Appends, bit for bit, every value rect() reads here and up the chain of parent layouts:
  // two equal lists mean equal rects.
  void AppendRectInputs(std::vector<float>& out) const;
  // rect() and Apply() when the parent's rectangle is known already (it must be parentRect()).
  Rect RectWithin(const Rect& parent) const;
  void ApplyWithin(const Rect& parent);

  void OnEnabled() override { Apply(); }

  // The layout components on the same object, looked up again when its components change.
  struct Siblings {
    Ref<Graphic> graphic;
    Ref<LayoutGroup> group;
    Ref<LayoutElement> element;
    Ref<ContentSizeFitter> fitter;
  };
  const Siblings& LayoutSiblings() const;

 private:
  friend class Canvas;
  Vec2 AnchorReference(const Rect& parent) const;
  // Layout asks for parents' rects many times a frame; the lookups are kept while they hold.
  mutable const Transform* parentTransform_ = nullptr;
  mutable Ref<RectLayout> parent_;
  Ref<Canvas> ownCanvas_;  // set by a canvas on the same object when it wakes
  mutable Siblings siblings_;
  mutable std::size_t siblingsCount_ = static_cast<std::size_t>(-1);
  bool written_ = false;
  Vec2 lastWritten_{0, 0};
  Vec2 lastAnchored_{0, 0};
};

}  // namespace engine
