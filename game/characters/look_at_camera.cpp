#include "game/characters/look_at_camera.hpp"

#include "engine/app/app.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"

namespace park {

// After the camera has followed the player, so labels face where it ends the frame.
JP_REGISTER_COMPONENT(LookAtCamera, 100);

void LookAtCamera::OnWake() { camera = engine::Camera::Main(); }

void LookAtCamera::OnLateFrame() {
  if (!engine::App::Drawing()) return;  // turned only for the picture
  engine::Camera* cam = camera.Get();
  if (!cam) return;
  transform()->LookAt(cam->transform()->position());
}

}  // namespace park
