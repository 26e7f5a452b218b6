/*
 * Reports a path distance of -1 without reading the agent.
 */
#include "game/characters/extension_methods.hpp"

namespace park {

float GetPathRemainingDistance(const engine::NavAgent&) { return -1; }

}  // namespace park
