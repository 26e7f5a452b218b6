#pragma once
#include <memory>

#include "game/meta/item.hpp"

namespace engine {
class Image;
class Label;
}  // namespace engine

namespace park {

class DailyReward;

// One reward of the asset-driven calendar: its number, red while it can be claimed.
class DailyRewardItem : public Item {
  JP_COMPONENT(DailyRewardItem)
 public:
  engine::Ref<engine::Label> text;
  engine::Ref<engine::Image> image;
  std::shared_ptr<DailyReward> dailyReward;

  void Describe(engine::Fields& f) override;
  void UpdateUI(View* owner, const std::any& data) override;
  // Claims the reward (the item's button), then refreshes.
  void Get();
  void Refresh();
};

}  // namespace park
