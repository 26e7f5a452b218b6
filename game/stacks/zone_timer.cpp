#include "game/stacks/zone_timer.hpp"

#include <typeinfo>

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

// Zones ask about every collider that stays in them, most of them carrying no character; the
// class is final, so the exact type finds what a cast would without walking every component's
// bases.
Character* CharacterOn(const engine::Collider& other) {
  engine::Body* body = other.attachedBody();
  engine::SceneObject* obj = body ? body->sceneObject() : other.sceneObject();
  if (!obj) return nullptr;
  for (const auto& c : obj->components()) {
    engine::Component* component = c.get();
    if (component->IsAlive() && typeid(*component) == typeid(Character)) return static_cast<Character*>(component);
  }
  return nullptr;
}

Mover* MoverOf(const Character& character) { return character.GetComponent<Mover>(); }

bool IsStandingStill(const Character& character) {
  const Mover* mover = MoverOf(character);
  return mover && mover->IsStill();
}

}  // namespace park
