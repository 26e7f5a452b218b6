/*
 * Steers a character across flat ground and scrolls a texture on a mesh. In each frame the
 * walker's OnFrame picks a target from the first world touch or the wander list, steps and turns
 * toward it, then passes the walking and carrying state to the animation. OnLateFrame eases the
 * follow camera toward the offset that OnStart measured, so without that measurement the camera
 * stays put. The texture scroller sets up its material in OnStart and advances the offset in
 * OnFrame.
 */
#include "client/sample_walker.hpp"

#include <cmath>

#include "engine/anim/animation_controller.hpp"
#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/ui_sprites.hpp"

namespace client {

JP_REGISTER_COMPONENT(SampleWalker);
JP_REGISTER_COMPONENT(SampleTextureScroll);

using engine::Vec3;

engine::AnimationController* SampleWalker::Controller() const {
  if (auto* c = sceneObject()->GetComponent<engine::AnimationController>()) return c;
  return sceneObject()->GetComponentInChildren<engine::AnimationController>();
}

void SampleWalker::ToggleCarry() {
  carrying = !carrying;
  if (engine::SceneObject* box = carried.Get()) box->SetActive(carrying);
}

void SampleWalker::OnStart() {
  if (engine::SceneObject* box = carried.Get()) box->SetActive(carrying);
  if (engine::Camera* cam = followCamera.Get()) {
    cameraOffset_ = cam->transform()->position() - transform()->position();
    hasOffset_ = true;
  }
}

void SampleWalker::OnFrame() {
  const float dt = engine::Time::deltaTime();
  engine::Input& input = engine::App::Current().input();
  Vec3 pos = transform()->position();
  bool haveTarget = false;
  Vec3 target = pos;
  engine::Camera* cam = engine::Camera::Main();
  if (input.worldTouchCount() > 0 && cam) {
    const engine::Touch& t = input.GetWorldTouch(0);
    engine::Ray ray = cam->ScreenPointToRay(t.position);
    // The ground under the finger, at the walker's own height.
    if (std::fabs(ray.direction.y) > 1e-4f) {
      // Solves origin.y + d * direction.y = pos.y: from 10 units above the walker with direction.y
      // -0.5, d is 20. A negative d means the plane lies behind the ray.
      float d = (pos.y - ray.origin.y) / ray.direction.y;
      if (d > 0) {
        target = ray.GetPoint(d);
        haveTarget = true;
      }
    }
    // A touch that misses the ground still restarts the wait before wandering.
    idle_ = 0;
  } else {
    idle_ += dt;
    if (idle_ >= wanderDelay && !wanderPoints.empty()) {
      // Brings the index back in range if the list has become shorter; the empty check above
      // prevents a modulo by zero.
      wanderIndex_ %= wanderPoints.size();
      target = wanderPoints[wanderIndex_];
      target.y = pos.y;
      haveTarget = true;
      Vec3 flat = target - pos;
      // This radius exceeds the 0.15 stopping distance below, so the next point is chosen before
      // the walker halts.
      if (std::sqrt(flat.x * flat.x + flat.z * flat.z) < 0.2f) wanderIndex_ = (wanderIndex_ + 1) % wanderPoints.size();
    }
  }
  Vec3 to = target - pos;
  to.y = 0;
  float dist = glm::length(to);
  bool walking = haveTarget && dist > 0.15f;
  if (walking) {
    Vec3 dir = to / dist;
    // Capping the step at dist prevents overshooting the target.
    transform()->SetPosition(pos + dir * std::min(dist, speed * dt));
    engine::Quat want = engine::QuatLookRotation(dir);
    engine::Quat now = transform()->rotation();
    float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(now) * want)));
    // Fraction of the remaining turn allowed this frame: at 720 degrees per second and dt 1/60, a
    // 90 degree turn gives 12 / 90, about 0.13.
    float t = angle > 1e-3f ? std::min(1.0f, turnSpeed * dt / angle) : 1.0f;
    transform()->SetRotation(glm::slerp(now, want, t));
  }
  if (engine::AnimationController* anim = Controller()) {
    anim->SetInteger("State", walking ? 0 : 1);
    anim->SetFloat("Idle_Blend", carrying ? 1.0f : 0.0f);
    anim->SetFloat("Move_Blend", carrying ? 1.0f : 0.0f);
  }
}

void SampleWalker::OnLateFrame() {
  engine::Camera* cam = followCamera.Get();
  if (!cam || !hasOffset_) return;
  Vec3 want = transform()->position() + cameraOffset_;
  Vec3 now = cam->transform()->position();
  // Exponential easing keeps the follow speed independent of frame rate; rate 4 and dt 1/60 close
  // about 6% of the gap.
  float k = 1.0f - std::exp(-followRate * engine::Time::deltaTime());
  cam->transform()->SetPosition(now + (want - now) * k);
}

void SampleTextureScroll::OnStart() {
  auto* mr = sceneObject()->GetComponent<engine::MeshRenderer>();
  if (!mr) {
    engine::Log::Warning("SampleTextureScroll on " + sceneObject()->name + ": no MeshRenderer to scroll");
    return;
  }
  auto mat = mr->material();
  if (auto sprite = engine::UiSprites::Find(spriteName)) mat->mainTexture = sprite->texture;
  mat->SetTextureScale(engine::Material::kMainTexture, tiling);
}

void SampleTextureScroll::OnFrame() {
  auto* mr = sceneObject()->GetComponent<engine::MeshRenderer>();
  if (!mr || !mr->HasOwnMaterial()) return;
  auto mat = mr->material();
  engine::Vec2 o = mat->GetTextureOffset(engine::Material::kMainTexture) + velocity * engine::Time::deltaTime();
  // Subtracting the floor also wraps negative offsets: -0.1 becomes 0.9.
  o = engine::Vec2(o.x - std::floor(o.x), o.y - std::floor(o.y));  // stays small over long runs
  mat->SetTextureOffset(engine::Material::kMainTexture, o);
}

}  // namespace client
