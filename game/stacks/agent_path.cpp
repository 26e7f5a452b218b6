#include "game/stacks/agent_path.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/extension_methods.hpp"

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
  if (d < 0) return false;
  return limit < 0 ? d <= agent->stoppingDistance : d < limit;
}

engine::Collider* StationZone(engine::SceneObject* station) {
  if (!station) return nullptr;
  for (engine::Collider* c : station->GetComponentsInChildren<engine::Collider>())
    if (c->isTrigger && c->isActiveAndEnabled()) return c;
  return nullptr;
}

engine::Vec3 ApproachPoint(const engine::Collider* zone, const engine::Vec3& preferred) {
  if (!zone) return preferred;
  engine::NavWorld& nav = engine::App::Current().nav();
  if (!nav.HasMesh()) return preferred;
  const engine::Bounds b = zone->bounds();
  const engine::Vec3 centre = b.center();
  const engine::Vec3 half = b.extents();
  const auto inside = [&](const engine::Vec3& p) {
    return std::abs(p.x - centre.x) <= half.x && std::abs(p.z - centre.z) <= half.z;
  };
  // Probed at the zone's floor, as far as the zone reaches from its centre.
  const float reach = 2.0f * std::max({half.x, half.y, half.z});
  for (engine::Vec3 probe : {preferred, centre}) {
    probe.y = b.min.y;
    engine::Vec3 open;
    if (nav.SamplePosition(probe, reach, open) && inside(open)) return open;
  }
  return preferred;
}

}  // namespace park
