#include "game/meta/date_manager.hpp"

#include "engine/platform/clock.hpp"

namespace park {

int DateManager::GetCurrentDay() { return engine::Clock::Now().Day(); }

}  // namespace park
