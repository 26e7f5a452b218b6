/*
 * Finds the player by its tag and switches its colliders as a group, leaving the object itself
 * active.
 */
#include "game/characters/player_presence.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

bool SetPlayerAbsent(engine::Scene& scene, bool absent) {
  engine::SceneObject* player = scene.FindWithTag("Player");
  if (!player) {
    engine::Log::Warning("[Player] No object tagged \"Player\" in the scene");
    return false;
  }
  // Earlier states are not remembered: switching back enables even a collider that was off before.
  for (engine::Collider* c : player->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(!absent);
  return true;
}

}  // namespace park
