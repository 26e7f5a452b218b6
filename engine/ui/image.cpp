/*
 * Turns an image's settings into shapes to draw. DrawRect places the picture inside the layout
 * rectangle, FillPolygon says which part of that area shows, and Slices cuts it into nine pieces
 * through SliceRect. The methods that need pixel sizes or borders get their sprite from
 * ResolvedSprite, which caches the lookup by name. These are all const queries on the current
 * fields, so changing a field needs no refresh call.
 */
#include "engine/ui/image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/rect_layout.hpp"
#include "engine/ui/ui_sprites.hpp"

namespace engine {

JP_REGISTER_COMPONENT(Image);

void Image::Describe(Fields& f) {
  f("sprite", sprite);
  f("spriteName", spriteName);
  f("type", type);
  f("fillMethod", fillMethod);
  f("fillAmount", fillAmount);
  f("fillOrigin", fillOrigin);
  f("fillClockwise", fillClockwise);
  f("preserveAspect", preserveAspect);
  f("borderScale", borderScale);
  DescribeGraphic(f);
}

std::shared_ptr<Sprite> Image::ResolvedSprite() const {
  if (sprite) return sprite;
  if (spriteName.empty()) return nullptr;
  // A name that found nothing is looked up again on each call, so a sprite that turns up later is
  // still picked up.
  if (resolvedName_ != spriteName || !resolved_) {
    resolvedName_ = spriteName;
    resolved_ = UiSprites::Find(spriteName);
  }
  return resolved_;
}

void Image::SetFillAmount(float amount) { fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f; }

// The field is public, so the range is enforced here as well as in SetFillAmount.
float Image::FillFraction() const { return std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 0.0f; }

void Image::SetNativeSize() {
  RectLayout* r = rectLayout();
  auto sp = ResolvedSprite();
  if (!r || !sp) return;
  Vec2 px = sp->PixelSize();
  r->SetSizeWithCurrentAnchors(LayoutAxis::Horizontal, px.x);
  r->SetSizeWithCurrentAnchors(LayoutAxis::Vertical, px.y);
}

Rect Image::DrawRect() const {
  const RectLayout* rl = rectLayout();
  Rect r = rl ? rl->rect() : Rect();
  auto sp = ResolvedSprite();
  if (!preserveAspect || !sp) return r;
  Vec2 px = sp->PixelSize();
  // Written as negated comparisons so that NaN also leaves here, before the divisions below.
  if (!(px.x > 0) || !(px.y > 0) || !(r.width > 0) || !(r.height > 0)) return r;
  float spriteAspect = px.x / px.y, rectAspect = r.width / r.height;
  Vec2 c = r.center();
  // A 200x100 sprite in a 100x100 rect has aspect 2 against 1, so it keeps the full width and gets
  // height 50, centred vertically.
  if (spriteAspect > rectAspect) {
    float h = r.width / spriteAspect;
    return Rect(r.x, c.y - h * 0.5f, r.width, h);
  }
  float w = r.height * spriteAspect;
  return Rect(c.x - w * 0.5f, r.y, w, r.height);
}

std::vector<Vec2> Image::FillPolygon() const {
  // Corners run lower-left, upper-left, upper-right, lower-right; the partial rectangles below
  // keep that order.
  std::vector<Vec2> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  if (type != ImageType::Filled) return square;
  float a = FillFraction();
  if (a <= 0) return {};
  if (a >= 1) return square;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      if (fillOrigin == 1) return {{1 - a, 0}, {1 - a, 1}, {1, 1}, {1, 0}};
      return {{0, 0}, {0, 1}, {a, 1}, {a, 0}};
    case FillMethod::Vertical:
      if (fillOrigin == 1) return {{0, 1 - a}, {0, 1}, {1, 1}, {1, 1 - a}};
      return {{0, 0}, {0, a}, {1, a}, {1, 0}};
    case FillMethod::Radial360: {
      // Start direction: straight down, right, up or left from the centre (degrees, counter-
      // clockwise from +x). The fan runs along the square's edge, through the corners it passes.
      static const float kStart[4] = {270, 0, 90, 180};
      float start = kStart[std::clamp(fillOrigin, 0, 3)];
      float dir = fillClockwise ? -1.0f : 1.0f;
      float sweep = a * 360.0f;
      auto edgePoint = [](float degrees) {
        float r = degrees * kDeg2Rad;
        Vec2 d(std::cos(r), std::sin(r));
        // Dividing by the larger component pushes the direction out to the square's edge: 45
        // degrees gives (1, 1), 0 degrees gives (1, 0.5).
        float m = std::max(std::fabs(d.x), std::fabs(d.y));
        return Vec2(0.5f) + d * (0.5f / m);
      };
      std::vector<float> passed;
      for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Degrees turned from the start to this corner. Adding 720 keeps the argument of fmod
        // positive: clockwise from 270, the corner at 45 is 225 degrees along.
        float along = std::fmod((corner - start) * dir + 720.0f, 360.0f);
        if (along > 0 && along < sweep) passed.push_back(along);
      }
      // The corners were tested by angle, but the fan must meet them in turning order.
      std::sort(passed.begin(), passed.end());
      std::vector<Vec2> fan{{0.5f, 0.5f}, edgePoint(start)};
      for (float along : passed) fan.push_back(edgePoint(start + dir * along));
      fan.push_back(edgePoint(start + dir * sweep));
      return fan;
    }
  }
  return square;
}

SliceGrid SliceRect(const Rect& rect, Vec2 spritePixels, const Vec4& border, float unitsPerPixel) {
  SliceGrid g;
  auto axis = [](float start, float length, float pixels, float lowInset, float highInset, float scale, float* edges,
                 float* tex) {
    lowInset = std::isfinite(lowInset) ? std::max(lowInset, 0.0f) : 0;
    highInset = std::isfinite(highInset) ? std::max(highInset, 0.0f) : 0;
    float low = lowInset * scale, high = highInset * scale;
    float span = std::max(length, 0.0f);
    // Insets of 20 and 40 in a span of 30 are halved to 10 and 20, so the two inner edges meet and
    // the middle has no width.
    if (low + high > span && low + high > 0) {
      float shrink = span / (low + high);
      low *= shrink;
      high *= shrink;
    }
    edges[0] = start;
    edges[1] = start + low;
    edges[2] = start + span - high;
    edges[3] = start + span;
    bool known = pixels > 0;
    tex[0] = 0;
    tex[1] = known ? std::clamp(lowInset / pixels, 0.0f, 1.0f) : 0;
    // The lower bound tex[1] keeps the inner texture edges from crossing when the insets add up to
    // more than the sprite.
    tex[2] = known ? std::clamp(1 - highInset / pixels, tex[1], 1.0f) : 1;
    tex[3] = 1;
  };
  float scale = std::isfinite(unitsPerPixel) && unitsPerPixel >= 0 ? unitsPerPixel : 1;
  axis(rect.x, rect.width, spritePixels.x, border.x, border.z, scale, g.x, g.u);
  axis(rect.y, rect.height, spritePixels.y, border.y, border.w, scale, g.y, g.v);
  return g;
}

std::optional<SliceGrid> Image::Slices() const {
  if (type != ImageType::Sliced) return std::nullopt;
  auto sp = ResolvedSprite();
  if (!sp) return std::nullopt;
  const Vec4& b = sp->border;
  if (!(b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0)) return std::nullopt;
  return SliceRect(DrawRect(), sp->PixelSize(), b, borderScale);
}

Vec2 Image::PreferredSize() const {
  auto sp = ResolvedSprite();
  return sp ? sp->PixelSize() : Graphic::PreferredSize();
}

}  // namespace engine
