/*
 * Turns an agent's remaining path distance into arrival and idle tests, with -1 as the shared mark
 * for an unusable agent.
 */
#include "game/characters/agent_path.hpp"

#include "engine/nav/nav_agent.hpp"
#include "game/characters/extension_methods.hpp"

namespace park {

float AgentPathDistance(const engine::Ref<engine::NavAgent>& agent) {
  const engine::NavAgent* a = agent.Get();
  if (!a || !a->isActiveAndEnabled() || !a->isOnNavMesh()) return -1;
  return GetPathRemainingDistance(*a);
}

bool AgentHasEndMove(const engine::Ref<engine::NavAgent>& agent) {
  const float d = AgentPathDistance(agent);
  return d >= 0 && d < 1;
}

bool AgentIsIdle(const engine::Ref<engine::NavAgent>& agent, float limit) {
  const float d = AgentPathDistance(agent);
  // Must come first: -1 would pass d < limit, and `agent` may be null here.
  if (d < 0) return false;
  return limit < 0 ? d <= agent->stoppingDistance : d < limit;
}

}  // namespace park
