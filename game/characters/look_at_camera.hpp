#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class Camera;
}

namespace park {

// Turns a world-space label so that its forward axis points at the camera.
class LookAtCamera : public engine::Component {
  JP_COMPONENT(LookAtCamera)
 public:
  // The scene's main camera, looked up at first activation.
  engine::Ref<engine::Camera> camera;

  void OnWake() override;
  void OnLateFrame() override;
};

}  // namespace park
