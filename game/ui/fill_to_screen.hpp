#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class Camera;
class SpriteRenderer;
}  // namespace engine

namespace park {

// Stretches a sprite over the view of an orthographic camera (depth scale 0).
class FillToScreen : public engine::Component {
  JP_COMPONENT(FillToScreen)
 public:
  // Its own when unset.
  engine::Ref<engine::SpriteRenderer> sprite;
  // The main camera when unset.
  engine::Ref<engine::Camera> camera;

  void Describe(engine::Fields& f) override;
  void OnEnabled() override;

  void Stretch();
};

}  // namespace park
