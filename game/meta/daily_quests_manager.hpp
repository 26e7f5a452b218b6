#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.hpp"
#include "engine/scene/component.hpp"

namespace engine {
class Button;
class Label;
class SceneObject;
}  // namespace engine

namespace park {

class DailyQuest;
class DailyQuestsData;

// The daily quest board: three slots (areas opened, visitors served, a station upgrade reaching
// a level) walking through their ranges of quest entries, and one bonus for claiming all three
// slots in a day.
//
// Starts after EveryDayManager has decided the day (and, on a new day, cleared today's keys) and
// before the visitor loader adds its visitors to the served count (execution order
// kExecutionOrder). Progress, claims and the served count are stored when they change as well as
// at quit.
class DailyQuestsManager : public engine::Component {
  JP_COMPONENT(DailyQuestsManager)
 public:
  static constexpr int kExecutionOrder = -80;
  static constexpr int kSlotCount = 3;
  static constexpr const char* kRewardGettedQuestsKey = "RewardGettedQuests";
  static constexpr const char* kServedVisitorsKey = "ServedVisitors";
  static constexpr const char* kCompletedPrefix = "CompletedDailyQuests";
  static constexpr const char* kRewardGettedPrefix = "RewardGettedQuest";
  static constexpr const char* kProgressPrefix = "AlreadyActionsQuest";
  // Which slots were claimed today, one bit per slot; cleared on a new day.
  static constexpr const char* kClaimedTodayKey = "ClaimedDailyQuestsToday";
  // Per slot (suffix 1 to 3): the entry its stored progress and claim flag belong to.
  static constexpr const char* kEntryPrefix = "QuestEntry";
  // Per slot: the entry it claimed today; an entry pays at most once a day. Cleared on a new day.
  static constexpr const char* kClaimedEntryPrefix = "ClaimedQuestEntry";

  static DailyQuestsManager* Instance() { return instance.Get(); }

  std::shared_ptr<park::DailyQuestsData> DailyQuestsData;
  std::vector<engine::Ref<DailyQuest>> quests;  // the three slots, in order
  engine::Ref<engine::SceneObject> _popup;
  engine::Ref<engine::Button> _buttonClaim;
  engine::Ref<engine::Label> _bonusText;
  std::int32_t _bonus = 0;
  engine::Ref<engine::Label> _moneyText;
  std::vector<bool> _completedQuests;  // per entry: ever claimed (or, slot 3, level reached)
  std::int32_t NeedLevelToUpgrade = 2;
  bool _rewardGetted = false;
  std::int32_t _completedQuestsTodayCount = 0;

  void Describe(engine::Fields& f) override;
  void OnWake() override;
  void OnStart() override;
  void OnQuit() override;
  void OnDestroyed() override;

  // Clears today's stored values: the all-quests claim, the slots' progress and claims. The day
  // change runs it before this manager starts.
  static void StartNewDay();

  std::int32_t ServedVisitors() const { return _servedVisitors; }
  // Stores the count and gives slot 2 the new value as its progress.
  void SetServedVisitors(std::int32_t value);

  // A station reached NeedLevelToUpgrade: slot 3 advances and its entry counts as completed.
  void CompleteQuest3();
  // Re-initialises slot 2 (1) or slot 3 (2) after a claim; 0 does nothing.
  void SetQuest(std::int32_t id);
  // Refreshes the three slots, the all-quests button, the bonus and the money.
  void UpdateQuestsUI();
  void UpdateMoneyText();
  void OpenPopup();
  void ClosePopup();
  // Pays the all-quests bonus once a day.
  void GetReward();
  // Writes every key of the board and flushes the store.
  void Save();

  // A slot's claim, for the all-quests bonus: counts each slot once a day.
  void SlotClaimed(std::int32_t numberQuest);
  // The slot at position `index`, or null (warned) when the board has fewer.
  DailyQuest* Quest(int index);
  // Number of quest entries.
  int EntryCount() const;
  // Whether entry `index` is completed; false outside the list.
  bool IsCompleted(int index) const;
  void SetCompleted(int index);
  // Whether this manager has read its stored values (writes before that would overwrite them).
  bool Loaded() const { return loaded_; }

 private:
  // Slot 1, 2 and 3 on their ranges.
  void SetRandomQuest();
  void InitializeSlot(int slot);
  void RefreshClaimButton();
  void Register();
  void Unregister();

  std::int32_t _servedVisitors = 0;
  int claimedTodayMask_ = 0;
  bool loaded_ = false;
  std::vector<engine::Connection> parkLinks_;
  inline static engine::Ref<DailyQuestsManager> instance;
};

}  // namespace park
