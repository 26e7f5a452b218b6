/*
 * Registers the light for content loading and takes its direction from its object, or +z without a
 * transform.
 */
#include "engine/render/light.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

JP_REGISTER_COMPONENT(Light);

Vec3 Light::direction() const {
  const Transform* t = transform();
  return t ? t->forward() : Vec3(0, 0, 1);
}

}  // namespace engine
