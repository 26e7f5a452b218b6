/*
 * Copies a scene's tuning into the settings its mesh is built from.
 */
#include "engine/nav/nav_settings.hpp"

#include "engine/reflect/registry.hpp"

namespace engine {

NavMeshSettings NavSettings::ToMeshSettings() const {
  NavMeshSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.maxClimb = maxClimb;
  s.maxSlope = maxSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.tileSize = tileSize;
  s.maxObstacles = maxObstacles;
  // `maxAgents` is not carried over: NavWorld reads it directly to size the crowd.
  return s;
}

JP_REGISTER_COMPONENT(NavSettings);

}  // namespace engine
