/*
 * Runs one slot of the quest board, keeping its state in PrefStore under keys numbered by slot.
 * Initialize must come first: it picks the entry, restores or drops stored progress and sets
 * loaded_, on which storing and claiming depend. UpdateInfo then shows the progress and offers the
 * claim button, and GetReward pays, records the claim and asks the board to set the slot's quest
 * again.
 */
#include "game/meta/daily_quest.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "game/core/game.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/daily_quests_data.hpp"
#include "game/meta/daily_quests_manager.hpp"

namespace park {

JP_REGISTER_COMPONENT(DailyQuest);

namespace {
// Gives null for a missing board, missing data or an index outside the list, so callers need one
// check only.
const DailyQuestsData::QuestData* Entry(const DailyQuestsManager* board, int id) {
  if (!board || !board->DailyQuestsData) return nullptr;
  const auto& list = board->DailyQuestsData->QuestDatas;
  return id >= 0 && id < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(id)] : nullptr;
}

void SetLabel(const engine::Ref<engine::Label>& label, std::string text) {
  if (engine::Label* l = label.Get()) l->SetText(std::move(text));
}
}  // namespace

void DailyQuest::Describe(engine::Fields& f) {
  f("QuestNameText", QuestNameText);
  f("QuestInfoText", QuestInfoText);
  f("actionCountText", actionCountText);
  f("QuestBonusText", QuestBonusText);
  f("_slider", _slider);
  f("ActionCount", ActionCount);
  f("_alreadyActionCount", _alreadyActionCount);
  f("ID", ID);
  f("_bonus", _bonus);
  f("_rewardGetted", _rewardGetted);
  f("_numberQuest", _numberQuest);
  f("_getRewardButton", _getRewardButton);
  f("_objectsToDisable", _objectsToDisable);
  f.Action("GetReward", &DailyQuest::GetReward);
}

std::string DailyQuest::RewardKey() const {
  return DailyQuestsManager::kRewardGettedPrefix + std::to_string(_numberQuest + 1);
}

std::string DailyQuest::ProgressKey() const {
  return DailyQuestsManager::kProgressPrefix + std::to_string(_numberQuest + 1);
}

std::string DailyQuest::EntryKey() const {
  return DailyQuestsManager::kEntryPrefix + std::to_string(_numberQuest + 1);
}

std::string DailyQuest::ClaimedEntryKey() const {
  return DailyQuestsManager::kClaimedEntryPrefix + std::to_string(_numberQuest + 1);
}

void DailyQuest::ShowProgress(std::int32_t target) {
  SetLabel(actionCountText, ClaimedToday() ? std::string(kDoneTodayText)
                                           : std::to_string(_alreadyActionCount) + "/" + std::to_string(target));
}

// The cap relies on ActionCount being set already: with a target of 10, a value of 12 is kept as
// 10. Before a successful Initialize the value changes in memory only.
void DailyQuest::SetAlreadyActionCount(std::int32_t value) {
  _alreadyActionCount = std::min(ActionCount, value);
  if (loaded_) PrefStore::SetInt(ProgressKey(), _alreadyActionCount);
}

