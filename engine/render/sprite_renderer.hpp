#pragma once
#include <memory>

#include "engine/core/bounds.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/fadeable.hpp"

namespace engine {

// Draws a sprite as a flat picture in the object's XY plane, one world unit per
// `pixelsPerUnit` pixels, placed by the sprite's pivot. Opacity is the colour's alpha.
class SpriteRenderer : public Component, public Fadeable {
  JP_COMPONENT(SpriteRenderer)
 public:
  std::shared_ptr<Sprite> sprite;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  // Higher draws later (on top) among transparent pictures.
  int sortingOrder = 0;

  float GetOpacity() const override { return color.a; }
  void SetOpacity(float opacity) override { color.a = opacity; }

  // Size of the picture in local units (0 without a sprite).
  Vec2 localSize() const;
  // The picture's rectangle in local space (z extent 0).
  Bounds localBounds() const;
  // The box around the picture in world space, after the object's position, rotation, scale.
  Bounds bounds() const;

  void Describe(Fields& f) override {
    f("sprite", sprite);
    f("color", color);
    f("flipX", flipX);
    f("flipY", flipY);
    f("sortingOrder", sortingOrder);
  }
};

}  // namespace engine
