#pragma once
// The zone timer every hand-over station runs, and how a station finds the character on a body
// that stays in its zone.

namespace engine {
class Collider;
}

namespace park {

class Character;
class Mover;

// Adds one physics step for one body staying in the zone. True when that step completes the
// period: the caller serves that body's character, and the timer is back at 0 in any case.
bool ZoneTimerStep(float& timeCount, float timeRate);

// The character on the body of `other` (the collider's own object when it has no body), or null.
Character* CharacterOn(const engine::Collider& other);
// The mover next to that character, or null.
Mover* MoverOf(const Character& character);
// Standing still: a mover whose direction is the zero vector. A character without a mover is
// never standing still.
bool IsStandingStill(const Character& character);

}  // namespace park
