#include "game/characters/agent_path.hpp"

#include "engine/nav/nav_agent.hpp"
#include "game/characters/extension_methods.hpp"

namespace park {

float AgentPathDistance(const engine::Ref<engine::NavAgent>& agent) {
  const engine::NavAgent* a = agent.Get();
  if (!a || !a->isActiveAndEnabled() || !a->isOnNavMesh()) return -1;
  return GetPathRemainingDistance(*a);
}

}  // namespace park
