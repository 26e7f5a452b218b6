/*
 * Turns a camera's settings and its object's pose into matrices, and converts points between
 * world, viewport and screen space. Each conversion passes through camera space, where +z is
 * forward, using the same half-height and aspect as the projection, so picking agrees with what is
 * drawn. World to screen and back are chains of the viewport steps, and rays are built from two
 * unprojected points. Enabled cameras enter a shared list, from which the main camera is chosen.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/platform/screen.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/enabled_list.hpp"

namespace engine {

JP_REGISTER_COMPONENT(Camera);


void Camera::Describe(Fields& f) {
  f("orthographic", orthographic);
  f("orthographicSize", orthographicSize);
  f("fieldOfView", fieldOfView);
  f("nearClipPlane", nearClipPlane);
  f("farClipPlane", farClipPlane);
  f("viewportRect", viewportRect);
  f("clearColor", clearColor);
  f("depth", depth);
  f("seeThroughTarget", seeThroughTarget);
}

// Main() is asked for often: cameras are listed as they enable.
void Camera::OnEnabled() { EnabledList<Camera>::Add(this); }
void Camera::OnDisabled() { EnabledList<Camera>::Remove(this); }

std::vector<Camera*> Camera::AllCameras() {
  if (!App::HasCurrent()) return {};
  return EnabledList<Camera>::InScene(App::Current().scene());
}

Camera* Camera::Main() {
  std::vector<Camera*> all = AllCameras();
  for (Camera* c : all)
    if (c->sceneObject()->CompareTag("MainCamera")) return c;
  return all.empty() ? nullptr : all.front();
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // A rect of (0.5, 0, 0.5, 1) on an 800 by 600 screen gives x 400, y 0, width 400, height 600.
  return Rect(viewportRect.x * w, viewportRect.y * h, viewportRect.width * w, viewportRect.height * h);
}

float Camera::aspect() const {
  Rect r = pixelRect();
  // Written as a negated comparison so that NaN also takes the fallback; a viewport without area
  // would otherwise divide by zero.
  if (!(r.height > 0) || !(r.width > 0)) return Screen::aspect();
  return r.width / r.height;
}

Mat4 Camera::CameraToWorld() const {
  const Transform* t = transform();
  if (!t) return Mat4(1);
  // The object's scale is left out, since it would stretch the view and distort the distances
  // carried in z.
  return glm::translate(Mat4(1), t->position()) * glm::mat4_cast(t->rotation());
}

Mat4 Camera::viewMatrix() const {
  // Camera space has +z forward; GL view space looks down -z.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(CameraToWorld());
}

Mat4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * a;
    return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspective(fieldOfView * kDeg2Rad, a, nearClipPlane, farClipPlane);
}

Vec3 Camera::ViewportToCamera(const Vec3& v) const {
  // Maps 0..1 to -1..1 about the centre. With orthographicSize 5 and aspect 2, viewport x 0.75
  // becomes nx 0.5 and lands at camera x = 5.
  float nx = v.x * 2 - 1, ny = v.y * 2 - 1, d = v.z;
  float a = aspect();
  if (orthographic) return Vec3(nx * orthographicSize * a, ny * orthographicSize, d);
  float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  return Vec3(nx * d * t * a, ny * d * t, d);
}

// Under perspective, a point behind the camera gets a negative z and mirrored x and y, so callers
// must check z before using the position.
Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec3 c = Vec3(glm::inverse(CameraToWorld()) * Vec4(world, 1));
  float a = aspect();
  float nx, ny;
  if (orthographic) {
    nx = c.x / (orthographicSize * a);
    ny = c.y / orthographicSize;
  } else {
    float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // A point in the camera's plane has no projection; keep it finite.
    float d = std::fabs(c.z) > 1e-6f ? c.z : (c.z < 0 ? -1e-6f : 1e-6f);
    nx = c.x / (d * t * a);
    ny = c.y / (d * t);
  }
  return Vec3(nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, c.z);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  return Vec3(CameraToWorld() * Vec4(ViewportToCamera(viewport), 1));
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
  Rect r = pixelRect();
  // An empty viewport divides by 1 instead of 0, which keeps the result finite.
  float w = r.width > 0 ? r.width : 1, h = r.height > 0 ? r.height : 1;
  return Vec3((s.x - r.x) / w, (s.y - r.y) / h, s.z);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
  Rect r = pixelRect();
  return Vec3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const Vec2& v) const {
  Vec3 nearPoint = ViewportToWorldPoint(Vec3(v, nearClipPlane));
  // Any second depth would do, as only the direction matters. In perspective the two points spread
  // from the eye; in orthographic they differ only along forward, which makes the rays parallel.
  Vec3 farPoint = ViewportToWorldPoint(Vec3(v, nearClipPlane + 1.0f));
  Ray r;
  r.origin = nearPoint;
  r.direction = SafeNormalize(farPoint - nearPoint);
  return r;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  Vec3 v = ScreenToViewportPoint(Vec3(screen, 0));
  return ViewportPointToRay(Vec2(v));
}

}  // namespace engine
