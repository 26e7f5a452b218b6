#include "engine/render/sprite_renderer.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

JP_REGISTER_COMPONENT(SpriteRenderer);

Vec2 SpriteRenderer::localSize() const {
  if (!sprite || !(sprite->pixelsPerUnit > 0)) return Vec2(0, 0);
  return sprite->PixelSize() / sprite->pixelsPerUnit;
}

Bounds SpriteRenderer::localBounds() const {
  Vec2 size = localSize();
  Vec2 pivot = sprite ? sprite->pivot : Vec2(0.5f, 0.5f);
  // The pivot is the local origin, as a fraction of the picture from its lower-left corner;
  // flipping mirrors the picture about it.
  Vec2 centre = (Vec2(0.5f, 0.5f) - pivot) * size;
  if (flipX) centre.x = -centre.x;
  if (flipY) centre.y = -centre.y;
  return Bounds::FromCenterExtents(Vec3(centre, 0.0f), Vec3(size * 0.5f, 0.0f));
}

Bounds SpriteRenderer::bounds() const {
  Bounds local = localBounds();
  const Transform* t = transform();
  if (!t) return local;
  Mat4 m = t->localToWorld();
  Vec3 lo = local.min, hi = local.max;
  Vec3 first(m * Vec4(lo, 1.0f));
  Bounds world{first, first};
  for (int i = 1; i < 4; ++i) {
    Vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, 0.0f);
    world.Encapsulate(Vec3(m * Vec4(corner, 1.0f)));
  }
  return world;
}

}  // namespace engine
