#pragma once
#include "game/meta/view.hpp"

namespace engine {
class Label;
}

namespace park {

// The asset-driven calendar as a list, with a countdown to the next day.
class DailyRewardView : public View {
  JP_COMPONENT(DailyRewardView)
 public:
  engine::Ref<engine::Label> text;  // the countdown

  void Describe(engine::Fields& f) override;
  void OnFrame() override;
  // The calendar's rewards (each a std::shared_ptr<DailyReward>).
  std::vector<std::any> GetData() override;
};

}  // namespace park
