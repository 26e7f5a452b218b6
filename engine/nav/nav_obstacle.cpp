/*
 * Enters the obstacle in the app's navigation world while enabled; `world_`, set by AddObstacle,
 * lets disabling undo it.
 */
#include "engine/nav/nav_obstacle.hpp"

#include "engine/app/app.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/reflect/registry.hpp"

namespace engine {

void NavObstacle::OnEnabled() { App::Current().nav().AddObstacle(*this); }
void NavObstacle::OnDisabled() {
  if (world_) world_->RemoveObstacle(*this);
}

JP_REGISTER_COMPONENT(NavObstacle);

}  // namespace engine
