/*
 * Runs the daily board: it restores stored progress, passes served visitors and station levels on
 * to the slots, and pays one bonus for a day's three claims. OnWake connects to the park's signals
 * and OnStart later reads PrefStore, so visitors reported in between are held in memory and
 * merged. loaded_ separates the two phases: until it is set, neither the served count nor a
 * completion flag is written. Claims arrive through SlotClaimed, whose bit mask decides when the
 * bonus button opens. StartNewDay touches the store alone, so it has to run before OnStart reads
 * it.
 */
#include "game/meta/daily_quests_manager.hpp"

#include <bit>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/saturate.hpp"
#include "engine/reflect/registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "game/core/game.hpp"
#include "game/core/number_format.hpp"
#include "game/core/park_context.hpp"
#include "game/core/pref_store.hpp"
#include "game/meta/daily_quest.hpp"
#include "game/meta/daily_quests_data.hpp"

namespace park {

JP_REGISTER_COMPONENT(DailyQuestsManager, DailyQuestsManager::kExecutionOrder);

// Values given here for _rewardGetted and _completedQuestsTodayCount do not last, because OnStart
// overwrites both from PrefStore. NeedLevelToUpgrade is likewise replaced once slot 3 is
// initialised.
void DailyQuestsManager::Describe(engine::Fields& f) {
  f("DailyQuestsData", DailyQuestsData);
  f("quests", quests);
  f("_popup", _popup);
  f("_buttonClaim", _buttonClaim);
  f("_bonusText", _bonusText);
  f("_bonus", _bonus);
  f("_moneyText", _moneyText);
  f("NeedLevelToUpgrade", NeedLevelToUpgrade);
  f("_rewardGetted", _rewardGetted);
  f("_completedQuestsTodayCount", _completedQuestsTodayCount);
  f.Action("OpenPopup", &DailyQuestsManager::OpenPopup);
  f.Action("ClosePopup", &DailyQuestsManager::ClosePopup);
  f.Action("GetReward", &DailyQuestsManager::GetReward);
  f.Action("UpdateMoneyText", &DailyQuestsManager::UpdateMoneyText);
}

void DailyQuestsManager::OnWake() {
  instance = this;
  Register();
}

void DailyQuestsManager::Register() {
  ParkContext* park = ParkContext::Of(*this);
  if (!park) return;
  // The handlers look the manager up on each signal instead of capturing `this`, so a signal that
  // finds no instance does nothing. The saturating sum keeps a very large count from wrapping
  // around to a negative one.
  parkLinks_.push_back(park->servedVisitors.Connect([](int count) {
    if (DailyQuestsManager* m = Instance()) m->SetServedVisitors(engine::SaturatingAdd(m->ServedVisitors(), count));
  }));
  parkLinks_.push_back(park->levelRaised.Connect([](std::int32_t newLevel) {
    if (DailyQuestsManager* m = Instance())
      if (newLevel == m->NeedLevelToUpgrade) m->CompleteQuest3();
  }));
}

void DailyQuestsManager::Unregister() {
  parkLinks_.clear();
}

// Only the manager that currently holds `instance` clears it; one that was replaced by a later
// OnWake must leave its successor registered.
void DailyQuestsManager::OnDestroyed() {
  if (instance.LifeHandle() != LifeHandle()) return;
  instance.Reset();
  Unregister();
}

int DailyQuestsManager::EntryCount() const {
  return DailyQuestsData ? static_cast<int>(DailyQuestsData->QuestDatas.size()) : 0;
}

bool DailyQuestsManager::IsCompleted(int index) const {
  return index >= 0 && index < static_cast<int>(_completedQuests.size()) && _completedQuests[static_cast<std::size_t>(index)];
}

// The list is empty until OnStart sizes it, so an earlier call ends in the warning. The flag is
// kept in three places that must agree: the list, the asset's mirror and the stored key.
void DailyQuestsManager::SetCompleted(int index) {
  if (index < 0 || index >= static_cast<int>(_completedQuests.size())) {
    engine::Log::Warning("[DailyQuestsManager] Quest entry " + std::to_string(index) + " does not exist");
    return;
  }
  _completedQuests[static_cast<std::size_t>(index)] = true;
  DailyQuestsData->QuestDatas[static_cast<std::size_t>(index)].Completed = true;
  if (loaded_) PrefStore::SetInt(kCompletedPrefix + std::to_string(index), 1);
}

DailyQuest* DailyQuestsManager::Quest(int index) {
  if (index >= 0 && index < static_cast<int>(quests.size()))
    if (DailyQuest* q = quests[static_cast<std::size_t>(index)].Get()) return q;
  // Static, so one warning covers all slots for the rest of the run. A slot that is listed but
  // whose reference is empty ends up here too.
  static bool reported = false;
  if (!reported) {
    reported = true;
    engine::Log::Warning("[DailyQuestsManager] The board has no slot " + std::to_string(index + 1) + " (" +
                         std::to_string(quests.size()) + " slots); its quest is skipped");
  }
  return nullptr;
}

void DailyQuestsManager::OnStart() {
  const int count = EntryCount();
  if (!DailyQuestsData) engine::Log::Warning("[DailyQuestsManager] " + sceneObject()->Path() + " has no DailyQuestsData");
  else if (count < DailyQuestsData::kMinEntries)
    engine::Log::Warning("[DailyQuestsManager] The quest data holds " + std::to_string(count) +
                         " entries; the board needs at least 6, the missing quests are skipped");
  _completedQuests.assign(static_cast<std::size_t>(count), false);

  // On a new day the day change has already cleared today's keys (StartNewDay).
  _rewardGetted = PrefStore::GetInt(kRewardGettedQuestsKey, 0) == 1;
  // The mask keeps one bit per slot, so a stray stored bit cannot push the count past three. A
  // stored 0b101 means slots 1 and 3 were claimed and gives a count of 2.
  claimedTodayMask_ = PrefStore::GetInt(kClaimedTodayKey, 0) & 0b111;
  _completedQuestsTodayCount = std::popcount(static_cast<unsigned>(claimedTodayMask_));

  // Visitors reported before this start stay in the sum.
  const std::int32_t before = _servedVisitors;
  // Must be set before the next call, which otherwise returns before it stores the sum or updates
  // slot 2. With 40 stored and 3 reported early, the sum becomes 43.
  loaded_ = true;
  SetServedVisitors(engine::SaturatingAdd(PrefStore::GetInt(kServedVisitorsKey, 0), before));

  // Filled before the slots are initialised, so IsCompleted already answers from the stored flags
  // at that point. The asset's own Completed values are overwritten as well, whatever they were
  // loaded with.
  for (int i = 0; i < count; ++i) {
    const bool done = PrefStore::GetInt(kCompletedPrefix + std::to_string(i), 0) == 1;
    _completedQuests[static_cast<std::size_t>(i)] = done;
    DailyQuestsData->QuestDatas[static_cast<std::size_t>(i)].Completed = done;
  }

  SetRandomQuest();
  // Without this key only the claim button is refreshed here; the slots, bonus and money texts
  // follow when OpenPopup runs UpdateQuestsUI.
  if (PrefStore::HasKey(std::string(kRewardGettedPrefix) + "1")) UpdateQuestsUI();
  else RefreshClaimButton();
}

// The served count, the completion flags and the kEntryPrefix keys are left alone, so they carry
// over from day to day. A running manager would not notice the change, since its members are not
// touched.
void DailyQuestsManager::StartNewDay() {
  PrefStore::SetInt(kRewardGettedQuestsKey, 0);
  PrefStore::SetInt(kClaimedTodayKey, 0);
  for (int s = 1; s <= kSlotCount; ++s) {
    const std::string n = std::to_string(s);
    PrefStore::DeleteKey(kRewardGettedPrefix + n);
    PrefStore::DeleteKey(kProgressPrefix + n);
    PrefStore::DeleteKey(kClaimedEntryPrefix + n);
  }
}

void DailyQuestsManager::InitializeSlot(int slot) {
  DailyQuest* q = Quest(slot);
  if (!q) return;
  switch (slot) {
    case 0:
      q->Initialize(DailyQuestsData, 0, 0, 0);
      break;
    case 1:
      q->Initialize(DailyQuestsData, 1, 4, 1);
      break;
    case 2:
      q->Initialize(DailyQuestsData, 5, EntryCount() - 1, 2);
      // Entry 5 asks for level 2, entry 6 for level 3, and so on. CompleteQuest3 adds the 3 back
      // to find the entry, so both places must change together.
      NeedLevelToUpgrade = q->ID - 3;
      break;
    default:
      break;
  }
}

void DailyQuestsManager::SetRandomQuest() {
  for (int slot = 0; slot < kSlotCount; ++slot) InitializeSlot(slot);
}

void DailyQuestsManager::SetQuest(std::int32_t id) {
  // Slot 1 has a single entry to choose from, so there is nothing to move on to after its claim.
  if (id == 1 || id == 2) InitializeSlot(id);
}

void DailyQuestsManager::SetServedVisitors(std::int32_t value) {
  _servedVisitors = value;
  // Before OnStart the value stays in memory; storing it now would overwrite the count of earlier
  // sessions.
  if (!loaded_) return;
  PrefStore::SetInt(kServedVisitorsKey, value);
  // Reads the list directly because Quest() would log a warning on a board without a second slot.
  if (quests.size() > 1)
    if (DailyQuest* q = quests[1].Get()) q->SetAlreadyActionCount(value);
}

void DailyQuestsManager::CompleteQuest3() {
  DailyQuest* q = Quest(2);
  if (!q) return;
  q->SetAlreadyActionCount(q->AlreadyActionCount() + 1);
  // NeedLevelToUpgrade still belongs to the slot's current entry here: level 4 gives entry 7.
  // Initialising the slot again first would mark the wrong entry.
  SetCompleted(NeedLevelToUpgrade + 3);
}

void DailyQuestsManager::SlotClaimed(std::int32_t numberQuest) {
  if (numberQuest < 0 || numberQuest >= kSlotCount) return;
  // Setting a bit twice changes nothing, so a repeated claim is not counted again. From 0b001,
  // claiming number 2 gives 0b101 and a count of 2.
  claimedTodayMask_ |= 1 << numberQuest;
  _completedQuestsTodayCount = std::popcount(static_cast<unsigned>(claimedTodayMask_));
  PrefStore::SetInt(kClaimedTodayKey, claimedTodayMask_);
  RefreshClaimButton();
}

void DailyQuestsManager::RefreshClaimButton() {
  if (engine::Button* button = _buttonClaim.Get())
    button->interactable = !_rewardGetted && _completedQuestsTodayCount == kSlotCount;
}

void DailyQuestsManager::UpdateQuestsUI() {
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (DailyQuest* q = Quest(slot)) q->UpdateInfo();
  RefreshClaimButton();
  if (engine::Label* label = _bonusText.Get()) label->SetText(std::to_string(_bonus));
  UpdateMoneyText();
}

void DailyQuestsManager::UpdateMoneyText() {
  engine::Label* label = _moneyText.Get();
  if (!label) return;
  Game* game = Game::Instance();
  const double money = game ? game->gameData.money.Value() : 0.0;
  // Rounded to a whole number before formatting; under the default rounding mode a half goes to
  // the even neighbour, so 2.5 shows as 2.
  label->SetText(FormatDouble(std::nearbyint(money), "F0"));
}

void DailyQuestsManager::OpenPopup() {
  if (engine::SceneObject* popup = _popup.Get()) popup->SetActive(true);
  UpdateQuestsUI();
}

void DailyQuestsManager::ClosePopup() {
  if (engine::SceneObject* popup = _popup.Get()) popup->SetActive(false);
}

void DailyQuestsManager::GetReward() {
  if (_rewardGetted) return;
  if (Game* game = Game::Instance()) game->gameData.AddMoney(SecuredDouble(static_cast<double>(_bonus)));
  else engine::Log::Error("[DailyQuestsManager] No Game: the all-quests bonus was not paid");
  _rewardGetted = true;
  // Stored and flushed at once, so a restart on the same day reads the bonus as taken and does not
  // pay it again.
  PrefStore::SetInt(kRewardGettedQuestsKey, 1);
  PrefStore::Save();
  RefreshClaimButton();
  UpdateMoneyText();
}

void DailyQuestsManager::Save() {
  PrefStore::SetInt(kRewardGettedQuestsKey, _rewardGetted ? 1 : 0);
  // The loops check the list themselves, so a short board or an empty reference is passed over
  // without the warning from Quest().
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (slot < static_cast<int>(quests.size()))
      if (DailyQuest* q = quests[static_cast<std::size_t>(slot)].Get())
        PrefStore::SetInt(q->RewardKey(), q->_rewardGetted ? 1 : 0);
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (slot < static_cast<int>(quests.size()))
      if (DailyQuest* q = quests[static_cast<std::size_t>(slot)].Get())
        PrefStore::SetInt(q->ProgressKey(), q->AlreadyActionCount());
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (slot < static_cast<int>(quests.size()))
      if (DailyQuest* q = quests[static_cast<std::size_t>(slot)].Get(); q && q->HasEntry()) {
        PrefStore::SetInt(q->EntryKey(), q->ID);
        // A negative value means no claim today. No key is written then, which leaves the state
        // StartNewDay created by deleting it.
        if (q->ClaimedEntry() >= 0) PrefStore::SetInt(q->ClaimedEntryKey(), q->ClaimedEntry());
      }
  PrefStore::SetInt(kServedVisitorsKey, _servedVisitors);
  for (int i = 0; i < static_cast<int>(_completedQuests.size()); ++i)
    PrefStore::SetInt(kCompletedPrefix + std::to_string(i), _completedQuests[static_cast<std::size_t>(i)] ? 1 : 0);
  PrefStore::SetInt(kClaimedTodayKey, claimedTodayMask_);
  PrefStore::Save();
}

void DailyQuestsManager::OnQuit() {
  // Quitting before OnStart would otherwise replace stored progress with the members' initial
  // values.
  if (loaded_) Save();
}

}  // namespace park
