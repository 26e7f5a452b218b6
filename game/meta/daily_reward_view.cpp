/*
 * Feeds the calendar's rewards to the list and rewrites the countdown label each frame.
 */
#include "game/meta/daily_reward_view.hpp"

#include <memory>

#include "engine/reflect/registry.hpp"
#include "engine/ui/label.hpp"
#include "game/meta/daily_reward.hpp"
#include "game/meta/daily_rewards.hpp"

namespace park {

JP_REGISTER_COMPONENT(DailyRewardView);

void DailyRewardView::Describe(engine::Fields& f) {
  DescribeView(f);
  f("text", text);
  f.Action("Generate", &DailyRewardView::Generate);
}

std::vector<std::any> DailyRewardView::GetData() {
  std::vector<std::any> data;
  // Each element is stored as a shared_ptr<DailyReward>, the exact type DailyRewardItem casts to.
  // Without a calendar the list is empty.
  if (auto calendar = DailyRewards::Instance())
    for (const auto& reward : calendar->dailyRewards) data.emplace_back(reward);
  return data;
}

void DailyRewardView::OnFrame() {
  engine::Label* label = text.Get();
  if (!label) return;
  if (auto calendar = DailyRewards::Instance()) label->SetText(calendar->TimeOffset().ToString());
}

}  // namespace park
