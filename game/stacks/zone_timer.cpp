#include "game/stacks/zone_timer.hpp"

#include "engine/app/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/mover.hpp"

namespace park {

namespace {
// Steps of 0.02 s (or frames of 1/60 s) summed in floats fall short of 0.1 by a few billionths;
// without this slack the fifth step would miss the period and every hand-over would take a step
// more.
constexpr float kPeriodSlack = 1e-5f;
}  // namespace

bool ZoneTimer::ZoneTimerStep() {
  timeCount += engine::Time::deltaTime();
  if (timeCount + kPeriodSlack < timeRate) return false;
  timeCount = 0;
  return true;
}

Character* CharacterOn(const engine::Collider& other) {
  engine::Body* body = other.attachedBody();
  engine::SceneObject* obj = body ? body->sceneObject() : other.sceneObject();
  return obj ? obj->GetComponent<Character>() : nullptr;
}

Mover* MoverOf(const Character& character) { return character.GetComponent<Mover>(); }

bool IsStandingStill(const Character& character) {
  const Mover* mover = MoverOf(character);
  return mover && mover->IsStill();
}

}  // namespace park
