#pragma once
// The zone timer every hand-over station runs, and how a station finds the character on a body
// that stays in its zone.

namespace engine {
class Collider;
}

namespace park {

class Character;
class Mover;

// The period of a station's hand-overs while a character stays in its zone. Stations carry it
// as a base, so their fields keep the names content and saves use.
struct ZoneTimer {
  float timeRate = 0.1f;  // seconds between two hand-overs
  float timeCount = 0;    // seconds since the last one

  // Adds the current step's time. True when that completes the period: the caller serves, and
  // the count is back at 0 in any case.
  bool ZoneTimerStep();
};

// The character on the body of `other` (the collider's own object when it has no body), or null.
Character* CharacterOn(const engine::Collider& other);
// The mover next to that character, or null.
Mover* MoverOf(const Character& character);
// Standing still: a mover whose direction is the zero vector. A character without a mover is
// never standing still.
bool IsStandingStill(const Character& character);

}  // namespace park
