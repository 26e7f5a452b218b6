/*
 * Takes the date from the engine clock, read afresh on each call and once per date number.
 */
#include "game/meta/date_manager.hpp"

#include "engine/platform/clock.hpp"

namespace park {

int DateManager::GetCurrentDay() { return engine::Clock::Now().Day(); }

int DateManager::GetCurrentDate() {
  const engine::DateTime now = engine::Clock::Now();
  return now.Year() * 10000 + now.Month() * 100 + now.Day();
}

}  // namespace park
