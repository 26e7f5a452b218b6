#pragma once
#include "engine/scene/component.hpp"

namespace engine {

// The scene's one directional light, shining along its object's forward axis, plus the
// ambient colour that lights what faces away from it.
class Light : public Component {
  JP_COMPONENT(Light)
 public:
  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  Color ambientColor{0.45f, 0.47f, 0.52f, 1.0f};
  // Darkness of the blob shadows under renderers that cast one, 0..1.
  float shadowStrength = 0.35f;

  // World direction the light travels in.
  Vec3 direction() const;

  void Describe(Fields& f) override {
    f("color", color);
    f("intensity", intensity);
    f("ambientColor", ambientColor);
    f("shadowStrength", shadowStrength);
  }
};

}  // namespace engine
