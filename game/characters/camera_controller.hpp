#pragma once
#include "engine/scene/component.hpp"

namespace engine {
class Camera;
class Transform;
}

namespace park {

// Follows the player on the ground plane, keeping its own height and orientation, and fits the
// orthographic size to the screen.
class CameraController : public engine::Component {
  JP_COMPONENT(CameraController)
 public:
  // The least half height of the view (before `viewScale`) on screens wider than tall: a bit
  // more ground across the height than a portrait phone shows across its width (2.75), since
  // such screens are desks and tablets held further away.
  static constexpr float kLandscapeHalfHeight = 3.5f;

  engine::Ref<engine::Transform> player;
  // Follow rate per second.
  float speed = 5;
  // Distance behind the player along world z.
  float offsetZ = 10;
  // How much more of the park the camera shows than the base fit; the fit's base view is about
  // 5.5 m across on a portrait screen, which is close-up for a park laid out in metres.
  float viewScale = 1;

  void Describe(engine::Fields& f) override;
  // Fits the camera at start and again whenever the window changes size.
  void OnWake() override;
  void OnStart() override;
  void OnLateFrame() override;
  void OnDestroyed() override;

  void SetPlayer(engine::Transform* node);
  // Sets the main camera's orthographic size from the screen size, times `viewScale`.
  void Resize();
  // The orthographic size for a screen of w x h pixels.
  static float OrthographicSizeFor(float w, float h);

 private:
  int resizeListener_ = 0;
  engine::Ref<engine::Camera> camera_;  // the object's camera, asked for every frame
};

}  // namespace park
