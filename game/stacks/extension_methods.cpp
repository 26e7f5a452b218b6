/*
 * Adds up the straight legs between path corners: corners at 0, 3 and 5 along a line give 3 + 2 =
 * 5.
 */
#include "game/stacks/extension_methods.hpp"

#include "engine/nav/nav_agent.hpp"

namespace park {

float GetPathRemainingDistance(const engine::NavAgent& agent) {
  if (agent.pathPending() || agent.pathStatus() == engine::NavPathStatus::Invalid) return -1;
  const std::vector<engine::Vec3>& corners = agent.PathCorners();
  if (corners.empty()) return -1;
  float sum = 0;
  // A single corner has no leg and gives 0, not -1.
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) sum += glm::distance(corners[i], corners[i + 1]);
  return sum;
}

}  // namespace park
