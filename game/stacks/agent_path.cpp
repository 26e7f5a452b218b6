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

namespace {
// Whether the path distance is below `limit` (at most `limit` with `inclusive`). The movers ask
// every frame; a walker still far from its end is ruled out without laying out its corners.
bool PathDistanceWithin(const engine::Ref<engine::NavAgent>& agent, float limit, bool inclusive) {
  const engine::NavAgent* a = agent.Get();
  if (!a || !a->isActiveAndEnabled() || !a->isOnNavMesh()) return false;
  if (a->remainingDistanceAtLeast() > limit) return false;
  const float d = GetPathRemainingDistance(*a);
  if (d < 0) return false;
  return inclusive ? d <= limit : d < limit;
}
}  // namespace

bool AgentHasEndMove(const engine::Ref<engine::NavAgent>& agent) { return PathDistanceWithin(agent, 1, false); }

bool AgentIsIdle(const engine::Ref<engine::NavAgent>& agent, float limit) {
  const engine::NavAgent* a = agent.Get();
  if (!a) return false;
  return limit < 0 ? PathDistanceWithin(agent, a->stoppingDistance, true) : PathDistanceWithin(agent, limit, false);
}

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
