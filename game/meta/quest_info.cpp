/*
 * Grants one achievement level by passing the same multiplier to each listed reward, skipping
 * empty entries with a warning so that later ones still count.
 */
#include "game/meta/quest_info.hpp"

#include "engine/core/log.hpp"
#include "game/meta/reward_info.hpp"

namespace park {

void QuestInfo::GetReward(float multi) const {
  for (const auto& reward : RewardInfo) {
    if (!reward) {
      engine::Log::Warning("An achievement level lists an empty reward; skipped");
      continue;
    }
    reward->GetReward(multi);
  }
}

void QuestInfo::Describe(engine::Fields& f) {
  f("Description", Description);
  f("Needed", Needed);
  f("RewardInfo", RewardInfo);
}

}  // namespace park
