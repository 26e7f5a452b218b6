/*
 * Registers a named floor box with the navigation world and passes its open state on by name.
 */
#include "engine/nav/nav_region.hpp"

#include "engine/app/app.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

const std::string& NavRegion::Name() const {
  if (!regionName.empty() || !sceneObject()) return regionName;
  return sceneObject()->name;
}

void NavRegion::SetOpen(bool value) {
  open = value;
  // Also sets `open` on every registered region sharing the name; without a world only this one
  // changes.
  if (world_) world_->SetRegionOpen(Name(), value);
}

void NavRegion::OnEnabled() { App::Current().nav().AddRegion(*this); }
void NavRegion::OnDisabled() {
  if (world_) world_->RemoveRegion(*this);
}

JP_REGISTER_COMPONENT(NavRegion);

}  // namespace engine
