#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/component.hpp"

namespace engine {
class Label;
class SceneObject;
class Slider;
}  // namespace engine

namespace park {

class DailyQuestsData;

// One slot of the daily quest board: the entry it works on, its progress towards the target
// and the claim of the entry's bonus.
class DailyQuest : public engine::Component {
  JP_COMPONENT(DailyQuest)
 public:
  engine::Ref<engine::Label> QuestNameText;
  engine::Ref<engine::Label> QuestInfoText;
  engine::Ref<engine::Label> actionCountText;
  engine::Ref<engine::Label> QuestBonusText;
  engine::Ref<engine::Slider> _slider;
  std::int32_t ActionCount = 0;  // target of the current entry
  std::int32_t ID = 0;           // index of the current entry
  std::int32_t _bonus = 0;
  bool _rewardGetted = false;
  std::int32_t _numberQuest = 0;  // slot 0, 1 or 2; stored keys carry _numberQuest + 1
  engine::Ref<engine::SceneObject> _getRewardButton;
  std::vector<engine::Ref<engine::SceneObject>> _objectsToDisable;

  void Describe(engine::Fields& f) override;

  std::int32_t AlreadyActionCount() const { return _alreadyActionCount; }
  // Progress, capped at the target; stored at once.
  void SetAlreadyActionCount(std::int32_t value);

  // Takes the first uncompleted entry of id..idMax (idMax itself when all before it are done)
  // and loads or, on a new day, clears this slot's stored progress.
  void Initialize(const std::shared_ptr<DailyQuestsData>& dailyQuestsdata, std::int32_t id, std::int32_t idMax,
                  std::int32_t numberQuest);
  // Progress text and bar; the claim button once the target is reached.
  void UpdateInfo();
  // Pays the entry's bonus (the slot's claim button).
  void GetReward();

  // "RewardGettedQuest" + (_numberQuest + 1) and "AlreadyActionsQuest" + (_numberQuest + 1).
  std::string RewardKey() const;
  std::string ProgressKey() const;
  // "QuestEntry" + (_numberQuest + 1): the entry the stored progress belongs to.
  std::string EntryKey() const;
  // "ClaimedQuestEntry" + (_numberQuest + 1): the entry this slot claimed today.
  std::string ClaimedEntryKey() const;

  // Whether the slot holds an entry (Initialize found one).
  bool HasEntry() const { return loaded_; }
  // Whether the current entry's bonus was claimed today (it pays again only on a later day).
  bool ClaimedToday() const { return loaded_ && claimedToday_ == ID; }
  // The entry claimed today, or -1.
  std::int32_t ClaimedEntry() const { return claimedToday_; }

  // The progress label of an entry claimed today.
  static constexpr const char* kDoneTodayText = "Done today";

 private:
  void ShowProgress(std::int32_t target);
  std::int32_t _alreadyActionCount = 0;
  // Whether this slot writes its progress when it changes (not before Initialize).
  bool loaded_ = false;
  std::int32_t claimedToday_ = -1;
};

}  // namespace park
