/*
 * Eases this object toward a point offset from the player every late frame and fits the main
 * camera's orthographic size to the screen. OnStart makes the first fit, OnWake registers a
 * listener that repeats it on each resize, and OnDestroyed removes that listener by its stored id.
 */
#include "game/characters/camera_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/time.hpp"
#include "engine/platform/screen.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace park {

JP_REGISTER_COMPONENT(CameraController);

void CameraController::Describe(engine::Fields& f) {
  f("player", player);
  f("speed", speed);
  f("offsetZ", offsetZ);
  f("viewScale", viewScale);
  f.Action("Resize", &CameraController::Resize);
}

void CameraController::SetPlayer(engine::Transform* node) { player = node; }

float CameraController::OrthographicSizeFor(float w, float h) {
  if (w <= 0 || h <= 0) return 0;
  // 1080 x 1920 gives about 4.89; 1920 x 1080 gives about 1.55, which the floor lifts to 3.5.
  const float size = w / h >= 1.9f ? h * 5.0f / w * 0.5f + 0.5f : h * 5.5f / w * 0.5f;
  // The portrait rule shrinks the view as the window widens, down to a strip of ground a few
  // steps high on a desktop window; a wide screen keeps a floor.
  return std::max(size, kLandscapeHalfHeight);
}

void CameraController::OnStart() { Resize(); }

void CameraController::OnWake() {
  // Zero means not registered, so waking again adds no second listener.
  if (resizeListener_ == 0) {
    engine::Ref<CameraController> self(this);
    resizeListener_ = engine::Screen::OnResized().Add([self](int, int) {
      if (CameraController* c = self.Get()) c->Resize();
    });
  }
}

void CameraController::OnDestroyed() {
  if (resizeListener_ != 0) engine::Screen::OnResized().Remove(resizeListener_);
  resizeListener_ = 0;
}

void CameraController::Resize() {
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return;
  const float size = OrthographicSizeFor(static_cast<float>(engine::Screen::width()),
                                         static_cast<float>(engine::Screen::height()));
  const float scaled = size * viewScale;
  // A zero screen side or a non-positive viewScale keeps the previous size.
  if (scaled > 0 && std::isfinite(scaled)) cam->orthographicSize = scaled;
}

void CameraController::OnLateFrame() {
  engine::Transform* target = player.Get();
  // Done before the null check below, so losing the player also clears the camera's target.
  if (engine::Camera* cam = KeptComponent(camera_); cam && cam->seeThroughTarget.Get() != target)
    cam->seeThroughTarget = engine::Ref<engine::Transform>(target);
  if (!target) return;
  engine::Transform* self = transform();
  const engine::Vec3 here = self->position();
  const engine::Vec3 p = target->position();
  const engine::Vec3 goal(p.x, here.y, p.z - offsetZ);
  // At speed 5, a 0.02 s frame closes a tenth of the gap; from 0.2 s on, the clamp lands on the
  // goal without overshooting.
  const float t = std::clamp(engine::Time::deltaTime() * speed, 0.0f, 1.0f);
  self->SetPosition(here + (goal - here) * t);
}

}  // namespace park
