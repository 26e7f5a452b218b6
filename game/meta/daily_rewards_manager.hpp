#pragma once
#include <cstdint>
#include <string>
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
// Starts (on wake) after EveryDayManager has decided the day; on a new day that manager has
// already stored the next slot (StartNewDay) in the same commit as the day. The claim flag is
// stored when it changes as well as at quit, so neither a crash nor the back button's scene
// reload pays a day twice.
//
// The first day's reward is paid only by a park that earns: claimed while the park revenue
// figure is 0, the claim waits (the calendar and the reward popup say so) and its amount is paid
// as soon as the figure rises, on that day or a later one.
class DailyRewardsManager : public engine::Component {
  JP_COMPONENT(DailyRewardsManager)
 public:
  static constexpr int kExecutionOrder = -80;
  static constexpr int kDays = 7;
  static constexpr const char* kDailyRewardsDayKey = "DailyRewardsDay";
  static constexpr const char* kRewardGettedTodayKey = "RewardGettedToday";
  // The amount of a claim that waits for the park to earn; missing or 0 when none waits.
  static constexpr const char* kRewardWaitingKey = "DailyRewardWaiting";
  static constexpr const char* kWaitingNote = "Paid as soon as your park earns money";

  static DailyRewardsManager* Instance() { return instance.Get(); }

  engine::Ref<engine::SceneObject> _popup;
  engine::Ref<engine::SceneObject> _rewardPopup;
  engine::Ref<engine::Label> _rewardPopupBonusText;
  engine::Ref<engine::Label> _rewardPopupNoteText;  // says when a claimed amount is paid later
  engine::Ref<engine::Label> _waitingText;          // on the calendar, while a claim waits
  std::vector<engine::Ref<engine::Label>> _bonusText;         // one per day slot
  std::vector<engine::Ref<engine::SceneObject>> _clearIcon;   // one per day slot: claimed
  std::vector<engine::Ref<engine::SceneObject>> _focusIcon;   // one per day slot: today
  std::vector<engine::Ref<engine::Button>> _claimButtons;     // one per day slot
  std::vector<std::int32_t> _rewards = std::vector<std::int32_t>(kDays, 0);
  std::int32_t _day = 1;  // 1 to 7
  bool _rewardTodayGetted = false;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnFrame() override;
  void OnQuit() override;
  void OnDestroyed() override;

  // Stores the next day slot (after the seventh, the first) with its claim not yet made; the day
  // change runs it before this manager wakes.
  static void StartNewDay();

  // Pays today's slot once (the current day's claim button runs it).
  void GetReward();
  void OpenPopup();
  void ClosePopup();
  void CloseRewardPopup();
  // Writes the day slot and the claim flag, then flushes the store.
  void Save();

  // Today's amount.
  std::int32_t RewardAmount() const;
  // Whether a claim made now is paid at once: on the first day only once the park earns.
  static bool PaysNow(int day);
  // The amount of a claim waiting for the park to earn (0: none).
  std::int32_t WaitingAmount() const { return waiting_; }

 private:
  // Fills the calendar's labels, marks and today's claim action.
  void FillCalendar();
  // The stored day slot, 1 to 7 (a value outside is warned about and read as 1).
  static int StoredDay();
  // Pays `amount` and shows it in the reward popup (with `note` under it).
  void Pay(std::int32_t amount);
  void ShowRewardPopup(std::int32_t amount, const std::string& note);
  void ShowWaiting();
  // The list entry for day slot `index`, or null (warned once per list) when the list is short.
  template <class T>
  T* Slot(const std::vector<engine::Ref<T>>& list, int index, const char* listName);

  int claimListener_ = 0;
  engine::Ref<engine::Button> claimButton_;
  bool warnedShort_ = false;
  std::int32_t waiting_ = 0;
  inline static engine::Ref<DailyRewardsManager> instance;
};

}  // namespace park
