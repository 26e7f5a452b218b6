#pragma once
#include "engine/core/math.hpp"
#include "engine/core/ray.hpp"
#include "engine/core/rect.hpp"
#include "engine/scene/component.hpp"

namespace engine {

// A view into the scene. The camera looks along its object's forward axis (+z) with +y up.
// Viewport points run 0..1 over the camera's viewport rectangle (origin bottom-left) and carry
// in z the distance in front of the camera along its forward axis; screen points are pixels of
// the engine's Screen. The client draws with viewMatrix() and projectionMatrix() (OpenGL clip
// conventions: right-handed view space looking down -z, depth -1..1).
class Camera : public Component {
  JP_COMPONENT(Camera)
 public:
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Rect viewportRect{0, 0, 1, 1};  // fraction of the screen
  Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};
  float depth = 0;  // cameras with a lower depth draw first
  // What must stay in sight: the client draws what stands between the camera and it
  // see-through (the followed player walking behind a factory).
  Ref<Transform> seeThroughTarget;

  void Describe(Fields& f) override;

  // The first enabled camera tagged "MainCamera" in the current app's scene, else the first
  // enabled camera; null when there is none.
  static Camera* Main();
  // Every enabled camera of the current app's scene, in scene order.
  static std::vector<Camera*> AllCameras();

  float aspect() const;   // width / height of the viewport in pixels
  Rect pixelRect() const; // the viewport in screen pixels
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;

  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  // From the near plane through the point (parallel rays for an orthographic camera).
  Ray ViewportPointToRay(const Vec2& viewport) const;
  Ray ScreenPointToRay(const Vec2& screen) const;

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Mat4 CameraToWorld() const;  // the camera's pose without scale
  // The point at viewport (x, y) and distance d along forward, in camera space (+z forward).
  Vec3 ViewportToCamera(const Vec3& v) const;
};

}  // namespace engine
