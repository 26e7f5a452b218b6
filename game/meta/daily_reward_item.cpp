/*
 * Shows one calendar reward and passes the button's claim on to it, redrawing after either a data
 * change or a claim.
 */
#include "game/meta/daily_reward_item.hpp"

#include <string>

#include "engine/reflect/registry.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "game/meta/daily_reward.hpp"

namespace park {

JP_REGISTER_COMPONENT(DailyRewardItem);

void DailyRewardItem::Describe(engine::Fields& f) {
  DescribeItem(f);
  f("text", text);
  f("image", image);
  f("dailyReward", dailyReward);
  f.Action("Get", &DailyRewardItem::Get);
}

void DailyRewardItem::UpdateUI(View* owner, const std::any& data) {
  Item::UpdateUI(owner, data);
  // The pointer form of any_cast yields null on another type instead of throwing, so the item then
  // keeps its previous reward.
  if (const auto* reward = std::any_cast<std::shared_ptr<DailyReward>>(&data)) dailyReward = *reward;
  Refresh();
}

void DailyRewardItem::Get() {
  if (dailyReward) dailyReward->Get();
  // Claiming makes Active false, which turns the image from red to white.
  Refresh();
}

void DailyRewardItem::Refresh() {
  if (!dailyReward) return;
  if (engine::Label* label = text.Get()) label->SetText(std::to_string(dailyReward->Index));
  if (engine::Image* picture = image.Get())
    picture->color = dailyReward->Active() ? engine::Color{1, 0, 0, 1} : engine::Color{1, 1, 1, 1};
}

}  // namespace park
