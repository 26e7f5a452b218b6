#pragma once
#include <cstdint>

namespace park {

// The global state of play; the player character moves only while it is Playing.
enum class GameState : std::int32_t { None = 0, Playing = 1, Win = 2, Lose = 3 };

}  // namespace park
