#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/rect.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

enum class ImageType { Simple = 0, Filled = 1, Sliced = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

// The nine pieces of a sliced picture: column edges `x` and row edges `y` in rect-local units
// (y up), and where they fall on the sprite in 0..1 (`u` from the left, `v` from the bottom).
struct SliceGrid {
  float x[4]{}, y[4]{}, u[4]{}, v[4]{};
};

// Nine slices of `rect` for a sprite of `spritePixels` with `border` insets (left, bottom, right,
// top; pixels), each inset pixel `unitsPerPixel` rect units wide (0: square corners; a negative
// or non-number scale counts as 1). The corners keep that size at any
// rect size; a rect narrower or lower than its two insets shrinks both in proportion, so
// corners never overlap.
SliceGrid SliceRect(const Rect& rect, Vec2 spritePixels, const Vec4& border, float unitsPerPixel);

// A picture on a canvas. A sliced image stretches only the middle of its sprite: the sprite's
// border keeps rounded corners and edges at their drawn size (`borderScale` rect units per
// sprite pixel), so one small picture serves every panel and button. A filled image shows `fillAmount` (0..1) of itself: from the left or
// right (horizontal; origin 0 = left), bottom or top (vertical; 0 = bottom), or as a pie slice
// around its centre starting at the bottom, right, top or left (radial; origin 0..3) turning
// clockwise or not.
class Image : public Graphic {
  JP_COMPONENT(Image)
 public:
  std::shared_ptr<Sprite> sprite;
  // A sprite under content/sprites/ by name, used when `sprite` is unset.
  std::string spriteName;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float borderScale = 1;

  void Describe(Fields& f) override;

  std::shared_ptr<Sprite> ResolvedSprite() const;
  // Clamped to 0..1; a value that is not a number empties the fill.
  void SetFillAmount(float amount);
  float FillFraction() const;
  // Sizes the rect to the sprite's pixel size.
  void SetNativeSize();
  // Where the picture goes inside the rect (rect-local): the whole rect, or the largest
  // rectangle of the sprite's aspect centred in it with `preserveAspect`.
  Rect DrawRect() const;
  // The visible part as a polygon in 0..1 coordinates of DrawRect (also the texture
  // coordinates within the sprite): the whole square for simple images; for filled images
  // a rectangle or a pie fan whose first point is the centre. Empty when nothing shows.
  std::vector<Vec2> FillPolygon() const;
  // The nine pieces when this image is sliced and its sprite has a border; none otherwise.
  std::optional<SliceGrid> Slices() const;
  Vec2 PreferredSize() const override;

 private:
  mutable std::string resolvedName_;
  mutable std::shared_ptr<Sprite> resolved_;
};

}  // namespace engine
