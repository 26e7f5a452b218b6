#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/rect.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

enum class ImageType { Simple = 0, Filled = 1 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };

// A picture on a canvas. A filled image shows `fillAmount` (0..1) of itself: from the left or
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
  Vec2 PreferredSize() const override;

 private:
  mutable std::string resolvedName_;
  mutable std::shared_ptr<Sprite> resolved_;
};

}  // namespace engine
