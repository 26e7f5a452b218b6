#include "game/meta/every_day_manager.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/clock.hpp"
#include "engine/reflect/registry.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/meta/date_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(EveryDayManager, EveryDayManager::kExecutionOrder);

namespace {
// Earlier versions stored the day of the month alone.
constexpr int kLastDayOfMonth = 31;

bool IsDate(int number) {
  return engine::DateTime::FromParts(number / 10000, number / 100 % 100, number % 100).has_value();
}
}  // namespace

void EveryDayManager::OnWake() { DecideDay(); }

// The answer belongs to the scene that asked: the next scene load (the back button's reload)
// decides again against the day stored at this start.
void EveryDayManager::OnDestroyed() { IsNewDay = false; }

void EveryDayManager::DecideDay() {
  const int today = DateManager::GetCurrentDate();
  const bool known = PrefStore::HasKey(kLastCurrentDayKey);
  const int stored = PrefStore::GetInt(kLastCurrentDayKey, today);
  int last = stored;
  if (stored >= 1 && stored <= kLastDayOfMonth) {
    last = stored == DateManager::GetCurrentDay() ? today : 0;
  } else if (!IsDate(stored)) {
    engine::Log::Warning("[EveryDayManager] Stored \"LastCurrentDay\" " + std::to_string(stored) +
                         " is no date; today counts as the day already begun");
    last = today;
  }
  if (today > last) {
    IsNewDay = true;
    DailyRewardsManager::StartNewDay();
    DailyQuestsManager::StartNewDay();
  }
  const int day = std::max(today, last);
  if (!known || day != stored) {
    PrefStore::SetInt(kLastCurrentDayKey, day);
    PrefStore::Save();
  }
}

}  // namespace park
