#pragma once
#include "engine/scene/component.hpp"
#include "engine/tween/fadeable.hpp"

namespace engine {

class RectLayout;

// Something the client draws on a canvas (labels, images). Its opacity multiplies its colour's
// alpha, so opacity tweens leave the designer's colour alone. With `raycastTarget` the graphic
// takes touches like an interactive element: a popup's backdrop keeps presses from the buttons
// and the world behind it.
class Graphic : public Component, public Fadeable {
 public:
  Color color{1, 1, 1, 1};
  float opacity = 1;
  bool raycastTarget = false;

  float GetOpacity() const override { return opacity; }
  void SetOpacity(float value) override;
  // The colour to draw with: alpha times opacity.
  Color DrawColor() const;
  RectLayout* rectLayout() const;
  // The size this graphic would like (layout groups and size fitters ask); its rect's by default.
  virtual Vec2 PreferredSize() const;
  bool IsInteractiveUi() const override { return raycastTarget; }

 protected:
  void DescribeGraphic(Fields& f);
};

}  // namespace engine
