#pragma once
#include <memory>

#include "engine/render/texture.hpp"

namespace engine {

// A named picture: a rectangle of a texture with a pivot. Sprites drawn inline in labels are
// found by name ("ChipLogo").
class Sprite : public Asset {
  JP_ASSET(Sprite)
 public:
  std::shared_ptr<Texture> texture;
  // Pixel rectangle in the texture (x, y from the top-left, width, height); zero size = whole.
  Vec4 rect{0, 0, 0, 0};
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.0f;
  // Insets in pixels (left, bottom, right, top) that keep their size when a sliced image
  // stretches the sprite: rounded corners and edges stay sharp at any panel size.
  Vec4 border{0, 0, 0, 0};
  void Describe(Fields& f) override {
    f("texture", texture);
    f("rect", rect);
    f("pivot", pivot);
    f("pixelsPerUnit", pixelsPerUnit);
    f("border", border);
  }
  std::shared_ptr<Asset> Wrapped() const override { return texture; }
  Vec2 PixelSize() const {
    if (rect.z > 0 && rect.w > 0) return Vec2(rect.z, rect.w);
    return texture ? Vec2(static_cast<float>(texture->width), static_cast<float>(texture->height)) : Vec2(0);
  }
};

}  // namespace engine
