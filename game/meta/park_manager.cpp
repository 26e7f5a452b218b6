/*
 * Applies and removes a park-wide boost to factories, employees and the shown revenue. Each
 * application returns a record of what it touched. The permanent boost drops that record, while a
 * timed one keeps it in a running list until its wait ends or the component is disabled. Button
 * states follow the purchased flag and that list, so they are refreshed after either changes.
 */
#include "game/meta/park_manager.hpp"

#include <algorithm>
#include <string>

#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/core/game.hpp"
#include "game/core/pref_store.hpp"
#include "game/core/secured_double.hpp"
#include "game/meta/state_manager.hpp"
#include "game/production/chip_factory.hpp"

namespace park {

JP_REGISTER_COMPONENT(ParkManager, ParkManager::kExecutionOrder);

void ParkManager::Describe(engine::Fields& f) {
  f("watchVideoAdsButton", watchVideoAdsButton);
  f("parkManagerPopup", parkManagerPopup);
  f("parkManagerPrice", parkManagerPrice);
  f("purchaseButton", purchaseButton);
  f("purchasePriceText", purchasePriceText);
  f.Action("PurchaseParkManager", &ParkManager::PurchaseParkManager);
  f.Action("BuyParkManager", &ParkManager::BuyParkManager);
  f.Action("TemporalParkManager", &ParkManager::TemporalParkManager);
  f.Action("OpenPopup", &ParkManager::OpenPopup);
  f.Action("ClosePopup", &ParkManager::ClosePopup);
}

void ParkManager::OnWake() { instance = this; }

void ParkManager::OnDestroyed() {
  if (instance.LifeHandle() == LifeHandle()) instance.Reset();
}

void ParkManager::OnStart() {
  // Only the flag is stored, not the boosted values, so an owned boost has to be applied again at
  // each start.
  if (PrefStore::GetInt(kPurchasedKey, 0) == 1) {
    purchased_ = true;
    Apply();
  }
  if (engine::Button* button = watchVideoAdsButton.Get()) {
    hideListener_ = button->onClick.Add([this] {
      if (engine::SceneObject* popup = parkManagerPopup.Get()) popup->SetActive(false);
    });
  }
  if (engine::Label* label = purchasePriceText.Get()) label->SetText(SecuredDouble(parkManagerPrice).FormattedString());
  RefreshButtons();
}

// Divides both factory times by 3 and multiplies agent speeds by 2, so a time of 6 becomes 2 and a
// speed of 4 becomes 8. The record names just the objects reached now; a factory or agent listed
// in Game later is not covered by this boost. Without a Game it stays empty and revenue is left
// unscaled.
ParkManager::Applied ParkManager::Apply() {
  Applied applied;
  Game* game = Game::Instance();
  if (!game) {
    engine::Log::Error("[ParkManager] No Game: the boost has nothing to speed up");
    return applied;
  }
  for (const auto& ref : game->chipFactorys) {
    ChipFactory* factory = ref.Get();
    if (!factory) continue;
    factory->t1 /= kFactoryFactor;
    factory->t2 /= kFactoryFactor;
    applied.factories.emplace_back(factory);
  }
  for (const auto& ref : game->EmployeAgents) {
    engine::NavAgent* agent = ref.Get();
    if (!agent) continue;
    agent->speed *= kSpeedFactor;
    applied.agents.emplace_back(agent);
  }
  if (StateManager* stats = StateManager::Instance()) {
    stats->ScaleParkRevenue(kRevenueFactor);
    // Noted so that the end divides the revenue only if this boost multiplied it.
    applied.revenueScaled = true;
  } else {
    // Static, so the warning appears once per run, not once per boost.
    static bool reported = false;
    if (!reported) {
      reported = true;
      engine::Log::Warning("[ParkManager] No StateManager in the park: the boost doubles no revenue");
    }
  }
  return applied;
}

// Applies the inverse factors instead of restoring old values, which lets overlapping boosts end
// in any order. With the permanent and a timed boost, a time of 9 goes to 3 and then 1, and
// undoing the timed one gives 3 again. Objects gone since the boost began are skipped.
void ParkManager::Undo(const Applied& applied) {
  for (const auto& ref : applied.factories)
    if (ChipFactory* factory = ref.Get()) {
      factory->t1 *= kFactoryFactor;
      factory->t2 *= kFactoryFactor;
    }
  for (const auto& ref : applied.agents)
    if (engine::NavAgent* agent = ref.Get()) agent->speed /= kSpeedFactor;
  if (applied.revenueScaled)
    if (StateManager* stats = StateManager::Instance()) stats->ScaleParkRevenue(1.0 / kRevenueFactor);
}

void ParkManager::PurchaseParkManager() {
  // A second grant must not apply the factors again, since no record is kept to undo them.
  if (!purchased_) {
    PrefStore::SetInt(kPurchasedKey, 1);
    purchased_ = true;
    Apply();
  }
  if (engine::SceneObject* popup = parkManagerPopup.Get()) popup->SetActive(false);
  RefreshButtons();
}

void ParkManager::BuyParkManager() {
  if (purchased_) return;
  Game* game = Game::Instance();
  if (!game) {
    engine::Log::Error("[ParkManager] No Game: the park manager cannot be bought");
    return;
  }
  // The payment comes before the grant, so a refused payment leaves the flag and the boost
  // untouched.
  if (!game->gameData.SpentCoin(SecuredDouble(parkManagerPrice))) return;
  PurchaseParkManager();
  PrefStore::Save();
}

void ParkManager::TemporalParkManager(float duration) {
  StartRoutine(TemporalBoost(duration));
}

engine::Routine ParkManager::TemporalBoost(float duration) {
  // Shared between this routine and the running list, so that OnDisabled can undo the boost
  // without the routine.
  auto applied = std::make_shared<Applied>(Apply());
  applied->endsAt = engine::Time::time() + static_cast<double>(duration);
  running_.push_back(applied);
  RefreshButtons();
  co_await engine::Seconds(duration);
  Undo(*applied);
  // Compares pointers, so overlapping boosts with equal contents stay separate entries.
  std::erase(running_, applied);
  RefreshButtons();
}

double ParkManager::BoostSecondsLeft() const {
  // Starting at zero keeps the result from going negative. Boosts with 5 and 12 seconds left give
  // 12.
  double left = 0;
  for (const auto& applied : running_) left = std::max(left, applied->endsAt - engine::Time::time());
  return left;
}

void ParkManager::OnDisabled() {
  // Undo needs the records, so the list is cleared only afterwards.
  for (const auto& applied : running_) Undo(*applied);
  running_.clear();
  RefreshButtons();
}

void ParkManager::RefreshButtons() {
  // One timed boost at a time from the popup: stacking them by tapping would make the park free.
  if (engine::Button* button = watchVideoAdsButton.Get()) button->interactable = running_.empty();
  if (engine::Button* button = purchaseButton.Get()) button->interactable = !purchased_;
}

void ParkManager::OpenPopup() {
  if (engine::SceneObject* popup = parkManagerPopup.Get()) popup->SetActive(true);
}

void ParkManager::ClosePopup() {
  if (engine::SceneObject* popup = parkManagerPopup.Get()) popup->SetActive(false);
}

}  // namespace park
