/*
 * Keeps, for employees and visitors apart, the longest time one of them stood still on the way to
 * a destination. Each Sample call extends or ends a running spell per character and copies a new
 * record into the figures, which ToJson turns into report data.
 */
#include "sim/liveness.hpp"

#include <vector>

#include "engine/nav/nav_agent.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/stacks/agent_path.hpp"
#include "game/stacks/character.hpp"
#include "game/stacks/mover.hpp"

namespace park {

engine::Json StillSpell::ToJson() const {
  engine::Json j = {{"longest_still_seconds", seconds}};
  if (fromMinute < 0) {
    j["who"] = nullptr;
    return j;
  }
  j["who"] = who;
  j["where"] = {where.x, where.y, where.z};
  j["from_minute"] = fromMinute;
  return j;
}

engine::Json LivenessFigures::ToJson() const { return {{"employees", employees.ToJson()}, {"visitors", visitors.ToJson()}}; }

void LivenessWatch::Sample(const engine::Scene& scene, double gameSeconds) {
  int employees = 0, visitors = 0;
  for (Mover* mover : scene.FindObjectsOfType<Mover>()) {
    const Character* self = mover->character.Get();
    if (!self || self->type == CharacterData::Type::Player) continue;
    const bool employee = self->type == CharacterData::Type::Bot;
    // Counted before the stillness test, so a character's number does not depend on who else is
    // still.
    const int number = employee ? employees++ : visitors++;
    const engine::NavAgent* agent = mover->agent.Get();
    Spell& spell = spells_[mover->SceneOrder()];
    const bool still = agent && agent->isActiveAndEnabled() && agent->hasDestination() && !AgentHasEndMove(mover->agent) &&
                       engine::Magnitude(agent->velocity()) < kStillSpeed;
    if (!still) {
      spell.since = -1;
      continue;
    }
    // The first still sample only opens the spell, at length 0; a later one can set a record.
    if (spell.since < 0) {
      spell.since = gameSeconds;
      spell.where = mover->transform()->position();
    }
    StillSpell& longest = employee ? figures_.employees : figures_.visitors;
    const double seconds = gameSeconds - spell.since;
    // On a tie the earlier record stays. A spell begun at second 120 and sampled at 126 gives 6
    // seconds from minute 2.
    if (seconds > longest.seconds) {
      longest.seconds = seconds;
      longest.who = mover->sceneObject()->name + " #" + std::to_string(number);
      longest.where = spell.where;
      longest.fromMinute = spell.since / 60.0;
    }
  }
}

}  // namespace park
