#pragma once
#include "engine/core/object.hpp"

namespace engine {
class NavAgent;
}

namespace park {

// The path distance the autonomous movers test (GetPathRemainingDistance), or -1 when the agent
// is missing, disabled or off the walkable mesh: then neither "arrived" nor "idle" holds.
float AgentPathDistance(const engine::Ref<engine::NavAgent>& agent);

}  // namespace park
