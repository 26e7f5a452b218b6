#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class Button;
class Label;
class SceneObject;
}  // namespace engine

namespace park {

// The seven-day reward calendar that greets the player: one slot per day, the current day's
// money paid once, one slot further on each new day, back to the first after the seventh.
//
// Starts (on wake) after EveryDayManager has decided the day. The day slot and the claim flag are
// stored when they change as well as at quit, so neither a crash nor the back button's scene
// reload pays a day twice.
class DailyRewardsManager : public engine::Component {
  JP_COMPONENT(DailyRewardsManager)
 public:
  static constexpr int kExecutionOrder = -80;
  static constexpr int kDays = 7;
  static constexpr const char* kDailyRewardsDayKey = "DailyRewardsDay";
  static constexpr const char* kRewardGettedTodayKey = "RewardGettedToday";

  static DailyRewardsManager* Instance() { return instance.Get(); }

  engine::Ref<engine::SceneObject> _popup;
  engine::Ref<engine::SceneObject> _rewardPopup;
  engine::Ref<engine::Label> _rewardPopupBonusText;
  std::vector<engine::Ref<engine::Label>> _bonusText;         // one per day slot
  std::vector<engine::Ref<engine::SceneObject>> _clearIcon;   // one per day slot: claimed
  std::vector<engine::Ref<engine::SceneObject>> _focusIcon;   // one per day slot: today
  std::vector<engine::Ref<engine::Button>> _claimButtons;     // one per day slot
  std::vector<std::int32_t> _rewards = std::vector<std::int32_t>(kDays, 0);
  std::int32_t _day = 1;  // 1 to 7
  bool _rewardTodayGetted = false;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnQuit() override;
  void OnDestroyed() override;

  // Pays today's slot once (the current day's claim button runs it).
  void GetReward();
  void OpenPopup();
  void ClosePopup();
  void CloseRewardPopup();
  // Writes the day slot and the claim flag, then flushes the store.
  void Save();

  // What today's claim pays: nothing on the first day while the park earns nothing yet.
  std::int32_t RewardAmount() const;

 private:
  // Fills the calendar's labels, marks and today's claim action.
  void FillCalendar();
  // The list entry for day slot `index`, or null (warned once per list) when the list is short.
  template <class T>
  T* Slot(const std::vector<engine::Ref<T>>& list, int index, const char* listName);

  int claimListener_ = 0;
  engine::Ref<engine::Button> claimButton_;
  bool warnedShort_ = false;
  inline static engine::Ref<DailyRewardsManager> instance;
};

}  // namespace park
