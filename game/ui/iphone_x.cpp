/*
 * Switches its own object off on being enabled; the two images are only exposed as fields.
 */
#include "game/ui/iphone_x.hpp"

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/image.hpp"

namespace park {

JP_REGISTER_COMPONENT(iPhoneX);

void iPhoneX::Describe(engine::Fields& f) {
  f("top", top);
  f("bottom", bottom);
}

void iPhoneX::OnEnabled() { sceneObject()->SetActive(false); }

}  // namespace park
