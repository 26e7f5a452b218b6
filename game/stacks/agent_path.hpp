#pragma once
#include "engine/core/object.hpp"

#include "engine/core/math.hpp"

namespace engine {
class Collider;
class NavAgent;
class SceneObject;
}

namespace park {

// The autonomous movers test the path distance (GetPathRemainingDistance); an agent that is
// missing, disabled or off the walkable mesh is neither "arrived" nor "idle".
// The arrival test of the autonomous movers: a path distance below one unit.
bool AgentHasEndMove(const engine::Ref<engine::NavAgent>& agent);
bool AgentHasEndMove(const engine::NavAgent* agent);
// Standing: a path distance within `limit` (the agent's stopping distance when negative).
bool AgentIsIdle(const engine::Ref<engine::NavAgent>& agent, float limit = -1);
// With `farBound`, an agent ruled out on NavAgent::remainingDistanceAtLeast alone leaves that
// bound there (and the value there is left alone otherwise), for a caller that would ask it next.
bool AgentIsIdle(const engine::NavAgent* agent, float limit = -1, float* farBound = nullptr);

// The zone a station serves from: the first active trigger collider on its object or below it.
engine::Collider* StationZone(engine::SceneObject* station);
// Where a walker stands to be served in `zone`: the open walkable point nearest `preferred` (or
// else the zone's centre) that lies inside the zone. A station's own position lies inside its
// body, which walkers go round, so the open spot nearest to it may be behind the station and out
// of its zone. `preferred` itself without a zone, a mesh or such a point.
engine::Vec3 ApproachPoint(const engine::Collider* zone, const engine::Vec3& preferred);

}  // namespace park
