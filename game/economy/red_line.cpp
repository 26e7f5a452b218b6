/*
 * When two tagged markings touch, the one with the lower number deactivates its own object.
 */
#include "game/economy/red_line.hpp"

#include "engine/physics/collider.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"

namespace park {

JP_REGISTER_COMPONENT(RedLine);

void RedLine::Describe(engine::Fields& f) { f("Number", Number); }

void RedLine::OnContact(engine::Collider& other) {
  engine::SceneObject* obj = other.sceneObject();
  if (!obj || !obj->CompareTag(kTag)) return;
  const RedLine* line = obj->GetComponent<RedLine>();
  // A marking judges only itself: 3 touching 5 hides, 5 stays, and with equal numbers both stay.
  if (line && line->Number > Number) sceneObject()->SetActive(false);
}

}  // namespace park
