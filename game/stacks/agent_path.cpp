#include "game/stacks/agent_path.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

namespace {
// Whether the path distance is below `limit` (at most `limit` with `inclusive`). The movers ask
// every frame; a walker still far from its end is ruled out without laying out its corners, and
// `farBound` (when given) receives the bound that did it. Off the mesh the bound reads 0 and the
// path reads as invalid, so such an agent is never within.
bool PathDistanceWithin(const engine::NavAgent& a, float limit, bool inclusive, float* farBound = nullptr) {
  if (!a.isActiveAndEnabled()) return false;
  if (const float bound = a.remainingDistanceAtLeast(); bound > limit) {
    if (farBound) *farBound = bound;
    return false;
  }
  // The length the agent keeps for its corners is the same sum of legs, taken in the same order.
  // A path that reads valid has at least the agent's own corner, so its corners need no look.
  if (a.pathPending() || a.pathStatus() == engine::NavPathStatus::Invalid) return false;
  const float d = a.remainingDistance();
  return inclusive ? d <= limit : d < limit;
}
}  // namespace

bool AgentHasEndMove(const engine::NavAgent* agent) { return agent && PathDistanceWithin(*agent, 1, false); }

bool AgentHasEndMove(const engine::Ref<engine::NavAgent>& agent) { return AgentHasEndMove(agent.Get()); }

bool AgentIsIdle(const engine::NavAgent* agent, float limit, float* farBound) {
  if (!agent) return false;
  return limit < 0 ? PathDistanceWithin(*agent, agent->stoppingDistance, true, farBound)
                   : PathDistanceWithin(*agent, limit, false, farBound);
}

bool AgentIsIdle(const engine::Ref<engine::NavAgent>& agent, float limit) { return AgentIsIdle(agent.Get(), limit); }

// Depth first, an object's own components before its children's, as GetComponentsInChildren
// lists them; it stops at the first zone, since the items piled on a station hang below it.
engine::Collider* StationZone(engine::SceneObject* station) {
  if (!station || !station->activeInHierarchy()) return nullptr;
  for (const auto& component : station->components())
    if (component->IsAlive())
      if (auto* c = dynamic_cast<engine::Collider*>(component.get()); c && c->isTrigger && c->isActiveAndEnabled()) return c;
  for (engine::Transform* child : station->transform().children())
    if (engine::Collider* c = StationZone(child->sceneObject())) return c;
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
