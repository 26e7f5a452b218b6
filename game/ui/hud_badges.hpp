#pragma once
#include <string>

#include "engine/scene/component.hpp"

namespace engine {
class Label;
class SceneObject;
}  // namespace engine

namespace park {

// Tells on the HUD what is waiting: a badge on the quests button while a quest reward can be
// claimed, one on the daily button while today's reward is unclaimed, and the manager button's
// countdown while a timed boost runs.
class HudBadges : public engine::Component {
  JP_COMPONENT(HudBadges)
 public:
  engine::Ref<engine::SceneObject> questsBadge;
  engine::Ref<engine::SceneObject> dailyBadge;
  engine::Ref<engine::Label> boostLabel;
  // The manager button's text while no boost runs.
  std::string boostIdleText = "Manager";

  void Describe(engine::Fields& f) override;
  void OnFrame() override { Refresh(); }
  void Refresh();

  static bool QuestRewardWaiting();
  static bool DailyRewardWaiting();
  // "Boost 4:05" for 245 seconds; seconds are rounded up, so the last one reads 0:01.
  static std::string BoostText(double secondsLeft);
};

}  // namespace park
