/*
 * Advances a texture offset every frame and applies it to the main texture of the bound renderer's
 * material.
 */
#include "game/ui/scroll_material.hpp"

#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace park {

JP_REGISTER_COMPONENT(ScrollMaterial);

void ScrollMaterial::Describe(engine::Fields& f) {
  f("speed", speed);
  f("meshRenderer", meshRenderer);
  f("offset", offset);
}

void ScrollMaterial::OnFrame() {
  offset += engine::Time::deltaTime() * speed;
  // The overshoot is dropped: 0.98 plus 0.03 becomes 0, not 0.01.
  if (offset >= 1) offset = 0;
  engine::MeshRenderer* renderer = meshRenderer.Get();
  if (!renderer) {
    // The check runs every frame, so the flag keeps a missing renderer from filling the log.
    if (!warned_) {
      warned_ = true;
      engine::Log::Warning("[ScrollMaterial] " + sceneObject()->Path() + " has no surface to scroll");
    }
    return;
  }
  renderer->material()->SetTextureOffset(engine::Material::kMainTexture, engine::Vec2(offset, 0));
}

}  // namespace park