void DailyQuest::Initialize(const std::shared_ptr<DailyQuestsData>& dailyQuestsdata, std::int32_t id,
                            std::int32_t idMax, std::int32_t numberQuest) {
  DailyQuestsManager* board = DailyQuestsManager::Instance();
  // With id 1, idMax 4 and entries 1 and 2 completed, the slot takes entry 3. Without a board no
  // entry is skipped.
  ID = id;
  while (ID < idMax && board && board->IsCompleted(ID)) ID++;
  _numberQuest = numberQuest;

  const int count = dailyQuestsdata ? static_cast<int>(dailyQuestsdata->QuestDatas.size()) : 0;
  if (ID < 0 || ID >= count) {
    engine::Log::Warning("[DailyQuest] Slot " + std::to_string(numberQuest + 1) + " has no quest entry " +
                         std::to_string(ID) + " (the quest data holds " + std::to_string(count) +
                         "); the slot stays empty");
    // Clearing loaded_ makes HasEntry and ClaimedToday false and stops progress from being written
    // for a slot without an entry.
    loaded_ = false;
    return;
  }
  const DailyQuestsData::QuestData& e = dailyQuestsdata->QuestDatas[static_cast<std::size_t>(ID)];
  SetLabel(QuestNameText, e.QuestName);
  SetLabel(QuestInfoText, e.QuestInfo);
  ActionCount = e.ActionCount;
  _bonus = e.Bonus;
  SetLabel(QuestBonusText, std::to_string(_bonus));
  if (engine::Slider* bar = _slider.Get()) bar->maxValue = static_cast<float>(ActionCount);

  // On a new day the day change has already cleared the slot's keys. What is stored belongs to
  // the entry the slot held when it was written: a slot that has moved on (its entry was
  // completed before its bonus was claimed) starts the next entry afresh.
  if (PrefStore::HasKey(EntryKey()) && PrefStore::GetInt(EntryKey(), ID) != ID) {
    // If entry 2 was stored and the slot now holds 3, progress restarts at 0. The claimed-entry
    // key stays, since it tells which entry was claimed today.
    PrefStore::DeleteKey(RewardKey());
    PrefStore::DeleteKey(ProgressKey());
  }
  PrefStore::SetInt(EntryKey(), ID);
  _rewardGetted = PrefStore::GetInt(RewardKey(), 0) == 1;
  _alreadyActionCount = std::min(ActionCount, PrefStore::GetInt(ProgressKey(), 0));
  // The default of -1 matches no entry, because negative IDs were turned away above.
  claimedToday_ = PrefStore::GetInt(ClaimedEntryKey(), -1);
  // Entries 1 to 4 take their progress from the board's visitor count instead of the stored
  // number: with a target of 50 and 73 served, the slot shows 50.
  if (ID >= 1 && ID <= 4 && board) _alreadyActionCount = std::min(ActionCount, board->ServedVisitors());
  loaded_ = true;
  ShowProgress(e.ActionCount);
}

void DailyQuest::UpdateInfo() {
  const DailyQuestsData::QuestData* e = Entry(DailyQuestsManager::Instance(), ID);
  if (!e) return;
  ShowProgress(e->ActionCount);
  if (engine::Slider* bar = _slider.Get()) bar->SetValueWithoutNotify(static_cast<float>(_alreadyActionCount));
  // Equality is enough because progress is capped at the target. ClaimedToday keeps the button
  // from coming back for an entry already paid today.
  if (_alreadyActionCount == e->ActionCount && !_rewardGetted && !ClaimedToday()) {
    if (engine::SceneObject* button = _getRewardButton.Get()) button->SetActive(true);
    for (const auto& obj : _objectsToDisable)
      if (engine::SceneObject* o = obj.Get()) o->SetActive(false);
  }
}

void DailyQuest::GetReward() {
  // Stops a second payment for the same entry. A slot without an entry gets past this test if
  // _rewardGetted is unset and is caught by the loaded_ check below.
  if (_rewardGetted || ClaimedToday()) return;
  DailyQuestsManager* board = DailyQuestsManager::Instance();
  if (!loaded_ || !board) {
    engine::Log::Warning("[DailyQuest] Slot " + std::to_string(_numberQuest + 1) + " has no quest to claim");
    return;
  }
  if (Game* game = Game::Instance()) game->gameData.AddMoney(SecuredDouble(static_cast<double>(_bonus)));
  else engine::Log::Error("[DailyQuest] No Game: the quest bonus was not paid");
  // The last entry of a range stays in its slot once claimed, complete again at once for slot 2
  // (the all-time visitor count): it waits for the next day.
  claimedToday_ = ID;
  // Stored so that a later Initialize still finds today's claim; the member set just before makes
  // ClaimedToday true for the rest of this method.
  PrefStore::SetInt(ClaimedEntryKey(), ID);
  // Entry 0 is not marked completed by a claim.
  if (ID >= 1) {
    board->SetCompleted(ID);
    board->Save();
  }
  _rewardGetted = true;
  if (engine::SceneObject* button = _getRewardButton.Get()) button->SetActive(false);
  PrefStore::DeleteKey(RewardKey());
  PrefStore::DeleteKey(ProgressKey());
  _rewardGetted = false;
  // Writes 0 back under the progress key just deleted, as loaded_ is still true here.
  SetAlreadyActionCount(0);
  for (const auto& obj : _objectsToDisable)
    if (engine::SceneObject* o = obj.Get()) o->SetActive(true);
  // ID has not been changed here yet, so the label reads kDoneTodayText and the button stays
  // hidden.
  UpdateInfo();
  board->SlotClaimed(_numberQuest);
  board->SetQuest(_numberQuest);
  board->UpdateMoneyText();
  // Saving last includes the key changes made above.
  PrefStore::Save();
}

}  // namespace park
