#pragma once
#include "engine/core/object.hpp"

namespace engine {
class NavAgent;
}

namespace park {

// The path distance the autonomous movers test (GetPathRemainingDistance), or -1 when the agent
// is missing, disabled or off the walkable mesh: then neither "arrived" nor "idle" holds.
float AgentPathDistance(const engine::Ref<engine::NavAgent>& agent);
// The arrival test of the autonomous movers: a path distance below one unit.
bool AgentHasEndMove(const engine::Ref<engine::NavAgent>& agent);
// Standing: a path distance within `limit` (the agent's stopping distance when negative).
bool AgentIsIdle(const engine::Ref<engine::NavAgent>& agent, float limit = -1);

}  // namespace park
