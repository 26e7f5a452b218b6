/*
 * Scales a sprite to cover the view of an orthographic camera. OnEnabled fills in the references
 * left unset and calls Stretch, which measures the sprite and derives the scale from the camera
 * size and the screen's shape. Nothing here follows later changes of screen or camera, so Stretch
 * has to be called again after one.
 */
#include "game/ui/fill_to_screen.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

JP_REGISTER_COMPONENT(FillToScreen);

void FillToScreen::Describe(engine::Fields& f) {
  f("sprite", sprite);
  f("camera", camera);
}

void FillToScreen::OnEnabled() {
  if (!sprite) sprite = GetComponent<engine::SpriteRenderer>();
  if (!camera) camera = engine::Camera::Main();
  Stretch();
}

void FillToScreen::Stretch() {
  engine::SpriteRenderer* renderer = sprite.Get();
  if (!renderer) return;
  engine::Camera* view = camera.Get();
  if (!view) {
    engine::Log::Warning("[FillToScreen] " + sceneObject()->Path() + " has no camera to fill");
    return;
  }
  engine::Transform* t = renderer->transform();
  // Measured at scale one, so that an earlier stretch does not distort the new result.
  t->SetLocalScale(engine::Vec3(1, 1, 1));
  const engine::Vec3 e = renderer->bounds().extents();
  if (e.x <= 0 || e.y <= 0) {
    // A picture without size cannot be stretched to anything.
    engine::Log::Warning("[FillToScreen] " + sceneObject()->Path() + " has no picture to stretch");
    return;
  }
  const float s = view->orthographicSize;
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  // Extents are half sizes, hence the doubling. With camera size 5, a 1920 x 1080 screen and
  // extents of 1, the view is about 17.78 by 10 and the scale about 8.89 by 5.
  t->SetLocalScale(engine::Vec3((2 * s / h * w) / (2 * e.x), 2 * s / (2 * e.y), 0));
}

}  // namespace park
