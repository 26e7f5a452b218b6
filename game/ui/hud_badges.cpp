/*
 * Mirrors the state of the quest, daily reward and park managers in two badges and a label.
 * Refresh runs each frame and asks the managers afresh, so no copy of their state has to be kept
 * in step. A badge or label is written only when it differs from what it already shows.
 */
#include "game/ui/hud_badges.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/meta/daily_quest.hpp"
#include "game/meta/daily_quests_manager.hpp"
#include "game/meta/daily_rewards_manager.hpp"
#include "game/meta/park_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(HudBadges);

namespace {

void Show(engine::SceneObject* o, bool shown) {
  // Skips the switch when the object is already in the wanted state, since this is called every
  // frame.
  if (o && o->activeSelf() != shown) o->SetActive(shown);
}

}  // namespace

void HudBadges::Describe(engine::Fields& f) {
  f("questsBadge", questsBadge);
  f("dailyBadge", dailyBadge);
  f("boostLabel", boostLabel);
  f("boostIdleText", boostIdleText);
}

bool HudBadges::QuestRewardWaiting() {
  const DailyQuestsManager* board = DailyQuestsManager::Instance();
  // A missing or disabled board counts as nothing waiting.
  if (!board || !board->isActiveAndEnabled()) return false;
  // One quest whose claim button is switched on is enough; the quest data itself is not consulted.
  for (const auto& ref : board->quests)
    if (const DailyQuest* q = ref.Get())
      if (const engine::SceneObject* claim = q->_getRewardButton.Get(); claim && claim->activeSelf()) return true;
  const engine::Button* all = board->_buttonClaim.Get();
  // The board's own claim button counts only when it is both switched on and interactable.
  return all && all->interactable && all->sceneObject()->activeSelf();
}

bool HudBadges::DailyRewardWaiting() {
  const DailyRewardsManager* rewards = DailyRewardsManager::Instance();
  return rewards && rewards->isActiveAndEnabled() && !rewards->_rewardTodayGetted;
}

std::string HudBadges::BoostText(double secondsLeft) {
  // Rounding comes before the split into minutes and seconds, so 59.2 becomes 60 and reads "Boost
  // 1:00", not "0:60". Negative times read "0:00".
  const long long total = static_cast<long long>(std::ceil(std::max(0.0, secondsLeft)));
  char buf[48];
  std::snprintf(buf, sizeof buf, "Boost %lld:%02lld", total / 60, total % 60);
  return buf;
}

void HudBadges::Refresh() {
  Show(questsBadge.Get(), QuestRewardWaiting());
  Show(dailyBadge.Get(), DailyRewardWaiting());
  if (engine::Label* label = boostLabel.Get()) {
    const ParkManager* boost = ParkManager::Instance();
    // No manager or no running boost gives 0, which selects the idle text below.
    const double left = boost && boost->TemporalBoostCount() > 0 ? boost->BoostSecondsLeft() : 0;
    // Asked every frame: the idle text is compared where it is kept, not copied.
    if (left > 0) {
      std::string text = BoostText(left);
      if (label->text != text) label->SetText(std::move(text));
    } else if (label->text != boostIdleText) {
      label->SetText(boostIdleText);
    }
  }
}

}  // namespace park
