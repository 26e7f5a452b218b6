#include "game/meta/every_day_manager.hpp"

#include "engine/reflect/registry.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/date_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(EveryDayManager, EveryDayManager::kExecutionOrder);

void EveryDayManager::OnWake() { DecideDay(); }

void EveryDayManager::OnQuit() { SaveDay(); }

// The answer belongs to the scene that asked: the next scene load (the back button's reload)
// decides again against the day stored at this start.
void EveryDayManager::OnDestroyed() { IsNewDay = false; }

void EveryDayManager::DecideDay() {
  const int today = DateManager::GetCurrentDay();
  if (today != PrefStore::GetInt(kLastCurrentDayKey, today)) IsNewDay = true;
  SaveDay();
}

void EveryDayManager::SaveDay() {
  PrefStore::SetInt(kLastCurrentDayKey, DateManager::GetCurrentDay());
  PrefStore::Save();
}

}  // namespace park
