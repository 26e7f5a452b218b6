#pragma once

namespace engine {
class Scene;
}

namespace park {

// A player who is not at the controls (the park playing on while the game was closed, or a
// headless run without the autopilot) leaves the character where it stands, taking no part:
// with its colliders off no pad takes its money, no station hands it anything or takes anything
// from it, and no money pile pays it. Everything else in the park runs as in play. Switching
// back turns the colliders on again; zones then see the character from the next physics step.
// Returns false when the scene has no player.
bool SetPlayerAbsent(engine::Scene& scene, bool absent);

}  // namespace park
