#pragma once
#include "engine/scene/component.hpp"

namespace engine {

// The scene's one directional light, shining along its object's forward axis and casting
// shadows, plus the ambient light of the sky above and the ground below.
class Light : public Component {
  JP_COMPONENT(Light)
 public:
  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  // What lights surfaces facing the sky; those facing down get `groundColor`, those between a
  // blend of the two.
  Color ambientColor{0.45f, 0.47f, 0.52f, 1.0f};
  Color groundColor{0.34f, 0.31f, 0.29f, 1.0f};
  // How much of the light a shadow takes away, 0..1.
  float shadowStrength = 0.7f;
  // Width of a shadow's soft edge, in world units: the shadow map's texels are this wide.
  float shadowSoftness = 0.03f;
  // The most texels along each side of the shadow map (256..2048): past it the edges grow softer
  // than asked.
  int shadowResolution = 1024;
  // A light around the outlines of characters, so they read against the ground; 0 turns it off.
  Color rimColor{1.0f, 0.97f, 0.9f, 1.0f};
  float rimStrength = 0.35f;

  // World direction the light travels in.
  Vec3 direction() const;

  void Describe(Fields& f) override {
    f("color", color);
    f("intensity", intensity);
    f("ambientColor", ambientColor);
    f("groundColor", groundColor);
    f("shadowStrength", shadowStrength);
    f("shadowSoftness", shadowSoftness);
    f("shadowResolution", shadowResolution);
    f("rimColor", rimColor);
    f("rimStrength", rimStrength);
  }
};

}  // namespace engine
